// The cached records through which the mesh editor draws a map mesh: one
// MeshChunk per 32 x 32 cells with its vertex heights, the detail code of
// every triangle and cell bounding spheres, and the texels of the chunk's
// colour map. Everything here is plain arithmetic, so the shade table, the
// texels, the codes and the refresh rectangles are tested without OpenGL;
// the window keeps the textures and arrays it draws with.
//
// Grid: cell (c, r) has the corners P0 = (c, r), P1 = (c + 1, r),
// P2 = (c + 1, r + 1), P3 = (c, r + 1); parity = (c ^ r) & 1. Triangle 0
// (left edge) has P0, P3, then P2 (parity 0) or P1 (parity 1); triangle 1
// (right edge) has P0, P2, P1 (parity 0) or P1, P3, P2 (parity 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Collection;
class TerrainMesh;
struct ColorTable;
struct DetailPatch;
struct TerrainMeshHeader;

constexpr int kChunkCells = 32;        // cells per chunk side
constexpr int kColorMapSide = 256;     // texels of a colour-map bitmap side
constexpr int kChunkTexelsPerCell = 8;

// Detail code of a triangle (MakeCellCode).
namespace CellCode {
constexpr uint32_t kBase = 1u << 30;  // has a base: the colour map alone under its layers (not drawn under an opaque first layer)
constexpr int kLayers = 3;
inline uint32_t mask(uint32_t code, int layer) { return (code >> (3 * layer)) & 7; }
inline uint32_t slot(uint32_t code, int layer) { return (code >> (9 + 7 * layer)) & 127; }
}  // namespace CellCode

// How much of a chunk the view frustum holds.
enum class ChunkVisibility : int32_t { Invisible, Partly, Fully };

struct MeshChunk {
  int32_t cellCodes[kChunkCells][kChunkCells][2];  // [row][column][triangle]
  int16_t heights[kChunkCells + 1][kChunkCells + 1];
  float cellRadius2[kChunkCells][kChunkCells];  // squared sphere radius, world units
  float cellCentreY[kChunkCells][kChunkCells];  // sphere centre height, world units
  uint8_t cellVisibility[kChunkCells][kChunkCells];  // 0 out, 1 crossing, 2 inside
  float box[6];  // x0, yMin, z0, x1, yMax, z1 (columns, world heights, rows)
  ChunkVisibility visibility;
  uint32_t revision;   // counts the updates of heights and codes, so drawings made from them know when to remake
  int32_t column0;
  int32_t row0;
  int32_t index;
};

// True when cell (c, r) of the chunk (grid coordinates) is drawn: the whole
// chunk is in view, or the cell's sphere is.
inline bool IsCellVisible(const MeshChunk& chunk, int c, int r) {
  return chunk.visibility == ChunkVisibility::Fully || chunk.cellVisibility[r - chunk.row0][c - chunk.column0] != 0;
}

// The corners of triangle t of a cell of that parity, in drawing order, as
// column and row offsets within the cell (see the grid above).
struct CornerOffsets {
  int dx[3], dy[3];
};
inline CornerOffsets TriangleCorners(int t, int parity) {
  // P0 (0,0), P1 (1,0), P2 (1,1), P3 (0,1)
  if (t == 0) return parity == 0 ? CornerOffsets{{0, 0, 1}, {0, 1, 1}} : CornerOffsets{{0, 0, 1}, {0, 1, 0}};
  return parity == 0 ? CornerOffsets{{0, 1, 1}, {0, 1, 0}} : CornerOffsets{{1, 0, 1}, {0, 1, 1}};
}

// The centre of triangle t of cell (c, r), in grid coordinates.
inline void TriangleCentre(int c, int r, int t, float* x, float* z) {
  *x = static_cast<float>(c) + (t == 0 ? 1.0f / 3 : 2.0f / 3);
  *z = static_cast<float>(r) + (((c ^ r) & 1) == t ? 2.0f / 3 : 1.0f / 3);
}

// 256 shades x 256 colours x RGB.
struct ShadeTable {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(256 * 256 * 3);
  const uint8_t* at(int shade, int colour) const { return &rgb[(static_cast<size_t>(shade) * 256 + colour) * 3]; }
};

// Lights the colour table through the mesh header's tint: the neutral shade
// shows each colour unchanged, darker and lighter shades blend towards the
// tint colour. A neutral shade below one step (mid 0) gives shade 0 no
// tint instead of dividing by zero; sums below 0 give 0.
void BuildShadeTable(ShadeTable* table, const ColorTable& colors, const TerrainMeshHeader& header);

// The detail code of a triangle painted with slot t in triangle mode, or
// whose corners hold the slots a, b and c.
uint32_t MakeCellCode(int t, int a, int b, int c);

// Bitmap k of a colour-map collection as 256 x 256 raw bytes, or null when
// the collection has no such bitmap or holds it otherwise (coded, wider
// pixels, another size): such planes give black texels.
std::vector<const uint8_t*> ColorMapPlanes(const Collection& collection);
// The plane of one bitmap, or null as above.
const uint8_t* ColorMapPlane(const struct Bitmap* bitmap);

// The RGB texels of a chunk's colour-map texture, side x side x 3 bytes:
// side 257 repeats the last row of the chunk above and the last column of
// the chunk to the left in its first row and column, side 256 holds the
// chunk's own texels. Chunk j uses planes 2j (colour) and 2j + 1 (shade).
void BuildChunkTexels(std::vector<uint8_t>* rgb, int side, const std::vector<const uint8_t*>& planes,
                      const ShadeTable& shades, int chunkColumns, int chunkRows, int chunkIndex);
// The texture coordinate of a vertex offset (0 to 32) within its chunk.
inline float ChunkTexCoord(int offset) { return (offset * 16 + 1) / 514.0f; }

// Heights of the vertices x0..x1, y0..y1 (inclusive) and the codes and
// spheres of the cells x0..x1 - 1, y0..y1 - 1 of the chunk. Codes are made
// only when layers are given (a detail map exists).
void UpdateChunkCells(MeshChunk& chunk, const TerrainMesh& mesh, const DetailPatch* vertexLayer,
                      const DetailPatch* triangleLayer, int x0, int y0, int x1, int y1);

// One chunk update of a refresh: the chunk and its inclusive vertex range.
struct ChunkRefresh {
  int32_t chunk;
  int32_t x0, y0, x1, y1;
};
// The chunk updates that bring the cells around the changed vertex
// rectangle x0..x1, y0..y1 up to date: the rectangle grown by one and
// clipped to the grid, cut along the chunks; empty pieces are left out.
std::vector<ChunkRefresh> PlanRefresh(int vertexColumns, int vertexRows, int chunkColumns, int chunkRows, int x0,
                                      int x1, int y0, int y1);
