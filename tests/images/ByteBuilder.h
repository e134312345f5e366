// Big-endian byte strings assembled by hand from the body layouts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ByteBuilder {
  Bytes bytes;

  // Keeps only the low 8 bits of v.
  ByteBuilder& u8(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  // High byte first; u32 is built from two u16 calls the same way.
  ByteBuilder& u16(uint32_t v) {
    u8(v >> 8);
    return u8(v);
  }
  ByteBuilder& u32(uint32_t v) {
    u16(v >> 16);
    return u16(v);
  }
  ByteBuilder& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  ByteBuilder& raw(std::initializer_list<uint8_t> list) {
    bytes.insert(bytes.end(), list);
    return *this;
  }
  ByteBuilder& append(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // A text field of n bytes, zero-padded.
  ByteBuilder& text(const char* s, size_t n) {
    size_t i = 0;
    // Copies bytes until a zero byte or n bytes, then pads to n; a string of n or more characters
    // gets no terminator.
    for (; s[i] && i < n; ++i) u8(static_cast<uint8_t>(s[i]));
    return zeros(n - i);
  }
  // Overwrites a big-endian u32 at offset.
  void put32(size_t offset, uint32_t v) {
    // Overwrites existing bytes only, so offset + 4 must not pass size().
    bytes[offset] = static_cast<uint8_t>(v >> 24);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 16);
    bytes[offset + 2] = static_cast<uint8_t>(v >> 8);
    bytes[offset + 3] = static_cast<uint8_t>(v);
  }
  void put16(size_t offset, uint32_t v) {
    bytes[offset] = static_cast<uint8_t>(v >> 8);
    bytes[offset + 1] = static_cast<uint8_t>(v);
  }
  size_t size() const { return bytes.size(); }
};

// The 52-byte bitmap header.
inline ByteBuilder BitmapHeaderBytes(int width, int height, uint32_t bytesPerRow, uint32_t flags, uint32_t bits,
                                     uint32_t word14, uint32_t encoding) {
  ByteBuilder b;
  // Nine 16-bit fields make 18 bytes (word14 sits at offset 14), and 34 zero bytes bring the total
  // to 52. A negative size keeps its low 16 bits, so -1 is written as 0xFFFF.
  b.u16(static_cast<uint16_t>(width)).u16(static_cast<uint16_t>(height)).u16(bytesPerRow).u16(flags).u16(bits);
  b.u16(0).u16(0).u16(word14).u16(encoding).zeros(34);
  return b;
}
