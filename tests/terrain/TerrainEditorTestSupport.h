// Bodies of 'dtex' and 'dmap' tags for the editor tests: a detail texture's
// header assembled here around the codec's stream, and a version-2 detail
// map assembled byte by byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "../images/ByteBuilder.h"
#include "terrain/DetailImage.h"

namespace terrainfixture {

// Width x height pixels, pixel i being (i, 2 i, 255 - i) modulo 256.
inline std::vector<uint8_t> Ramp(int w, int h) {
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
  return p;
}

inline Bytes DtexBody(const std::vector<uint8_t>& rgb, int w, int h) {
  ByteBuilder b;
  b.u32(uint32_t(w)).u32(uint32_t(h)).u32(0).u32(7);
  FILE* f = std::tmpfile();
  if (!f) return {};
  const int n = WriteDetailImage(rgb.data(), w, h, f);
  Bytes stream(size_t(n > 0 ? n : 0));
  std::rewind(f);
  if (n <= 0 || std::fread(stream.data(), 1, stream.size(), f) != stream.size()) stream.clear();
  std::fclose(f);
  return b.append(stream).bytes;
}

// A version-2 map of 2 x 2 vertices whose slots name the given tag ids
// (kNoTagId, 0xFFFFFFFF, for an unused slot).
inline Bytes DmapBody(const std::vector<uint32_t>& slotIds) {
  ByteBuilder b;
  const uint32_t entryAt = 256, vertexAt = entryAt + 8192, triangleAt = vertexAt + 2;
  b.u32(2).u32(2).u32(vertexAt).u32(0).u32(triangleAt).u32(0).u32(entryAt).zeros(228);
  for (int k = 0; k < 128; ++k) {
    b.u32(k < int(slotIds.size()) ? slotIds[k] : 0xFFFFFFFFu).u8(0).raw({0, 0, 0}).zeros(24).zeros(32);
  }
  b.raw({0, 3}).raw({0, 7});  // runs of (slot, count - 1): 4 vertices, 8 triangles of slot 0
  return b.bytes;
}

}  // namespace terrainfixture

namespace terrainfixture {

// A version-1 map of 2 x 1 vertices: header with the size, tag ids from
// byte 20, scale bytes from byte 532, then the raw vertex layer.
inline Bytes DmapBodyV1(const std::vector<uint32_t>& slotIds) {
  ByteBuilder b;
  b.u32(2).u32(1).zeros(12);
  for (int k = 0; k < 128; ++k) b.u32(k < int(slotIds.size()) ? slotIds[k] : 0xFFFFFFFFu);
  b.zeros(128).zeros(4);  // scales, then padding up to byte 664
  b.raw({0, 0});
  return b.bytes;
}

}  // namespace terrainfixture
