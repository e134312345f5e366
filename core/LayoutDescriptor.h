// Layout descriptors of big-endian records, and their validation.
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
// Validation walks a descriptor exactly as the codec (core/BigEndianLayout.h)
// does and measures both forms of one record; it is constexpr, so static
// descriptors are checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

// True for the codes of plain runs (0-2, 4-6, 0x10-0x12).
constexpr bool IsPlainRunCode(uint16_t code) {
  return code <= 2 || (code >= 4 && code <= 6) || (code >= 0x10 && code <= 0x12);
}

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
    } else if (IsPlainRunCode(code)) {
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

