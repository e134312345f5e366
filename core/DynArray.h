// Growable array of plain elements. The untyped core takes the element size
// as an argument and never constructs or destroys elements; DynArrayOf<T>
// adds a typed view for trivially copyable T, and OwningArray<T>
// (core/OwningArray.h) handles elements that own memory.
//
// Capacity grows to NextPowerOfTwo of the request and shrinks only through
// setExactSize and free. Byte counts are computed in 64 bits and capped at
// kMaxBytes; a request beyond that, or an allocation that fails, is refused
// and leaves the array as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

class DynArray {
 public:
  void* data = nullptr;   // capacity elements; null when capacity is 0
  uint32_t length = 0;    // elements in use
  uint32_t capacity = 0;  // elements allocated

  DynArray() = default;
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;
  DynArray(DynArray&& other) noexcept { swapWith(other); }
  DynArray& operator=(DynArray&& other) noexcept {
    if (this != &other) {
      free();
      swapWith(other);
    }
    return *this;
  }
  // Frees the storage; elements are not destroyed.
  ~DynArray() { free(); }

  // Grows capacity to NextPowerOfTwo(minCapacity) when it is smaller; false
  // (array unchanged) when the size overflows or allocation fails.
  bool reserve(uint32_t elementSize, uint32_t minCapacity);

  // reserve(newLength), then length = newLength; new elements are
  // uninitialised, shrinking keeps the capacity. False as reserve.
  bool resize(uint32_t elementSize, uint32_t newLength);

  // length = capacity = n with storage of exactly n elements (null for 0).
  // False (array unchanged) when the allocation fails.
  bool setExactSize(uint32_t elementSize, uint32_t n);

  // Opens an uninitialised gap of count elements at index (index <= length)
  // and returns its first element; null when index is past the end or the
  // array cannot grow.
  void* insertGap(uint32_t elementSize, uint32_t index, uint32_t count);

  // Removes [index, index + count), cut to the length; capacity kept.
  void removeRange(uint32_t elementSize, uint32_t index, uint32_t count);

  // Frees the storage: data null, length and capacity 0.
  void free();

  // Largest block an array may hold: 4 GiB - 1.
  static constexpr uint64_t kMaxBytes = 0xFFFFFFFFull;

  // Byte count of n elements, or false when it exceeds kMaxBytes.
  static bool ByteCount(uint32_t elementSize, uint64_t n, size_t* bytes);

 private:
  void swapWith(DynArray& other) noexcept {
    std::swap(data, other.data);
    std::swap(length, other.length);
    std::swap(capacity, other.capacity);
  }
};

// Typed view of a DynArray of trivially copyable elements.
template <class T>
class DynArrayOf : public DynArray {
  static_assert(std::is_trivially_copyable<T>::value, "use OwningArray for elements that own memory");

 public:
  T* items() { return static_cast<T*>(data); }
  const T* items() const { return static_cast<const T*>(data); }
  T& operator[](uint32_t i) { return items()[i]; }
  const T& operator[](uint32_t i) const { return items()[i]; }
  T* begin() { return items(); }
  T* end() { return items() + length; }
  const T* begin() const { return items(); }
  const T* end() const { return items() + length; }

  bool reserve(uint32_t minCapacity) { return DynArray::reserve(sizeof(T), minCapacity); }
  bool resize(uint32_t newLength) { return DynArray::resize(sizeof(T), newLength); }
  bool setExactSize(uint32_t n) { return DynArray::setExactSize(sizeof(T), n); }
  T* insertGap(uint32_t index, uint32_t count) {
    return static_cast<T*>(DynArray::insertGap(sizeof(T), index, count));
  }
  void removeRange(uint32_t index, uint32_t count) { DynArray::removeRange(sizeof(T), index, count); }

  // Appends a copy of value (which may be one of the array's own elements);
  // false when the array cannot grow.
  bool append(const T& value) {
    const T copy = value;  // growing may move the storage value lives in
    if (length == UINT32_MAX || !reserve(length + 1)) return false;
    items()[length++] = copy;
    return true;
  }
};
