// Assembles texture-pack bytes by hand from the file layout (u32 count, then
// per image a 28-byte header with width, height and id, then RGBA rows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LittleEndianBytes.h"

struct PackBytes : LittleEndianBytes {
  explicit PackBytes(uint32_t count) { u32(count); }
  void header(uint32_t w, uint32_t h, uint32_t id) {
    bytes.insert(bytes.end(), 12, 0);
    u16(w);
    u16(h);
    bytes.insert(bytes.end(), 8, 0);
    u32(id);
  }
  // Pixel i gets the bytes (seed, i, i >> 8, 255).
  PackBytes& image(uint32_t w, uint32_t h, uint32_t id, uint8_t seed = 1) {
    header(w, h, id);
    for (uint32_t i = 0; i < w * h; ++i) {
      bytes.push_back(seed);
      bytes.push_back(i & 0xFF);
      bytes.push_back((i >> 8) & 0xFF);
      bytes.push_back(255);
    }
    return *this;
  }
  // Pixels from a function of (x, y) giving 0xRRGGBBAA.
  PackBytes& image(uint32_t w, uint32_t h, uint32_t id, const std::function<uint32_t(int, int)>& px) {
    header(w, h, id);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t c = px(static_cast<int>(x), static_cast<int>(y));
        bytes.push_back(c >> 24);
        bytes.push_back((c >> 16) & 0xFF);
        bytes.push_back((c >> 8) & 0xFF);
        bytes.push_back(c & 0xFF);
      }
    return *this;
  }
  PackBytes& cut(size_t n) {
    bytes.resize(bytes.size() - n);
    return *this;
  }
  bool writeTo(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
      return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }
};

// The skin's image sizes (id, width, height) as the skin painter expects them.
struct SkinImageSize {
  int id, w, h;
};
inline const std::vector<SkinImageSize>& SkinImageSizes() {
  static const std::vector<SkinImageSize> sizes = {
      {0, 64, 64},  {1, 16, 4},   {2, 16, 1},   {3, 1, 1},    {4, 8, 20},   {5, 8, 20},
      {6, 4, 20},   {7, 4, 20},   {8, 4, 20},   {9, 4, 20},   {10, 32, 22}, {11, 32, 22},
      {12, 13, 13}, {13, 13, 13}, {14, 13, 13}, {15, 13, 13}, {16, 4, 4},   {17, 4, 4},
      {18, 4, 8},   {19, 4, 8},   {20, 4, 4},   {21, 4, 4},   {22, 4, 4},   {23, 4, 4},
      {24, 12, 12}, {25, 9, 9},   {26, 64, 64}, {27, 5, 9},   {28, 15, 15}, {29, 15, 15},
      {30, 15, 15}, {35, 15, 15}, {36, 15, 15}, {37, 15, 15}, {38, 14, 16}, {39, 14, 16},
      {40, 14, 14}, {41, 14, 14}, {42, 14, 14}, {43, 14, 14}, {44, 14, 14}, {45, 14, 14},
      {46, 16, 16}, {47, 8, 8},   {48, 16, 16}, {49, 8, 8},   {52, 14, 14}, {54, 14, 14},
      {58, 14, 14}, {60, 14, 14}, {61, 14, 14}, {63, 14, 14}, {64, 8, 20},  {65, 8, 20},
      {66, 6, 20},  {67, 6, 20},  {68, 6, 20},  {69, 6, 20},  {70, 14, 14}, {71, 14, 8},
      {72, 14, 8},  {73, 14, 14}, {74, 14, 4},  {75, 14, 4},  {76, 14, 4},  {77, 14, 4},
      {78, 15, 15}, {79, 15, 15}, {80, 15, 15},
  };
  return sizes;
}

// A flat colour per id, so a pixel tells which image was drawn.
inline uint32_t SkinTestColor(int id) {
  return (static_cast<uint32_t>(40 + id * 2) << 24) | (static_cast<uint32_t>(250 - id * 3) << 16) |
         (static_cast<uint32_t>((id * 37) & 0xFF) << 8) | 0xFF;
}
