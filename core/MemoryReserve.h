// A block of memory held from the start and given back when memory runs
// out, so that the work still needed (a box, a save, the GL driver's own
// drawing) finds some. While it is given back, memory is short: the views
// make no new textures or arrays and draw what they have.
#pragma once

#include <cstddef>

// The size of the reserve: 32 MiB.
constexpr size_t kMemoryReserveBytes = size_t(32) << 20;

// Takes the reserve when it is not held, but only when as much again is
// free beside it, so that the views do not run straight back to the limit.
// Returns whether it is held; memory is short while it is not.
bool TakeMemoryReserve();
// Gives the reserve back (at every out-of-memory): memory is short from now
// until TakeMemoryReserve succeeds.
void GiveBackMemoryReserve();
// True between an out-of-memory and the reserve taken again.
bool IsMemoryShort();
// Called before making something new and large (a texture, a chunk's
// arrays) and before each frame while the reserve is held: throws std::bad_alloc when kMemoryHeadroomBytes cannot be had.
// The GL driver shares the program's heap and cannot tell when it runs out
// while it draws, so the program must meet the limit first.
constexpr size_t kMemoryHeadroomBytes = size_t(8) << 20;
void NeedMemoryHeadroom();
