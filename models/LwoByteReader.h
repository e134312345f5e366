// Bounded big-endian reader over a LightWave file's bytes. A read past the
// end fails it for good: every later read returns 0 or empty and moves
// nothing, so a chunk parser can read its fields and test ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class LwoByteReader {
 public:
  // Reads [data, data + size); base is the file offset of data.
  LwoByteReader(const uint8_t* data, size_t size, size_t base = 0) : data_(data), size_(size), base_(base) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  // File offset of the next byte.
  size_t position() const { return base_ + pos_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  bool atEnd() const { return remaining() == 0; }

  uint8_t u1() {
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
  }
  uint16_t u2() {
    const uint8_t* p = take(2);
    return p ? static_cast<uint16_t>(p[0] << 8 | p[1]) : 0;
  }
  uint32_t u4() {
    const uint8_t* p = take(4);
    return p ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                   static_cast<uint32_t>(p[2]) << 8 | p[3]
             : 0;
  }
  int16_t i2() { return static_cast<int16_t>(u2()); }
  float f4() {
    const uint32_t v = u4();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // Variable-length index: 2 bytes, or 4 when the first byte is 0xFF (the
  // index is then the other 24 bits).
  uint32_t vx() {
    if (remaining() >= 1 && data_[pos_] == 0xFF) return u4() & 0x00FFFFFFu;
    return u2();
  }
  // NUL-terminated string padded to an even length; a string without its
  // NUL inside the bounds fails.
  std::string s0() {
    if (!ok_ || pos_ == size_) {
      ok_ = false;
      return std::string();
    }
    const uint8_t* start = data_ + pos_;
    const void* nul = std::memchr(start, 0, size_ - pos_);
    if (!nul) {
      ok_ = false;
      return std::string();
    }
    const size_t length = static_cast<const uint8_t*>(nul) - start;
    std::string s(reinterpret_cast<const char*>(start), length);
    size_t consumed = length + 1;
    if (consumed % 2) ++consumed;
    if (consumed > size_ - pos_) consumed = size_ - pos_;  // a final pad byte may be missing
    pos_ += consumed;
    return s;
  }
  std::vector<uint8_t> bytes(size_t n) {
    const uint8_t* p = take(n);
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
  }
  std::vector<uint8_t> rest() { return bytes(remaining()); }
  void skip(size_t n) { take(n); }
  void skipRest() {
    if (ok_) pos_ = size_;
  }
  // A reader over the next n bytes, which this one skips; a failed reader
  // when fewer remain.
  LwoByteReader sub(size_t n) {
    const size_t at = pos_;
    if (!take(n)) return LwoByteReader(nullptr, 0, base_ + at, false);
    return LwoByteReader(data_ + at, n, base_ + at);
  }

 private:
  LwoByteReader(const uint8_t* data, size_t size, size_t base, bool ok)
      : data_(data), size_(size), base_(base), ok_(ok) {}

  const uint8_t* take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  const uint8_t* data_;
  size_t size_;
  size_t base_;
  size_t pos_ = 0;
  bool ok_ = true;
};
