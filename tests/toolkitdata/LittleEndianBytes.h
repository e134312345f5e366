// Little-endian bytes written by hand, the base of the font and texture-pack
// file builders.
#pragma once

#include <cstdint>
#include <vector>

struct LittleEndianBytes {
  std::vector<uint8_t> bytes;
  void u16(uint32_t v) {
    bytes.push_back(v & 0xFF);
    bytes.push_back((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
};
