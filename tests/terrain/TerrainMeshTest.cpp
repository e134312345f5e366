// 'mesh' and 'medi' bodies assembled by hand from their layouts.
#include <gtest/gtest.h>

#include <cstdio>

#include "../images/ByteBuilder.h"
#include "terrain/MediaType.h"
#include "terrain/TerrainMesh.h"

namespace {

constexpr int kSide = 32;

// A body with 1 x 1 chunk (32 x 32 vertices) unless told otherwise; the grid
// sits at base 1040 + 8 past a gap, each vertex made by the callback.
struct MeshBody {
  int16_t chunkColumns = 1, chunkRows = 1;
  uint32_t base = 1040, grid = 8;

  template <typename F>
  Bytes build(F vertex) const {
    ByteBuilder b;
    b.u32(0x6D617030).u32(0x77617472).u16(static_cast<uint16_t>(chunkColumns)).u16(static_cast<uint16_t>(chunkRows));
    b.u32(base).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(grid);
    while (b.size() < 88) b.u8(0xEE);  // fields not read
    b.u16(static_cast<uint16_t>(-300)).u16(500).u16(65535).u16(32768).u16(7);
    while (b.size() < 108) b.u8(0xEE);
    b.u32(0x00008000);
    while (b.size() < base + grid) b.u8(0xEE);
    const int columns = chunkColumns * kSide, rows = chunkRows * kSide;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        uint16_t height = 0, flags = 0, liquid = 0;
        vertex(c, r, &height, &flags, &liquid);
        b.u16(height).u16(0xABCD).u16(flags).u16(0xEEEE).u16(liquid).u16(0xEEEE);
      }
    return b.bytes;
  }
};

void Plain(int c, int r, uint16_t* h, uint16_t*, uint16_t*) { *h = static_cast<uint16_t>(c + 100 * r); }

TEST(TerrainMesh, TheHeaderAndTheGridAreReadThroughTheOffsets) {
  const Bytes body = MeshBody{}.build(Plain);
  TerrainMesh mesh;
  ASSERT_TRUE(ParseTerrainMesh(mesh, body.data(), body.size(), 11));
  EXPECT_EQ(mesh.header.colorMapId, 0x6D617030u);
  EXPECT_EQ(mesh.header.mediaId, 0x77617472u);
  EXPECT_EQ(mesh.header.tintLow, -300);
  EXPECT_EQ(mesh.header.tintHigh, 500);
  EXPECT_EQ(mesh.header.tintColor[0], 65535);
  EXPECT_EQ(mesh.header.tintColor[2], 7);
  EXPECT_EQ(mesh.header.neutralShade, 0x8000);
  EXPECT_EQ(mesh.vertexColumns, 32);
  EXPECT_EQ(mesh.vertexRows, 32);
  ASSERT_EQ(mesh.vertices.size(), 1024u);
  EXPECT_EQ(mesh.vertex(5, 3).height, 305);
  EXPECT_EQ(mesh.vertex(31, 31).height, 3131);
  EXPECT_EQ(mesh.vertex(5, 3).pad1, 0);
  EXPECT_EQ(mesh.vertex(5, 3).pad2, 0);
}

TEST(TerrainMesh, OnlyVersionElevenIsRead) {
  const Bytes body = MeshBody{}.build(Plain);
  FILE* f = std::tmpfile();
  std::fwrite(body.data(), 1, body.size(), f);
  TagHeader header{};
  header.dataOffset = 0;
  header.size = static_cast<uint32_t>(body.size());
  for (uint16_t version : {10, 12, 0}) {
    header.version = version;
    TerrainMesh mesh;
    EXPECT_FALSE(ReadTerrainMesh(mesh, f, header)) << version;
    EXPECT_TRUE(mesh.vertices.empty());
  }
  header.version = 11;
  TerrainMesh mesh;
  EXPECT_TRUE(ReadTerrainMesh(mesh, f, header));
  EXPECT_EQ(mesh.vertices.size(), 1024u);
  std::fclose(f);
}

// The file reader decodes the grid as it reads it, in slices: a mesh larger
// than a slice, at a data offset, reads as the whole body parses; a file
// shorter than its header says is refused.
TEST(TerrainMesh, TheFileReaderGivesWhatTheBodyParsesTo) {
  MeshBody spec;
  spec.chunkColumns = 9;
  spec.chunkRows = 8;  // 73,728 vertices
  const Bytes body = spec.build([](int c, int r, uint16_t* h, uint16_t* flags, uint16_t* liquid) {
    *h = static_cast<uint16_t>(c * 7 + r * 13);
    *flags = static_cast<uint16_t>(((c ^ r) & 3) == 0 ? 0x1800 : ((c + r) & 0x4207));
    *liquid = static_cast<uint16_t>(r - c);
  });
  TerrainMesh parsed;
  ASSERT_TRUE(ParseTerrainMesh(parsed, body.data(), body.size(), 11));
  FILE* f = std::tmpfile();
  const Bytes before(37, 0x5A);
  std::fwrite(before.data(), 1, before.size(), f);
  std::fwrite(body.data(), 1, body.size(), f);
  TagHeader header{};
  header.version = 11;
  header.dataOffset = 37;
  header.size = static_cast<uint32_t>(body.size());
  TerrainMesh read;
  ASSERT_TRUE(ReadTerrainMesh(read, f, header));
  EXPECT_EQ(read.vertexColumns, 288);
  EXPECT_EQ(read.vertexRows, 256);
  EXPECT_EQ(read.header.mediaId, parsed.header.mediaId);
  EXPECT_EQ(read.header.neutralShade, parsed.header.neutralShade);
  ASSERT_EQ(read.vertices.size(), 73728u);
  size_t differing = 0;
  for (size_t i = 0; i < read.vertices.size(); ++i) {
    const TerrainVertex &a = read.vertices[i], &b = parsed.vertices[i];
    differing += a.height != b.height || a.unused != b.unused || a.flags != b.flags ||
                 a.liquidHeight != b.liquidHeight || a.pad1 != b.pad1 || a.pad2 != b.pad2;
  }
  EXPECT_EQ(differing, 0u);
  // One byte more than the file holds, and a body too short for the header.
  header.size += 1;
  TerrainMesh cut;
  EXPECT_FALSE(ReadTerrainMesh(cut, f, header));
  EXPECT_TRUE(cut.vertices.empty());
  header.size = 1023;
  EXPECT_FALSE(ReadTerrainMesh(cut, f, header));
  std::fclose(f);
}

TEST(TerrainMesh, NoChunksReadsAsAnEmptyGrid) {
  MeshBody spec;
  spec.chunkColumns = 0;
  spec.chunkRows = 3;
  const Bytes body = spec.build(Plain);
  TerrainMesh mesh;
  mesh.vertices.resize(4);
  ASSERT_TRUE(ParseTerrainMesh(mesh, body.data(), body.size(), 11));
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_EQ(mesh.vertexColumns, 0);
  EXPECT_EQ(mesh.vertexRows, 96);
}

TEST(TerrainMesh, TheReaderClearsAndDerivesFlagsAwayFromRowAndColumnZero) {
  // Every vertex has 0x4000 and 0x0200 and 0x0100; the 2 x 2 block of cells
  // around (10, 10) is wholly liquid, that around (20, 20) lacks 0x1000 once.
  const Bytes body = MeshBody{}.build([](int c, int r, uint16_t*, uint16_t* flags, uint16_t*) {
    *flags = 0x4000 | 0x0200 | 0x0100 | 0x0023;
    if ((c == 9 || c == 10) && (r == 9 || r == 10)) *flags |= 0x1800;
    if ((c == 19 || c == 20) && (r == 19 || r == 20)) *flags |= (c == 19 && r == 19) ? 0x0800 : 0x1800;
    if (c == 25 && r == 25) *flags |= 0x0400;  // stored: kept
  });
  TerrainMesh mesh;
  ASSERT_TRUE(ParseTerrainMesh(mesh, body.data(), body.size(), 11));
  EXPECT_EQ(mesh.vertex(0, 0).flags, 0x4323);
  EXPECT_EQ(mesh.vertex(7, 0).flags, 0x4323);
  EXPECT_EQ(mesh.vertex(0, 7).flags, 0x4323);
  EXPECT_EQ(mesh.vertex(7, 7).flags, 0x0123);
  EXPECT_EQ(mesh.vertex(10, 10).flags, 0x1D23);
  EXPECT_EQ(mesh.vertex(9, 10).flags, 0x1923);  // its cells to the left are not liquid
  EXPECT_EQ(mesh.vertex(20, 20).flags, 0x1923);
  EXPECT_EQ(mesh.vertex(25, 25).flags, 0x0523);
}

TEST(TerrainMesh, HeightsAreInterpolatedOverTheCellsTriangles) {
  // Heights: (c, r) -> 10c + 1000r, except liquid vertex (3, 2) drawn at 7.
  const Bytes body = MeshBody{}.build([](int c, int r, uint16_t* h, uint16_t* flags, uint16_t* liquid) {
    *h = static_cast<uint16_t>(10 * c + 1000 * r);
    if (c == 3 && r == 2) {
      *flags = 0x0800;
      *liquid = 7;
    }
  });
  TerrainMesh mesh;
  ASSERT_TRUE(ParseTerrainMesh(mesh, body.data(), body.size(), 11));
  EXPECT_FLOAT_EQ(mesh.heightAt(4, 5), 5040);
  EXPECT_FLOAT_EQ(mesh.heightAt(3, 2), 7);  // liquid surface
  // Even cell (2, 2): centre is the mean of h00 and h11.
  EXPECT_FLOAT_EQ(mesh.heightAt(2.5f, 2.5f), (2020 + 3030) / 2.0f);
  // Even cell, upper triangle (fx >= fy) and lower one.
  EXPECT_FLOAT_EQ(mesh.heightAt(4.75f, 0.25f), 47.5f + 250);
  EXPECT_FLOAT_EQ(mesh.heightAt(0.25f, 0.75f), 2.5f + 750);
  // Odd cell (1, 2): its diagonal runs (2, 2)-(1, 3); planar heights interpolate exactly.
  EXPECT_FLOAT_EQ(mesh.heightAt(1.25f, 2.25f), 12.5f + 2250);
  EXPECT_FLOAT_EQ(mesh.heightAt(1.75f, 2.75f), 17.5f + 2750);
  // Odd cell (2, 1) next to the liquid vertex (3, 2): h11 = 7.
  EXPECT_FLOAT_EQ(mesh.heightAt(2.75f, 1.75f), 7 + (2020 - 7) * 0.25f + (1030 - 7) * 0.25f);
  // Outside the grid the missing corners count as 0.
  // Odd cell (31, 0): h11 (32, 1) and h10 (32, 0) are outside, h01 (31, 1) is 1310.
  EXPECT_FLOAT_EQ(mesh.heightAt(31.5f, 0.5f), 655);
  EXPECT_FLOAT_EQ(mesh.heightAt(40, 40), 0);
}

TEST(TerrainMesh, DamagedBodiesAreRefused) {
  struct Case {
    const char* name;
    MeshBody spec;
    size_t cut;  // bytes dropped from the end
  };
  const Case cases[] = {
      {"negative chunk columns", {-1, 1}, 0},
      {"negative chunk rows", {1, -2}, 0},
      {"grid cut short", {}, 1},
      {"grid beyond the body", {1, 1, 1040, 0x10000}, 0},
      {"offsets wrapping 32 bits", {1, 1, 0xFFFFFFF0u, 0x20}, 0},
      {"more chunks than bytes", {300, 300}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshBody small = c.spec;
    // Build the real grid only for sane counts; the rest get the 1 x 1 grid.
    MeshBody grid = c.spec;
    if (grid.chunkColumns < 0 || grid.chunkRows < 0 || grid.chunkColumns > 4) grid.chunkColumns = grid.chunkRows = 1;
    if (grid.base > 2000) grid.base = 1040;
    if (grid.grid > 2000) grid.grid = 8;
    Bytes body = grid.build(Plain);
    ByteBuilder b;
    b.bytes = body;
    b.put16(8, static_cast<uint16_t>(small.chunkColumns));
    b.put16(10, static_cast<uint16_t>(small.chunkRows));
    b.put32(12, small.base);
    b.put32(24, small.grid);
    b.bytes.resize(b.size() - c.cut);
    TerrainMesh mesh;
    EXPECT_FALSE(ParseTerrainMesh(mesh, b.bytes.data(), b.size(), 11));
  }
  TerrainMesh mesh;
  const Bytes header(1023, 0);
  EXPECT_FALSE(ParseTerrainMesh(mesh, header.data(), header.size(), 11));
}

TEST(MediaType, WaveFieldsAreReadFromTheirOffsets) {
  ByteBuilder b;
  for (int rec = 0; rec < 2; ++rec) {
    b.zeros(104);
    b.u16(static_cast<uint16_t>(-5 - rec)).u16(6).u16(700).u16(0x8000).u16(1024).u16(65535);
    b.zeros(256 - 116);
  }
  FILE* f = std::tmpfile();
  std::fwrite(b.bytes.data(), 1, b.size(), f);
  std::rewind(f);
  MediaType records[2];
  EXPECT_EQ(ReadMediaTypes(records, f, 2), 512u);
  EXPECT_EQ(records[0].amplitude[0], -5);
  EXPECT_EQ(records[1].amplitude[0], -6);
  EXPECT_EQ(records[0].amplitude[1], 6);
  EXPECT_EQ(records[0].amplitude[2], 700);
  EXPECT_EQ(records[0].frequency[0], -32768);
  EXPECT_EQ(records[0].frequency[1], 1024);
  EXPECT_EQ(records[0].frequency[2], -1);
  std::rewind(f);
  EXPECT_EQ(ReadMediaTypes(records, f, 3), 0u);  // only two records there
  std::fclose(f);
}

}  // namespace
