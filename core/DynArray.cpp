/*
 * Backs the untyped growable array with malloc-family storage. reserve picks a power-of-two
 * capacity, checks the byte count through ByteCount and reallocates. resize and insertGap grow
 * through it, setExactSize reallocates to exactly n, and removeRange only moves the tail down. A
 * refused size or failed realloc leaves data, length and capacity as they were.
 */
#include "core/DynArray.h"

#include <cstdlib>
#include <cstring>

#include "core/StringUtil.h"

bool DynArray::ByteCount(uint32_t elementSize, uint64_t n, size_t* bytes) {
  // Refusing n above 2^32 - 1 keeps the product of two 32-bit values within 64 bits.
  if (n > UINT32_MAX) return false;
  // Both factors are below 2^32, so the product fits in 64 bits.
  uint64_t total = static_cast<uint64_t>(elementSize) * n;
  // SIZE_MAX matters where size_t is 32 bits and the cap alone would not fit.
  if (total > kMaxBytes || total > SIZE_MAX) return false;
  *bytes = static_cast<size_t>(total);
  return true;
}

bool DynArray::reserve(uint32_t elementSize, uint32_t minCapacity) {
  if (capacity >= minCapacity) return true;
  uint32_t newCapacity = NextPowerOfTwo(minCapacity);
  if (newCapacity == 0) return false;  // beyond 2^31 elements
  size_t bytes = 0;
  if (!ByteCount(elementSize, newCapacity, &bytes)) return false;
  // Zero-sized elements need no storage; capacity is still recorded so later reserves return
  // early.
  if (bytes == 0) {
    std::free(data);
    data = nullptr;
  } else {
    void* grown = std::realloc(data, bytes);
    if (!grown) return false;  // the old block stays valid and owned
    data = grown;
  }
  capacity = newCapacity;
  return true;
}

bool DynArray::resize(uint32_t elementSize, uint32_t newLength) {
  if (!reserve(elementSize, newLength)) return false;
  length = newLength;
  return true;
}

bool DynArray::setExactSize(uint32_t elementSize, uint32_t n) {
  size_t bytes = 0;
  if (!ByteCount(elementSize, n, &bytes)) return false;
  if (bytes == 0) {
    std::free(data);
    data = nullptr;
  } else {
    void* sized = std::realloc(data, bytes);
    if (!sized) return false;
    data = sized;
  }
  length = capacity = n;
  return true;
}

void* DynArray::insertGap(uint32_t elementSize, uint32_t index, uint32_t count) {
  // The second test rejects a length + count that would wrap 32 bits.
  if (index > length || count > UINT32_MAX - length) return nullptr;
  uint32_t oldLength = length;
  if (!resize(elementSize, length + count)) return nullptr;
  uint8_t* base = static_cast<uint8_t*>(data);
  if (!base) return nullptr;  // zero-sized elements: nothing to point at
  size_t at = static_cast<size_t>(index) * elementSize;
  // With length 5, index 2 and count 3, elements 2 to 4 move to 5 to 7; memmove handles the
  // overlap.
  size_t moved = static_cast<size_t>(oldLength - index) * elementSize;
  std::memmove(base + at + static_cast<size_t>(count) * elementSize, base + at, moved);
  return base + at;
}

void DynArray::removeRange(uint32_t elementSize, uint32_t index, uint32_t count) {
  if (index >= length) return;
  // Clamps to the end: length 5, index 3, count 10 removes 2.
  if (count > length - index) count = length - index;
  uint8_t* base = static_cast<uint8_t*>(data);
  size_t at = static_cast<size_t>(index) * elementSize;
  size_t gap = static_cast<size_t>(count) * elementSize;
  size_t tail = static_cast<size_t>(length - index - count) * elementSize;
  // base is null for zero-sized elements, and tail is 0 when removing through the end.
  if (base && tail) std::memmove(base + at, base + at + gap, tail);
  length -= count;
}

void DynArray::free() {
  std::free(data);
  data = nullptr;
  length = capacity = 0;
}
