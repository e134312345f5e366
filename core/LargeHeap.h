// Makes the C heap of a process that is about to build a large index grow in
// big steps backed by transparent huge pages, where the kernel offers them.
#pragma once

#include <cstddef>

// Call once at the start of main, before the big allocations. Blocks up to
// bytes long come from the heap, which grows by at least bytes at a time;
// the first such step is advised for huge pages. Does nothing where the
// heap is not the break-grown C heap (e.g. under a sanitizer's allocator).
void ReserveLargeHeap(size_t bytes);

// Gives the whole pages inside [data, data + bytes) their memory in one call,
// before an array of that size is filled: where each first touch of a page
// is a fault (dear in virtual machines, and 4 KiB at a time without huge
// pages), one call costs a small part of the faults it saves. Does nothing
// where the kernel cannot (before Linux 5.14) or for less than a few pages.
void PrefaultMemory(void* data, size_t bytes);
