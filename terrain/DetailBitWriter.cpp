#include "terrain/DetailBitWriter.h"

namespace {

uint32_t LowBits(uint32_t value, int n) { return n >= 32 ? value : value & ((1u << n) - 1u); }

}  // namespace

void DetailBitWriter::writeBits(uint32_t value, int n) {
  if (n <= 0) return;
  value = LowBits(value, n);
  position_ += static_cast<uint64_t>(n);
  if (n <= free_) {
    free_ -= n;
    pending_ |= free_ >= 32 ? 0 : value << free_;
    if (free_ == 0) {
      words_->push_back(pending_);
      pending_ = 0;
      free_ = 32;
    }
    return;
  }
  // Split: the low free_ bits end this word, the high bits open the next.
  const int r = free_;
  const int high = n - r;
  words_->push_back(pending_ | LowBits(value, r));
  pending_ = (value >> r) << (32 - high);
  free_ = 32 - high;
}

void DetailBitWriter::writeRice(uint32_t value, int k) {
  // The one-bits and the zero bit are single bits, never a split field: write
  // them in pieces that fit in the current word.
  uint32_t q = value >> k;
  while (q > 0) {
    const int n = static_cast<int>(q < static_cast<uint32_t>(free_) ? q : static_cast<uint32_t>(free_));
    writeBits(0xFFFFFFFFu, n);
    q -= static_cast<uint32_t>(n);
  }
  writeBits(0, 1);
  writeBits(value, k);
}

void DetailBitWriter::flush() {
  if (free_ == 32) return;
  words_->push_back(pending_);
  pending_ = 0;
  free_ = 32;
}
