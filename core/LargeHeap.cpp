#include "core/LargeHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

// Every fresh 4 KiB page a process touches costs a fault, and where faults
// are dear (virtual machines) they outweigh the work of indexing a large game
// folder: the 14 MB of tags and sources of 80,000 archive entries are 3,500
// faults. Huge pages (given on request where the kernel's setting is
// "madvise") turn them into a handful.
void ReserveLargeHeap(size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  if (bytes == 0 || bytes > size_t(INT_MAX) / 2) return;
  mallopt(M_MMAP_THRESHOLD, int(bytes));
  mallopt(M_TOP_PAD, int(bytes));
  mallopt(M_TRIM_THRESHOLD, int(bytes * 2));
  // Grow the heap now by one step, so that the advice covers it.
  void* probe = std::malloc(bytes / 2);
  if (!probe) return;
  uintptr_t start = (uintptr_t(probe) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t end = uintptr_t(sbrk(0)) & ~(kHugePage - 1);
  // Only when the block lies in the break-grown heap, just below the break.
  if (uintptr_t(probe) < end && end - uintptr_t(probe) <= 2 * bytes + kHugePage && start < end)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(probe);
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void PrefaultMemory(void* data, size_t bytes) {
  constexpr uintptr_t kPage = 4096;
  constexpr size_t kWorthIt = 4 * kPage;
  if (bytes < kWorthIt) return;
  uintptr_t start = (uintptr_t(data) + kPage - 1) & ~(kPage - 1);
  uintptr_t end = (uintptr_t(data) + bytes) & ~(kPage - 1);
  if (end <= start || end - start < kWorthIt) return;
  // Pages the heap gave out before keep their bytes: populating only maps
  // pages not yet present.
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}
