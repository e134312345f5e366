/*
 * Builds, checks and filters the vertex arrays a chunk is drawn with. build fills a grid of the
 * chunk's corners, then walks the two triangles of each cell: colour-map triangles go in as grid
 * indices, and with detail each layer adds three vertices to the batch keyed by (layer, slot,
 * opaque), made on first use. It then sorts the batches into drawing order and points the liquid
 * corners at the moved batches. current compares the revision, detail switch and slot scales build
 * recorded, and visibleIndices keeps the triangles of visible cells from either list.
 */
#include "terrain/MeshChunkBatches.h"

#include <algorithm>

#include "terrain/TerrainMesh.h"

namespace {

// 32 cells need 33 corners a side, so a grid index is local row * 33 + local column.
constexpr int kGridSide = kChunkCells + 1;

// The batches of a chunk are found by (layer, slot, opaque).
size_t BatchKey(int layer, int slot, bool opaque) {
  // Example: layer 1, slot 5, opaque gives (128 + 5) * 2 + 1 = 267; the keys run from 0 to 767
  // without collisions.
  return (static_cast<size_t>(layer) * 128 + static_cast<size_t>(slot)) * 2 + (opaque ? 1 : 0);
}
constexpr size_t kBatchKeys = static_cast<size_t>(CellCode::kLayers) * 128 * 2;

// Corners outside the mesh count as dry, so triangles at the mesh's edges never read past it.
bool IsLiquid(const TerrainMesh& mesh, int column, int row) {
  return column >= 0 && row >= 0 && column < mesh.vertexColumns && row < mesh.vertexRows &&
         (mesh.vertex(column, row).flags & TerrainFlags::kLiquidVertex) != 0;
}

}  // namespace

void MeshChunkBatches::build(const MeshChunk& chunk, const TerrainMesh& mesh, int x1, int y1, bool detail,
                             const SlotScale* slotScales) {
  // Not current until the build is whole: one that runs out of memory
  // half-way is built again.
  built_ = false;
  // Every build starts from zeroed corners and empty lists, and any waves applied earlier are gone
  // with them.
  grid.assign(static_cast<size_t>(kGridSide) * kGridSide, GridVertex{});
  triangles.clear();
  triangleCells.clear();
  layers.clear();
  liquid.clear();
  wavesApplied = false;
  for (int lr = 0; lr < kGridSide; ++lr) {
    for (int lc = 0; lc < kGridSide; ++lc) {
      GridVertex& g = grid[static_cast<size_t>(lr) * kGridSide + lc];
      const int c = chunk.column0 + lc, r = chunk.row0 + lr;
      g.position[0] = static_cast<float>(c);
      g.position[1] = static_cast<float>(chunk.heights[lr][lc]);
      g.position[2] = static_cast<float>(r);
      g.u = ChunkTexCoord(lc);
      g.v = ChunkTexCoord(lr);
      // Corners at column x1 and row y1 are still kept, since the last cells use them.
      if (lc + chunk.column0 <= x1 && lr + chunk.row0 <= y1 && IsLiquid(mesh, c, r))
        liquid.push_back(LiquidCorner{-1, static_cast<uint32_t>(lr * kGridSide + lc), c, r,
                                      {g.position[0], g.position[1], g.position[2]}});
    }
  }
  // Batch of (layer, slot, opaque), made on first use.
  std::vector<int32_t> batchOf(kBatchKeys, -1);
  // Cells stop at x1 - 1 and y1 - 1, so a chunk on the mesh's last row or column builds fewer
  // cells.
  for (int r = chunk.row0; r < y1; ++r) {
    for (int c = chunk.column0; c < x1; ++c) {
      const int lr = r - chunk.row0, lc = c - chunk.column0;
      // Chunk cell number row * 32 + column, at most 1023, so it fits in 16 bits.
      const uint16_t cell = static_cast<uint16_t>(lr * kChunkCells + lc);
      const int parity = (c ^ r) & 1;
      for (int t = 0; t < 2; ++t) {
        const CornerOffsets k = TriangleCorners(t, parity);
        const uint32_t code = static_cast<uint32_t>(chunk.cellCodes[lr][lc][t]);
        // A triangle whose first layer holds its slot at every corner is
        // covered by that opaque draw: its base would never show.
        const bool covered = CellCode::mask(code, 0) == 7;
        // Without detail every triangle goes to the colour-map list; with detail only those whose
        // code has kBase and whose first layer is not opaque.
        if (!detail || ((code & CellCode::kBase) && !covered)) {
          for (int i = 0; i < 3; ++i)
            triangles.push_back(static_cast<uint16_t>((lr + k.dy[i]) * kGridSide + lc + k.dx[i]));
          triangleCells.push_back(cell);
        }
        if (!detail) continue;
        for (int layer = 0; layer < CellCode::kLayers; ++layer) {
          const uint32_t mask = CellCode::mask(code, layer);
          // Layers fill from 0 upwards, so the first empty mask ends the triangle's layers.
          if (!mask) break;
          const int slot = static_cast<int>(CellCode::slot(code, layer));
          const bool opaque = mask == 7;
          int32_t& index = batchOf[BatchKey(layer, slot, opaque)];
          if (index < 0) {
            index = static_cast<int32_t>(layers.size());
            LayerBatch batch;
            batch.layer = layer;
            batch.slot = slot;
            batch.opaque = opaque;
            // slotScales is read at any slot a code holds, 0 to 127.
            batch.uScale = slotScales[slot].u;
            batch.vScale = slotScales[slot].v;
            layers.push_back(std::move(batch));
          }
          LayerBatch& batch = layers[static_cast<size_t>(index)];
          for (int i = 0; i < 3; ++i) {
            const int column = c + k.dx[i], row = r + k.dy[i];
            const GridVertex& g = grid[static_cast<size_t>(lr + k.dy[i]) * kGridSide + lc + k.dx[i]];
            LayerVertex v{};
            std::copy(g.position, g.position + 3, v.position);
            v.u0 = g.u;
            v.v0 = g.v;
            // Example: column 10 with uScale 0.25 gives u1 = -2.5.
            v.u1 = -static_cast<float>(column) * batch.uScale;
            v.v1 = static_cast<float>(row) * batch.vScale;
            v.rgba[0] = v.rgba[1] = v.rgba[2] = 255;
            // Bit i of the mask sets corner i's alpha: mask 5 makes corners 0 and 2 opaque and
            // corner 1 clear.
            v.rgba[3] = (mask >> i) & 1 ? 255 : 0;
            // The vertex's index is taken before push_back, so it is the position the vertex then
            // gets.
            if (IsLiquid(mesh, column, row))
              liquid.push_back(LiquidCorner{index, static_cast<uint32_t>(batch.vertices.size()), column, row,
                                            {v.position[0], v.position[1], v.position[2]}});
            batch.vertices.push_back(v);
          }
          batch.cells.push_back(cell);
        }
      }
    }
  }
  // Layer by layer; within a layer the order of the batches does not
  // matter, as each triangle is in one batch of a layer.
  std::stable_sort(layers.begin(), layers.end(), [](const LayerBatch& a, const LayerBatch& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.slot != b.slot ? a.slot < b.slot : a.opaque < b.opaque;
  });
  // Liquid corners hold batch indices in creation order; batchOf maps creation index to key and
  // moved maps key to sorted position.
  if (!liquid.empty()) {
    // The sort moved the batches the liquid corners name.
    std::vector<int32_t> moved(kBatchKeys, -1);
    for (size_t i = 0; i < layers.size(); ++i)
      moved[BatchKey(layers[i].layer, layers[i].slot, layers[i].opaque)] = static_cast<int32_t>(i);
    std::vector<int32_t> newIndex(layers.size());
    for (size_t key = 0; key < batchOf.size(); ++key)
      if (batchOf[key] >= 0) newIndex[static_cast<size_t>(batchOf[key])] = moved[key];
    for (LiquidCorner& corner : liquid)
      if (corner.batch >= 0) corner.batch = newIndex[static_cast<size_t>(corner.batch)];
  }
  // Set only here, so a build that throws leaves built() false and is made again.
  built_ = true;
  detail_ = detail;
  revision_ = chunk.revision;
}

bool MeshChunkBatches::current(const MeshChunk& chunk, bool detail, const SlotScale* slotScales) const {
  if (!built_ || detail != detail_ || chunk.revision != revision_) return false;
  for (const LayerBatch& batch : layers)
    if (batch.uScale != slotScales[batch.slot].u || batch.vScale != slotScales[batch.slot].v) return false;
  return true;
}

void MeshChunkBatches::visibleIndices(const MeshChunk& chunk, int batch, std::vector<uint16_t>* out) const {
  out->clear();
  // Batch -1 selects the colour-map triangles, whose indices point into the grid.
  const std::vector<uint16_t>& cells = batch < 0 ? triangleCells : layers[static_cast<size_t>(batch)].cells;
  for (size_t t = 0; t < cells.size(); ++t) {
    const int cell = cells[t];
    if (chunk.visibility != ChunkVisibility::Fully && chunk.cellVisibility[cell / kChunkCells][cell % kChunkCells] == 0)
      continue;
    if (batch < 0) {
      out->insert(out->end(), triangles.begin() + static_cast<std::ptrdiff_t>(3 * t),
                  triangles.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
    } else {
      // Layer vertices are three per triangle in order, so triangle t is vertices 3t to 3t + 2;
      // 1024 cells give at most 6144.
      for (int i = 0; i < 3; ++i) out->push_back(static_cast<uint16_t>(3 * t + i));
    }
  }
}
