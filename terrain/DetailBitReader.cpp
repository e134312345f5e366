/*
 * Reads bits from the top of one 32-bit word at a time and fails when the words run out. A field
 * longer than what is left of the word takes those last bits as its low bits and its high bits
 * from the top of the next word. readRice builds Rice codes on readBits.
 */
#include "terrain/DetailBitReader.h"

bool DetailBitReader::loadWord() {
  if (next_ >= count_) return false;
  current_ = words_[next_++];
  left_ = 32;
  return true;
}

bool DetailBitReader::readBits(int n, uint32_t* value) {
  if (n <= 0) {
    *value = 0;
    return true;
  }
  if (left_ == 0 && !loadWord()) return false;
  if (n <= left_) {
    *value = n >= 32 ? current_ : current_ >> (32 - n);
    current_ = n >= 32 ? 0 : current_ << n;
    left_ -= n;
    position_ += static_cast<uint64_t>(n);
    return true;
  }
  // Split field: the low r bits end this word, the high bits start the next.
  const int r = left_;
  const uint32_t low = current_ >> (32 - r);
  if (!loadWord()) return false;
  const int high = n - r;
  const uint32_t top = current_ >> (32 - high);
  current_ <<= high;
  left_ -= high;
  position_ += static_cast<uint64_t>(n);
  *value = (top << r) | low;
  return true;
}

bool DetailBitReader::readRice(int k, uint32_t* value) {
  // For k = 2, maxQ is 63: a longer run of ones could only give a value above 255, so it fails
  // early.
  const uint32_t maxQ = 255u >> k;
  uint32_t q = 0;
  for (;;) {
    uint32_t bit = 0;
    if (!readBits(1, &bit)) return false;
    if (!bit) break;
    if (++q > maxQ) return false;
  }
  uint32_t r = 0;
  if (!readBits(k, &r)) return false;
  *value = (q << k) | r;
  return *value <= 255;
}
