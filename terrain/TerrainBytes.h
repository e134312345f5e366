// Byte helpers shared by the terrain readers and writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "codex/TagHeader.h"

namespace terrain {

inline uint32_t LoadBE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Appends `length` bytes read from the stream's position to `bytes`, growing
// it as they arrive so that a false length allocates nothing big. False when
// the stream ends first.
bool ReadGrowing(FILE* stream, size_t length, std::vector<uint8_t>* bytes);

// Seeks to a tag's body and reads it whole into `body` (emptied first).
bool ReadTagBodyBytes(FILE* stream, const TagHeader& header, std::vector<uint8_t>* body);

}  // namespace terrain
