// The detail map of a map mesh ('dmap' body): which detail texture covers
// each vertex and each triangle of the mesh's grid, and the 128 slots that
// name the textures. Body version 2 is read and written, version 1 only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "codex/TagGroup.h"
#include "codex/TagHeader.h"

constexpr uint32_t kDetailMapGroup = MakeFourCC("dmap");
constexpr int kDetailMapSlots = 128;

// One slot; the same 64 bytes in memory and (big-endian) on disk.
struct DetailMapEntry {
  uint32_t tagId;          // the slot's 'dtex' tag id, kNoTagId for none
  uint8_t scale;           // brush scale minus 1
  uint8_t color[3];        // highlight red, green, blue
  uint8_t reserved[24];    // always zero
  char description[32];    // at most 31 characters, byte 31 always zero
};
static_assert(sizeof(DetailMapEntry) == 64, "a detail map entry is 64 bytes");

namespace DetailMapLayout {
constexpr uint32_t kHeaderSize = 256;
constexpr uint32_t kWidth = 0, kHeight = 4, kVertexOffset = 8, kTriangleOffset = 16, kEntryOffset = 24;
constexpr uint32_t kEntrySize = 64;
constexpr uint32_t kEntryTableSize = kDetailMapSlots * kEntrySize;
// Version 1: header, tag ids, scale bytes, then the raw vertex layer.
constexpr uint32_t kV1HeaderSize = 664;
constexpr uint32_t kV1TagIds = 20, kV1Scales = 532;
// Largest grid accepted (vertex count), far above any real mesh.
constexpr uint64_t kMaxCells = 1ull << 26;
}  // namespace DetailMapLayout

class DetailMap {
 public:
  DetailMap();

  // Sets the size and zero-fills both layers; false (and an empty map) when
  // width x height is above DetailMapLayout::kMaxCells.
  bool resize(uint32_t width, uint32_t height);
  // Decodes a body of the header's version from the stream opened at it.
  bool read(FILE* stream, const TagHeader& header);
  // Decodes size bytes of a body of the given version. Refused: versions
  // other than 1 and 2, no cells, offsets or layers beyond the bytes. Layer
  // values of 128 or more (no such slot) read as 0.
  bool readBody(const uint8_t* data, size_t size, uint32_t version);
  // Encodes the map as a version-2 body at the header's data offset and
  // sets the header's version to 2; false when a seek or write fails or the
  // map has no cells.
  bool write(FILE* stream, TagHeader* header) const;

  // Slot of a vertex, and of triangle 0 (left edge) or 1 (right edge) at (c, r).
  uint8_t& vertex(uint32_t c, uint32_t r) { return vertexLayer[static_cast<size_t>(r) * width + c]; }
  uint8_t& triangle(uint32_t c, uint32_t r, int t) {
    return triangleLayer[(static_cast<size_t>(r) * width + c) * 2 + t];
  }

  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> vertexLayer;    // width x height
  std::vector<uint8_t> triangleLayer;  // width x height x 2
  DetailMapEntry entries[kDetailMapSlots];

 private:
  void allocateLayers();
  bool readVersion1(const uint8_t* data, size_t size);
  bool readVersion2(const uint8_t* data, size_t size);
};
