// The mesh editor's chunk records: the shade table, the detail codes of the
// triangles, the colour-map texels with their borders, the cell heights and
// spheres, and the chunk updates of a refresh. Expected values are worked out
// by hand from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MeshFixture.h"
#include "images/Collection.h"
#include "images/ColorTable.h"
#include "codex/TagHeader.h"
#include "terrain/ColorMapSource.h"
#include "terrain/DetailPatch.h"
#include "terrain/MeshChunk.h"
#include "terrain/MeshChunkBatches.h"
#include "terrain/TerrainMesh.h"

namespace {

TerrainMeshHeader Tint(int16_t low, int16_t high, uint16_t r, uint16_t g, uint16_t b, int32_t neutral) {
  TerrainMeshHeader h{};
  h.tintLow = low;
  h.tintHigh = high;
  h.tintColor[0] = r, h.tintColor[1] = g, h.tintColor[2] = b;
  h.neutralShade = neutral;
  return h;
}

ColorTable TableWith(int index, uint8_t r, uint8_t g, uint8_t b) {
  ColorTable t{};
  t.entries[index] = RgbColor{r, g, b};
  return t;
}

std::vector<int> Rgb(const ShadeTable& t, int shade, int colour) {
  const uint8_t* p = t.at(shade, colour);
  return {p[0], p[1], p[2]};
}

// ---- shade table -------------------------------------------------------------------------------

TEST(ShadeTable, TheNeutralShadeShowsTheColourAndTheOthersBlendTowardsTheTint) {
  // neutral 0x8000: mid = (32768 x 255) >> 16 = 127.
  const TerrainMeshHeader h = Tint(128, 64, 65535, 0, 32768, 0x8000);
  ShadeTable t;
  BuildShadeTable(&t, TableWith(9, 200, 100, 50), h);
  struct Case {
    int shade;
    std::vector<int> rgb;
  } cases[] = {
      {127, {200, 100, 50}},  // o = 0
      {0, {227, 50, 89}},     // o = 128: (128 x 51200 + 128 x 65535) >> 8 = 58367, >> 8 = 227 ...
      {64, {213, 75, 69}},    // o = 128 x 63 / 127 = 63
      {255, {213, 75, 69}},   // o = 64 x 128 / 128 = 64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shade);
    EXPECT_EQ(Rgb(t, c.shade, 9), c.rgb);
  }
  EXPECT_EQ(Rgb(t, 127, 3), (std::vector<int>{0, 0, 0}));
}

TEST(ShadeTable, SumsAreLimitedToTheByteRange) {
  // A negative tint amount doubles the colour: 255 stays 255 instead of
  // wrapping to 254; a weight above 256 makes the sum negative: 0.
  ShadeTable up, down;
  BuildShadeTable(&up, TableWith(1, 255, 100, 0), Tint(-256, 0, 0, 0, 0, 0x8000));
  EXPECT_EQ(Rgb(up, 0, 1), (std::vector<int>{255, 200, 0}));
  BuildShadeTable(&down, TableWith(1, 255, 100, 0), Tint(512, 0, 0, 0, 0, 0x8000));
  EXPECT_EQ(Rgb(down, 0, 1), (std::vector<int>{0, 0, 0}));
}

TEST(ShadeTable, ANeutralShadeBelowOneStepGivesShadeZeroNoTint) {
  // neutral 256: mid = 0, so shade 0 would divide by zero.
  ShadeTable t;
  BuildShadeTable(&t, TableWith(5, 10, 20, 30), Tint(100, 255, 65535, 65535, 65535, 256));
  EXPECT_EQ(Rgb(t, 0, 5), (std::vector<int>{10, 20, 30}));
  // Above mid the light tint applies: shade 255, o = 255, w = 1:
  // (1 x (10 << 8) + 255 x 65535) >> 8 = 65289, >> 8 = 255.
  EXPECT_EQ(Rgb(t, 255, 5), (std::vector<int>{255, 255, 255}));
}

// ---- cell codes ----------------------------------------------------------------------------------

TEST(CellCode, CodesFollowTheCornerSlots) {
  constexpr uint32_t kBase = 1u << 30;
  struct Case {
    int t, a, b, c;
    uint32_t code;
  } cases[] = {
      {0, 3, 3, 3, 3u << 9 | 7},                                  // one layer, no base
      {0, 0, 0, 0, kBase},                                        // the base alone
      {9, 1, 2, 3, kBase | 9u << 9 | 7},                          // painted in triangle mode
      {0, 0, 0, 5, kBase | 3 | 4u << 3 | 5u << 16},               // slot 0 at corners 1, 2; slot 5 at 3
      {0, 7, 2, 5, kBase | 2 | 4u << 3 | 1u << 6 | 2u << 9 | 5u << 16 | 7u << 23},
      {0, 4, 1, 4, kBase | 2 | 5u << 3 | 1u << 9 | 4u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << ": " << c.a << "," << c.b << "," << c.c);
    EXPECT_EQ(MakeCellCode(c.t, c.a, c.b, c.c), c.code);
  }
  const uint32_t code = MakeCellCode(0, 7, 2, 5);
  EXPECT_EQ(CellCode::slot(code, 2), 7u);
  EXPECT_EQ(CellCode::mask(code, 2), 1u);
}

// ---- texels ---------------------------------------------------------------------------------------

// Planes of a 2 x 2 chunk grid: the colour of texel (x, y) of chunk j is
// 60 j + 3, plus 1 in column 255 and 2 in row 255; shades are 0. With no
// tint the shade table shows colour i as (i, 0, 0), so a texel's red is its
// colour index.
struct GridPlanes {
  std::vector<std::vector<uint8_t>> storage;
  std::vector<const uint8_t*> planes;
  ShadeTable shades;
  GridPlanes() {
    for (int j = 0; j < 4; ++j) {
      std::vector<uint8_t> colour(256 * 256), shade(256 * 256, 0);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) colour[y * 256 + x] = uint8_t(60 * j + 3 + (x == 255) + 2 * (y == 255));
      storage.push_back(colour);
      storage.push_back(shade);
    }
    for (auto& p : storage) planes.push_back(p.data());
    ColorTable table{};
    for (int i = 0; i < 256; ++i) table.entries[i] = RgbColor{uint8_t(i), 0, 0};
    BuildShadeTable(&shades, table, Tint(0, 0, 0, 0, 0, 0x8000));
  }
};

int Red(const std::vector<uint8_t>& rgb, int side, int x, int y) { return rgb[(size_t(y) * side + x) * 3]; }

TEST(ChunkTexels, TheFirstRowAndColumnRepeatTheNeighboursAboveAndToTheLeft) {
  GridPlanes g;
  std::vector<uint8_t> rgb;
  BuildChunkTexels(&rgb, 257, g.planes, g.shades, 2, 2, 3);
  ASSERT_EQ(rgb.size(), size_t(257 * 257 * 3));
  EXPECT_EQ(Red(rgb, 257, 0, 0), 6);      // chunk 0, texel (255, 255)
  EXPECT_EQ(Red(rgb, 257, 1, 0), 65);     // chunk 1, row 255
  EXPECT_EQ(Red(rgb, 257, 256, 0), 66);   // chunk 1, row 255, column 255
  EXPECT_EQ(Red(rgb, 257, 0, 1), 124);    // chunk 2, column 255
  EXPECT_EQ(Red(rgb, 257, 0, 256), 126);  // chunk 2, column 255, row 255
  EXPECT_EQ(Red(rgb, 257, 1, 1), 183);    // own texel (0, 0)
  EXPECT_EQ(Red(rgb, 257, 256, 256), 186);

  BuildChunkTexels(&rgb, 257, g.planes, g.shades, 2, 2, 1);
  EXPECT_EQ(Red(rgb, 257, 0, 0), 0);    // nothing above and to the left
  EXPECT_EQ(Red(rgb, 257, 5, 0), 0);    // nothing above
  EXPECT_EQ(Red(rgb, 257, 0, 5), 4);    // chunk 0, column 255
  EXPECT_EQ(Red(rgb, 257, 5, 5), 63);

  BuildChunkTexels(&rgb, 256, g.planes, g.shades, 2, 2, 3);
  ASSERT_EQ(rgb.size(), size_t(256 * 256 * 3));
  EXPECT_EQ(Red(rgb, 256, 0, 0), 183);
  EXPECT_EQ(Red(rgb, 256, 255, 255), 186);
}

TEST(ChunkTexels, AChunkWithoutItsBitmapsIsBlackAndSoIsItsNeighboursBorder) {
  GridPlanes g;
  g.planes[2 * 2 + 1] = nullptr;  // chunk 2 lacks its shade plane
  std::vector<uint8_t> rgb;
  BuildChunkTexels(&rgb, 257, g.planes, g.shades, 2, 2, 2);
  for (int y = 1; y < 257; ++y)
    for (int x = 1; x < 257; ++x) ASSERT_EQ(Red(rgb, 257, x, y), 0) << x << "," << y;
  EXPECT_EQ(Red(rgb, 257, 1, 0), 5);  // the chunk above still gives its last row
  BuildChunkTexels(&rgb, 257, g.planes, g.shades, 2, 2, 3);
  EXPECT_EQ(Red(rgb, 257, 0, 0), 6);
  EXPECT_EQ(Red(rgb, 257, 0, 1), 0);
  EXPECT_EQ(Red(rgb, 257, 0, 256), 0);
  EXPECT_EQ(Red(rgb, 257, 1, 1), 183);
  // Fewer planes than chunks: the missing chunks are black.
  g.planes.resize(4);
  BuildChunkTexels(&rgb, 256, g.planes, g.shades, 2, 2, 3);
  EXPECT_EQ(Red(rgb, 256, 10, 10), 0);
}

TEST(ChunkTexels, OnlyRaw256By256BitmapsArePlanes) {
  meshfixture::ColorMapSpec spec;
  spec.chunks = 2;
  spec.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), 0, 0}; };
  spec.texel = [](int bitmap, int x, int y) { return uint8_t(bitmap + x + y); };
  spec.coded = {1};
  const Bytes body = meshfixture::ColorMapBody(spec);
  Collection collection;
  ASSERT_EQ(collection.readBody(body.data(), body.size(), "map", 0, true), CollectionError::kNone);
  const std::vector<const uint8_t*> planes = ColorMapPlanes(collection);
  ASSERT_EQ(planes.size(), 4u);
  EXPECT_EQ(planes[1], nullptr);
  for (int k : {0, 2, 3}) {
    ASSERT_NE(planes[k], nullptr) << k;
    EXPECT_EQ(planes[k][0], k);
    EXPECT_EQ(planes[k][256 * 3 + 2], uint8_t(k + 5));
  }
}

// The colour map read a bitmap at a time gives every plane a whole read
// gives: raw bitmaps, a coded one (no plane), and the boards that stand for
// a body too short and one outside the collection, grey and colour.
TEST(ChunkTexels, AColourMapReadAsChunksNeedItGivesTheWholeReadsPlanes) {
  meshfixture::ColorMapSpec spec;
  spec.chunks = 3;
  spec.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), uint8_t(i), uint8_t(i)}; };
  spec.texel = [](int bitmap, int x, int y) { return uint8_t(bitmap * 7 + x + 3 * y); };
  spec.coded = {1};
  Bytes body = meshfixture::ColorMapBody(spec);
  auto putBE32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) body[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  const size_t entries = 320 + 2080;  // base + the colour table
  putBE32(entries + 3 * 128 + 68, 10);          // bitmap 3: a body of 10 bytes
  putBE32(entries + 4 * 128 + 64, 0x7FFFFFF0);  // bitmap 4: outside the collection
  std::string name = testing::TempDir() + "varn-colormap-XXXXXX";
  const int fd = mkstemp(name.data());
  ASSERT_GE(fd, 0);
  FILE* stream = fdopen(fd, "w+b");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fwrite(body.data(), 1, body.size(), stream), body.size());
  std::fflush(stream);
  TagHeader header{};
  header.dataOffset = 0;
  header.size = static_cast<uint32_t>(body.size());
  header.user = kCollectionColorMap;
  Collection whole;
  ASSERT_TRUE(whole.read(stream, &header, true));
  ColorMapSource source;
  ASSERT_TRUE(source.open(stream, header));
  std::fclose(stream);  // the source reads through its own handle
  std::remove(name.c_str());
  const std::vector<const uint8_t*> planes = ColorMapPlanes(whole);
  ASSERT_EQ(planes.size(), 6u);
  ASSERT_EQ(source.bitmapCount(), 6u);
  EXPECT_EQ(planes[1], nullptr);
  for (uint32_t k : {5u, 0u, 3u, 1u, 4u, 2u}) {
    const uint8_t* plane = source.plane(k);
    ASSERT_EQ(plane == nullptr, planes[k] == nullptr) << k;
    if (plane) {
      EXPECT_TRUE(std::equal(plane, plane + 256 * 256, planes[k])) << k;
    }
  }
  // The boards are squares of two values: grey for bitmap 3, colour for 4.
  ASSERT_NE(planes[3], nullptr);
  EXPECT_NE(planes[3][0], planes[3][16]);
  ASSERT_NE(planes[4], nullptr);
  EXPECT_NE(planes[4][0], planes[4][16]);
}

// ---- cells ------------------------------------------------------------------------------------------

// A mesh of one chunk whose vertex (c, r) stands at 100 c + 1000 r, but
// vertex (4, 4) is liquid at 50.
TerrainMesh Slope() {
  TerrainMesh mesh;
  mesh.vertexColumns = mesh.vertexRows = 32;
  mesh.header.chunkColumns = mesh.header.chunkRows = 1;
  mesh.vertices.resize(32 * 32);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      TerrainVertex& v = mesh.vertices[r * 32 + c];
      v.height = int16_t(100 * c + 1000 * r);
      if (c == 4 && r == 4) v.flags = TerrainFlags::kFirstLiquid, v.liquidHeight = 50;
    }
  return mesh;
}

TEST(ChunkCells, HeightsAndSpheresComeFromTheDrawnHeights) {
  TerrainMesh mesh = Slope();
  auto chunk = std::make_unique<MeshChunk>();
  UpdateChunkCells(*chunk, mesh, nullptr, nullptr, 0, 0, 32, 32);
  EXPECT_EQ(chunk->heights[3][2], 3200);
  EXPECT_EQ(chunk->heights[4][4], 50);
  EXPECT_EQ(chunk->heights[0][32], 0);  // beyond the grid
  EXPECT_EQ(chunk->heights[32][0], 0);
  // Cell (2, 3): corners 3200, 3300, 4300, 4200.
  EXPECT_FLOAT_EQ(chunk->cellRadius2[3][2], std::pow(1100.0f / 1024, 2.0f) + 0.5f);
  EXPECT_FLOAT_EQ(chunk->cellCentreY[3][2], 7500.0f / 1024);
  // Cell (31, 0): corners 3100, 0 (outside), 0 (outside), 4100.
  EXPECT_FLOAT_EQ(chunk->cellRadius2[0][31], std::pow(4100.0f / 1024, 2.0f) + 0.5f);
  // Without a detail map no codes are made.
  EXPECT_EQ(chunk->cellCodes[3][2][0], 0);
}

TEST(ChunkCells, CodesComeFromTheCornerAndTriangleSlots) {
  TerrainMesh mesh = Slope();
  DetailPatch vertices(0, 0, 32, 32, 0), triangles(0, 0, 32, 32, 1);
  // Cell (2, 3), parity 1: P0 (2, 3) = 1, P1 (3, 3) = 2, P2 (3, 4) = 3, P3 (2, 4) = 4.
  vertices.at(2, 3) = 1, vertices.at(3, 3) = 2, vertices.at(3, 4) = 3, vertices.at(2, 4) = 4;
  // Cell (3, 3), parity 0: its right-edge triangle painted with slot 9.
  triangles.at(3, 3, 1) = 9;
  auto chunk = std::make_unique<MeshChunk>();
  UpdateChunkCells(*chunk, mesh, &vertices, &triangles, 0, 0, 32, 32);
  EXPECT_EQ(uint32_t(chunk->cellCodes[3][2][0]), MakeCellCode(0, 1, 4, 2));  // P0, P3, P1
  EXPECT_EQ(uint32_t(chunk->cellCodes[3][2][1]), MakeCellCode(0, 2, 4, 3));  // P1, P3, P2
  // Cell (3, 3): P0 (3, 3) = 2, P1 (4, 3) = 0, P2 (4, 4) = 0, P3 (3, 4) = 3.
  EXPECT_EQ(uint32_t(chunk->cellCodes[3][3][0]), MakeCellCode(0, 2, 3, 0));  // P0, P3, P2
  EXPECT_EQ(uint32_t(chunk->cellCodes[3][3][1]), MakeCellCode(9, 2, 0, 0));
  EXPECT_EQ(uint32_t(chunk->cellCodes[10][10][0]), 1u << 30);
}

// ---- vertex arrays -------------------------------------------------------------------------------

TEST(ChunkBatches, LayersAreGroupedBySlotAfterTheBasesInTheOrderOfEachTriangle) {
  TerrainMesh mesh = Slope();
  mesh.vertices[4 * 32 + 4].flags |= TerrainFlags::kLiquidVertex;
  DetailPatch vertices(0, 0, 32, 32, 0), triangles(0, 0, 32, 32, 1);
  // Cell (2, 3), parity 1, triangle 0 (P0, P3, P1 = 1, 4, 2): base, then slots 1, 2 and 4.
  vertices.at(2, 3) = 1, vertices.at(3, 3) = 2, vertices.at(3, 4) = 3, vertices.at(2, 4) = 4;
  // Cell (5, 5): every corner slot 6, no base; triangle 1 painted with slot 2.
  vertices.at(5, 5) = vertices.at(6, 5) = vertices.at(6, 6) = vertices.at(5, 6) = 6;
  triangles.at(5, 5, 1) = 2;
  auto chunk = std::make_unique<MeshChunk>();
  UpdateChunkCells(*chunk, mesh, &vertices, &triangles, 0, 0, 32, 32);
  SlotScale scales[128];
  scales[2] = SlotScale{0.5f, 0.25f};
  MeshChunkBatches batches;
  batches.build(*chunk, mesh, 31, 31, true, scales);
  // Layer by layer, slot by slot.
  std::vector<std::pair<int, int>> order;
  for (const LayerBatch& b : batches.layers) order.push_back({b.layer, b.slot});
  ASSERT_FALSE(order.empty());
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // Every triangle is drawn on a base but the two of cell (5, 5): triangle 0,
  // whose corners all hold slot 6, and the painted triangle 1, whose opaque
  // slot-2 draw would hide its base.
  int withoutBase = 0;
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 31; ++c)
      for (int t = 0; t < 2; ++t) withoutBase += (uint32_t(chunk->cellCodes[r][c][t]) & CellCode::kBase) ? 0 : 1;
  EXPECT_EQ(withoutBase, 1);
  EXPECT_EQ(batches.triangles.size(), 3u * (31 * 31 * 2 - 2));
  for (uint16_t cell : batches.triangleCells) EXPECT_NE(cell, 5 * 32 + 5);
  EXPECT_GE(order.size(), 6u);  // slots 1, 2, 3, 4 and 6 in layer 0, more in layers 1 and 2
  EXPECT_EQ(batches.triangleCells.size(), batches.triangles.size() / 3);
  // The painted triangle: slot 2, opaque, detail coordinates from the slot's scales.
  const LayerBatch* slot2 = nullptr;
  for (const LayerBatch& b : batches.layers)
    if (b.layer == 0 && b.slot == 2) slot2 = &b;
  ASSERT_NE(slot2, nullptr);
  bool found = false;
  for (size_t t = 0; t < slot2->cells.size(); ++t) {
    if (slot2->cells[t] != 5 * 32 + 5) continue;
    found = true;
    const LayerVertex& v = slot2->vertices[3 * t];  // cell (5, 5) parity 0, triangle 1: P0 first
    EXPECT_EQ(v.rgba[3], 255);
    EXPECT_FLOAT_EQ(v.u1, -5 * 0.5f);
    EXPECT_FLOAT_EQ(v.v1, 5 * 0.25f);
    EXPECT_FLOAT_EQ(v.position[1], float(chunk->heights[5][5]));
  }
  EXPECT_TRUE(found);
  // A batch is drawn without blending: all of its triangles, and only they,
  // hold the slot at every corner (alpha 255 throughout).
  int opaque = 0, blended = 0;
  for (const LayerBatch& b : batches.layers) {
    ASSERT_EQ(b.vertices.size(), 3 * b.cells.size());
    for (size_t t = 0; t < b.cells.size(); ++t) {
      const LayerVertex* v = &b.vertices[3 * t];
      const bool solid = v[0].rgba[3] == 255 && v[1].rgba[3] == 255 && v[2].rgba[3] == 255;
      EXPECT_EQ(b.opaque, solid) << "layer " << b.layer << " slot " << b.slot << " cell " << b.cells[t];
      ++(solid ? opaque : blended);
    }
  }
  EXPECT_EQ(opaque, 2);  // the painted triangle and the one of slot 6 alone
  EXPECT_GT(blended, 0);
  // The liquid corner (4, 4) in the grid and in each layer triangle touching it.
  ASSERT_FALSE(batches.liquid.empty());
  for (const LiquidCorner& corner : batches.liquid) {
    EXPECT_EQ(corner.column, 4);
    EXPECT_EQ(corner.row, 4);
    const float* p = corner.batch < 0 ? batches.grid[corner.vertex].position
                                      : batches.layers[size_t(corner.batch)].vertices[corner.vertex].position;
    EXPECT_EQ(p[0], 4.0f);
    EXPECT_EQ(p[2], 4.0f);
  }

  // Remade when the chunk changes, the mode changes or a slot's scale does.
  EXPECT_TRUE(batches.current(*chunk, true, scales));
  EXPECT_FALSE(batches.current(*chunk, false, scales));
  scales[2].u = 1;
  EXPECT_FALSE(batches.current(*chunk, true, scales));
  scales[2].u = 0.5f;
  scales[100].u = 3;  // no triangle shows slot 100
  EXPECT_TRUE(batches.current(*chunk, true, scales));
  UpdateChunkCells(*chunk, mesh, &vertices, &triangles, 5, 5, 6, 6);
  EXPECT_FALSE(batches.current(*chunk, true, scales));

  // Without detail every triangle once, in cell order; culled cells drop out.
  batches.build(*chunk, mesh, 31, 31, false, scales);
  EXPECT_TRUE(batches.layers.empty());
  EXPECT_EQ(batches.triangles.size(), 3u * 31 * 31 * 2);
  chunk->visibility = ChunkVisibility::Partly;
  std::memset(chunk->cellVisibility, 0, sizeof chunk->cellVisibility);
  chunk->cellVisibility[3][2] = 1;
  std::vector<uint16_t> visible;
  batches.visibleIndices(*chunk, -1, &visible);
  const uint16_t side = 33;
  // Cell (2, 3), parity 1: P0, P3, P1 and P1, P3, P2.
  EXPECT_EQ(visible, (std::vector<uint16_t>{uint16_t(3 * side + 2), uint16_t(4 * side + 2), uint16_t(3 * side + 3),
                                            uint16_t(3 * side + 3), uint16_t(4 * side + 2), uint16_t(4 * side + 3)}));
}

// ---- refresh rectangles -------------------------------------------------------------------------

std::vector<std::vector<int>> Plan(int x0, int x1, int y0, int y1) {
  std::vector<std::vector<int>> out;
  for (const ChunkRefresh& r : PlanRefresh(64, 64, 2, 2, x0, x1, y0, y1)) out.push_back({r.chunk, r.x0, r.y0, r.x1, r.y1});
  return out;
}

TEST(RefreshRectangles, TheGrownRectangleIsCutAlongTheChunks) {
  using V = std::vector<std::vector<int>>;
  // A vertex inside chunk 0 touches the cells around it only.
  EXPECT_EQ(Plan(31, 31, 31, 31), (V{{0, 30, 30, 32, 32}}));
  // The vertex shared by all four chunks.
  EXPECT_EQ(Plan(32, 32, 32, 32),
            (V{{0, 31, 31, 32, 32}, {1, 32, 31, 33, 32}, {2, 31, 32, 32, 33}, {3, 32, 32, 33, 33}}));
  // The whole grid.
  EXPECT_EQ(Plan(0, 63, 0, 63), (V{{0, 0, 0, 32, 32}, {1, 32, 0, 64, 32}, {2, 0, 32, 32, 64}, {3, 32, 32, 64, 64}}));
  // The grid's last column, clipped at 64.
  EXPECT_EQ(Plan(64, 64, 0, 0), (V{{1, 63, 0, 64, 1}}));
  // Reversed, outside, and one-line results are empty.
  EXPECT_EQ(Plan(10, 5, 0, 0), V{});
  EXPECT_EQ(Plan(70, 80, 0, 0), V{});
  EXPECT_EQ(Plan(65, 65, 3, 4), V{});
}

}  // namespace
