// A small collection body assembled by hand from the byte layout, with the
// positions of its parts so that a test can break exactly one of them.
//
//   0     header (320)                base 320; offsets below count from 320
//   320   colour-table record (2080)  entry i = (i, 255 - i, i / 2)
//   2400  one hue change (128)        "reds", 0xE000..0x2000
//   2528  three cell records (64)     cell 0 bitmap 0, cell 1 bitmap 1, cell 2 bitmap 7 (none)
//   2720  one sequence entry (128)    "walk"
//   2848  sequence body (164)         2 views x 2 frames; frame 1 view 1 index 0xFFFF
//   3012  two shadow records (32)     shadow 1 shows bitmap 1
//   3076  two bitmap entries (128)    "opaque", "broken"
//   3332  bitmap 0 body (80)          3 x 2 opaque RLE of index 5
//   3412  bitmap 1 body (52)          a header with width 0
#pragma once

#include "ByteBuilder.h"

struct CollectionFixture {
  static constexpr size_t kBase = 320;
  static constexpr size_t kColorTable = 320, kHue = 2400, kCells = 2528, kSequenceEntries = 2720;
  static constexpr size_t kSequenceBody = 2848, kShadows = 3012, kBitmapEntries = 3076;
  static constexpr size_t kBitmap0 = 3332, kBitmap1 = 3412, kEnd = 3464;
  // Header slot offsets (count, offset, size at +0, +4, +8).
  static constexpr size_t kColorSlot = 64, kHueSlot = 80, kBitmapSlot = 96, kCellSlot = 112;
  static constexpr size_t kSequenceSlot = 128, kShadowSlot = 144;

  ByteBuilder b;

  CollectionFixture() {
    b.u32(0x12345678).u32(0x0A).zeros(56);
    slot(1, kColorTable, 2080);
    slot(1, kHue, 128);
    slot(2, kBitmapEntries, 256);
    slot(3, kCells, 192);
    slot(1, kSequenceEntries, 128);
    slot(2, kShadows, 64);
    b.zeros(32 + 56).u32(320).u32(static_cast<uint32_t>(kEnd - kBase)).zeros(64);

    b.u32(256).zeros(28);
    for (uint32_t i = 0; i < 256; ++i) b.u16(i << 8).u16((255 - i) << 8).u16((i / 2) << 8).u16(0);

    b.text("reds", 64).u16(0xE000).u16(0x2000);
    for (int i = 0; i < 32; ++i) b.u8(i == 0 ? 0xA5 : 0);
    b.u16(0x100).u16(0x0400).u16(1).zeros(6).u16(0xFF00).u16(0).u16(0x8000).u16(1).raw({3, 9, 8, 7, 6, 5, 4, 3});

    cell(0x1, 4, 50, 1, 2, 0, -1, 0);
    cell(0x20, -3, 7, 0, 0, 1, 0, 0x20000);
    cell(0, 0, 0, 0, 0, 7, 0, 0);

    b.text("walk", 64).u32(static_cast<uint32_t>(kSequenceBody - kBase)).u32(164).zeros(56);

    b.u32(0x6).u32(0x18000).u16(2).u16(2).u16(3).u16(1).u16(0).u16(11).u16(12).u16(13);
    b.u32(0x73312020).u32(0xFFFFFFFF).u32(0x73332020).u16(5).u16(0xFFF6).u32(20 << 16).u32(0xFFF60000).u32(60 << 16);
    b.u16(21).u16(22).u16(23).zeros(6);
    b.u16(0).u16(31).u16(32).u16(33).zeros(38).u16(0).u16(1);
    b.u16(1).u16(0).u16(0).u16(0).zeros(38).u16(2).u16(0xFFFF);

    b.u32(1).u32(0x10000).u32(0xFFFF0000).u16(0xFFFF).u16(0).zeros(16);
    b.u32(0).u32(0x30000).u32(0x40000).u16(1).u16(0).zeros(16);

    entry("opaque", kBitmap0, 80, 3, 2);
    entry("broken", kBitmap1, 52, 9, 9);

    b.append(BitmapHeaderBytes(3, 2, 3, 0x44, 8, 0, 0).zeros(4).bytes);
    for (int row = 0; row < 2; ++row) b.raw({0, 1, 0, 3, 0, 0, 0, 3, 5, 5, 5, 0});
    b.append(BitmapHeaderBytes(0, 2, 0, 0x20, 8, 0, 0).bytes);
  }

  void slot(uint32_t count, size_t at, uint32_t size) {
    b.u32(count).u32(static_cast<uint32_t>(at - kBase)).u32(size).u32(0);
  }
  void cell(uint32_t flags, int regX, int regY, int keyX, int keyY, int bitmap, int highRes, int32_t scale) {
    b.u32(flags).zeros(8).u16(static_cast<uint16_t>(regX)).u16(static_cast<uint16_t>(regY)).zeros(8);
    b.u16(static_cast<uint16_t>(keyX)).u16(static_cast<uint16_t>(keyY)).u16(static_cast<uint16_t>(bitmap));
    b.u16(static_cast<uint16_t>(highRes)).u32(static_cast<uint32_t>(scale)).u16(9).u16(10).zeros(24);
  }
  void entry(const char* name, size_t at, uint32_t size, int w, int h) {
    b.text(name, 64).u32(static_cast<uint32_t>(at - kBase)).u32(size).u32(0).u16(w).u16(h).zeros(48);
  }
};

// A body of count bitmap entries whose bodies all lie past the end, each
// costing the file only its 128-byte entry; zero bytes pad it to padTo.
inline Bytes UnreadableBitmapsBody(uint32_t count, size_t padTo = 0) {
  ByteBuilder b;
  const uint32_t table = 2080;
  b.u32(0).u32(6).zeros(56);
  b.u32(1).u32(0).u32(2080).u32(0).zeros(16);
  b.u32(count).u32(table).u32(count * 128).u32(0).zeros(16 * 3);
  b.zeros(32 + 56).u32(320).u32(table + count * 128).zeros(64);
  b.u32(256).zeros(2076);
  for (uint32_t i = 0; i < count; ++i) b.text("lost", 64).u32(0xFFFFFF00u).u32(16).zeros(56);
  if (b.bytes.size() < padTo) b.zeros(padTo - b.bytes.size());
  return b.bytes;
}
