// A map mesh assembled by hand from the body layouts: the 'mesh' body (1024-
// byte header, then the 12-byte vertices), its colour-map collection ('.256'
// with two raw 256 x 256 bitmaps a chunk), a 'medi' record and a version-2
// 'dmap' body, and a game folder holding them as local tags.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../codex/TagFixture.h"
#include "../images/ByteBuilder.h"

namespace meshfixture {

struct RgbColorBytes {
  uint8_t r, g, b;
};

constexpr uint32_t kColorMapId = 0x636D6170;  // 'cmap'
constexpr uint32_t kMediaId = 0x77617465;     // 'wate'

struct MeshSpec {
  int chunkColumns = 2;
  int chunkRows = 2;
  uint32_t colorMapId = kColorMapId;
  uint32_t mediaId = kMediaId;
  int16_t tintLow = 128;    // tint at shade 0
  int16_t tintHigh = 0;     // tint at shade 255
  uint16_t tint[3] = {0, 0, 65535};
  int32_t neutralShade = 0x8000;  // mid = 127
  // Ground height, flags and liquid height of vertex (c, r).
  std::function<int16_t(int c, int r)> height = [](int, int) -> int16_t { return 0; };
  std::function<uint16_t(int c, int r)> flags = [](int, int) -> uint16_t { return 0; };
  std::function<int16_t(int c, int r)> liquid = [](int, int) -> int16_t { return 0; };
};

inline Bytes MeshBody(const MeshSpec& m) {
  ByteBuilder b;
  b.u32(m.colorMapId).u32(m.mediaId).u16(uint16_t(m.chunkColumns)).u16(uint16_t(m.chunkRows));
  b.u32(1024).zeros(8).u32(0).zeros(60);  // data area at 1024, grid at its start
  b.u16(uint16_t(m.tintLow)).u16(uint16_t(m.tintHigh)).u16(m.tint[0]).u16(m.tint[1]).u16(m.tint[2]).zeros(10);
  b.u32(uint32_t(m.neutralShade));
  b.zeros(1024 - b.size());
  const int cols = m.chunkColumns * 32, rows = m.chunkRows * 32;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      b.u16(uint16_t(m.height(c, r))).u16(0).u16(m.flags(c, r)).u16(0).u16(uint16_t(m.liquid(c, r))).u16(0);
  return b.bytes;
}

// A colour-map collection: colour table entry i = colors(i); bitmap 2j the
// colour plane and 2j + 1 the shade plane of chunk j, 256 x 256 raw bytes
// each, texel (x, y) = texel(bitmap, x, y). Bitmaps listed in `missing`
// are left out of the planes (their entries hold a 3 x 2 RLE bitmap).
struct ColorMapSpec {
  int chunks = 4;
  std::function<RgbColorBytes(int index)> colors;
  std::function<uint8_t(int bitmap, int x, int y)> texel;
  std::vector<int> coded;  // bitmaps stored run-length coded instead of raw
};

inline Bytes ColorMapBody(const ColorMapSpec& s) {
  const int bitmaps = 2 * s.chunks;
  const uint32_t base = 320, tableSize = 2080, entriesAt = tableSize, entriesSize = 128u * bitmaps;
  auto coded = [&](int k) {
    for (int c : s.coded)
      if (c == k) return true;
    return false;
  };
  std::vector<Bytes> bodies;
  for (int k = 0; k < bitmaps; ++k) {
    ByteBuilder body;
    if (coded(k)) {
      body.append(BitmapHeaderBytes(3, 2, 3, 0x44, 8, 0, 0).zeros(4).bytes);
      for (int row = 0; row < 2; ++row) body.raw({0, 1, 0, 3, 0, 0, 0, 3, 5, 5, 5, 0});
    } else {
      body.append(BitmapHeaderBytes(256, 256, 256, 0x20, 8, 0, 0).bytes);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) body.u8(s.texel(k, x, y));
    }
    bodies.push_back(body.bytes);
  }
  uint32_t bodiesSize = 0;
  for (const Bytes& b : bodies) bodiesSize += uint32_t(b.size());
  ByteBuilder b;
  b.u32(0x12345678).u32(0).zeros(56);
  b.u32(1).u32(0).u32(tableSize).u32(0);                         // colour tables
  b.u32(0).u32(0).u32(0).u32(0);                                 // hue changes
  b.u32(uint32_t(bitmaps)).u32(entriesAt).u32(entriesSize).u32(0);  // bitmaps
  b.u32(0).u32(0).u32(0).u32(0);                                 // cells
  b.u32(0).u32(0).u32(0).u32(0);                                 // sequences
  b.u32(0).u32(0).u32(0).u32(0);                                 // shadows
  b.zeros(32 + 56).u32(base).u32(tableSize + entriesSize + bodiesSize).zeros(64);
  b.u32(256).zeros(28);
  for (int i = 0; i < 256; ++i) {
    const RgbColorBytes c = s.colors(i);
    b.u16(uint32_t(c.r) << 8).u16(uint32_t(c.g) << 8).u16(uint32_t(c.b) << 8).u16(0);
  }
  uint32_t at = tableSize + entriesSize;
  for (int k = 0; k < bitmaps; ++k) {
    const bool raw = !coded(k);
    b.text(("map" + std::to_string(k)).c_str(), 64).u32(at).u32(uint32_t(bodies[k].size())).u32(0);
    b.u16(raw ? 256 : 3).u16(raw ? 256 : 2).zeros(48);
    at += uint32_t(bodies[k].size());
  }
  for (const Bytes& body : bodies) b.append(body);
  return b.bytes;
}

// One 'medi' record: amplitudes and frequencies along x (columns), y (rows), z (height).
inline Bytes MediaBody(const int16_t amplitude[3], const int16_t frequency[3]) {
  ByteBuilder b;
  b.zeros(104);
  for (int i = 0; i < 3; ++i) b.u16(uint16_t(amplitude[i]));
  for (int i = 0; i < 3; ++i) b.u16(uint16_t(frequency[i]));
  b.zeros(256 - b.size());
  return b.bytes;
}

// The byte run-length code of a layer: pairs of (value, run length - 1).
inline Bytes RunLengths(const std::vector<uint8_t>& layer) {
  ByteBuilder b;
  for (size_t i = 0; i < layer.size();) {
    size_t run = 1;
    while (run < 256 && i + run < layer.size() && layer[i + run] == layer[i]) ++run;
    b.u8(layer[i]).u8(uint32_t(run - 1));
    i += run;
  }
  return b.bytes;
}

// One slot of a detail map.
struct SlotSpec {
  uint32_t tagId = 0xFFFFFFFFu;
  uint8_t scale = 127;  // brush scale - 1
  uint8_t color[3] = {0, 0, 0};
  std::string description;
};

// A version-2 detail map of width x height vertices with the given slots
// (the rest name no texture) and layers (empty: all 0).
inline Bytes DetailMapBody(uint32_t width, uint32_t height, const std::vector<SlotSpec>& slots = {},
                           std::vector<uint8_t> vertexLayer = {}, std::vector<uint8_t> triangleLayer = {}) {
  const size_t cells = size_t(width) * height;
  if (vertexLayer.empty()) vertexLayer.assign(cells, 0);
  if (triangleLayer.empty()) triangleLayer.assign(cells * 2, 0);
  const Bytes vertex = RunLengths(vertexLayer), triangle = RunLengths(triangleLayer);
  const uint32_t entryAt = 256, vertexAt = entryAt + 8192, triangleAt = vertexAt + uint32_t(vertex.size());
  ByteBuilder b;
  b.u32(width).u32(height).u32(vertexAt).u32(0).u32(triangleAt).u32(0).u32(entryAt).zeros(228);
  for (size_t k = 0; k < 128; ++k) {
    const SlotSpec s = k < slots.size() ? slots[k] : SlotSpec();
    b.u32(s.tagId).u8(s.scale).raw({s.color[0], s.color[1], s.color[2]}).zeros(24).text(s.description.c_str(), 32);
  }
  b.append(vertex).append(triangle);
  return b.bytes;
}

inline std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace meshfixture
