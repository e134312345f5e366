/*
 * Checks each stage of colour reduction. ColorHistogram counts opaque colours and cuts boxes with
 * Wu's method. QuantizeImages builds one palette for a list of images and remaps them.
 * PaletteIndex answers nearest-entry queries, remapToPalette diffuses error, and RefinePalette
 * runs k-means passes. Single-row images come from RgbaRow, and Dist gives squared RGB distance,
 * so results can be checked against exhaustive searches. With reservation on, entries 0 and 1 hold
 * fixed colours and chosen colours start at index 2.
 */
#include "images/Quantizer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "images/ColorHistogram.h"
#include "images/ColorSpace.h"
#include "images/Image.h"
#include "images/PaletteIndex.h"

namespace {

// An RGBA image from a list of (r, g, b, a) pixels in one row.
Image RgbaRow(const std::vector<std::array<uint8_t, 4>>& px) {
  // Allocates one row of px.size() RGBA pixels and copies each tuple in r, g, b, a order.
  Image image;
  EXPECT_TRUE(image.allocate(static_cast<uint32_t>(px.size()), 1, kFormatRGBA, nullptr));
  for (size_t i = 0; i < px.size(); ++i)
    for (int c = 0; c < 4; ++c) image.pixels[i * 4 + c] = px[i][c];
  return image;
}

// Squared Euclidean RGB distance; 0 means an exact match, and the largest value, 3 * 255^2, fits
// easily in 32 bits.
uint32_t Dist(const RgbColor& a, uint8_t r, uint8_t g, uint8_t b) {
  int dr = a.red - r, dg = a.green - g, db = a.blue - b;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

}  // namespace

// Unique colours come sorted by ascending count, and each count is capped at 1.5 times the
// previous one plus 1. So 100 becomes 2 (from 2.5), the next 100 becomes 2 * 1.5 + 1 = 4, and 1000
// becomes 4 * 1.5 + 1 = 7.
TEST(ColorHistogram, UniqueCountsAreSortedAndDamped) {
  // Counts 1, 100, 100, 1000 become 1, 2, 4, 7.
  std::vector<std::array<uint8_t, 4>> px;
  px.push_back({9, 9, 9, 255});
  for (int i = 0; i < 100; ++i) px.push_back({1, 0, 0, 255});
  for (int i = 0; i < 100; ++i) px.push_back({2, 0, 0, 255});
  for (int i = 0; i < 1000; ++i) px.push_back({3, 0, 0, 255});
  for (int i = 0; i < 50; ++i) px.push_back({4, 0, 0, 0});  // transparent: not counted
  Image image = RgbaRow(px);
  ColorHistogram histogram;
  ASSERT_TRUE(histogram.addImage(image));
  // Only opaque pixels are counted: 1 + 100 + 100 + 1000 = 1201, with the 50 pixels of alpha 0
  // left out.
  EXPECT_EQ(histogram.pixelCount(), 1201u);
  const DynArrayOf<UniqueColor>& u = histogram.uniqueColors();
  ASSERT_EQ(u.length, 4u);
  std::vector<uint32_t> counts;
  for (const UniqueColor& c : u) counts.push_back(c.count);
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2, 4, 7}));
  // The smallest count comes first, so the lone (9, 9, 9) pixel leads and the 1000 pixels of red 3
  // come last.
  EXPECT_EQ(u[0].red, 9);
  EXPECT_EQ(u[3].red, 3);
}

TEST(ColorHistogram, WuMomentsDoNotOverflowOnLargeImages) {
  // 9 million pixels of one colour: weight x red exceeds 32 bits.
  Image image;
  ASSERT_TRUE(image.allocate(3000, 3000, kFormatRGB, nullptr));
  for (size_t i = 0; i < 9000000; ++i) {
    image.pixels[i * 3] = 200;
    image.pixels[i * 3 + 1] = 100;
    image.pixels[i * 3 + 2] = 50;
  }
  ColorHistogram histogram;
  ASSERT_TRUE(histogram.addImage(image));
  RgbColor palette[1];
  // With one colour and one entry, the entry must be that colour exactly, however large the summed
  // moments grow.
  ASSERT_EQ(histogram.wuQuantize(palette, 1), 1u);
  EXPECT_EQ(palette[0].red, 200);
  EXPECT_EQ(palette[0].green, 100);
  EXPECT_EQ(palette[0].blue, 50);
}

TEST(ColorHistogram, WuStopsWhenNoBoxCanBeCut) {
  // Two colours in one 8 x 8 x 8 cell cannot be separated by Wu's cuts.
  Image image = RgbaRow({{8, 8, 8, 255}, {9, 9, 9, 255}, {200, 0, 0, 255}});
  ColorHistogram histogram;
  ASSERT_TRUE(histogram.addImage(image));
  RgbColor palette[3] = {};
  // Asking for 3 entries yields 2: the red box and the single cell that holds both greys.
  EXPECT_EQ(histogram.wuQuantize(palette, 3), 2u);
}

// Six distinct colours across two images fit in 256 entries, so the palette holds exactly those
// six, even the two greys Wu cannot split. Entries are ordered by an HSV key of hue * 65536 +
// saturation * 256 + value. Entries past the count stay black, and every pixel maps to its exact
// colour.
TEST(Quantizer, FewColoursAreKeptExactlyInHueOrder) {
  std::vector<std::array<uint8_t, 4>> colours = {
      {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {8, 8, 8, 255}, {9, 9, 9, 255}, {250, 250, 0, 255}};
  Image a = RgbaRow(colours);
  Image b = RgbaRow({{255, 0, 0, 255}, {0, 255, 0, 255}});
  Image* list[2] = {&a, &b};
  ColorTable palette;
  // The two false flags turn off the reserved entries and the index-0 mapping for transparent
  // pixels used in later tests.
  int32_t n = QuantizeImages(list, 2, kFormatColorIndex, &palette, 256, false, false);
  ASSERT_EQ(n, 6);
  std::set<std::array<uint8_t, 3>> got, want;
  for (int i = 0; i < n; ++i) got.insert({palette.entries[i].red, palette.entries[i].green, palette.entries[i].blue});
  for (auto& c : colours) want.insert({c[0], c[1], c[2]});
  EXPECT_EQ(got, want);
  int32_t previousKey = -1;
  for (int i = 0; i < n; ++i) {
    uint8_t hsv[4];
    RgbToHsv8(&palette.entries[i].red, hsv);
    int32_t key = hsv[0] * 65536 + hsv[1] * 256 + hsv[2];
    EXPECT_GT(key, previousKey);
    previousKey = key;
  }
  for (int i = n; i < 256; ++i) ASSERT_EQ(Dist(palette.entries[i], 0, 0, 0), 0u);
  // Each pixel maps to its own colour exactly (no error is left to diffuse).
  ASSERT_EQ(a.format, kFormatColorIndex);
  EXPECT_EQ(a.paletteCount, 6u);
  for (size_t i = 0; i < colours.size(); ++i) {
    const RgbColor& c = a.palette->entries[a.pixels[i]];
    EXPECT_EQ(Dist(c, colours[i][0], colours[i][1], colours[i][2]), 0u) << i;
  }
}

// kFormatByAlpha gives colour index for an image without alpha. With 2 entries the indices stay in
// 0..1, and the reddish pixel 0 and the bluish pixel 2 land on different entries.
TEST(Quantizer, FourColoursToTwoUseIndicesZeroAndOneOnly) {
  Image image;
  ASSERT_TRUE(image.allocate(2, 2, kFormatRGB, nullptr));
  const uint8_t px[12] = {250, 10, 10, 240, 20, 20, 10, 10, 250, 20, 20, 240};
  std::copy(px, px + 12, image.pixels);
  Image* list[1] = {&image};
  ColorTable palette;
  ASSERT_EQ(QuantizeImages(list, 1, kFormatByAlpha, &palette, 2, false, false), 2);
  EXPECT_EQ(image.format, kFormatColorIndex);
  EXPECT_EQ(image.paletteCount, 2u);
  for (int i = 0; i < 4; ++i) EXPECT_LE(image.pixels[i], 1) << i;
  EXPECT_NE(image.pixels[0], image.pixels[2]);
}

// With reservation on, entries 0 and 1 are pure blue and magenta, at most 254 colours are chosen,
// and paletteCount is n + 2. Opaque pixels never use indices 0 or 1, even when they are exactly
// blue or magenta. Transparent pixels use index 0 only when transparentToZero is set, and alpha is
// copied unchanged.
TEST(Quantizer, ReservedEntriesAreNeverChosenExceptForTransparentPixels) {
  std::mt19937 rng(7);
  Image image;
  ASSERT_TRUE(image.allocate(37, 23, kFormatRGBA, nullptr));
  for (size_t i = 0; i < 37 * 23 * 4; ++i) image.pixels[i] = static_cast<uint8_t>(rng());
  // Every fifth pixel is made fully transparent.
  for (size_t i = 0; i < 37 * 23; i += 5) image.pixels[i * 4 + 3] = 0;
  // Pure blue and magenta pixels too: they must still avoid entries 0 and 1.
  image.pixels[0] = 0, image.pixels[1] = 0, image.pixels[2] = 255, image.pixels[3] = 255;
  image.pixels[4] = 255, image.pixels[5] = 0, image.pixels[6] = 255, image.pixels[7] = 255;
  // Keeps the original bytes, both to restart each pass from and to compare alpha against.
  Image copy;
  ASSERT_TRUE(copy.copyFrom(image));
  for (bool transparentToZero : {false, true}) {
    SCOPED_TRACE(transparentToZero);
    Image work;
    ASSERT_TRUE(work.copyFrom(copy));
    Image* list[1] = {&work};
    ColorTable palette;
    int32_t n = QuantizeImages(list, 1, kFormatByAlpha, &palette, 256, true, transparentToZero);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 254);
    EXPECT_EQ(work.format, kFormatIndexAlpha);
    EXPECT_EQ(work.paletteCount, static_cast<uint32_t>(n) + 2);
    EXPECT_EQ(Dist(palette.entries[0], 0, 0, 255), 0u);
    EXPECT_EQ(Dist(palette.entries[1], 255, 0, 255), 0u);
    for (size_t i = 0; i < 37 * 23; ++i) {
      uint8_t alpha = work.pixels[i * 2], index = work.pixels[i * 2 + 1];
      ASSERT_EQ(alpha, copy.pixels[i * 4 + 3]);
      if (transparentToZero && alpha == 0)
        ASSERT_EQ(index, 0) << i;
      else
        ASSERT_GE(index, 2) << i;
    }
  }
}

// Reservation takes two entries, yet each size from 0 to 3 still gives exactly one colour at index
// 2, with a palette count of 3.
TEST(Quantizer, TinyPaletteSizesWithReservationStayInsideTheTable) {
  for (uint32_t size : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(size);
    Image image = RgbaRow({{10, 20, 30, 255}, {200, 100, 0, 255}});
    Image* list[1] = {&image};
    ColorTable palette;
    int32_t n = QuantizeImages(list, 1, kFormatColorIndex, &palette, size, true, false);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(image.paletteCount, 3u);
    EXPECT_EQ(image.pixels[0], 2);
    EXPECT_EQ(image.pixels[1], 2);
  }
}

// With every pixel transparent no colour is counted: the call returns 0, the whole table stays
// black, and pixels map to index 0.
TEST(Quantizer, ImagesWithoutOpaquePixelsGiveAnEmptyPalette) {
  Image image = RgbaRow({{10, 20, 30, 0}, {200, 100, 0, 0}});
  Image* list[1] = {&image};
  ColorTable palette;
  EXPECT_EQ(QuantizeImages(list, 1, kFormatColorIndex, &palette, 16, false, true), 0);
  EXPECT_EQ(image.format, kFormatColorIndex);
  EXPECT_EQ(image.pixels[0], 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Dist(palette.entries[i], 0, 0, 0), 0u);
}

TEST(Quantizer, IsDeterministic) {
  std::mt19937 rng(3);
  Image base;
  ASSERT_TRUE(base.allocate(64, 48, kFormatRGB, nullptr));
  // Each channel gets noise of 0 to 63 offset by 0, 60 or 120, which gives far more than 32
  // colours, so exactly 32 entries come back.
  for (size_t i = 0; i < 64 * 48 * 3; ++i) base.pixels[i] = static_cast<uint8_t>(rng() % 64 + (i % 3) * 60);
  Image a, b;
  ASSERT_TRUE(a.copyFrom(base));
  ASSERT_TRUE(b.copyFrom(base));
  Image* la[1] = {&a};
  Image* lb[1] = {&b};
  ColorTable pa, pb;
  ASSERT_EQ(QuantizeImages(la, 1, kFormatColorIndex, &pa, 32, false, false), 32);
  ASSERT_EQ(QuantizeImages(lb, 1, kFormatColorIndex, &pb, 32, false, false), 32);
  EXPECT_EQ(std::vector<uint8_t>(pa.bytes(), pa.bytes() + 768), std::vector<uint8_t>(pb.bytes(), pb.bytes() + 768));
  EXPECT_EQ(a.equals(b), 1);
}

// build(table, count, first) wraps count real entries in sentinels of luminance -65536 and 65536.
// nearest, given r + g + b as its hint, must return an index below count whose distance equals the
// exhaustive minimum; on a tie any of the tied entries passes.
TEST(PaletteIndex, NearestMatchesAnExhaustiveSearch) {
  std::mt19937 rng(11);
  for (uint32_t count : {1u, 2u, 7u, 64u, 256u}) {
    SCOPED_TRACE(count);
    ColorTable table;
    for (auto& e : table.entries) e = RgbColor{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    PaletteIndex index;
    ASSERT_TRUE(index.build(table, count, 0));
    EXPECT_EQ(index.entries().length, count + 2);
    EXPECT_EQ(index.entries()[0].luminance, -65536);
    EXPECT_EQ(index.entries()[count + 1].luminance, 65536);
    for (int q = 0; q < 2000; ++q) {
      uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
      // The first eight queries are greys 0, 36, ..., 252, along the luminance axis.
      if (q < 8) r = g = b = static_cast<uint8_t>(q * 36);
      uint32_t bestDistance = UINT32_MAX;
      for (uint32_t i = 0; i < count; ++i) bestDistance = std::min(bestDistance, Dist(table.entries[i], r, g, b));
      uint8_t got = index.nearest(r, g, b, r + g + b);
      ASSERT_LT(got, count);
      ASSERT_EQ(Dist(table.entries[got], r, g, b), bestDistance) << int(r) << "," << int(g) << "," << int(b);
    }
  }
}

// With first set to 1, entry 0 is outside the index, so even black resolves to entry 1 (10, 0, 0),
// and nearestToBlack holds that answer. 256 entries from index 1 would run past the 256-entry
// table, so that build is refused.
TEST(PaletteIndex, SkipsEntriesBeforeFirstAndNearestToBlackIsPrecomputed) {
  ColorTable table{};
  table.entries[0] = RgbColor{0, 0, 0};  // reserved: never chosen
  table.entries[1] = RgbColor{10, 0, 0};
  table.entries[2] = RgbColor{0, 30, 0};
  table.entries[3] = RgbColor{200, 200, 200};
  PaletteIndex index;
  ASSERT_TRUE(index.build(table, 3, 1));
  EXPECT_EQ(index.nearestToBlack(), 1);
  EXPECT_EQ(index.nearest(0, 0, 0, 0), 1);
  EXPECT_EQ(index.nearest(0, 40, 0, 40), 2);
  EXPECT_EQ(index.nearest(255, 255, 255, 765), 3);
  EXPECT_FALSE(index.build(table, 256, 1));
}

// The single entry at index 5 is returned for every luminance hint, even hints that do not match
// the queried white.
TEST(PaletteIndex, OneColourPaletteAnswersEveryQuery) {
  ColorTable table{};
  table.entries[5] = RgbColor{100, 50, 25};
  PaletteIndex index;
  ASSERT_TRUE(index.build(table, 1, 5));
  for (int L : {0, 1, 175, 400, 765}) EXPECT_EQ(index.nearest(255, 255, 255, L), 5) << L;
}

TEST(Remap, ErrorDiffusionUsesThreeQuarterFloydSteinbergWeights) {
  // Palette black and white; a 3 x 2 field of grey 64. The first pixel maps
  // to black and passes 64 x 21 / 64 = 21 right, 64 x 15 / 64 = 15 below,
  // 64 x 3 / 64 = 3 below-right.
  ColorTable table{};
  table.entries[1] = RgbColor{255, 255, 255};
  PaletteIndex index;
  ASSERT_TRUE(index.build(table, 2, 0));
  Image image;
  ASSERT_TRUE(image.allocate(3, 2, kFormatRGB, nullptr));
  std::fill(image.pixels, image.pixels + 18, 64);
  // Make the pixel at (1, 0) grey 107 so that 107 + 21 = 128 maps to white.
  image.pixels[3] = image.pixels[4] = image.pixels[5] = 107;
  ASSERT_EQ(image.remapToPalette(kFormatColorIndex, table, 2, 0, index, -1), 1);
  // Pixel (0, 0) at 64 maps to black. Pixel (1, 0) at 107 + 21 = 128 maps to white, because 128 is
  // 127 from 255 but 128 from 0.
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[1], 1);
  EXPECT_EQ(image.paletteCount, 2u);
  // Remapping clears the stored checksum.
  EXPECT_EQ(image.checksum, 0u);
  // RGB is not an indexed target, so remapToPalette refuses it with 0.
  EXPECT_EQ(image.remapToPalette(kFormatRGB, table, 2, 0, index, -1), 0);
}

// Transparent pixels take no part in error diffusion. Table: the pixel
// that would pass the most error to (1, 0) is transparent, or (1, 0) itself
// is transparent and must not carry error on to (2, 0).
TEST(Remap, TransparentPixelsNeitherPassNorTakeError) {
  // Palette: reserved blue, reserved magenta, then grey 100 and grey 140.
  ColorTable table{};
  table.entries[0] = RgbColor{0, 0, 255};
  table.entries[1] = RgbColor{255, 0, 255};
  table.entries[2] = RgbColor{100, 100, 100};
  table.entries[3] = RgbColor{140, 140, 140};
  PaletteIndex index;
  // Two greys starting at index 2; their midpoint is 120, so opaque grey above 120 maps to 140
  // (index 3) and below it maps to 100 (index 2).
  ASSERT_TRUE(index.build(table, 2, 2));
  struct Case {
    const char* what;
    std::vector<std::array<uint8_t, 4>> row;
    std::vector<uint8_t> indices;
  };
  const Case cases[] = {
      // A black transparent pixel mapped to index 0 (blue) would pass
      // (0, 0, -255) x 21 / 64 to grey 122, which would then map to 100.
      {"transparent before opaque", {{0, 0, 0, 0}, {122, 122, 122, 255}}, {0, 3}},
      // The error of grey 118 must not reach the red transparent pixel,
      // whose own error would then turn the grey 122 after it to 100.
      {"error skips a transparent pixel", {{118, 118, 118, 255}, {200, 0, 0, 0}, {122, 122, 122, 255}}, {2, 0, 3}},
      // Grey 118 maps to 100 and passes +18 x 21 / 64 = 5 right: 116 + 5
      // crosses the middle 120.
      {"error reaches an opaque neighbour", {{118, 118, 118, 255}, {116, 116, 116, 255}}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = RgbaRow(c.row);
    // In every case transparent pixels come out with index 0, and each pixel's alpha byte is
    // passed through unchanged.
    ASSERT_EQ(image.remapToPalette(kFormatIndexAlpha, table, 2, 2, index, 0), 1);
    for (size_t i = 0; i < c.indices.size(); ++i) {
      EXPECT_EQ(image.pixels[i * 2], c.row[i][3]) << i;
      EXPECT_EQ(image.pixels[i * 2 + 1], c.indices[i]) << i;
    }
  }
}

// With fewer colours than entries, the colours are copied into the first entries, so entry 1
// becomes (4, 5, 6).
TEST(RefinePalette, FewerColoursThanEntriesBecomeTheList) {
  RgbColor colors[2] = {{1, 2, 3}, {4, 5, 6}};
  uint32_t weights[2] = {1, 1};
  RgbColor palette[4] = {};
  RefinePalette(colors, weights, 2, palette, 4);
  EXPECT_EQ(palette[1].blue, 6);
}

TEST(RefinePalette, EmptyEntriesAreRefilledAndCentroidsWeighted) {
  // Three colours, three entries all starting black: entries 1 and 2 start
  // empty and take colours from the full entry.
  RgbColor colors[3] = {{0, 0, 0}, {100, 0, 0}, {0, 0, 200}};
  uint32_t weights[3] = {1, 1, 1};
  RgbColor palette[3] = {};
  RefinePalette(colors, weights, 3, palette, 3);
  std::set<std::array<uint8_t, 3>> got;
  for (auto& p : palette) got.insert({p.red, p.green, p.blue});
  EXPECT_EQ(got, (std::set<std::array<uint8_t, 3>>{{0, 0, 0}, {100, 0, 0}, {0, 0, 200}}));
  // Weighted centroid, rounded: (10 x 3 + 20 x 1 + 2) / 4 = 13.
  RgbColor two[2] = {{10, 0, 0}, {20, 0, 0}};
  uint32_t w2[2] = {3, 1};
  RgbColor one[1] = {};
  // One entry owns both colours, so it ends as their weighted, rounded centroid.
  RefinePalette(two, w2, 2, one, 1);
  EXPECT_EQ(one[0].red, 13);
}
