// Checks that the tests' leak check at exit copes with the per-thread TLS
// blocks of libraries loaded with dlopen (the GL drivers, LLVM), and still
// sees what they hold.
//
// With its __tls_get_addr tracking on, LeakSanitizer takes a block that starts
// 16 bytes past a page boundary for an old glibc's TLS block behind a
// {size, start} header. It reads the allocator's own chunk header there as the
// bounds to scan, and its scanning thread crashes at exit ("Tracer caught
// signal 11", "LeakSanitizer has encountered a fatal error"). Where a block
// lands depends on the threads' allocation order, so in the drawing tests this
// happened rarely, under load. Here the block is put on such an address on
// purpose, in the main thread.
//
//   dynamic_tls_check MODULE hold   a block held only by the TLS: exits 0
//   dynamic_tls_check MODULE drop   a block held by nothing: a leak is reported
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kProbeCount = 1 << 16;
// Probes of the TLS block's size: static, so the leak check sees them held.
void* probes[kProbeCount];

constexpr uintptr_t kPageMask = 4095;
constexpr uintptr_t kBadOffset = 16;  // the offset the old-glibc guess looks for

// Allocates blocks of `size` bytes until the allocator, which hands them out at
// a steady stride, will give the next one at kBadOffset in a page. Returns the
// number of probes used, or 0 if that never happened.
size_t allocateUpToBadOffset(size_t size)
{
    uintptr_t previous = 0;
    for (size_t i = 0; i < kProbeCount; ++i) {
        probes[i] = std::malloc(size);
        const auto at = reinterpret_cast<uintptr_t>(probes[i]);
        const uintptr_t stride = at - previous;
        if (previous != 0 && stride < 4096 && ((at + stride) & kPageMask) == kBadOffset)
            return i + 1;
        previous = at;
    }
    return 0;
}

// Puts a fresh block in the slot and, for "drop", forgets it again.
__attribute__((noinline)) void fillSlot(void** slot, bool keep)
{
    void* volatile* target = slot;
    *target = std::malloc(77);
    if (!keep)
        *target = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "hold") != 0 && std::strcmp(argv[2], "drop") != 0)) {
        std::fprintf(stderr, "usage: dynamic_tls_check MODULE hold|drop\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto slotsOf = reinterpret_cast<void** (*)()>(dlsym(module, "dynamic_tls_slots"));
    if (!slotsOf) {
        std::fprintf(stderr, "no dynamic_tls_slots in %s\n", argv[1]);
        return 2;
    }

    const size_t used = allocateUpToBadOffset(4 * sizeof(void*));
    void** slots = slotsOf();  // the first call: glibc allocates this thread's block
    const auto at = reinterpret_cast<uintptr_t>(slots);
    std::printf("TLS block at %p after %zu probes\n", static_cast<void*>(slots), used);
    if (used == 0 || (at & kPageMask) != kBadOffset) {
        std::fprintf(stderr, "the TLS block is not %zu bytes past a page boundary: nothing checked\n",
                     static_cast<size_t>(kBadOffset));
        return 3;
    }
    fillSlot(&slots[0], std::strcmp(argv[2], "hold") == 0);
    for (size_t i = 0; i < used; ++i)
        std::free(probes[i]);
    return 0;
}
