// Big-endian record codec driven by layout descriptors (core/LayoutDescriptor.h).
//
// File form: packed, big-endian, slots 4 bytes. Memory form: native order;
// without slots it has the file form's size and offsets. A record holding
// slots (directly or in a nested record) is laid out as a C++ struct with a
// pointer member: it starts at a multiple of the pointer size, each slot
// run is aligned to the pointer size, and its size is padded to a multiple
// of it. So sizeof of the matching struct equals LayoutMemorySize, and
// arrays of records match C++ arrays. Slots and padding read back as zero.
//
// Descriptors are validated once when made (BigEndianLayout); the codec
// refuses an invalid one. Static descriptors are checked at compile time:
//   constexpr uint16_t kFooWords[] = {...};
//   constexpr BigEndianLayout kFooLayout(kFooWords);
//   static_assert(kFooLayout.valid() && sizeof(Foo) == kFooLayout.memorySize());
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/LayoutDescriptor.h"

// A validated descriptor. It borrows the words, which must outlive it.
class BigEndianLayout {
 public:
  // An invalid layout that every operation refuses.
  constexpr BigEndianLayout() = default;
  // Validates words[0, wordCount); check valid() before use.
  constexpr BigEndianLayout(const uint16_t* words, size_t wordCount)
      : words_(words), wordCount_(wordCount), info_(ValidateLayout(words, wordCount)) {}
  template <size_t N>
  constexpr explicit BigEndianLayout(const uint16_t (&words)[N])
      : words_(words), wordCount_(N), info_(layout_detail::ValidateWords(words, N)) {}

  constexpr bool valid() const { return info_.error == LayoutError::kNone; }
  constexpr LayoutError error() const { return info_.error; }
  constexpr uint32_t fileSize() const { return info_.fileSize; }
  constexpr uint32_t memorySize() const { return info_.memorySize; }
  constexpr bool hasPointerSlots() const { return info_.hasPointerSlots; }
  constexpr const uint16_t* words() const { return words_; }
  constexpr size_t wordCount() const { return wordCount_; }

 private:
  const uint16_t* words_ = nullptr;
  size_t wordCount_ = 0;
  LayoutInfo info_;
};

// Applies one plain run code to count elements from src to dst (dst may
// equal src) and returns dst; null for any other code.
void* ConvertLayoutRun(void* dst, const void* src, uint32_t count, uint16_t code);

// ConvertLayoutRun in place.
void* SwapBigEndianArray(void* buffer, uint32_t count, uint16_t code);

// Reads count elements and converts them; returns the bytes read
// (count << (code & 3)), or 0 on a short read or a code that is not plain.
uint64_t ReadBigEndianArray(void* buffer, uint32_t count, uint16_t code, FILE* file);

// Writes count converted elements (the buffer is left as it is); returns the
// bytes written or 0 on failure. A null buffer writes nothing and returns
// the byte count.
uint64_t WriteBigEndianArray(const void* buffer, uint32_t count, uint16_t code, FILE* file);

// Reads count records into out, which holds count * memorySize() bytes;
// returns count * fileSize(), or 0 on a short read, an invalid layout or a
// failed allocation (out is then undefined).
uint64_t ReadBigEndianStructs(void* out, uint32_t count, const BigEndianLayout& layout, FILE* file);

// Writes count records from in (left unchanged); returns count * fileSize()
// or 0 on failure. A null in writes nothing (file may be null) and returns
// count * fileSize(), for computing offsets before writing.
uint64_t WriteBigEndianStructs(const void* in, uint32_t count, const BigEndianLayout& layout, FILE* file);

// Converts count records between two buffers of the file form (the swap is
// its own inverse, so this both encodes and decodes). Returns dst, or null
// for an invalid layout or one with pointer slots.
void* ConvertBigEndianStructs(void* dst, const void* src, uint32_t count, const BigEndianLayout& layout);

// ConvertBigEndianStructs in place.
void* ConvertBigEndianStructsInPlace(void* buffer, uint32_t count, const BigEndianLayout& layout);
