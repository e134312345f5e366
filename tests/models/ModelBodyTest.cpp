// Model tag body: the writer's bytes against a layout assembled by hand.
#include <gtest/gtest.h>

#include <cstdio>

#include "models/ModelBody.h"
#include "tests/models/TestBytes.h"

namespace {

void Fill(ModelBody& body) {
  body.setGeometry(0x67656F31, 0);
  ASSERT_TRUE(body.setVertexCount(5));
  for (uint32_t i = 0; i < 5; ++i) body.setVertexFlag(i, i % 2);
  ASSERT_TRUE(body.setEntryCount(1));
  body.clearEntry(0, 0x1234);  // the first u16 is never written
  body.entries[0].data[0] = 0xAB;
  body.entries[0].reserved[14] = 0x5555;  // nor the last 30 bytes
  // Six cells: x is i % 3 - 2 (-2, -1, 0), y is i / 3, and only cell 4 has flags 2.
  for (int16_t i = 0; i < 6; ++i) ASSERT_TRUE(body.addCell(static_cast<int16_t>(i % 3 - 2), i / 3, i == 4 ? 2 : 0));
  // Written as 0, as the expected bytes show.
  body.cells[5].reserved = 0x7777;
}

TEST(ModelBody, WritesTheGoldenBodyOfFiveVerticesOneEntrySixCells) {
  ModelBody body;
  Fill(body);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(f);
  std::fwrite("PREFIX", 1, 6, f);
  // The body is written after the 6-byte prefix already in the stream.
  ASSERT_TRUE(WriteModelBody(body, f, 6));
  std::vector<uint8_t> all = StreamBytes(f);
  std::fclose(f);
  // 72-byte header plus flags 20, entries 64 and cells 48 gives 204.
  ASSERT_EQ(all.size(), 6u + 204u);
  std::vector<uint8_t> got(all.begin() + 6, all.end());

  Bytes e;
  e.u32(0).u32(0x67656F31).u16(0).u16(5).u16(1).u16(6);
  // Array offsets count from arraysStart (72): flags at 0, entries at 20, cells at 84, 132 bytes
  // in all.
  e.u32(0).u32(20).u32(0);    // vertex flags
  e.u32(20).u32(64).u32(0);   // entries
  e.u32(84).u32(48).u32(0);   // cells
  e.u32(72).u32(132).u32(0);  // arraysStart, arraysSize, reserved
  e.zeros(8);
  for (uint32_t i = 0; i < 5; ++i) e.u32(i % 2);
  // Each entry is 64 bytes: a zero u16, one data byte, then 31 and 30 zero bytes.
  e.u16(0).u8(0xAB).zeros(31).zeros(30);
  const int16_t xs[] = {-2, -1, 0, -2, -1, 0};
  for (int i = 0; i < 6; ++i) e.u16(static_cast<uint16_t>(xs[i])).u16(i / 3).u16(i == 4 ? 2 : 0).u16(0);
  EXPECT_EQ(Hex(got), Hex(e.b));
}

TEST(ModelBody, EmptyArraysKeepOffsetZeroAndSizeZero) {
  ModelBody body;
  body.setGeometry(7, 0);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(WriteModelBody(body, f, 0));
  std::vector<uint8_t> got = StreamBytes(f);
  std::fclose(f);
  Bytes e;
  // With no arrays, all offsets and sizes stay 0 and arraysStart is still 72.
  e.u32(0).u32(7).zeros(8).zeros(36).u32(72).u32(0).u32(0).zeros(8);
  EXPECT_EQ(Hex(got), Hex(e.b));
}

TEST(ModelBody, RefusesMoreThan65535Cells) {
  ModelBody body;
  // 65536 cells are added one past the u16 count's range, so the write must fail.
  for (int i = 0; i < 65536; ++i) ASSERT_TRUE(body.addCell(0, 0, 0));
  FILE* f = std::tmpfile();
  EXPECT_FALSE(WriteModelBody(body, f, 0));
  std::fclose(f);
}

TEST(ModelBody, FailsOnAStreamOpenedForReading) {
  const std::string path = ::testing::TempDir() + "mode_readonly.bin";
  FILE* w = std::fopen(path.c_str(), "wb");
  std::fclose(w);
  FILE* r = std::fopen(path.c_str(), "rb");
  ModelBody body;
  Fill(body);
  // The write fails on a stream opened only for reading.
  EXPECT_FALSE(WriteModelBody(body, r, 0));
  std::fclose(r);
  std::remove(path.c_str());
}

}  // namespace
