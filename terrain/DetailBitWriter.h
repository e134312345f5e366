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
  void writeBits(uint32_t value, int n);
  // Writes the Rice code of value (0 to 255) with parameter k (0 to 6).
  void writeRice(uint32_t value, int k);
  // Stores the pending word, zero-filled, when it holds any bit.
  void flush();
  // Bits written so far.
  uint64_t position() const { return position_; }

 private:
  std::vector<uint32_t>* words_;
  uint32_t pending_ = 0;  // bits not yet stored in a word, from bit 31 down
  int free_ = 32;         // bits still free in pending_
  uint64_t position_ = 0;
};
