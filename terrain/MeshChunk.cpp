/*
 * Prepares terrain chunks for drawing. BuildShadeTable turns a colour table and the mesh's tint
 * settings into a shade-by-colour RGB lookup. BuildChunkTexels uses that lookup to colour a
 * chunk's texels from its colour and shade planes. UpdateChunkCells copies heights, cell codes and
 * bounding spheres into a chunk. PlanRefresh splits a changed vertex rectangle into per-chunk
 * rectangles.
 */
#include "terrain/MeshChunk.h"

#include <algorithm>
#include <cstring>

#include "images/Collection.h"
#include "images/ColorTable.h"
#include "terrain/DetailPatch.h"
#include "terrain/TerrainMesh.h"

void BuildShadeTable(ShadeTable* table, const ColorTable& colors, const TerrainMeshHeader& header) {
  const int64_t D = header.tintLow, L = header.tintHigh;
  // mid = neutralShade x 255 / 65536, so 32768 gives 127.
  const int16_t mid = static_cast<int16_t>((static_cast<int64_t>(header.neutralShade) * 255) >> 16);
  for (int s = 0; s < 256; ++s) {
    int64_t quotient = 0;
    // o is the tint weight out of 256. It is D at shade 0, falls to 0 at mid, then rises to L at
    // 255.
    if (s <= mid) {
      if (mid != 0) quotient = D * (mid - s) / mid;
    } else {
      quotient = L * (s - mid) / (255 - mid);
    }
    const int16_t o = static_cast<int16_t>(quotient);
    const int16_t w = static_cast<int16_t>(256 - o);
    for (int k = 0; k < 256; ++k) {
      const RgbColor& c = colors.entries[k];
      const int64_t components[3] = {c.red, c.green, c.blue};
      uint8_t* out = &table->rgb[(static_cast<size_t>(s) * 256 + k) * 3];
      for (int i = 0; i < 3; ++i) {
        // Colours are widened to 16 bits before mixing. At shade mid, o is 0, so value is the
        // component shifted left by 8 and the output byte is the colour table entry unchanged.
        int64_t value = (w * (components[i] << 8) + o * static_cast<int64_t>(header.tintColor[i])) >> 8;
        value = std::min<int64_t>(std::max<int64_t>(value, 0), 65535);
        out[i] = static_cast<uint8_t>(value >> 8);
      }
    }
  }
}

uint32_t MakeCellCode(int t, int a, int b, int c) {
  t &= 127, a &= 127, b &= 127, c &= 127;
  // A nonzero triangle value makes one layer covering all three corners (mask 7), whatever the
  // vertex values.
  if (t != 0) return static_cast<uint32_t>(t) << 9 | 7u | CellCode::kBase;
  // Three equal corners give one full layer without kBase, or kBase alone when all three are 0.
  if (a == b && b == c) return a == 0 ? CellCode::kBase : static_cast<uint32_t>(a) << 9 | 7u;
  int values[3] = {a, b, c};
  std::sort(values, values + 3);
  uint32_t code = CellCode::kBase;
  int layer = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && values[i] == values[i - 1]) continue;
    const int v = values[i];
    const uint32_t mask = (a == v ? 1u : 0u) | (b == v ? 2u : 0u) | (c == v ? 4u : 0u);
    // Each distinct value, lowest first, gets a 3-bit corner mask at bit 3 x layer and a 7-bit
    // value at bit 9 + 7 x layer. For a = 2, b = 5, c = 2 the result is mask 5 with value 2, then
    // mask 2 at bit 3 with value 5 at bit 16.
    code |= mask << (3 * layer) | static_cast<uint32_t>(v) << (9 + 7 * layer);
    ++layer;
  }
  return code;
}

const uint8_t* ColorMapPlane(const Bitmap* b) {
  // Raw 8-bit rows: neither run-length coded nor two bytes a pixel.
  if (b && b->bitmapFormat == kIndexAlphaFormat && b->width == kColorMapSide && b->height == kColorMapSide &&
      !(b->flags & (kBitmapRle | kBitmapPartialAlpha)) && b->data.size() >= size_t(kColorMapSide) * kColorMapSide)
    return b->data.data();
  return nullptr;
}

std::vector<const uint8_t*> ColorMapPlanes(const Collection& collection) {
  std::vector<const uint8_t*> planes(collection.bitmapCount(), nullptr);
  for (uint32_t k = 0; k < planes.size(); ++k) planes[k] = ColorMapPlane(collection.bitmap(k));
  return planes;
}

namespace {

// The colour and shade planes of chunk (cc, cr), or false (black) when it
// lies outside the grid or misses one of them.
bool ChunkPlanes(const std::vector<const uint8_t*>& planes, int chunkColumns, int chunkRows, int cc, int cr,
                 const uint8_t** colour, const uint8_t** shade) {
  if (cc < 0 || cr < 0 || cc >= chunkColumns || cr >= chunkRows) return false;
  const size_t j = static_cast<size_t>(cr) * chunkColumns + cc;
  // Planes come in pairs, colour at 2j and shade at 2j + 1, where j is the chunk index in
  // row-major order.
  if (2 * j + 1 >= planes.size() || !planes[2 * j] || !planes[2 * j + 1]) return false;
  *colour = planes[2 * j];
  *shade = planes[2 * j + 1];
  return true;
}

}  // namespace

void BuildChunkTexels(std::vector<uint8_t>* rgb, int side, const std::vector<const uint8_t*>& planes,
                      const ShadeTable& shades, int chunkColumns, int chunkRows, int chunkIndex) {
  rgb->assign(static_cast<size_t>(side) * side * 3, 0);
  // With no columns the modulo below would divide by zero, so the texture is left black.
  if (chunkColumns <= 0) return;
  const int cc = chunkIndex % chunkColumns, cr = chunkIndex / chunkColumns;
  const int border = side == kColorMapSide + 1 ? 1 : 0;
  // Texel (y, x) of the texture comes from texel (y - border, x - border)
  // of this chunk, reaching into the neighbours above and to the left.
  for (int y = 0; y < side; ++y) {
    const int sy = y - border;
    const int dr = sy < 0 ? -1 : 0;
    for (int x = 0; x < side; ++x) {
      const int sx = x - border;
      const int dc = sx < 0 ? -1 : 0;
      const uint8_t *colour = nullptr, *shade = nullptr;
      if (!ChunkPlanes(planes, chunkColumns, chunkRows, cc + dc, cr + dr, &colour, &shade)) continue;
      // A border texel takes the last row or column of the neighbouring chunk, and the corner
      // texel takes the one up and to the left. A missing neighbour leaves the texel black.
      const size_t at = static_cast<size_t>(sy < 0 ? kColorMapSide - 1 : sy) * kColorMapSide +
                        static_cast<size_t>(sx < 0 ? kColorMapSide - 1 : sx);
      std::memcpy(&(*rgb)[(static_cast<size_t>(y) * side + x) * 3], shades.at(shade[at], colour[at]), 3);
    }
  }
}

void UpdateChunkCells(MeshChunk& chunk, const TerrainMesh& mesh, const DetailPatch* vertexLayer,
                      const DetailPatch* triangleLayer, int x0, int y0, int x1, int y1) {
  ++chunk.revision;
  const int cols = mesh.vertexColumns, rows = mesh.vertexRows;
  auto inGrid = [&](int c, int r) { return c >= 0 && r >= 0 && c < cols && r < rows; };
  // Vertices run to x1 and y1 inclusive, while the cell loop below stops one short because cell
  // (c, r) reads its four corner heights. Positions outside the mesh get height 0.
  for (int r = y0; r <= y1; ++r)
    for (int c = x0; c <= x1; ++c)
      chunk.heights[r - chunk.row0][c - chunk.column0] =
          inGrid(c, r) ? static_cast<int16_t>(mesh.vertex(c, r).drawnHeight()) : 0;

  auto vertexSlot = [&](int c, int r) -> int {
    if (!vertexLayer || c < 0 || r < 0 || c >= vertexLayer->width || r >= vertexLayer->height) return 0;
    return vertexLayer->at(c, r);
  };
  auto triangleSlot = [&](int c, int r, int t) -> int {
    if (!triangleLayer || c < 0 || r < 0 || c >= triangleLayer->width || r >= triangleLayer->height) return 0;
    return triangleLayer->at(c, r, t);
  };
  for (int r = y0; r < y1; ++r) {
    for (int c = x0; c < x1; ++c) {
      const int lr = r - chunk.row0, lc = c - chunk.column0;
      // Without both layers the cell codes keep their old values; only heights and bounds change.
      if (vertexLayer && triangleLayer) {
        for (int t = 0; t < 2; ++t) {
          const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
          chunk.cellCodes[lr][lc][t] = static_cast<int32_t>(
              MakeCellCode(triangleSlot(c, r, t), vertexSlot(c + k.dx[0], r + k.dy[0]),
                           vertexSlot(c + k.dx[1], r + k.dy[1]), vertexSlot(c + k.dx[2], r + k.dy[2])));
        }
      }
      const int h[4] = {chunk.heights[lr][lc], chunk.heights[lr][lc + 1], chunk.heights[lr + 1][lc + 1],
                        chunk.heights[lr + 1][lc]};
      const float hi = static_cast<float>(*std::max_element(h, h + 4));
      const float lo = static_cast<float>(*std::min_element(h, h + 4));
      // Raw heights are 512 per world unit, so half is half the height range and the centre is the
      // mid height in world units. The 0.5 is the squared half-diagonal of a unit cell, so the
      // sphere reaches every corner.
      const float half = (hi - lo) / 1024.0f;
      chunk.cellRadius2[lr][lc] = half * half + 0.5f;
      chunk.cellCentreY[lr][lc] = (hi + lo) / 1024.0f;
    }
  }
}

std::vector<ChunkRefresh> PlanRefresh(int vertexColumns, int vertexRows, int chunkColumns, int chunkRows, int x0,
                                      int x1, int y0, int y1) {
  std::vector<ChunkRefresh> plan;
  if (x1 < x0 || y1 < y0) return plan;
  // The rectangle grows by one vertex on each side, clamped to the grid. A change at column 10
  // alone becomes columns 9 to 11.
  const int gx0 = std::max(x0 - 1, 0), gx1 = std::min(x1 + 1, vertexColumns);
  const int gy0 = std::max(y0 - 1, 0), gy1 = std::min(y1 + 1, vertexRows);
  if (gx0 >= gx1 || gy0 >= gy1) return plan;
  for (int cr = 0; cr < chunkRows; ++cr) {
    for (int cc = 0; cc < chunkColumns; ++cc) {
      const int c0 = cc * kChunkCells, r0 = cr * kChunkCells;
      const int ux0 = std::max(gx0, c0), ux1 = std::min(gx1, c0 + kChunkCells);
      const int uy0 = std::max(gy0, r0), uy1 = std::min(gy1, r0 + kChunkCells);
      // A chunk that shares only its boundary line with the rectangle is skipped.
      if (ux0 >= ux1 || uy0 >= uy1) continue;
      plan.push_back(ChunkRefresh{cr * chunkColumns + cc, ux0, uy0, ux1, uy1});
    }
  }
  return plan;
}
