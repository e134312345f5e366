// Watches the allocations of the process through the sanitizer allocator's
// hooks: the largest single request since the last reset, and the bytes
// currently held. Without AddressSanitizer nothing can be watched and
// available() is false.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VARN_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARN_WATCH_ALLOCATIONS 1
#endif
#endif

#ifdef VARN_WATCH_ALLOCATIONS
// The sanitizer runtime's allocator interface (not every compiler ships its
// header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_current_allocated_bytes(void);
}
#endif

namespace allocation_watch {

inline std::atomic<size_t>& Largest() {
  static std::atomic<size_t> largest{0};
  return largest;
}

inline void OnAllocate(const volatile void*, size_t size) {
  size_t seen = Largest().load(std::memory_order_relaxed);
  while (size > seen && !Largest().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

inline void OnFree(const volatile void*) {}

// Installs the hooks once; true when allocations are watched.
inline bool available() {
#ifdef VARN_WATCH_ALLOCATIONS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
  return installed;
#else
  return false;
#endif
}

inline void reset() { Largest().store(0, std::memory_order_relaxed); }

// The largest single allocation since reset().
inline size_t largest() { return Largest().load(std::memory_order_relaxed); }

// Bytes the program holds now (0 when not watched).
inline size_t held() {
#ifdef VARN_WATCH_ALLOCATIONS
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

}  // namespace allocation_watch
