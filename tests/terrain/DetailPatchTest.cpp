// Detail patches: rectangles copied out of a full-grid layer and pasted back.
#include <gtest/gtest.h>

#include "terrain/DetailPatch.h"

namespace {

// A layer of w x h cells whose bytes count up from 1.
DetailPatch Counting(int w, int h, int shift) {
  DetailPatch layer(0, 0, w, h, shift);
  for (size_t i = 0; i < layer.cells.size(); ++i) layer.cells[i] = static_cast<uint8_t>(i + 1);
  return layer;
}

TEST(DetailPatch, AOneCellRectangleGivesAOneByOnePatch) {
  for (int shift : {0, 1}) {
    SCOPED_TRACE(shift);
    DetailPatch layer = Counting(5, 4, shift);
    auto patch = DetailPatch::copyRegion(layer, 3, 2, 3, 2);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->x0, 3);
    EXPECT_EQ(patch->y0, 2);
    EXPECT_EQ(patch->width, 1);
    EXPECT_EQ(patch->height, 1);
    EXPECT_EQ(patch->elementShift, shift);
    ASSERT_EQ(patch->cells.size(), size_t(1) << shift);
    // Cell (3, 2) of a 5-wide layer is cell 13: byte value 14, or 27 and 28 for triangles.
    const std::vector<uint8_t> expected = shift == 0 ? std::vector<uint8_t>{14} : std::vector<uint8_t>{27, 28};
    EXPECT_EQ(patch->cells, expected);
  }
}

TEST(DetailPatch, ARectangleCopiesItsRowsFromTheLayer) {
  DetailPatch layer = Counting(4, 3, 1);
  auto patch = DetailPatch::copyRegion(layer, 1, 1, 2, 2);
  ASSERT_NE(patch, nullptr);
  // Rows 1 and 2, cells 1 and 2, two bytes each; a row of the layer is 8 bytes.
  EXPECT_EQ(patch->cells, (std::vector<uint8_t>{11, 12, 13, 14, 19, 20, 21, 22}));
}

TEST(DetailPatch, CopyingOutAndPastingBackLeavesTheLayerUnchanged) {
  DetailPatch layer = Counting(6, 5, 1);
  const std::vector<uint8_t> before = layer.cells;
  auto patch = DetailPatch::copyRegion(layer, 2, 1, 4, 3);
  ASSERT_NE(patch, nullptr);
  std::fill(layer.cells.begin(), layer.cells.end(), 0);
  ASSERT_TRUE(patch->pasteInto(layer));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      for (int e = 0; e < 2; ++e) {
        const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 3;
        EXPECT_EQ(layer.at(x, y, e), inside ? before[(y * 6 + x) * 2 + e] : 0) << x << "," << y;
      }
}

TEST(DetailPatch, RectanglesOutsideTheLayerAreRefused) {
  DetailPatch layer = Counting(4, 4, 0);
  const int cases[][4] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {2, 0, 4, 1}, {0, 2, 1, 4}, {2, 2, 1, 3}, {1, 3, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "-" << c[2] << "," << c[3]);
    EXPECT_EQ(DetailPatch::copyRegion(layer, c[0], c[1], c[2], c[3]), nullptr);
  }
}

TEST(DetailPatch, APatchThatDoesNotFitTheTargetIsNotPasted) {
  DetailPatch target = Counting(4, 4, 0);
  const std::vector<uint8_t> before = target.cells;
  DetailPatch wide(2, 0, 3, 1, 0), low(0, 3, 1, 2, 0), triangles(0, 0, 1, 1, 1);
  EXPECT_FALSE(wide.pasteInto(target));
  EXPECT_FALSE(low.pasteInto(target));
  EXPECT_FALSE(triangles.pasteInto(target));
  EXPECT_EQ(target.cells, before);
}

}  // namespace
