// The vertex arrays through which the mesh editor draws a chunk's terrain:
// made once from the chunk's heights and cell codes and drawn with a few
// calls, instead of one call per corner every frame. Plain arithmetic: the
// window owns them beside its textures and draws them.
//
// The colour map alone needs every triangle once, so it indexes a grid of
// the chunk's corners. With detail textures a triangle is drawn once for its
// base (opaque, the colour map alone) and once per layer (the corners of the
// layer opaque, the others clear, blended over what is below); a triangle
// whose first layer is opaque throughout (painted as a whole triangle) gets
// no base, since that layer's draw hides it and writes the same depth. Those draws
// are grouped by layer and slot: first every base, then the first layers
// slot by slot, then the second and the third. Each triangle's own draws
// keep their order, and every triangle's first draw is opaque, so the depth
// test leaves the same pixels as drawing triangle by triangle. A layer's
// triangles whose corners all hold the slot are kept apart from the others:
// their alpha is 1 everywhere, so blending them gives exactly what drawing
// them without blending gives, and the rasteriser is spared the blend.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/MeshChunk.h"

class TerrainMesh;

// A corner of the chunk: position (column, height, row) and colour-map
// coordinates.
struct GridVertex {
  float position[3];
  float u, v;
};

// A corner of one layer's triangle: the detail texture repeats across the
// grid (u1 = -column * uScale, v1 = row * vScale), alpha is 255 for the
// corners that hold the layer's slot and 0 for the others.
struct LayerVertex {
  float position[3];
  float u0, v0;
  float u1, v1;
  uint8_t rgba[4];
};

// The triangles of one layer that show one slot, either all opaque (every
// corner holds the slot) or all with some clear corner.
struct LayerBatch {
  int32_t layer = 0;  // 0 to 2
  int32_t slot = 0;   // 0: the colour map alone
  bool opaque = false;           // every alpha is 255: drawn without blending
  float uScale = 0, vScale = 0;  // the slot's scales the coordinates were made with
  std::vector<LayerVertex> vertices;  // three per triangle
  std::vector<uint16_t> cells;        // the chunk cell (row * 32 + column) of each triangle
};

// A corner that waves move: grid vertex `vertex` (batch -1) or vertex
// `vertex` of layer batch `batch`, at grid point (column, row), resting at
// `rest`.
struct LiquidCorner {
  int32_t batch;
  uint32_t vertex;
  int32_t column, row;
  float rest[3];
};

struct SlotScale {
  float u = 0, v = 0;
};

class MeshChunkBatches {
 public:
  // Makes the arrays for the cells column0..x1 - 1, row0..y1 - 1 of the
  // chunk. With detail, the bases and layer batches from the cell codes,
  // with the scales of the 128 slots; without, one triangle list.
  void build(const MeshChunk& chunk, const TerrainMesh& mesh, int x1, int y1, bool detail,
             const SlotScale* slotScales);
  // True when the arrays were made from this state of the chunk with these
  // settings.
  bool current(const MeshChunk& chunk, bool detail, const SlotScale* slotScales) const;
  // True when a build has run through (the arrays may be out of date).
  bool built() const { return built_; }

  std::vector<GridVertex> grid;         // (kChunkCells + 1)^2 corners, row by row
  std::vector<uint16_t> triangles;      // grid indices, three per triangle: all, or the bases
  std::vector<uint16_t> triangleCells;  // the cell of each of those triangles
  std::vector<LayerBatch> layers;       // in drawing order
  std::vector<LiquidCorner> liquid;
  bool wavesApplied = false;  // positions of liquid corners differ from rest

  // The indices of the visible cells' triangles: of `triangles` (batch -1)
  // or of a layer batch's vertices.
  void visibleIndices(const MeshChunk& chunk, int batch, std::vector<uint16_t>* out) const;

 private:
  bool built_ = false;
  bool detail_ = false;
  uint32_t revision_ = 0;
};
