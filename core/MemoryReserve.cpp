#include "core/MemoryReserve.h"

#include <cstdlib>
#include <new>

namespace {

void* g_reserve = nullptr;
bool g_short = false;

}  // namespace

// Plain malloc: the reserve counts against an address-space limit whether
// or not its pages are touched, and comes from the heap that the program's
// and the driver's allocations share, so what is given back serves both.
bool TakeMemoryReserve() {
  if (g_reserve) return true;
  void* reserve = std::malloc(kMemoryReserveBytes);
  // Asked through a volatile so that the compiler keeps the ask.
  void* volatile room = reserve ? std::malloc(kMemoryReserveBytes) : nullptr;
  std::free(room);
  if (room) {
    g_reserve = reserve;
  } else {
    std::free(reserve);
  }
  g_short = !g_reserve;
  return g_reserve != nullptr;
}

void GiveBackMemoryReserve() {
  std::free(g_reserve);
  g_reserve = nullptr;
  g_short = true;
}

bool IsMemoryShort() { return g_short; }

void NeedMemoryHeadroom() {
  void* volatile room = std::malloc(kMemoryHeadroomBytes);
  if (!room) throw std::bad_alloc();
  std::free(room);
}
