// The decoded 'mesh' body (read only): the height grid of a map, 32 x 32
// vertices per chunk, with the flags of the two triangles of every cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "codex/TagGroup.h"
#include "codex/TagHeader.h"

constexpr uint32_t kTerrainMeshGroup = MakeFourCC("mesh");
constexpr uint16_t kTerrainMeshVersion = 11;

// Vertex flag bits the program uses.
namespace TerrainFlags {
constexpr uint16_t kSecondType = 0x000F;   // terrain type of the right-edge triangle
constexpr uint16_t kFirstType = 0x00F0;    // terrain type of the left-edge triangle
constexpr uint16_t kCleared = 0x0200;      // cleared by the reader
constexpr uint16_t kLiquidVertex = 0x0400; // all four cells around the vertex are liquid
constexpr uint16_t kFirstLiquid = 0x0800;
constexpr uint16_t kSecondLiquid = 0x1000;
constexpr uint16_t kCleared2 = 0x4000;     // cleared by the reader
}  // namespace TerrainFlags

namespace TerrainMeshLayout {
constexpr uint32_t kHeaderSize = 1024;
constexpr uint32_t kColorMapId = 0, kMediaId = 4, kChunkColumns = 8, kChunkRows = 10, kBaseOffset = 12,
                   kGridOffset = 24, kTintLow = 88, kTintHigh = 90, kTintColor = 92, kNeutralShade = 108;
constexpr uint32_t kVertexSize = 12;
constexpr int kChunkSide = 32;
}  // namespace TerrainMeshLayout

// The header fields the program reads, in native order.
struct TerrainMeshHeader {
  uint32_t colorMapId;  // the '.256' collection that colours the mesh
  uint32_t mediaId;     // the 'medi' tag of its liquid
  int16_t chunkColumns;
  int16_t chunkRows;
  uint32_t baseOffset;  // data area, from the body start
  uint32_t gridOffset;  // vertex grid, from the data area
  int16_t tintLow;      // tint amount at shade 0
  int16_t tintHigh;     // tint amount at shade 255
  uint16_t tintColor[3];
  int32_t neutralShade;  // fraction of 65536 of the shade range
};

// One vertex: 12 bytes in the file and in memory.
struct TerrainVertex {
  int16_t height;  // ground height, 1/512 world units
  uint16_t unused;
  uint16_t flags;
  uint16_t pad1;
  int16_t liquidHeight;  // drawn instead of height when a liquid bit is set
  uint16_t pad2;

  bool liquid() const { return (flags & (TerrainFlags::kFirstLiquid | TerrainFlags::kSecondLiquid)) != 0; }
  float drawnHeight() const { return liquid() ? liquidHeight : height; }
};
static_assert(sizeof(TerrainVertex) == 12, "a mesh vertex is 12 bytes");

class TerrainMesh {
 public:
  // The drawn height at (x, y) in vertex units, interpolated over the cell's
  // triangle; corners outside the grid count as 0 (all of them for points
  // beyond +-1e9 or not a number).
  float heightAt(float x, float y) const;
  // The vertex at (c, r), which must be inside the grid.
  const TerrainVertex& vertex(int c, int r) const { return vertices[static_cast<size_t>(r) * vertexColumns + c]; }

  TerrainMeshHeader header{};
  std::vector<TerrainVertex> vertices;  // vertexColumns x vertexRows, row after row
  int32_t vertexColumns = 0;
  int32_t vertexRows = 0;
};

// Decodes a 'mesh' body of version 11 from the stream (header.size bytes at
// header.dataOffset). Refused: other versions, negative chunk counts, a
// header or grid beyond the body. Derives the flags as the reader must.
bool ReadTerrainMesh(TerrainMesh& mesh, FILE* stream, const TagHeader& header);
// The same over size bytes of body.
bool ParseTerrainMesh(TerrainMesh& mesh, const uint8_t* data, size_t size, uint16_t version);
