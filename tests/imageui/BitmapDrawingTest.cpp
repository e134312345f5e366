// Drawing through the shared texture and the drag painters (under a GL
// context when a display is there).
#include "imageui/BitmapDrawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "../toolkit/GLTestContext.h"
#include "images/Collection.h"
#include "imageui/BitmapGridDDData.h"

namespace {

TEST(BitmapDrag, PayloadsReportTheirAreas) {
  Collection c;
  std::vector<uint8_t> pairs(4 * 2, 255);
  Bitmap* b = c.addBitmap("b", 0, pairs.data(), 2, 2, kIndexAlphaFormat, nullptr);
  BitmapDDData one(kDragColorBitmap, &c, b, nullptr, nullptr);
  EXPECT_EQ(one.type, kDragColorBitmap);
  // The expected rectangle reaches left and up from the point by half the size and right and down
  // by the full size. Left is 100 - 96/2 = 52, top is 200 - 47/2 = 177 with integer halving, right
  // is 100 + 96 and bottom is 200 + 47.
  one.dragWidth = 96, one.dragHeight = 47;
  Rect r{};
  DrawBitmapDragImage(&r, Point{100, 200}, &one);
  EXPECT_EQ(r.left, 52);
  EXPECT_EQ(r.top, 177);
  EXPECT_EQ(r.right, 196);
  EXPECT_EQ(r.bottom, 247);

  BitmapGridDDData grid(kDragBitmapGrid, &c, 1);
  EXPECT_EQ(grid.type, kDragBitmapGrid);
  EXPECT_EQ(grid.originColumn, 0);
  for (int i = 0; i < 12; ++i) {
    grid.items.push_back(std::make_unique<BitmapDDData>(kDragColorBitmap, &c, b, nullptr, nullptr));
    grid.items.back()->dragWidth = 48, grid.items.back()->dragHeight = 48;
  }
  // Only the first item is 80 wide, so left is 100 - 80/2 = 60 while top uses its height of 48:
  // 100 - 24 = 76. Each later item sits 16 further right and down, and the right and bottom edges
  // end at the eighth item.
  grid.items[0]->dragWidth = 80;
  EXPECT_EQ(BitmapGridDragLabel(grid), "<12 Bitmaps>");
  DrawBitmapGridDragImage(&r, Point{100, 100}, &grid);
  EXPECT_EQ(r.left, 60);  // the wide first item
  EXPECT_EQ(r.top, 76);
  EXPECT_EQ(r.right, 100 + 7 * 16 + 48);  // the eighth item; the rest are not drawn
  EXPECT_EQ(r.bottom, 100 + 7 * 16 + 48);
}

// ---- drawing under a GL context ----

class BitmapDrawing : public testing::Test {
 protected:
  // Without a display the fixture skips. Palette index i gets colour (i, 255 - i, 77), and each
  // frame starts cleared to black.
  void SetUp() override {
    if (!gltest::Open()) GTEST_SKIP() << "no display";
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) rgb[i * 3] = uint8_t(i), rgb[i * 3 + 1] = uint8_t(255 - i), rgb[i * 3 + 2] = 77;
    collection_.setColorTable(rgb, 256);
    gltest::BeginFrame(0, 0, 0);
    glColor4f(1, 1, 1, 1);
  }
  // A w x h bitmap whose column x has index 1 + x % 250.
  Bitmap* Columns(int w, int h, uint16_t flags = 0) {
    std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pairs[(y * w + x) * 2] = 255, pairs[(y * w + x) * 2 + 1] = uint8_t(1 + x % 250);
    return collection_.addBitmap("columns", flags, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
  }
  // Must match Columns: column x maps to index 1 + x % 250, so index 0 is never used and column
  // 250 repeats column 0's colour.
  uint32_t ColumnColour(int x) const {
    const int i = 1 + x % 250;
    return Rgba(i, 255 - i, 77);
  }
  Collection collection_;
};

TEST_F(BitmapDrawing, AWideBitmapIsDrawnInTilesWithoutASeam) {
  Bitmap* b = Columns(600, 100);
  DrawCollectionBitmap(collection_, b, 0, 10, 20, 600, 100);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Row 70 lies inside the drawn band 20..119. All 600 columns are checked one by one, so a seam
  // between tiles shows up as a wrong colour.
  const std::vector<uint8_t> row = gltest::ReadPixels(10, 70, 600, 1);
  for (int x = 0; x < 600; ++x) {
    const uint32_t got = Rgba(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
    ASSERT_EQ(got, ColumnColour(x)) << "column " << x;
  }
  // One pixel past each edge stays black. y = 119 is the last row drawn, and x = 300 shows column
  // 290 because the bitmap starts at x = 10.
  EXPECT_EQ(gltest::PixelAt(9, 70), Rgba(0, 0, 0));
  EXPECT_EQ(gltest::PixelAt(610, 70), Rgba(0, 0, 0));
  EXPECT_EQ(gltest::PixelAt(300, 19), Rgba(0, 0, 0));
  EXPECT_EQ(gltest::PixelAt(300, 120), Rgba(0, 0, 0));
  EXPECT_EQ(gltest::PixelAt(300, 119), ColumnColour(290));
}

TEST_F(BitmapDrawing, MirroringPutsTheFirstColumnAtTheRightEdge) {
  Bitmap* b = Columns(600, 50);
  // Flag 1 mirrors horizontally: screen x shows column 599 - x, so 88 shows 511 and 87 shows 512.
  DrawCollectionBitmap(collection_, b, 1, 0, 0, 600, 50);
  EXPECT_EQ(gltest::PixelAt(599, 10), ColumnColour(0));
  EXPECT_EQ(gltest::PixelAt(0, 10), ColumnColour(599));
  EXPECT_EQ(gltest::PixelAt(88, 10), ColumnColour(511));
  EXPECT_EQ(gltest::PixelAt(87, 10), ColumnColour(512));
  // Vertical mirroring of rows: the first row at the bottom.
  std::vector<uint8_t> pairs(4 * 3 * 2, 255);
  for (int x = 0; x < 4; ++x) pairs[x * 2 + 1] = 200;  // row 0
  Bitmap* rows = collection_.addBitmap("rows", 0, pairs.data(), 4, 3, kIndexAlphaFormat, nullptr);
  gltest::BeginFrame(0, 0, 0);
  glColor4f(1, 1, 1, 1);
  // Flag 2 mirrors vertically. Three rows are scaled to 30 pixels, so y = 125 falls in the bottom
  // band showing row 0 (index 200), and y = 105 falls in the top band showing row 2 (index 255).
  DrawCollectionBitmap(collection_, rows, 2, 100, 100, 40, 30);
  EXPECT_EQ(gltest::PixelAt(120, 125), Rgba(200, 55, 77));
  EXPECT_EQ(gltest::PixelAt(120, 105), Rgba(255, 0, 77));
}

TEST_F(BitmapDrawing, ScaledGreyAndTransparentPixels) {
  // (Stored 8-bit pixels keep index 0 for transparency, so the white of
  // index 0 is checked headless above; index 1 is nearly white.)
  std::vector<uint8_t> pairs = {255, 1, 255, 255, 0, 9, 255, 128};
  Bitmap* grey = collection_.addBitmap("grey", kBitmapGrey, pairs.data(), 2, 2, kIndexAlphaFormat, nullptr);
  gltest::BeginFrame(0, 0, 40);
  glColor4f(1, 1, 1, 1);
  // The 2 x 2 bitmap is scaled to 20 x 20, each pixel becoming a 10 x 10 block. Grey pixels show
  // 255 minus the index: 1 gives 254, 255 gives 0 and 128 gives 127. The alpha-0 pixel leaves the
  // background (0, 0, 40).
  DrawCollectionBitmap(collection_, grey, 0, 50, 50, 20, 20);
  EXPECT_EQ(gltest::PixelAt(55, 55), Rgba(254, 254, 254));
  EXPECT_EQ(gltest::PixelAt(65, 55), Rgba(0, 0, 0));
  EXPECT_EQ(gltest::PixelAt(55, 65), Rgba(0, 0, 40));  // transparent: the background stays
  EXPECT_EQ(gltest::PixelAt(65, 65), Rgba(127, 127, 127));
}

TEST_F(BitmapDrawing, ADragOfTwelveBitmapsDrawsEight) {
  std::vector<uint8_t> pairs(16 * 16 * 2, 255);
  for (int i = 0; i < 256; ++i) pairs[i * 2 + 1] = 60;
  Bitmap* b = collection_.addBitmap("b", 0, pairs.data(), 16, 16, kIndexAlphaFormat, nullptr);
  BitmapGridDDData grid(kDragBitmapGrid, &collection_, 0);
  for (int i = 0; i < 12; ++i) {
    grid.items.push_back(std::make_unique<BitmapDDData>(kDragColorBitmap, &collection_, b, nullptr, nullptr));
    grid.items.back()->dragWidth = grid.items.back()->dragHeight = 16;
  }
  // Index 60 through the fixture's palette is (60, 195, 77); a null rectangle pointer is passed
  // because no area is checked here.
  DrawBitmapGridDragImage(nullptr, Point{100, 100}, &grid);
  // Item i covers (92 + 16 i) to (116 + 16 i) both ways.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gltest::PixelAt(114 + 16 * i, 114 + 16 * i), Rgba(60, 195, 77)) << i;
  // Where a ninth item would lie, the background stays black.
  EXPECT_EQ(gltest::PixelAt(100 + 16 * 8 + 10, 100 + 16 * 8 + 10), Rgba(0, 0, 0));
}

}  // namespace
