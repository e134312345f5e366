// DynArray of elements that own memory (strings, named values, file filters,
// option groups, ...). Growing moves every element into a fresh block one by
// one, since such elements cannot be moved with realloc. The element type
// needs a default constructor and a move constructor.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

#include "core/DynArray.h"
#include "core/StringUtil.h"

// Grows a's capacity to NextPowerOfTwo(minCapacity) by moving the elements
// into a new block; false (array unchanged) when the size overflows or the
// allocation fails. Shared by every owning array.
template <class T>
bool ReserveMoving(DynArray& a, uint32_t minCapacity) {
  if (a.capacity >= minCapacity) return true;
  uint32_t newCapacity = NextPowerOfTwo(minCapacity);
  size_t bytes = 0;
  if (newCapacity == 0 || !DynArray::ByteCount(sizeof(T), newCapacity, &bytes)) return false;
  T* block = static_cast<T*>(std::malloc(bytes));
  if (!block) return false;
  T* old = static_cast<T*>(a.data);
  for (uint32_t i = 0; i < a.length; ++i) {
    new (&block[i]) T(std::move(old[i]));
    old[i].~T();
  }
  std::free(old);
  a.data = block;
  a.capacity = newCapacity;
  return true;
}

// Destroys the elements [start, start + count) in place (cut to the length);
// length and storage are unchanged, so the caller refills or shrinks.
template <class T>
void DestroyRange(DynArray& a, uint32_t start, uint32_t count) {
  if (start >= a.length) return;
  if (count > a.length - start) count = a.length - start;
  T* items = static_cast<T*>(a.data);
  for (uint32_t i = start; i < start + count; ++i) items[i].~T();
}

template <class T>
class OwningArray : public DynArray {
 public:
  OwningArray() = default;
  OwningArray(OwningArray&& other) noexcept : DynArray(std::move(other)) {}
  OwningArray& operator=(OwningArray&& other) noexcept {
    if (this != &other) {
      truncate(0);
      DynArray::operator=(std::move(other));
    }
    return *this;
  }
  // Destroys every element, then frees the storage.
  ~OwningArray() { truncate(0); }

  T* items() { return static_cast<T*>(data); }
  const T* items() const { return static_cast<const T*>(data); }
  T& operator[](uint32_t i) { return items()[i]; }
  const T& operator[](uint32_t i) const { return items()[i]; }
  T* begin() { return items(); }
  T* end() { return items() + length; }
  const T* begin() const { return items(); }
  const T* end() const { return items() + length; }

  // Grows capacity, moving the elements; false when it cannot.
  bool reserve(uint32_t minCapacity) { return ReserveMoving<T>(*this, minCapacity); }

  // Destroys the elements [start, start + count); length and storage kept.
  void destroyRange(uint32_t start, uint32_t count) { DestroyRange<T>(*this, start, count); }

  // Destroys the elements from newLength on and sets the length.
  void truncate(uint32_t newLength) {
    if (newLength >= length) return;
    destroyRange(newLength, length - newLength);
    length = newLength;
  }

  // Sets the length: surplus elements destroyed, added ones default-made.
  bool resize(uint32_t newLength) {
    if (newLength <= length) {
      truncate(newLength);
      return true;
    }
    if (!reserve(newLength)) return false;
    for (uint32_t i = length; i < newLength; ++i) new (&items()[i]) T();
    length = newLength;
    return true;
  }

  // Appends a copy of value (which may be one of the array's own elements);
  // false when the array cannot grow.
  bool append(const T& value) {
    if (length == UINT32_MAX) return false;
    if (length == capacity && &value >= begin() && &value < end()) {
      T copy(value);  // growing moves the element value refers to
      if (!reserve(length + 1)) return false;
      new (&items()[length]) T(std::move(copy));
    } else {
      if (!reserve(length + 1)) return false;
      new (&items()[length]) T(value);
    }
    ++length;
    return true;
  }

  // Destroys every element and frees the storage.
  void clear() {
    truncate(0);
    DynArray::free();
  }

 private:
  // The untyped operations would skip construction and destruction.
  using DynArray::free;
  using DynArray::insertGap;
  using DynArray::removeRange;
  using DynArray::setExactSize;
};
