// 'dmap' bodies assembled by hand from the byte layouts of both versions,
// written bodies checked byte by byte, and damaged bodies refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../images/ByteBuilder.h"
#include "terrain/DetailMap.h"

namespace {

// A version-2 body: header, a gap, the entry table, then both layers as the
// runs given, in the order entries, vertex, triangle unless told otherwise.
struct V2Body {
  // Width and height in cells, written as the first two header words; the vertex layer needs width
  // × height bytes and the triangle layer twice that.
  uint32_t w, h;
  // Run bytes go in exactly as given, as (value, extra) pairs: a pair yields extra + 1 copies of
  // value, so {5, 2, 7, 2} decodes to 5 5 5 7 7 7.
  Bytes vertexRuns, triangleRuns;
  uint32_t gap = 0;  // bytes between header and entry table

  // Header of 256 bytes, then the gap, then 128 entries of 64 bytes (tag id 4, scale 1, colour 3,
  // reserved 24, description 32), then the vertex runs and the triangle runs.
  Bytes build() const {
    ByteBuilder b;
    // The header is 256 bytes, so with a gap of 40 the entry table starts at 296.
    const uint32_t entryAt = 256 + gap;
    // 128 entries × 64 bytes = 8192 bytes of entry table ahead of the vertex runs.
    const uint32_t vertexAt = entryAt + 8192;
    const uint32_t triangleAt = vertexAt + static_cast<uint32_t>(vertexRuns.size());
    // Header words in order: width, height, vertex offset (byte 8), a junk word (byte 12),
    // triangle offset (byte 16), zero (byte 20) and entry offset (byte 24); 7 words plus 228 zeros
    // make 256 bytes.
    b.u32(w).u32(h).u32(vertexAt).u32(0xDEADBEEF).u32(triangleAt).u32(0).u32(entryAt).zeros(228);
    b.zeros(gap);
    for (int k = 0; k < 128; ++k) {
      // Slot 3 alone gets a real tag id; the others get 0xFFFFFFFF. Scale is k and the colour
      // bytes are {k, 2, 3}, so each slot can be told apart after reading.
      b.u32(k == 3 ? 0x67726173u : 0xFFFFFFFFu).u8(k).raw({static_cast<uint8_t>(k), 2, 3});
      // Non-zero filler, so a reader that copied these bytes would fail the zero check.
      for (int i = 0; i < 24; ++i) b.u8(0xAA);  // reserved: must read as zero
      const std::string d = "slot " + std::to_string(k);
      // Description field: 31 bytes of text, then '!' in its last byte, which the reader has to
      // replace with zero.
      b.text(d.c_str(), 31).u8('!');  // byte 31 must read as zero
    }
    b.append(vertexRuns).append(triangleRuns);
    return b.bytes;
  }
};

TEST(DetailMap, AVersionTwoBodyIsReadThroughItsOffsets) {
  // A 3 × 2 grid has 6 vertex bytes and 12 triangle bytes. The gap of 40 puts the vertex runs at
  // 296 + 8192 = 8488, so the reader must follow the offsets and cannot assume fixed positions.
  V2Body body{3, 2, {5, 2, 7, 2}, {1, 4, 9, 6}, 40};  // vertex: 5 5 5 7 7 7; triangle: 1 x5, 9 x7
  const Bytes bytes = body.build();
  DetailMap map;
  // Version 2 is passed in, not read from the body; readBody succeeds even though the junk word at
  // byte 12 is 0xDEADBEEF.
  ASSERT_TRUE(map.readBody(bytes.data(), bytes.size(), 2));
  EXPECT_EQ(map.width, 3u);
  EXPECT_EQ(map.height, 2u);
  EXPECT_EQ(map.vertexLayer, (Bytes{5, 5, 5, 7, 7, 7}));
  EXPECT_EQ(map.triangleLayer, (Bytes{1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9}));
  // Vertex (2, 1) is index 1 × 3 + 2 = 5 of the vertex layer, a 7.
  EXPECT_EQ(map.vertex(2, 1), 7);
  // Triangle (2, 0, 1) is index (0 × 3 + 2) × 2 + 1 = 5, the first 9; element 0 of the same cell
  // is index 4, the last 1.
  EXPECT_EQ(map.triangle(2, 0, 1), 9);
  EXPECT_EQ(map.triangle(2, 0, 0), 1);
  EXPECT_EQ(map.entries[3].tagId, 0x67726173u);
  EXPECT_EQ(map.entries[0].tagId, 0xFFFFFFFFu);
  EXPECT_EQ(map.entries[9].scale, 9);
  EXPECT_EQ(map.entries[9].color[0], 9);
  EXPECT_EQ(map.entries[9].color[2], 3);
  // The 0xAA filler bytes come out as zeros.
  for (uint8_t r : map.entries[9].reserved) EXPECT_EQ(r, 0);
  EXPECT_STREQ(map.entries[9].description, "slot 9");
  EXPECT_EQ(map.entries[9].description[31], 0);
}

// Version-1 layout: width, height, 12 zero bytes, 128 tag-id words, 128 scale bytes, 4 zero bytes,
// then one raw vertex byte per cell with no runs. That header is 664 bytes.
TEST(DetailMap, AVersionOneBodyMapsItsScaleBytes) {
  ByteBuilder b;
  b.u32(2).u32(2).zeros(12);
  for (int k = 0; k < 128; ++k) b.u32(1000 + k);
  // Scale bytes read as one less, with 0 staying 0: 0→0, 1→0, 2→1, 255→254, and the filler 8→7.
  const uint8_t scales[] = {0, 1, 2, 255};
  for (int k = 0; k < 128; ++k) b.u8(k < 4 ? scales[k] : 8);
  // Four vertex bytes for the 2 × 2 grid, stored raw rather than as runs.
  b.zeros(4).raw({1, 2, 3, 4});
  DetailMap map;
  // Fields set before reading show what a version-1 read leaves as it was.
  std::strcpy(map.entries[0].description, "kept");
  map.entries[0].color[1] = 77;
  ASSERT_TRUE(map.readBody(b.bytes.data(), b.size(), 1));
  EXPECT_EQ(map.width, 2u);
  EXPECT_EQ(map.height, 2u);
  EXPECT_EQ(map.entries[0].scale, 0);
  EXPECT_EQ(map.entries[1].scale, 0);
  EXPECT_EQ(map.entries[2].scale, 1);
  EXPECT_EQ(map.entries[3].scale, 254);
  EXPECT_EQ(map.entries[4].scale, 7);
  EXPECT_EQ(map.entries[127].tagId, 1127u);
  EXPECT_EQ(map.vertexLayer, (Bytes{1, 2, 3, 4}));
  // Version 1 has no triangle layer: 2 × 2 cells × 2 elements come out as 8 zeros.
  EXPECT_EQ(map.triangleLayer, Bytes(8, 0));
  // A version-1 body has no colours or descriptions: the record keeps its own.
  EXPECT_STREQ(map.entries[0].description, "kept");
  EXPECT_EQ(map.entries[0].color[1], 77);
}

// Width 2 and height 1. Vertex runs 128×1 and 127×1 give {0, 127}, so a value past the last slot
// (127) reads as 0. The triangle run (255, 3) gives 4 bytes of 255, all read as 0.
TEST(DetailMap, LayerBytesNamingNoSlotReadAsSlotZero) {
  V2Body body{2, 1, {128, 0, 127, 0}, {255, 3}};
  const Bytes bytes = body.build();
  DetailMap map;
  ASSERT_TRUE(map.readBody(bytes.data(), bytes.size(), 2));
  EXPECT_EQ(map.vertexLayer, (Bytes{0, 127}));
  EXPECT_EQ(map.triangleLayer, Bytes(4, 0));
}

TEST(DetailMap, DamagedBodiesAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t version;
  };
  std::vector<Case> cases;
  // The good body has exactly enough runs: (5, 5) yields the 6 vertex bytes and (1, 11) yields the
  // 12 triangle bytes.
  const Bytes good = V2Body{3, 2, {5, 5}, {1, 11}}.build();
  // Versions 1 and 2 pass elsewhere in this file; 3 and 0 are refused here.
  cases.push_back({"version 3", good, 3});
  cases.push_back({"version 0", good, 0});
  // 200 bytes cannot hold the 256-byte header.
  cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 200), 2});
  {
    // A width of zero gives no cells and is refused even though the runs are well formed.
    Bytes b = V2Body{0, 2, {5, 5}, {1, 11}}.build();
    cases.push_back({"no cells", b, 2});
  }
  {
    ByteBuilder b;
    b.bytes = good;
    // The body is 256 + 8192 + 2 + 2 = 8452 bytes. An entry offset of 452 would need the table to
    // reach 8644.
    b.put32(24, static_cast<uint32_t>(good.size()) - 8000);
    cases.push_back({"entry table past the end", b.bytes, 2});
  }
  {
    ByteBuilder b;
    b.bytes = good;
    // The vertex offset at byte 8 points one byte past the end of the body.
    b.put32(8, static_cast<uint32_t>(good.size()) + 1);
    cases.push_back({"vertex layer offset past the end", b.bytes, 2});
  }
  {
    ByteBuilder b;
    b.bytes = good;
    // 0xFFFFFFFF at the triangle offset would wrap to a small value if an amount were added to it
    // in 32-bit arithmetic.
    b.put32(16, 0xFFFFFFFFu);
    cases.push_back({"triangle layer offset past the end", b.bytes, 2});
  }
  {
    Bytes b = good;
    // Losing the last byte removes the count of the final triangle run.
    b.pop_back();
    cases.push_back({"triangle runs cut short", b, 2});
  }
  {
    ByteBuilder b;
    b.bytes = good;
    // 65536 × 65536 = 2^32 cells, one more than an unsigned 32-bit count can hold.
    b.put32(0, 0x10000);
    b.put32(4, 0x10000);
    cases.push_back({"grid larger than any run table can fill", b.bytes, 2});
  }
  {
    ByteBuilder b;
    b.bytes = good;
    // 20000 × 20000 = 400,000,000 cells, while the runs present yield only 6 and 12 bytes.
    b.put32(0, 20000);
    b.put32(4, 20000);
    cases.push_back({"layers larger than the bytes there", b.bytes, 2});
  }
  {
    ByteBuilder b;
    // 8 + 656 = 664 bytes of version-1 header, then 99 of the 100 raw layer bytes a 10 × 10 grid
    // needs.
    b.u32(10).u32(10).zeros(656).zeros(99);  // 99 of 100 layer bytes
    cases.push_back({"version 1 layer cut short", b.bytes, 1});
  }
  {
    ByteBuilder b;
    // 0x80000000 squared is 2^62, which does not fit in 32 bits.
    b.u32(0x80000000u).u32(0x80000000u).zeros(656).zeros(4);
    cases.push_back({"version 1 size overflowing 32 bits", b.bytes, 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetailMap map;
    EXPECT_FALSE(map.readBody(c.bytes.data(), c.bytes.size(), c.version));
  }
}

// Writes 10 placeholder bytes as the tag header and sets dataOffset to match. It returns only what
// write appended after them, and reports write's result through ok.
Bytes WriteBody(const DetailMap& map, TagHeader* header, bool* ok) {
  FILE* f = std::tmpfile();
  std::fwrite("0123456789", 1, 10, f);  // stands for the tag header
  header->dataOffset = 10;
  // A version other than 2, so the test can see write set the version itself.
  header->version = 7;
  *ok = map.write(f, header);
  const long end = std::ftell(f);
  // A failed write may append nothing; the body is then empty rather than of a negative length.
  Bytes out(end > 10 ? static_cast<size_t>(end - 10) : 0);
  std::fseek(f, 10, SEEK_SET);
  if (!out.empty()) {
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  }
  std::fclose(f);
  return out;
}

// Big-endian 32-bit read, the byte order the header and tag ids are written in.
uint32_t BE32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

TEST(DetailMap, AWrittenMapIsVersionTwoInTheDocumentedLayout) {
  DetailMap map;
  // A 25 × 20 grid gives 500 vertex bytes and 2 × 500 = 1000 triangle bytes.
  ASSERT_TRUE(map.resize(25, 20));  // 500 vertices, 1000 triangle bytes
  // No two neighbouring vertex bytes are equal, so each becomes its own (value, 0) pair: 500 bytes
  // of vertex layer as 1000 run bytes.
  for (size_t i = 0; i < map.vertexLayer.size(); ++i) map.vertexLayer[i] = (i % 2) ? 9 : 5;
  map.triangleLayer.assign(1000, 42);
  map.entries[1].tagId = 0x64697274u;
  map.entries[1].scale = 3;
  map.entries[1].color[2] = 200;
  std::memset(map.entries[1].reserved, 0x55, 24);
  // No terminator is set in memory, so the writer has to supply one.
  std::memset(map.entries[1].description, 'x', 32);  // 32 characters: byte 31 is written as zero

  TagHeader header{};
  bool ok = false;
  const Bytes body = WriteBody(map, &header, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(header.version, 2);
  EXPECT_EQ(BE32(body, 0), 25u);
  EXPECT_EQ(BE32(body, 4), 20u);
  // A written body has no gap: the entry table starts right after the 256-byte header.
  EXPECT_EQ(BE32(body, 24), 256u);
  // The vertex runs start right after the 8192-byte entry table.
  EXPECT_EQ(BE32(body, 8), 256u + 8192);
  // Alternating bytes: one pair per byte.
  EXPECT_EQ(BE32(body, 16), 256u + 8192 + 1000);
  EXPECT_EQ(body[256 + 8192], 5);
  EXPECT_EQ(body[256 + 8192 + 1], 0);
  EXPECT_EQ(body[256 + 8192 + 2], 9);
  // 1000 equal bytes: runs of 256, 256, 256 and 232.
  EXPECT_EQ(body.size(), 256u + 8192 + 1000 + 8);
  EXPECT_EQ(Bytes(body.end() - 8, body.end()), (Bytes{42, 255, 42, 255, 42, 255, 42, 231}));
  // Header bytes 12 to 255 are zero apart from the triangle offset (16–19) and the entry offset
  // (24–27); bytes 0–11 are checked above.
  for (size_t i = 12; i < 256; ++i) {
    const bool offsetField = (i >= 16 && i < 20) || (i >= 24 && i < 28);
    if (!offsetField) {
      ASSERT_EQ(body[i], 0) << i;
    }
  }
  // Entry 1 starts 64 bytes into the table.
  const size_t e = 256 + 64;
  EXPECT_EQ(BE32(body, e), 0x64697274u);
  // Scale is at entry byte 4 and the colour at bytes 5–7, so color[2] is at byte 7.
  EXPECT_EQ(body[e + 4], 3);
  EXPECT_EQ(body[e + 7], 200);
  // The 0x55 written into reserved comes out as zero.
  for (size_t i = 8; i < 32; ++i) EXPECT_EQ(body[e + i], 0) << i;
  // The description takes entry bytes 32–63, so byte 62 is its 31st character and byte 63 is zero.
  EXPECT_EQ(body[e + 62], 'x');
  EXPECT_EQ(body[e + 63], 0);

  DetailMap back;
  // Reading the written bytes back undoes the run coding, and the 32-character description comes
  // back as 31 characters.
  ASSERT_TRUE(back.readBody(body.data(), body.size(), 2));
  EXPECT_EQ(back.vertexLayer, map.vertexLayer);
  EXPECT_EQ(back.triangleLayer, map.triangleLayer);
  EXPECT_EQ(std::string(back.entries[1].description), std::string(31, 'x'));
}

TEST(DetailMap, AMapReadsBackIdenticallyThroughAStream) {
  DetailMap map;
  ASSERT_TRUE(map.resize(33, 17));
  // Values stay below 128 so that none is turned into slot 0 on reading, and the round trip
  // compares exactly.
  for (size_t i = 0; i < map.vertexLayer.size(); ++i) map.vertexLayer[i] = static_cast<uint8_t>((i / 7) % 128);
  for (size_t i = 0; i < map.triangleLayer.size(); ++i) map.triangleLayer[i] = static_cast<uint8_t>((i * i) % 128);
  for (int k = 0; k < 128; ++k) {
    // Every fifth slot, including slot 0, has no tag.
    map.entries[k].tagId = k % 5 ? 0x100u + k : kNoTagId;
    map.entries[k].scale = static_cast<uint8_t>(255 - k);
    map.entries[k].color[0] = static_cast<uint8_t>(k);
    const std::string d = std::string(31, static_cast<char>('A' + k % 26));
    // Copies 31 letters and the terminator, so byte 31 is already zero, as the reader would make
    // it.
    std::memcpy(map.entries[k].description, d.c_str(), 32);
  }
  FILE* f = std::tmpfile();
  // 64 placeholder bytes stand ahead of the body as the tag header.
  std::fwrite(std::string(64, 'h').data(), 1, 64, f);
  TagHeader header{};
  header.dataOffset = 64;
  ASSERT_TRUE(map.write(f, &header));
  // The body size is whatever write added after the header.
  header.size = static_cast<uint32_t>(std::ftell(f) - 64);
  DetailMap back;
  // The stream is still at its end after write, and read succeeds: read positions itself from
  // header.dataOffset.
  ASSERT_TRUE(back.read(f, header));
  std::fclose(f);
  EXPECT_EQ(back.width, 33u);
  EXPECT_EQ(back.height, 17u);
  EXPECT_EQ(back.vertexLayer, map.vertexLayer);
  EXPECT_EQ(back.triangleLayer, map.triangleLayer);
  EXPECT_EQ(std::memcmp(back.entries, map.entries, sizeof map.entries), 0);
}

// With header.size set to the real body length the read works; a size far larger than the file is
// refused.
TEST(DetailMap, ABodyLongerThanTheStreamIsRefused) {
  const Bytes good = V2Body{3, 2, {5, 5}, {1, 11}}.build();
  FILE* f = std::tmpfile();
  std::fwrite(good.data(), 1, good.size(), f);
  TagHeader header{};
  header.dataOffset = 0;
  header.version = 2;
  header.size = static_cast<uint32_t>(good.size());
  DetailMap map;
  // The same map is read twice; the second read only has to return false.
  EXPECT_TRUE(map.read(f, header));
  header.size = 0xFFFFFFF0u;
  EXPECT_FALSE(map.read(f, header));
  std::fclose(f);
}

TEST(DetailMap, AMapWithoutCellsIsNotWritten) {
  DetailMap map;
  TagHeader header{};
  bool ok = true;
  // A default map has no cells, so write reports failure.
  WriteBody(map, &header, &ok);
  EXPECT_FALSE(ok);
  // 2^32 cells are refused, and the map stays empty.
  EXPECT_FALSE(map.resize(0x10000, 0x10000));
  EXPECT_EQ(map.width, 0u);
  EXPECT_TRUE(map.vertexLayer.empty());
}

TEST(DetailMap, ResizeZeroFillsBothLayers) {
  DetailMap map;
  ASSERT_TRUE(map.resize(2, 2));
  map.vertexLayer[0] = 4;
  // A second resize gives 3 × 1 cells: 3 vertex bytes and 6 triangle bytes, and the earlier 4 is
  // cleared.
  ASSERT_TRUE(map.resize(3, 1));
  EXPECT_EQ(map.vertexLayer, Bytes(3, 0));
  EXPECT_EQ(map.triangleLayer, Bytes(6, 0));
}

}  // namespace
