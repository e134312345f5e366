// A library with thread-local storage of its own, loaded with dlopen by
// dynamic_tls_check as the GL drivers are loaded by the tests that draw: each
// thread that touches this storage gets a block of it from malloc.

// 32 bytes: the same size as the probes dynamic_tls_check allocates.
alignas(16) static thread_local void* slots[4];

// The calling thread's slots (allocated by the first call in each thread).
extern "C" void** dynamic_tls_slots()
{
    return slots;
}
