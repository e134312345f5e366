// Bit sequence of the detail-texture code words. Bits fill each word from
// bit 31 down; a field that does not fit in what is left of a word puts its
// low bits at the end of that word and its high bits at the top of the next.
#pragma once

#include <cstdint>
#include <vector>

class DetailBitWriter {
 public:
  // Appends to words (which it does not own), starting at a fresh word.
  explicit DetailBitWriter(std::vector<uint32_t>* words) : words_(words) {}

  // Writes the n (0 to 32) low bits of value as one field.
  void writeBits(uint32_t value, int n) {
    if (n <= 0) return;
    if (n < 32) value &= (1u << n) - 1u;
    // A field longer than the bits left in the word goes low bits first.
    const int r = 32 - pending_;
    if (n > r) value = (value & ((1u << r) - 1u)) << (n - r) | value >> r;
    put(value, n);
  }

  // Writes the Rice code of value (0 to 255) with parameter k (0 to 6).
  void writeRice(uint32_t value, int k) {
    // The one-bits and the zero bit are single bits: only their count
    // matters, never where a word ends among them.
    uint32_t q = value >> k;
    while (q >= 32) {
      put(0xFFFFFFFFu, 32);
      q -= 32;
    }
    put(((1u << q) - 1u) << 1, static_cast<int>(q) + 1);
    writeBits(value, k);
  }

  // Stores the pending word, zero-filled, when it holds any bit.
  void flush() {
    if (pending_ == 0) return;
    words_->push_back(static_cast<uint32_t>(bits_ << (32 - pending_)));
    bits_ = 0;
    pending_ = 0;
  }

  // Bits written so far.
  uint64_t position() const { return position_; }

 private:
  // Appends n (1 to 32) bits as they stand, top bit first.
  void put(uint32_t value, int n) {
    bits_ = bits_ << n | value;
    pending_ += n;
    position_ += static_cast<uint64_t>(n);
    if (pending_ >= 32) {
      pending_ -= 32;
      words_->push_back(static_cast<uint32_t>(bits_ >> pending_));
      bits_ &= (uint64_t{1} << pending_) - 1u;
    }
  }

  std::vector<uint32_t>* words_;
  uint64_t bits_ = 0;  // the pending_ bits not yet stored, in its low bits
  int pending_ = 0;    // 0 to 31
  uint64_t position_ = 0;
};
