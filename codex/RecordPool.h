// Records of one type in blocks of slots, filled in order, a freed slot
// reused first: the index's many small records lie side by side instead of
// each in its own heap block, and each block gets its pages in one call.
// Pointers to records stay valid until the record is released.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "core/LargeHeap.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARN_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang says so only this way
#define VARN_POOL_ASAN 1
#endif
#endif

#ifdef VARN_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A released record stays poisoned whole, its free-list link too, until the
// slot is given out again (the poison is lifted before the link is read), so
// any use after release is reported.
#define VARN_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VARN_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VARN_POOL_POISON(p, n) ((void)(p), (void)(n))
#define VARN_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <typename T, size_t kBlockSlots = 1024>
class RecordPool {
 public:
  T* make() {
    void* at;
    if (free_) {
      at = free_;
      VARN_POOL_UNPOISON(at, sizeof(Slot));
      free_ = free_->next;
    } else {
      if (used_ == kBlockSlots) {
        blocks_.emplace_back(new Slot[kBlockSlots]);
        PrefaultMemory(blocks_.back().get(), sizeof(Slot) * kBlockSlots);
        used_ = 0;
      }
      at = &blocks_.back()[used_++];
    }
    return new (at) T;
  }
  void release(T* record) {
    record->~T();
    free_ = new (record) FreeSlot{free_};
    VARN_POOL_POISON(record, sizeof(Slot));
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  struct Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  static_assert(sizeof(FreeSlot) <= sizeof(Slot) && alignof(FreeSlot) <= alignof(Slot), "a free slot fits a record's");
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  size_t used_ = kBlockSlots;
  FreeSlot* free_ = nullptr;
};
