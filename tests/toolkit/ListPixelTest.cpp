// Lists and grids drawn with real pixels (Mesa under Xvfb) from the
// generated skin and font: row text, selection highlights, header titles,
// owner-drawn grid cells and their highlight.
#include <gtest/gtest.h>

#include "PixelTestSupport.h"
#include "toolkit/ComboBox.h"
#include "toolkit/GridWindow.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

// Grid cells filled red by the owner.
void FillRed(Window*, Rect* inner, void*) {
  // The grid test reads an unselected cell back as exactly 0xFF0000, so this fill colour is what
  // proves the callback ran and covered the cell's inner rectangle.
  SetDrawColor(0xFF0000FFu);
  FillRect(*inner);
}

// No extra state; each test builds its widgets on `back`, calls full() to draw, then samples
// pixels relative to the widget's client origin.
class ListPixels : public pixeltest::BackdropPixelTest {};

TEST_F(ListPixels, RowsShowTextAndTheSelectedRowIsBlue) {
  ListWindow* list = new ListWindow(0, kWinVisible, back);
  list->setBounds(100, 100, 300, 200);
  list->addItem(nullptr, 0, kItemTextRow, nullptr, "first");
  ListItem* second = list->addItem(nullptr, 0, kItemTextRow, nullptr, "second");
  list->updateScrollRange();
  list->setFocus();
  // Focus is set before selecting, so the second row is the focused selection that the blue checks
  // below sample.
  list->selectItem(second, 0);
  full();
  const int rh = list->rowHeight();
  const Point o = list->clientOrigin();
  EXPECT_GT(lit(o.x, o.y, o.x + 60, o.y + rh), 10);  // "first"
  // x 200 is right of the short text and y is the middle of row 0, so an unselected row must leave
  // the backdrop black there.
  EXPECT_EQ(rgb(o.x + 200, o.y + rh / 2), 0u);      // unselected: no fill
  // rh + rh / 2 is the middle of row 1, the selected row, sampled right of its text.
  const uint32_t fill = rgb(o.x + 200, o.y + rh + rh / 2);
  EXPECT_GT(blue(fill), 60);
  // Blue has to beat red by 40, so a white or grey fill does not pass as the selection highlight.
  EXPECT_GT(blue(fill), red(fill) + 40);
  // 3 * rh is the top of row 3, past the two rows, where nothing is drawn.
  EXPECT_EQ(rgb(o.x + 200, o.y + 3 * rh), 0u);  // below the rows
}

TEST_F(ListPixels, HeaderTitlesAreDrawnAboveTheRows) {
  ListWindow* list = new ListWindow(kListColumns | kListHeader, kWinVisible, back);
  list->setBounds(100, 100, 300, 200);
  // The column is 100 wide; the later checks at x 110 and beyond fall outside it.
  list->addColumn("Name", "%s", kColumnCharPointer, sizeof(char*), 100, 0, 0x106);
  static const char* name = "alpha";
  list->addItem(nullptr, 0, 0, &name, nullptr);
  list->updateScrollRange();
  full();
  const int rh = list->rowHeight();
  const Point o = list->clientOrigin();
  EXPECT_GT(lit(o.x, o.y, o.x + 100, o.y + rh), 10);       // "Name"
  EXPECT_GT(lit(o.x, o.y + rh, o.x + 100, o.y + 2 * rh), 10);  // "alpha"
  // Right of the 100-wide column, across both the header band and the first row, no pixel is lit.
  EXPECT_EQ(lit(o.x + 110, o.y, o.x + 200, o.y + 2 * rh), 0);
}

TEST_F(ListPixels, GridCellsAreOwnerDrawnAndTheSelectedOneHighlighted) {
  GridWindow* grid = new GridWindow(0, kWinVisible, back);
  grid->setBounds(50, 50, 400, 300);
  grid->setOwner(back);
  grid->setDrawItemCallback(FillRed);
  grid->setItemCount(2);
  // Index 1 is the second cell, one pitchX to the right of the first.
  grid->selectIndex(1);
  full();
  const Point o = grid->clientOrigin();
  // Cell k starts k * pitch right of the origin, so adding 50 samples inside cell 0, cell 1 and
  // the empty third slot.
  const int pitch = grid->pitchX();
  const uint32_t plain = rgb(o.x + 50, o.y + 50);
  const uint32_t chosen = rgb(o.x + pitch + 50, o.y + 50);
  EXPECT_EQ(plain, 0xFF0000u);
  // The highlight over the selected cell adds blue and takes red below full, so the cell differs
  // from the plain red one.
  EXPECT_GT(blue(chosen), 40);  // the highlight over the red
  EXPECT_LT(red(chosen), 255);
  // Only two items were set, so the third slot stays black.
  EXPECT_EQ(rgb(o.x + 2 * pitch + 50, o.y + 50), 0u);  // no third item
}

TEST_F(ListPixels, AComboShowsItsEntryAndTheArrowButton) {
  ComboBox* combo = new ComboBox(back, 1);
  combo->moveTo(100, 100);
  static int value = 1;
  combo->selectItem(combo->addItem(&value, "entry", 0));
  full();
  const Rect arrow = combo->dropdownButton()->frameRect();
  const Rect field = combo->textField()->frameRect();
  // The arrow must light more than a quarter of a 14 by 14 area, which is 49 pixels.
  EXPECT_GT(lit(arrow.left, arrow.top, arrow.right, arrow.bottom), 14 * 14 / 4);  // the arrow image
  EXPECT_GT(lit(field.left, field.top, field.left + 40, field.bottom), 10);     // "entry"
  EXPECT_FALSE(combo->list()->isVisible());
  // 8 px under the text field, where an open list would be drawn, the backdrop stays black.
  EXPECT_EQ(rgb(150, field.bottom + 8), 0u);  // nothing dropped
}

}  // namespace
