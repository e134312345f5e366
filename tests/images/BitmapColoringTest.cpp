// Colouring of bitmap tiles and fitting sizes into squares, headless.
#include "images/BitmapColoring.h"

#include <gtest/gtest.h>

#include <vector>

#include "images/Collection.h"
#include "images/ColorSpace.h"

namespace {

// Colours the whole bitmap as one tile with the collection's hue-changed colour table. The format
// value serves as the pixel's byte count to derive the height, and the RGBA buffer is prefilled
// with 0xEE so any pixel left unwritten shows up.
std::vector<uint8_t> Colour(const std::vector<uint8_t>& pixels, int width, uint16_t format, uint16_t flags,
                            const Collection& c) {
  ColorTable table;
  uint32_t count;
  c.hueChangedColorTable(&table, &count);
  const int height = static_cast<int>(pixels.size() / format / width);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0xEE);
  ColorBitmapTile(pixels.data(), width, format, flags, c, table, BitmapTile{0, 0, width, height}, rgba.data());
  return rgba;
}

TEST(ColorBitmapTile, GreyBitmapsDrawTheInvertedIndexAndColourOnesTheTable) {
  Collection c;
  uint8_t rgb[768];
  // Entry i gets (21i, 21i + 7, 21i + 14), each truncated to a byte.
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  c.setColorTable(rgb, 256);
  const std::vector<uint8_t> pairs = {255, 0, 255, 255, 100, 3};
  // Grey: each pixel draws 255 minus its index, so index 0 is white, 255 black and 3 gives 252,
  // each pixel keeping its alpha.
  EXPECT_EQ(Colour(pairs, 3, kIndexAlphaFormat, kBitmapGrey, c),
            (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 252, 252, 252, 100}));
  // Colour: index 255 takes table bytes 765 to 767, and index 3 takes bytes 9 to 11.
  EXPECT_EQ(Colour(pairs, 3, kIndexAlphaFormat, 0, c),
            (std::vector<uint8_t>{0, 7, 14, 255, uint8_t(765 * 7), uint8_t(766 * 7), uint8_t(767 * 7), 255,
                                  uint8_t(9 * 7), uint8_t(10 * 7), uint8_t(11 * 7), 100}));
}

TEST(ColorBitmapTile, ShadedPixels) {
  Collection c;
  HueChange* solid = c.addHueChange("solid");
  solid->mode = 3;
  solid->replacementColor = Color16{0x1200, 0x3400, 0x5600, 0};
  HueChange* tint = c.addHueChange("tint");
  tint->mode = 1;
  tint->medianHue = 0x8001;
  tint->replacementColor = Color16{0xFFFF, 0, 0, 0};  // pure red: hue 0, full saturation and value
  HueChange* reversed = c.addHueChange("reversed");
  *reversed = *tint;
  reversed->replacementColor.flags = 1;
  HueChange* plain = c.addHueChange("plain");
  plain->mode = 0;

  // Bytes (p, q, r) are hue, value, saturation; tints scale the last two by
  // the replacement colour's (255 here: x * 255 >> 8).
  uint8_t tinted[4], tintedBack[4], asIs[4];
  // Each triple lists the pixel's third byte before its second: the plain pixel (138, 255, 254)
  // stays as it is, while the tints move hue 138 to 10, or to 246 when reversed, and scale 255 to
  // 254 and 254 to 253.
  const uint8_t tintHsv[3] = {10, 253, 254}, backHsv[3] = {246, 253, 254}, plainHsv[3] = {138, 254, 255};
  HsvToRgb8(tintHsv, tinted);
  HsvToRgb8(backHsv, tintedBack);
  HsvToRgb8(plainHsv, asIs);
  struct Case {
    const char* what;
    uint8_t pixel[8];
    uint8_t rgba[4];
  } cases[] = {
      {"own colour", {10, 20, 30, 31, 0, 0, 0, 0}, {10, 20, 30, 255}},
      {"half covered", {10, 20, 30, 16, 0, 0, 0, 0}, {10, 20, 30, 131}},
      {"transparent", {10, 20, 30, 0, 0, 0, 0, 0}, {10, 20, 30, 0}},
      {"second colour at 16/64", {100, 50, 61, 31, 200, 150, 100, 16}, {125, 75, 70, 255}},
      {"solid hue change", {1, 2, 4, 1 << 5 | 31, 0, 0, 0, 0}, {0x12, 0x34, 0x56, 255}},
      {"tint", {138, 255, 254, 2 << 5 | 31, 0, 0, 0, 0}, {tinted[0], tinted[1], tinted[2], 255}},
      {"reversed tint", {138, 255, 254, 3 << 5 | 31, 0, 0, 0, 0}, {tintedBack[0], tintedBack[1], tintedBack[2], 255}},
      {"mode 0", {138, 255, 254, 4 << 5 | 31, 0, 0, 0, 0}, {asIs[0], asIs[1], asIs[2], 255}},
      {"missing hue change", {7, 8, 9, 6 << 5 | 31, 0, 0, 0, 0}, {7, 8, 9, 255}},
  };
  // The top three control bits n select the hue change added n-th: solid, tint, reversed, plain; 6
  // names none, so the colour stays. Alpha is the low five bits over 31: 16 gives 16 × 255 / 31 =
  // 131. The second colour's fourth byte 16 blends in a quarter of it: 100 + (200 - 100) × 16 / 64
  // = 125.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<uint8_t> pixel(k.pixel, k.pixel + 8);
    EXPECT_EQ(Colour(pixel, 1, kShadedFormat, 0, c), std::vector<uint8_t>(k.rgba, k.rgba + 4));
  }
  // Only seven hue changes can be selected; more are never read.
  for (int i = 0; i < 6; ++i) c.addHueChange("more");
  const std::vector<uint8_t> seventh = {7, 8, 9, 7 << 5 | 31, 0, 0, 0, 0};
  // Only the size is checked: selecting the seventh hue change must still give one RGBA pixel.
  EXPECT_EQ(Colour(seventh, 1, kShadedFormat, 0, c).size(), 4u);
}

TEST(FitSizeInSquare, TheLargerSideBecomesTheSize) {
  struct Case {
    uint32_t w, h, size, outW, outH;
  } cases[] = {
      {200, 100, 96, 96, 48}, {100, 200, 96, 48, 96}, {50, 50, 96, 96, 96},  {3, 7, 48, 20, 48},
      {0, 10, 96, 0, 0},      {10, 0, 96, 0, 0},      {600, 100, 96, 96, 16}, {1, 1000, 48, 0, 48},
  };
  // The longer side becomes the size and the other side scales with truncation: 3 x 7 into 48
  // gives 3 × 48 / 7 = 20, 1 x 1000 into 48 gives width 0, and a zero side gives 0 x 0.
  for (const Case& c : cases) {
    // Preset to 99 so each test shows the outputs are written.
    uint32_t w = 99, h = 99;
    FitSizeInSquare(c.w, c.h, &w, &h, c.size);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
  }
}

}  // namespace
