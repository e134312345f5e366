// Cropping a bitmap to its visible pixels and enlarging its canvas.
#include <gtest/gtest.h>

#include <vector>

#include "TestImages.h"
#include "images/Collection.h"

namespace {

// A collection with one sequence whose only cell shows b at (regX, regY).
FrameCell* ShowIn(Collection* c, Bitmap* b, int16_t regX, int16_t regY, uint32_t cellFlags = 0) {
  // Each call adds another sequence named "s", so cells from several sequences can show the same
  // bitmap.
  Sequence* s = c->addSequence("s");
  FrameCell& cell = s->frameList[0].cells[0];
  cell.bitmap = b;
  cell.regX = regX;
  cell.regY = regY;
  cell.flags = cellFlags;
  return &cell;
}

TEST(CropBitmap, OpaquePixelsInOneRowAreCroppedToThatRow) {
  Collection c;
  const int w = 6, h = 5;
  std::vector<uint8_t> pairs(w * h * 2, 0);
  // Three opaque pixels with indices 11 to 13, at columns 1 to 3 of row 2.
  for (int x = 1; x <= 3; ++x) pairs[(2 * w + x) * 2] = 255, pairs[(2 * w + x) * 2 + 1] = uint8_t(10 + x);
  Bitmap* b = c.addBitmap("row", kBitmapRle, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
  FrameCell* plain = ShowIn(&c, b, 20, 30);
  // With flags 0x3 the cell's x moves with the right margin, not the left.
  FrameCell* mirrored = ShowIn(&c, b, 20, 30, 0x3);
  // Returns the number of pixels removed: 30 - 3 = 27.
  EXPECT_EQ(c.cropBitmap(b), w * h - 3);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->height, 1);
  EXPECT_EQ(Decode(b), (std::vector<uint8_t>{255, 11, 255, 12, 255, 13}));
  // Removed: left 1, top 2, right 2, bottom 2.
  EXPECT_EQ(plain->regX, 19);
  EXPECT_EQ(plain->regY, 28);
  EXPECT_EQ(mirrored->regX, 18);
  EXPECT_EQ(mirrored->regY, 28);
  EXPECT_EQ(c.cropBitmap(b), 0);  // nothing more to remove
}

TEST(CropBitmap, RawPowerOfTwoBitmapsAreLeftAloneAndEmptyOnesReported) {
  Collection c;
  std::vector<uint8_t> pairs(64 * 32 * 2, 0);
  pairs[(5 * 64 + 5) * 2] = 255, pairs[(5 * 64 + 5) * 2 + 1] = 9;
  Bitmap* raw = c.addBitmap("raw", 0, pairs.data(), 64, 32, kIndexAlphaFormat, nullptr);
  // A raw 64 x 32 bitmap keeps its size, so 0 pixels are removed.
  EXPECT_EQ(c.cropBitmap(raw), 0);
  EXPECT_EQ(raw->width, 64);
  // The same pixels run-length encoded are cropped.
  Bitmap* rle = c.addBitmap("rle", kBitmapRle, pairs.data(), 64, 32, kIndexAlphaFormat, nullptr);
  EXPECT_EQ(c.cropBitmap(rle), 64 * 32 - 1);
  // A raw bitmap of other sides is cropped too.
  std::vector<uint8_t> odd(5 * 3 * 2, 0);
  odd[(1 * 5 + 4) * 2] = 255, odd[(1 * 5 + 4) * 2 + 1] = 9;
  Bitmap* oddRaw = c.addBitmap("odd", 0, odd.data(), 5, 3, kIndexAlphaFormat, nullptr);
  // 5 x 3 cropped to its single pixel: 15 - 1 = 14.
  EXPECT_EQ(c.cropBitmap(oddRaw), 14);
  std::vector<uint8_t> clear(4 * 3 * 2, 0);
  Bitmap* empty = c.addBitmap("empty", kBitmapRle, clear.data(), 4, 3, kIndexAlphaFormat, nullptr);
  // No visible pixel gives -1, and the bitmap stays 4 x 3.
  EXPECT_EQ(c.cropBitmap(empty), -1);
  EXPECT_EQ(empty->width, 4);
  std::vector<uint8_t> full(3 * 3 * 2, 255);
  Bitmap* whole = c.addBitmap("whole", kBitmapRle, full.data(), 3, 3, kIndexAlphaFormat, nullptr);
  EXPECT_EQ(c.cropBitmap(whole), 0);
}

TEST(UncropBitmap, TheOldPixelsAreCentredAndCellsKeepShowingThem) {
  Collection c;
  std::vector<uint8_t> pairs(10 * 10 * 2, 255);
  for (int i = 0; i < 100; ++i) pairs[i * 2 + 1] = uint8_t(i + 2);
  Bitmap* b = c.addBitmap("b", kBitmapRle, pairs.data(), 10, 10, kIndexAlphaFormat, nullptr);
  FrameCell* plain = ShowIn(&c, b, 5, 5);
  FrameCell* mirrored = ShowIn(&c, b, 5, 5, 0x1);
  // Three columns are added to the 10-wide bitmap: one on the left and two on the right.
  c.uncropBitmap(b, 13, 10);
  ASSERT_EQ(b->width, 13);
  ASSERT_EQ(b->height, 10);
  const std::vector<uint8_t> out = Decode(b);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(out[(y * 13 + 0) * 2], 0);
    EXPECT_EQ(out[(y * 13 + 11) * 2], 0);
    EXPECT_EQ(out[(y * 13 + 12) * 2], 0);
    // Old pixel (x, y) is now at column x + 1, with its index unchanged.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(out[(y * 13 + x + 1) * 2 + 1], y * 10 + x + 2);
  }
  // The plain x moves by the one left column, 5 + 1; the mirrored one (flags 0x1) moves by the two
  // right columns, 5 + 2.
  EXPECT_EQ(plain->regX, 6);
  EXPECT_EQ(mirrored->regX, 7);
  EXPECT_EQ(plain->regY, 5);
  // Smaller or equal sizes change nothing.
  c.uncropBitmap(b, 13, 10);
  c.uncropBitmap(b, 12, 20);
  EXPECT_EQ(b->width, 13);
  EXPECT_EQ(b->height, 10);
  // Cropping again restores the pixels and the points.
  EXPECT_EQ(c.cropBitmap(b), 30);
  EXPECT_EQ(Decode(b), pairs);
  EXPECT_EQ(plain->regX, 5);
  EXPECT_EQ(mirrored->regX, 5);
}

}  // namespace
