// Big-endian record codec driven by layout descriptors.
//
// A descriptor is a sequence of 16-bit words: a size word (bits 0-14 the
// record's size in the file, bit 15 set exactly when the record holds
// pointer slots), then runs of {count, code}:
//   0, 1, 2        count elements of 1, 2, 4 bytes, byte order reversed
//                  (1-byte elements are copied)
//   4, 5, 6        zero fill of 1-, 2-, 4-byte elements (reserved fields)
//   0x10-0x12      copy of 1-, 2-, 4-byte elements unchanged (byte strings,
//                  little-endian data)
//   14             pointer slots: 4 bytes in the file, a pointer in memory
//   32             a nested descriptor follows inline and is applied count
//                  (>= 1) times; the outer runs continue after it
// The runs cover the file size exactly.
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

// Why a descriptor was refused.
enum class LayoutError : uint8_t {
  kNone = 0,
  kEmpty,             // no words at all
  kTruncated,         // the words end before the runs cover the size
  kBadCode,           // a code outside the list above
  kZeroNestedCount,   // a nested run with count 0
  kRunPastSize,       // a run reaches beyond the record's file size
  kSlotFlagMismatch,  // bit 15 set without pointer slots, or slots without it
  kTooDeep,           // nesting deeper than kMaxLayoutDepth
  kTrailingWords,     // words left over after the descriptor
};

// Deepest nesting accepted.
constexpr int kMaxLayoutDepth = 32;

// The result of validating a descriptor.
struct LayoutInfo {
  LayoutError error = LayoutError::kEmpty;
  uint32_t fileSize = 0;         // bytes of one record in the file
  uint32_t memorySize = 0;       // bytes of one record in memory
  bool hasPointerSlots = false;  // anywhere, nested records included
};

namespace layout_detail {

constexpr uint64_t kPointerSize = sizeof(void*);

constexpr uint64_t AlignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

struct Walk {
  LayoutError error = LayoutError::kNone;
  size_t words = 0;  // words used, size word included
  uint64_t file = 0;
  uint64_t memory = 0;
  bool slots = false;
};

// Checks the descriptor whose size word is words[pos], walking it exactly as
// the codec will: runs are taken while they have not covered the size.
constexpr Walk CheckRecord(const uint16_t* words, size_t wordCount, size_t pos, int depth) {
  Walk w;
  if (depth > kMaxLayoutDepth) {
    w.error = LayoutError::kTooDeep;
    return w;
  }
  if (pos >= wordCount) {
    w.error = LayoutError::kTruncated;
    return w;
  }
  const uint16_t sizeWord = words[pos];
  const uint64_t fileSize = sizeWord & 0x7FFFu;
  size_t p = pos + 1;
  uint64_t file = 0;
  uint64_t memory = 0;
  bool slots = false;
  while (file < fileSize) {
    if (wordCount - p < 2) {
      w.error = LayoutError::kTruncated;
      return w;
    }
    const uint64_t count = words[p];
    const uint16_t code = words[p + 1];
    p += 2;
    if (code == 32) {
      if (count == 0) {
        w.error = LayoutError::kZeroNestedCount;
        return w;
      }
      Walk inner = CheckRecord(words, wordCount, p, depth + 1);
      if (inner.error != LayoutError::kNone) return inner;
      if (inner.slots) {
        slots = true;
        memory = AlignUp(memory, kPointerSize);
      }
      // Both products stay far below 2^64: count < 2^16, sizes < 2^20.
      file += count * inner.file;
      memory += count * inner.memory;
      p += inner.words;
    } else if (code == 14) {
      slots = true;
      memory = AlignUp(memory, kPointerSize) + count * kPointerSize;
      file += count * 4;
    } else if (code <= 2 || (code >= 4 && code <= 6) || (code >= 0x10 && code <= 0x12)) {
      const uint64_t n = count << (code & 3);
      file += n;
      memory += n;
    } else {
      w.error = LayoutError::kBadCode;
      return w;
    }
    if (file > fileSize) {
      w.error = LayoutError::kRunPastSize;
      return w;
    }
  }
  if (slots != ((sizeWord & 0x8000u) != 0)) {
    w.error = LayoutError::kSlotFlagMismatch;
    return w;
  }
  if (slots) memory = AlignUp(memory, kPointerSize);
  w.words = p - pos;
  w.file = file;
  w.memory = memory;
  w.slots = slots;
  return w;
}

// ValidateLayout for words known to be non-null (array references: some
// compilers refuse to compare their address with null at compile time).
constexpr LayoutInfo ValidateWords(const uint16_t* words, size_t wordCount) {
  LayoutInfo info;
  if (wordCount == 0) return info;
  Walk w = CheckRecord(words, wordCount, 0, 0);
  if (w.error == LayoutError::kNone && w.words != wordCount) w.error = LayoutError::kTrailingWords;
  info.error = w.error;
  if (w.error == LayoutError::kNone) {
    info.fileSize = static_cast<uint32_t>(w.file);
    info.memorySize = static_cast<uint32_t>(w.memory);
    info.hasPointerSlots = w.slots;
  }
  return info;
}

}  // namespace layout_detail

// Validates a whole descriptor of wordCount words: sizes, codes, nesting,
// the slot flag, and that nothing follows it.
constexpr LayoutInfo ValidateLayout(const uint16_t* words, size_t wordCount) {
  return words ? layout_detail::ValidateWords(words, wordCount) : LayoutInfo();
}

template <size_t N>
constexpr LayoutInfo ValidateLayout(const uint16_t (&words)[N]) {
  return layout_detail::ValidateWords(words, N);
}

// File size of one record, 0 for an invalid descriptor.
template <size_t N>
constexpr uint32_t LayoutFileSize(const uint16_t (&words)[N]) {
  return layout_detail::ValidateWords(words, N).fileSize;
}

// Memory size of one record (sizeof of the matching struct), 0 when invalid.
template <size_t N>
constexpr uint32_t LayoutMemorySize(const uint16_t (&words)[N]) {
  return layout_detail::ValidateWords(words, N).memorySize;
}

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

// True for the codes of plain runs (0-2, 4-6, 0x10-0x12).
constexpr bool IsPlainRunCode(uint16_t code) {
  return code <= 2 || (code >= 4 && code <= 6) || (code >= 0x10 && code <= 0x12);
}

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
