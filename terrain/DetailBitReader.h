// Reads the bit sequence DetailBitWriter makes, bounded to a word count:
// every read past the last word fails and leaves the reader failed.
#pragma once

#include <cstddef>
#include <cstdint>

class DetailBitReader {
 public:
  DetailBitReader(const uint32_t* words, size_t wordCount) : words_(words), count_(wordCount) {}

  // The next field of n (0 to 32) bits; false when the words run out.
  bool readBits(int n, uint32_t* value);
  // A Rice-coded residual with parameter k (0 to 6); false when the words run
  // out or the value would exceed 255 (no writer makes such a code).
  bool readRice(int k, uint32_t* value);
  // Bits consumed so far.
  uint64_t position() const { return position_; }

 private:
  bool loadWord();

  const uint32_t* words_;
  size_t count_;
  size_t next_ = 0;       // index of the next word to load
  uint32_t current_ = 0;  // the current word, consumed bits shifted out
  int left_ = 0;          // bits left in current_
  uint64_t position_ = 0;
};
