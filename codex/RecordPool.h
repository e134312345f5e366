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
#include <sanitizer/asan_interface.h>
// A released record's bytes (past the free-list link) stay poisoned until
// the slot is given out again, so a use after release is still reported.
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
      free_ = free_->next;
      VARN_POOL_UNPOISON(at, sizeof(Slot));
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
    VARN_POOL_POISON(reinterpret_cast<unsigned char*>(record) + sizeof(FreeSlot), sizeof(Slot) - sizeof(FreeSlot));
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
