// Makes the C heap of a process that is about to build a large index grow in
// big steps backed by transparent huge pages, where the kernel offers them.
#pragma once

#include <cstddef>

// Call once at the start of main, before the big allocations. Blocks up to
// bytes long come from the heap, which grows by at least bytes at a time;
// the first such step is advised for huge pages. Does nothing where the
// heap is not the break-grown C heap (e.g. under a sanitizer's allocator).
void ReserveLargeHeap(size_t bytes);
