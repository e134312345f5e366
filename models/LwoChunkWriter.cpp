/*
 * Implements the chunk writer. Opening a chunk appends its id and a zero size placeholder, and
 * records where that placeholder sits. The writes append big-endian bytes. Close pops the
 * innermost record, pads the body to an even length and patches the placeholder, so chunks must be
 * closed innermost first.
 */
#include "models/LwoChunkWriter.h"

#include <cstddef>
#include <cstring>

void LwoChunkWriter::open(uint32_t id, bool shortSize) {
  u4(id);
  open_.push_back({buffer_.size(), shortSize});
  if (shortSize) u2(0);
  else u4(0);
}

bool LwoChunkWriter::close() {
  if (open_.empty()) return false;
  const Open o = open_.back();
  open_.pop_back();
  // o.at is the size field, which sits after the id, so the body starts 2 or 4 bytes later; a
  // 5-byte body gets a pad byte and is stored as 6.
  const size_t headerEnd = o.at + (o.shortSize ? 2 : 4);
  size_t size = buffer_.size() - headerEnd;
  if (size % 2) {
    buffer_.push_back(0);
    ++size;
  }
  if (o.shortSize) {
    if (size > 0xFFFF) return false;
    buffer_[o.at] = static_cast<uint8_t>(size >> 8);
    buffer_[o.at + 1] = static_cast<uint8_t>(size);
  } else {
    if (size > 0xFFFFFFFFu) return false;
    for (int i = 0; i < 4; ++i) buffer_[o.at + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  }
  return true;
}

void LwoChunkWriter::u2(uint32_t v) {
  buffer_.push_back(static_cast<uint8_t>(v >> 8));
  buffer_.push_back(static_cast<uint8_t>(v));
}

void LwoChunkWriter::u4(uint32_t v) {
  u2(v >> 16);
  u2(v & 0xFFFF);
}

void LwoChunkWriter::f4(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  u4(v);
}

void LwoChunkWriter::vx(uint32_t index) {
  if (index < 0xFF00) u2(index);
  else u4(0xFF000000u | (index & 0x00FFFFFFu));
}

void LwoChunkWriter::string(const std::string& text) {
  const size_t n = std::strlen(text.c_str());  // a string ends at its first NUL
  buffer_.insert(buffer_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  buffer_.push_back(0);
  if ((n + 1) % 2) buffer_.push_back(0);
}
