// The vertex arrays the mesh editor draws a chunk through, built over an
// untrusted mesh and detail layers: a big-endian u32 length, that many bytes
// of 'mesh' body, then bytes that fill the vertex and triangle layers, the
// slot scales and the cells in view (none: no detail map). Whatever the
// bytes, every index stays within its array, each triangle has its three
// corners, the batches come in drawing order, and each liquid corner names a
// vertex that rests where it says.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "MeshInput.h"
#include "terrain/DetailPatch.h"
#include "terrain/MeshChunk.h"
#include "terrain/MeshChunkBatches.h"
#include "terrain/TerrainMesh.h"

namespace {

constexpr size_t kGridVertices = (kChunkCells + 1) * (kChunkCells + 1);

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SamePosition(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void Check(const MeshChunkBatches& b, const MeshChunk& chunk, int x1, int y1, bool detail) {
  Require(b.grid.size() == kGridVertices);
  Require(b.triangles.size() == 3 * b.triangleCells.size());
  for (uint16_t i : b.triangles) Require(i < kGridVertices);
  const int cells = (x1 - chunk.column0) * (y1 - chunk.row0);
  if (!detail) Require(b.layers.empty() && b.triangleCells.size() == size_t(2 * cells));
  for (uint16_t cell : b.triangleCells) Require(cell < kChunkCells * kChunkCells);
  for (size_t k = 0; k < b.layers.size(); ++k) {
    const LayerBatch& l = b.layers[k];
    Require(l.layer >= 0 && l.layer < CellCode::kLayers && l.slot >= 0 && l.slot < 128);
    Require(l.vertices.size() == 3 * l.cells.size() && !l.cells.empty());
    if (k > 0) {
      const LayerBatch& p = b.layers[k - 1];
      Require(p.layer < l.layer || (p.layer == l.layer && (p.slot < l.slot || (p.slot == l.slot && !p.opaque))));
    }
    bool clear = false;
    for (const LayerVertex& v : l.vertices) clear |= v.rgba[3] == 0;
    Require(clear != l.opaque);
    for (uint16_t cell : l.cells) Require(cell < kChunkCells * kChunkCells);
  }
  for (const LiquidCorner& corner : b.liquid) {
    Require(corner.batch >= -1 && corner.batch < int32_t(b.layers.size()));
    const float* at;
    if (corner.batch < 0) {
      Require(corner.vertex < kGridVertices);
      at = b.grid[corner.vertex].position;
    } else {
      const LayerBatch& l = b.layers[size_t(corner.batch)];
      Require(corner.vertex < l.vertices.size());
      at = l.vertices[corner.vertex].position;
    }
    Require(SamePosition(at, corner.rest) && at[0] == float(corner.column) && at[2] == float(corner.row));
  }
  std::vector<uint16_t> shown;
  for (int batch = -1; batch < int(b.layers.size()); ++batch) {
    b.visibleIndices(chunk, batch, &shown);
    const size_t limit = batch < 0 ? kGridVertices : b.layers[size_t(batch)].vertices.size();
    Require(shown.size() % 3 == 0);
    for (uint16_t i : shown) Require(i < limit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TerrainMesh mesh;
  const uint8_t* rest = nullptr;
  size_t restSize = 0;
  if (!ReadMeshInput(data, size, mesh, &rest, &restSize)) return 0;
  const int columns = mesh.header.chunkColumns, rows = mesh.header.chunkRows;
  if (columns * rows == 0 || columns * rows > 4) return 0;  // keep each run short
  const bool detail = restSize > 0;
  auto byte = [&](size_t i) -> uint8_t { return detail ? rest[i % restSize] : 0; };

  // The layers as the detail map gives them: slots 0 to 127.
  DetailPatch vertices(0, 0, mesh.vertexColumns, mesh.vertexRows, 0);
  DetailPatch triangles(0, 0, mesh.vertexColumns, mesh.vertexRows, 1);
  for (size_t i = 0; i < vertices.cells.size(); ++i) vertices.cells[i] = byte(i) & 127;
  for (size_t i = 0; i < triangles.cells.size(); ++i) triangles.cells[i] = byte(vertices.cells.size() + i) & 127;
  SlotScale scales[128];
  for (int k = 0; k < 128; ++k) scales[k] = SlotScale{float(byte(3 * k) % 9) / 4, float(byte(3 * k + 1) % 9) / 4};

  for (int j = 0; j < columns * rows; ++j) {
    auto chunk = std::make_unique<MeshChunk>();
    chunk->index = j;
    chunk->column0 = (j % columns) * kChunkCells;
    chunk->row0 = (j / columns) * kChunkCells;
    // As the editor asks: the chunk's cells, the last column and row of the
    // grid having none.
    const int x1 = std::min(chunk->column0 + kChunkCells, mesh.vertexColumns - 1);
    const int y1 = std::min(chunk->row0 + kChunkCells, mesh.vertexRows - 1);
    UpdateChunkCells(*chunk, mesh, detail ? &vertices : nullptr, detail ? &triangles : nullptr, chunk->column0,
                     chunk->row0, x1, y1);
    chunk->visibility = static_cast<ChunkVisibility>(byte(size_t(j) * 7) % 3);
    for (int r = 0; r < kChunkCells; ++r)
      for (int c = 0; c < kChunkCells; ++c) chunk->cellVisibility[r][c] = byte(size_t(r * kChunkCells + c)) % 3;
    MeshChunkBatches batches;
    for (bool withDetail : {detail, false}) {
      batches.build(*chunk, mesh, x1, y1, withDetail, scales);
      Require(batches.current(*chunk, withDetail, scales));
      Check(batches, *chunk, x1, y1, withDetail);
    }
    Require(!batches.current(*chunk, true, scales));
  }
  return 0;
}
