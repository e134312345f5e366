// Geometry tag body: builder conversions, the plane, the writer's bytes
// against a hand-assembled body, reading with one fixture per fault, the
// cell overlap test and the display mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "models/Geometry.h"
#include "models/GeometryTextureSource.h"
#include "models/TriangleBoxOverlap.h"
#include "tests/models/TestBytes.h"

namespace {

// Writes g into a temporary file after at filler bytes and returns only the bytes after them.
// Returns empty if the file cannot be made or write() fails.
std::vector<uint8_t> WriteToBytes(Geometry& g, uint32_t at = 0) {
  FILE* f = std::tmpfile();
  if (!f) return {};
  if (at) std::fwrite(std::string(at, 'H').data(), 1, at, f);
  std::vector<uint8_t> out;
  if (g.write(f, at)) out = StreamBytes(f);
  std::fclose(f);
  // When a failed write left out empty and at > 0, the size check stops erase from running past
  // the end.
  if (out.size() >= at) out.erase(out.begin(), out.begin() + at);
  return out;
}

// One material, the three vertices of the plane example, one triangle.
void BuildSmall(Geometry& g) {
  // Model units map to geometry units as X = -512x, Y = 512z, Z = 512y. So min x -1 and max x 0
  // become X 512 and 0, which setHeader swaps.
  const float min[3] = {-1, 1, 0}, max[3] = {0, 1, 1}, pivot[3] = {0.5f, 0, 0};
  g.setHeader(0, 0x636F7265, min, max, pivot);
  ASSERT_TRUE(g.setMaterialCount(1));
  g.setMaterial(0, "Pixmap0", 0);
  ASSERT_TRUE(g.setVertexCount(3));
  g.setVertex(0, 0, 1, 0);   // (0, 0, 512)
  g.setVertex(1, -1, 1, 0);  // (512, 0, 512)
  g.setVertex(2, 0, 1, 1);   // (0, 512, 512)
  ASSERT_TRUE(g.setTriangleCount(1));
  g.setCorner(0, 0, 0, 0.0f, 1.0f);
  g.setCorner(0, 1, 1, 1.0f, 1.0f);
  // u 0.5 becomes 0.5 x 65535 = 32767.5, truncated to 32767, the value SmallBody writes for corner
  // 2.
  g.setCorner(0, 2, 2, 0.5f, 0.0f);
  g.finishTriangle(0, 0, 0, 1.0f);
}

// The little-endian body that BuildSmall should write: a 128-byte header, then a 64-byte material,
// 18 bytes of vertices and a 64-byte triangle.
Bytes SmallBody() {
  Bytes e;
  // Bytes 8-15 hold the counts: materials, vertices at byte 10 and triangles at byte 12. The fault
  // cases patch these offsets.
  e.u32(0).u32(0x636F7265).u16(1).u16(3).u16(1).u16(0);
  // Pivot x 0.5 becomes -0.5 x 512 = -256.
  e.u16(static_cast<uint16_t>(-256)).u16(0).u16(0).zeros(6);  // pivot
  // Starting at byte 28, there are three (offset, size, 0) triples for materials, vertices and
  // triangles. Offsets count from the data start, so vertices sit at 64 (the value at byte 40)
  // with 3 x 6 = 18 bytes, and triangles at 82 with 64 bytes.
  e.u32(0).u32(64).u32(0).u32(64).u32(18).u32(0).u32(82).u32(64).u32(0);
  // Byte 76 holds the data start, 128, and byte 80 holds the total data size, 64 + 18 + 64 = 146.
  e.zeros(8).zeros(4).u32(128).u32(146).zeros(4);
  e.u16(0).u16(0).u16(512).u16(512).u16(512).u16(512);  // bounds: (0,0,512)-(512,512,512)
  // Pads the header out to byte 128, where the data starts; a 127-byte body is the
  // truncated-header case.
  e.zeros(26).zeros(2);
  // material
  Bytes name;
  name.str("Pixmap0");
  // Material record: the name padded to 32 bytes, a u16 sequence index and 30 zero bytes, 64 in
  // all.
  e.append(name).zeros(32 - name.size()).u16(0).zeros(6).zeros(24);
  // vertices
  e.u16(0).u16(0).u16(512).u16(512).u16(0).u16(512).u16(0).u16(512).u16(512);
  // triangle
  e.u16(0).u16(0).u16(0).u16(static_cast<uint16_t>(-16384)).u32(8388608).zeros(12);
  e.u16(0).u16(0);  // transparency (opacity 1), material
  // Corners start at triangle byte 28, eight bytes each: v, u, vertex index and 0. Corner 0 has v
  // 1.0, written as 65535.
  e.u16(65535).u16(0).u16(0).u16(0);
  e.u16(65535).u16(65535).u16(1).u16(0);
  e.u16(0).u16(32767).u16(2).u16(0);
  e.u16(0xFFFF).u16(0xFFFF).u16(0xFFFF).u16(0).u16(0xFFFF).u16(0);
  return e;
}

// Written 64 bytes into the file, the body is still identical to SmallBody, since its offsets are
// relative to the body and not to the file.
TEST(Geometry, WritesTheHandAssembledBody) {
  Geometry g;
  BuildSmall(g);
  EXPECT_EQ(Hex(WriteToBytes(g, 64)), Hex(SmallBody().b));
}

TEST(Geometry, ReadsTheHandAssembledBodyBack) {
  Bytes body = SmallBody();
  Geometry g;
  GeometryError error;
  ASSERT_TRUE(g.readBytes(body.b.data(), body.size(), &error));
  EXPECT_EQ(g.header.coreTagId, 0x636F7265u);
  ASSERT_EQ(g.materials.length, 1u);
  EXPECT_STREQ(g.materials[0].name, "Pixmap0");
  ASSERT_EQ(g.vertices.length, 3u);
  EXPECT_EQ(g.vertices[1].x, 512);
  ASSERT_EQ(g.triangles.length, 1u);
  // The triangle lies in the plane Z = 512, so its normal is (0, 0, -16384) and its plane constant
  // is 16384 x 512 = 8388608.
  EXPECT_EQ(g.triangles[0].normal[2], -16384);
  EXPECT_EQ(g.triangles[0].planeConstant, 8388608);
  EXPECT_EQ(g.triangles[0].corners[2].u, 32767);
  // Written again, the same bytes.
  EXPECT_EQ(Hex(WriteToBytes(g)), Hex(body.b));
}

// Reads the body from a stream, starting at a non-zero offset. Asking for one byte more than the
// stream holds gives kReadFailed.
TEST(Geometry, ReadsThroughAStreamAtABodyOffset) {
  Bytes body = SmallBody();
  FILE* f = std::tmpfile();
  std::fwrite("0123456789", 1, 10, f);
  std::fwrite(body.b.data(), 1, body.size(), f);
  Geometry g;
  EXPECT_TRUE(g.read(f, 10, static_cast<uint32_t>(body.size())));
  EXPECT_EQ(g.triangles.length, 1u);
  GeometryError error;
  EXPECT_FALSE(g.read(f, 10, static_cast<uint32_t>(body.size()) + 1, &error));
  EXPECT_EQ(error, GeometryError::kReadFailed);
  std::fclose(f);
}

TEST(Geometry, ModelPointIsStoredMirroredWithHeightAsZ) {
  Geometry g;
  ASSERT_TRUE(g.setVertexCount(1));
  g.setVertex(0, 1, 2, 3);
  // Model (1, 2, 3) becomes X = -512, Y = 3 x 512 = 1536 and Z = 2 x 512 = 1024; the display mesh
  // undoes this.
  EXPECT_EQ(g.vertices[0].x, -512);
  EXPECT_EQ(g.vertices[0].y, 1536);
  EXPECT_EQ(g.vertices[0].z, 1024);
  auto mesh = g.buildDisplayMesh(nullptr);
  ASSERT_TRUE(mesh);
  EXPECT_FLOAT_EQ(mesh->vertices[0].position[0], 1);
  EXPECT_FLOAT_EQ(mesh->vertices[0].position[1], 2);
  EXPECT_FLOAT_EQ(mesh->vertices[0].position[2], 3);
}

TEST(Geometry, HeaderSwapsBoundsReversedByTheMirror) {
  Geometry g;
  const float min[3] = {1, 0, 0}, max[3] = {2, 0, 0}, pivot[3] = {0, 0, 0};
  g.setHeader(0, 0, min, max, pivot);
  // x 1 and 2 become -512 and -1024, so the mirrored minimum is -1024.
  EXPECT_EQ(g.header.boundsMin[0], -1024);
  EXPECT_EQ(g.header.boundsMax[0], -512);
}

// All three corners use one vertex, so the triangle has no area, and the normal and plane constant
// stay zero.
TEST(Geometry, TriangleWithoutAreaHasZeroPlane) {
  Geometry g;
  ASSERT_TRUE(g.setVertexCount(1));
  g.setVertex(0, 3, 4, 5);
  ASSERT_TRUE(g.setTriangleCount(1));
  for (int k = 0; k < 3; ++k) g.setCorner(0, k, 0, 0, 0);
  g.finishTriangle(0, 0, 0, 1.0f);
  EXPECT_EQ(g.triangles[0].normal[0], 0);
  EXPECT_EQ(g.triangles[0].normal[1], 0);
  EXPECT_EQ(g.triangles[0].normal[2], 0);
  EXPECT_EQ(g.triangles[0].planeConstant, 0);
}

// 40 characters go in and the first 30 are kept.
TEST(Geometry, MaterialNameKeepsThirtyCharacters) {
  Geometry g;
  ASSERT_TRUE(g.setMaterialCount(1));
  g.setMaterial(0, "0123456789abcdefghijABCDEFGHIJ0123456789", 3);
  EXPECT_STREQ(g.materials[0].name, "0123456789abcdefghijABCDEFGHIJ");
  EXPECT_EQ(g.materials[0].sequenceIndex, 3);
}

TEST(Geometry, NoMaterialsLeavesOffsetZeroAndVerticesAt128) {
  Geometry g;
  ASSERT_TRUE(g.setVertexCount(1));
  g.setVertex(0, 0, 0, 0);
  std::vector<uint8_t> b = WriteToBytes(g);
  // 134 = 128 header bytes + one 6-byte vertex; with no materials and no triangles nothing else is
  // written.
  ASSERT_EQ(b.size(), 134u);
  Geometry r;
  ASSERT_TRUE(r.readBytes(b.data(), b.size()));
  EXPECT_EQ(r.header.materials.offset, 0u);
  EXPECT_EQ(r.header.materials.size, 0u);
  // Offsets count from the data start, so the first table, the vertices, is at 0 even though it
  // starts at byte 128.
  EXPECT_EQ(r.header.vertices.offset, 0u);
  EXPECT_EQ(r.header.vertices.size, 6u);
  EXPECT_EQ(r.header.totalSize, 6u);
}

// The display bounds come from the model y of the vertices, -1 and -2, so the maximum y is
// negative.
TEST(Geometry, DisplayBoxBelowGroundHasNegativeMaximumY) {
  Geometry g;
  ASSERT_TRUE(g.setVertexCount(2));
  g.setVertex(0, 0, -1, 0);
  g.setVertex(1, 1, -2, 1);
  auto mesh = g.buildDisplayMesh(nullptr);
  ASSERT_TRUE(mesh);
  EXPECT_FLOAT_EQ(mesh->boundsMax[1], -1);
  EXPECT_FLOAT_EQ(mesh->boundsMin[1], -2);
}

// Each value is times 512, truncated toward zero, keeping the low 16 bits as signed.
TEST(Geometry, ConversionsTruncateAndKeepLowSixteenBits) {
  EXPECT_EQ(ToGeometryUnits(0.001f), 0);
  // -0.0039 x 512 = -1.9968, which truncates to -1.
  EXPECT_EQ(ToGeometryUnits(-0.0039f), -1);
  EXPECT_EQ(ToGeometryUnits(64.0f), -32768);  // 32768 wraps
  EXPECT_EQ(ToGeometryUnits(1e30f), -1);      // saturates at 2^31 - 1, low bits 0xFFFF
  EXPECT_EQ(ToGeometryUnits(std::nanf("")), 0);
}

// ---- Reading faults ---------------------------------------------------------

struct Fault {
  const char* name;
  Bytes body;
  GeometryError error;
};

// Copies SmallBody and overwrites consecutive bytes from offset, so each fault differs from a good
// body only there.
Bytes Patched(size_t offset, std::initializer_list<uint8_t> bytes) {
  Bytes b = SmallBody();
  size_t i = offset;
  for (uint8_t v : bytes) b.b[i++] = v;
  return b;
}

// Triangle fields start at 128 + 64 + 18 = 210. The material index is at +26 and the corner vertex
// indices at +28 + 4 and +28 + 8 + 4.
TEST(Geometry, RefusesDamagedBodiesWithTheirReason) {
  Bytes truncatedTable = SmallBody();
  // Losing one byte cuts the triangle table, the last table, short.
  truncatedTable.b.resize(truncatedTable.size() - 1);
  Bytes shortHeader = SmallBody();
  // One byte short of the 128-byte header.
  shortHeader.b.resize(127);
  // 0xFFFF and 0x8000 read as counts -1 and -32768. 0x7FFF vertices need 32767 x 6 bytes, more
  // than the body has.
  const Fault faults[] = {
      {"truncated_header", shortHeader, GeometryError::kTruncatedHeader},
      {"negative_vertex_count", Patched(10, {0xFF, 0xFF}), GeometryError::kNegativeCount},
      {"negative_triangle_count", Patched(12, {0x80, 0x00}), GeometryError::kNegativeCount},
      {"triangle_table_cut_short", truncatedTable, GeometryError::kTableOutOfBounds},
      {"vertex_offset_beyond_body", Patched(40, {0xFF, 0xFF, 0xFF, 0xF0}), GeometryError::kTableOutOfBounds},
      {"data_start_beyond_body", Patched(76, {0x7F, 0xFF, 0xFF, 0xFF}), GeometryError::kTableOutOfBounds},
      {"vertex_count_beyond_body", Patched(10, {0x7F, 0xFF}), GeometryError::kTableOutOfBounds},
      {"corner_index_32767", Patched(128 + 64 + 18 + 28 + 8 + 4, {0x7F, 0xFF}), GeometryError::kBadVertexIndex},
      {"corner_index_3", Patched(128 + 64 + 18 + 28 + 4, {0x00, 0x03}), GeometryError::kBadVertexIndex},
      {"material_index_1", Patched(128 + 64 + 18 + 26, {0x00, 0x01}), GeometryError::kBadMaterialIndex},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Geometry g;
    GeometryError error = GeometryError::kNone;
    EXPECT_FALSE(g.readBytes(f.body.b.data(), f.body.size(), &error));
    EXPECT_EQ(static_cast<int>(error), static_cast<int>(f.error));
    // A failed read leaves no triangles in g.
    EXPECT_EQ(g.triangles.length, 0u);
  }
}

// Counts go up to 32767, the largest signed 16-bit value.
TEST(Geometry, BuilderRefusesCountsBeyondSixteenBits) {
  Geometry g;
  EXPECT_FALSE(g.setVertexCount(32768));
  EXPECT_TRUE(g.setVertexCount(32767));
}

// ---- Cells ------------------------------------------------------------------

TEST(Geometry, CellBlockedByTrianglesThatOverlapOrTouch) {
  // Each case puts one triangle near cell (x, y) and states what cellBlocked should return.
  struct Case {
    const char* name;
    float a[3], b[3], c[3];  // model units (x, y up, z)
    int x, y, expected;
  };
  // Geometry X = -x, Y = z, Z = y.
  const Case cases[] = {
      {"inside the cell", {-0.2f, 0.5f, 0.2f}, {-0.8f, 0.5f, 0.2f}, {-0.5f, 0.5f, 0.8f}, 0, 0, 2},
      {"next cell", {-0.2f, 0.5f, 0.2f}, {-0.8f, 0.5f, 0.2f}, {-0.5f, 0.5f, 0.8f}, 1, 0, 0},
      {"above the box", {-0.2f, 1.5f, 0.2f}, {-0.8f, 1.5f, 0.2f}, {-0.5f, 1.5f, 0.8f}, 0, 0, 0},
      {"touches the top face", {-0.2f, 1.0f, 0.2f}, {-0.8f, 1.0f, 0.2f}, {-0.5f, 1.0f, 0.8f}, 0, 0, 2},
      {"floor under many cells touches the bottom", {5, 0, -5}, {-5, 0, -5}, {0, 0, 5}, -1, 0, 2},
      {"floor beside the cell", {5, 0, -5}, {-5, 0, -5}, {0, 0, 5}, -3, 1, 0},
      {"diagonal passing beside the corner", {0.0f, 0.5f, 1.2f}, {-1.2f, 0.5f, 0.0f}, {-1.2f, 0.6f, 0.0f}, 0, 0, 2},
      {"diagonal clear of the box", {0.0f, 0.5f, 2.5f}, {-2.5f, 0.5f, 0.0f}, {-2.5f, 0.6f, 0.0f}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Geometry g;
    ASSERT_TRUE(g.setVertexCount(3));
    g.setVertex(0, c.a[0], c.a[1], c.a[2]);
    g.setVertex(1, c.b[0], c.b[1], c.b[2]);
    g.setVertex(2, c.c[0], c.c[1], c.c[2]);
    ASSERT_TRUE(g.setTriangleCount(1));
    for (int k = 0; k < 3; ++k) g.setCorner(0, k, static_cast<uint16_t>(k), 0, 0);
    g.finishTriangle(0, 0, 0, 1);
    // cellBlocked returns 2 when the triangle overlaps or touches the cell's unit box and 0 when
    // it is clear, per the cases above.
    EXPECT_EQ(g.cellBlocked(c.x, c.y), c.expected);
  }
}

// Touching counts as overlap: a triangle in the plane x = 1 meets the box face, while one at x =
// 1.001 does not.
TEST(TriangleBoxOverlap, SeparatingAxesAreStrict) {
  const float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
  const float a[3] = {1, -5, -5}, b[3] = {1, 5, -5}, c[3] = {1, 0, 5};  // plane x = 1: touches
  EXPECT_TRUE(TriangleBoxOverlap(centre, half, a, b, c));
  const float a2[3] = {1.001f, -5, -5}, b2[3] = {1.001f, 5, -5}, c2[3] = {1.001f, 0, 5};
  EXPECT_FALSE(TriangleBoxOverlap(centre, half, a2, b2, c2));
  // A slanted triangle whose plane misses the box corner region.
  const float a3[3] = {3, 0, 0}, b3[3] = {0, 3, 0}, c3[3] = {0, 0, 3.01f};
  // The plane x + y + z = 3.01 passes just beyond the box corner (1, 1, 1), so no overlap.
  EXPECT_FALSE(TriangleBoxOverlap(centre, half, a3, b3, c3));
  const float c4[3] = {0, 0, 3.0f};  // x + y + z = 3 passes through (1, 1, 1)
  EXPECT_TRUE(TriangleBoxOverlap(centre, half, a3, b3, c4));
}

// ---- Display mesh -----------------------------------------------------------

class FakeSource : public GeometryTextureSource {
 public:
  // Records the id it was asked for and opens only 0x636F7265, the id SmallBody stores.
  bool open(uint32_t coreTagId) override {
    opened = coreTagId;
    return coreTagId == 0x636F7265;
  }
  bool sequenceTexture(uint32_t index, GeometrySequenceTexture* out) override {
    if (index != 0) return false;
    out->sequenceName = "crate";
    out->hasBitmap = true;
    out->bitmapName = "crate.bmp";
    out->width = 2;
    out->height = 1;
    // Two pixels: alpha 255 with index 2, then alpha 128 with index 3.
    out->indexAlpha = {255, 2, 128, 3};
    out->colorTable.assign(768, 0);
    // Entry 2's red byte is 6 and entry 3's green byte is 10, so the colours are (10, 0, 0) and
    // (0, 20, 0).
    out->colorTable[6] = 10;
    out->colorTable[10] = 20;
    return true;
  }
  // Last id passed to open(), checked by the tests.
  uint32_t opened = 0;
};

TEST(Geometry, DisplayMeshTakesTexturesFromTheCollectionSource) {
  Bytes body = SmallBody();
  Geometry g;
  ASSERT_TRUE(g.readBytes(body.b.data(), body.size()));
  FakeSource source;
  auto mesh = g.buildDisplayMesh(&source);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(source.opened, 0x636F7265u);
  ASSERT_EQ(mesh->textures.size(), 1u);
  const MeshTexture& t = *mesh->textures[0];
  EXPECT_EQ(t.name, "crate");
  EXPECT_EQ(t.imageName, "crate.bmp");
  EXPECT_EQ(t.image.format, kFormatColorIndex);
  EXPECT_EQ(t.alphaMask.format, kFormatAlpha);
  const std::vector<uint8_t> rgba = MeshTextureRGBA(t);
  // Each pixel's palette colour plus its alpha: (10, 0, 0, 255) then (0, 20, 0, 128).
  const std::vector<uint8_t> expected = {10, 0, 0, 255, 0, 20, 0, 128};
  EXPECT_EQ(rgba, expected);
  const MeshTriangle& tri = mesh->triangles[0];
  EXPECT_EQ(tri.owner, mesh.get());
  EXPECT_EQ(tri.corners[1].vertexIndex, 1);
  EXPECT_FLOAT_EQ(tri.corners[1].u, 1.0f);
  // 32767 / 65535 is the stored u of corner 2 scaled back to 0..1.
  EXPECT_FLOAT_EQ(tri.corners[2].u, 32767 / 65535.0f);
  EXPECT_EQ(tri.rgba[3], 255);
  // -256 / -512 = 0.5, the model pivot x that BuildSmall set.
  EXPECT_FLOAT_EQ(mesh->pivot[0], 0.5f);
}

TEST(Geometry, DisplayMeshWithoutCollectionHasNoImages) {
  // Bytes 4-7 hold the core tag id. Setting it to 1 makes FakeSource::open fail, so the one
  // material keeps a texture slot with no image and no name.
  Bytes body = Patched(4, {0, 0, 0, 1});
  Geometry g;
  ASSERT_TRUE(g.readBytes(body.b.data(), body.size()));
  FakeSource source;
  auto mesh = g.buildDisplayMesh(&source);
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->textures.size(), 1u);
  EXPECT_EQ(mesh->textures[0]->image.format, 0u);
  EXPECT_TRUE(mesh->textures[0]->name.empty());
}

TEST(Geometry, TransparencyFlagSetsDisplayAlpha) {
  // Sets the triangle's first word to 1. Byte 24 below sets the transparency word to 0x8000.
  Bytes body = Patched(128 + 64 + 18, {0, 1});
  body.b[128 + 64 + 18 + 24] = 0x80;  // transparency 0x8000
  Geometry g;
  ASSERT_TRUE(g.readBytes(body.b.data(), body.size()));
  auto mesh = g.buildDisplayMesh(nullptr);
  ASSERT_TRUE(mesh);
  // The expected alpha is 0x8000 / 257 = 32768 / 257 = 127 in integer division.
  EXPECT_EQ(mesh->triangles[0].rgba[3], 0x8000 / 257);
}

}  // namespace
