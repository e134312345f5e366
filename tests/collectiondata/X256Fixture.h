// A collection body assembled by hand from the '.256' body layout, in the
// form the collection writer gives it (row tables, one shadow record per
// frame, cell flag 0x4 for partial-alpha bitmaps, bitmap flag 0x40 always), so that a collection
// opened and saved without changes must come back byte for byte. Only the
// hue changes' affected masks, which are derived from the colour table,
// are computed by the program's own function.
//
//   bitmap 0 "stand"       12 x 10, 8-bit raw, opaque 8 x 6 inside a 2-pixel transparent margin
//   bitmap 1 "walk a"       8 x 8, 16-bit raw: a half-transparent ring round opaque pixels
//   bitmap 2 "walk b"       6 x 5, 8-bit RLE rows, opaque
//   bitmap 3 "unused"       4 x 4, 8-bit raw, opaque, shown by no cell
//   bitmap 4 "walk b copy"  the bytes of bitmap 2
//   bitmap 5 "shadow"       6 x 4, grey, 8-bit raw
//   sequence "Walk"  3 frames, 1 view: bitmaps 1, 2, 4; frame 0's shadow is bitmap 5
//   sequence "Stand" 1 frame, 1 view: bitmap 0
//   hue changes "Team Red" and "Team Blue"
//
// With highRes, the cells of "Walk" have a high-resolution alternative
// (flag 0x20): frames 0 and 2 bitmap 3, frame 1 bitmap 0, scale 5.0 and
// point (100 + k, 200 + k) for the k-th cell of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../images/ByteBuilder.h"
#include "images/Collection.h"

namespace x256fixture {

struct FixtureBitmap {
  std::string name;
  int width, height;
  uint16_t flags;
  Bytes data;  // encoded pixels
};

// Colour-table entry i = (i, 255 - i, i / 2).
inline uint8_t Red(int i) { return static_cast<uint8_t>(i); }

inline Bytes RawRows(int w, int h, int margin, uint8_t index) {
  Bytes b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.push_back(x < margin || y < margin || x >= w - margin || y >= h - margin ? 0 : index);
  return b;
}

inline std::vector<FixtureBitmap> Bitmaps() {
  std::vector<FixtureBitmap> list;
  list.push_back({"stand", 12, 10, 0x40, RawRows(12, 10, 2, 20)});
  Bytes ring;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
      ring.push_back(edge ? 15 - (128 >> 4) : 0);  // alpha 128 on the ring, 255 inside
      ring.push_back(static_cast<uint8_t>(edge ? 30 : 31 + x));
    }
  }
  list.push_back({"walk a", 8, 8, 0x50, ring});
  ByteBuilder rle;
  for (int y = 0; y < 5; ++y) {
    rle.u16(1).u16(6).u16(0).u16(6);
    for (int x = 0; x < 6; ++x) rle.u8(static_cast<uint8_t>(40 + x + y));
  }
  list.push_back({"walk b", 6, 5, 0x44, rle.bytes});
  list.push_back({"unused", 4, 4, 0x40, RawRows(4, 4, 0, 50)});
  list.push_back({"walk b copy", 6, 5, 0x44, rle.bytes});
  Bytes grey;
  for (int i = 0; i < 24; ++i) grey.push_back(static_cast<uint8_t>(60 + i));
  list.push_back({"shadow", 6, 4, 0xC0, grey});
  return list;
}

inline void HueChangeBytes(ByteBuilder& b, const HueChange& h) {
  b.text(h.name, 64).u16(h.startHue).u16(h.endHue);
  for (uint8_t m : h.affectedMask) b.u8(m);
  b.u16(h.minSaturation).u16(h.medianHue).u16(h.useAs).zeros(6);
  b.u16(h.replacementColor.red).u16(h.replacementColor.green).u16(h.replacementColor.blue).u16(h.replacementColor.flags);
  b.u8(h.mode).zeros(7);
}

// The high-res alternative of the k-th cell of the file in the high-res
// variant of the fixture (cells 0-2 are Walk's frames), -1 for none.
inline int HighResBitmapOfCell(int k) { return k > 2 ? -1 : (k == 1 ? 0 : 3); }
constexpr int32_t kHighResScale = 0x50000;

// The body of the tag and its collection flags.
inline Bytes CollectionBody(uint32_t flags, bool highRes = false) {
  const std::vector<FixtureBitmap> bitmaps = Bitmaps();
  // Sequences: (name, cells as bitmap indices per frame, shadow bitmap of frame 0).
  struct Seq {
    const char* name;
    std::vector<int> cells;
    int shadow;
  };
  const std::vector<Seq> sequences = {{"Walk", {1, 2, 4}, 5}, {"Stand", {0}, -1}};

  // The hue changes with their masks as the program derives them.
  Collection derive;
  ColorTable table;
  for (int i = 0; i < 256; ++i) table.entries[i] = {Red(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
  derive.setColorTable(table.bytes(), 256);
  HueChange* red = derive.addHueChange("Team Red");
  red->startHue = 0xE000, red->endHue = 0x2000, red->medianHue = 0, red->minSaturation = 0x4000, red->useAs = 1;
  red->replacementColor = {0xFF00, 0x2000, 0x1000, 0}, red->mode = 1;
  HueChange* blue = derive.addHueChange("Team Blue");
  blue->startHue = 0x8000, blue->endHue = 0xA000, blue->medianHue = 0x9000, blue->useAs = 2;
  blue->replacementColor = {0x1000, 0x2000, 0xFF00, 1}, blue->mode = 3;
  std::vector<HueChange> hues;
  derive.buildHueChangeRecords(&hues);

  ByteBuilder colorRecord;
  colorRecord.u32(256).zeros(28);
  for (int i = 0; i < 256; ++i)
    colorRecord.u16(table.entries[i].red << 8).u16(table.entries[i].green << 8).u16(table.entries[i].blue << 8).u16(0);
  ByteBuilder hueRecords;
  for (const HueChange& h : hues) HueChangeBytes(hueRecords, h);
  ByteBuilder cells;
  int cellCount = 0;
  for (const Seq& s : sequences) {
    for (int bitmap : s.cells) {
      const int high = highRes ? HighResBitmapOfCell(cellCount) : -1;
      const uint32_t partialAlpha = (bitmaps[static_cast<size_t>(bitmap)].flags & 0x10) ? 0x4 : 0;
      const uint32_t cellFlags = partialAlpha | (high >= 0 ? 0x20 : 0);
      cells.u32(cellFlags).zeros(8).u16(static_cast<uint16_t>(-3 - cellCount)).u16(static_cast<uint16_t>(20 + cellCount));
      cells.zeros(8).u16(0).u16(0).u16(static_cast<uint16_t>(bitmap));
      if (high >= 0) {
        cells.u16(static_cast<uint16_t>(high)).u32(kHighResScale).u16(static_cast<uint16_t>(100 + cellCount));
        cells.u16(static_cast<uint16_t>(200 + cellCount));
      } else {
        cells.u16(0).u32(0).u16(0).u16(0);
      }
      cells.zeros(24);
      ++cellCount;
    }
  }
  const size_t base = 320;
  const size_t colorAt = base, hueAt = colorAt + colorRecord.size(), cellAt = hueAt + hueRecords.size();
  const size_t seqTableAt = cellAt + cells.size();
  ByteBuilder seqBodies;
  std::vector<std::pair<size_t, size_t>> seqPlaces;
  size_t at = seqTableAt + 128 * sequences.size();
  int cellIndex = 0, frameIndex = 0;
  for (const Seq& s : sequences) {
    ByteBuilder body;
    const int frames = static_cast<int>(s.cells.size());
    body.u32(0x2).u32(0x10000).u16(1).u16(static_cast<uint16_t>(frames)).u16(4).u16(0).u16(0).zeros(6);
    body.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(0).u16(0).u32(12 << 16).u32(0).u32(30 << 16).zeros(12);
    for (int f = 0; f < frames; ++f) {
      body.u16(static_cast<uint16_t>(frameIndex++)).zeros(6).zeros(38);
      body.u16(static_cast<uint16_t>(cellIndex++));
    }
    seqPlaces.push_back({at, body.size()});
    at += body.size();
    seqBodies.append(body.bytes);
  }
  const size_t shadowAt = at;
  ByteBuilder shadows;
  for (const Seq& s : sequences) {
    for (size_t f = 0; f < s.cells.size(); ++f) {
      const int bitmap = f == 0 ? s.shadow : -1;
      shadows.u32(0).u32(bitmap >= 0 ? 0x20000 : 0).u32(bitmap >= 0 ? 0x30000 : 0).u16(static_cast<uint16_t>(bitmap));
      shadows.u16(0).zeros(16);
    }
  }
  const size_t bitmapTableAt = shadowAt + shadows.size();
  ByteBuilder bitmapBodies;
  std::vector<std::pair<size_t, size_t>> bitmapPlaces;
  at = bitmapTableAt + 128 * bitmaps.size();
  for (const FixtureBitmap& fb : bitmaps) {
    const bool wide = (fb.flags & 0x10) != 0;
    ByteBuilder body = BitmapHeaderBytes(fb.width, fb.height, static_cast<uint32_t>(wide ? 2 * fb.width : fb.width),
                                         fb.flags, wide ? 16 : 8, wide ? 1 : 0, 0);
    body.zeros(static_cast<size_t>(fb.height) * 4 - 4).append(fb.data);
    bitmapPlaces.push_back({at, body.size()});
    at += body.size();
    bitmapBodies.append(body.bytes);
  }
  const size_t end = at;

  ByteBuilder b;
  b.u32(0x12345678).u32(flags).zeros(56);
  auto slot = [&](size_t count, size_t offset, size_t size) {
    b.u32(static_cast<uint32_t>(count)).u32(count || size ? static_cast<uint32_t>(offset - base) : 0);
    b.u32(static_cast<uint32_t>(size)).u32(0);
  };
  slot(1, colorAt, colorRecord.size());
  slot(hues.size(), hueAt, hueRecords.size());
  slot(bitmaps.size(), bitmapTableAt, 128 * bitmaps.size());
  slot(static_cast<size_t>(cellCount), cellAt, cells.size());
  slot(sequences.size(), seqTableAt, 128 * sequences.size());
  slot(static_cast<size_t>(frameIndex), shadowAt, shadows.size());
  b.zeros(32 + 56).u32(320).u32(static_cast<uint32_t>(end - base)).zeros(64);
  b.append(colorRecord.bytes).append(hueRecords.bytes).append(cells.bytes);
  for (size_t i = 0; i < sequences.size(); ++i)
    b.text(sequences[i].name, 64).u32(static_cast<uint32_t>(seqPlaces[i].first - base))
        .u32(static_cast<uint32_t>(seqPlaces[i].second)).zeros(56);
  b.append(seqBodies.bytes).append(shadows.bytes);
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    b.text(bitmaps[i].name.c_str(), 64).u32(static_cast<uint32_t>(bitmapPlaces[i].first - base));
    b.u32(static_cast<uint32_t>(bitmapPlaces[i].second)).u32(0);
    b.u16(static_cast<uint16_t>(bitmaps[i].width)).u16(static_cast<uint16_t>(bitmaps[i].height)).zeros(48);
  }
  b.append(bitmapBodies.bytes);
  return b.bytes;
}

}  // namespace x256fixture
