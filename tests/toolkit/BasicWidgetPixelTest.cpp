// Widgets drawn with the generated skin and font (Mesa under Xvfb): the
// colour swatch, disabled and pressed buttons, check boxes, tabs, the
// list/grid switcher's header, a highlighted menu entry.
#include <gtest/gtest.h>

#include "PixelTestSupport.h"
#include "toolkit/Button.h"
#include "toolkit/ColorButton.h"
#include "toolkit/ListGridWindow.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Menu.h"
#include "toolkit/Render.h"
#include "toolkit/TabWindow.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace {

using pixeltest::FlatWindow;

// Flat windows on layer 0 painting their background.
constexpr uint32_t kFlat = kWinVisible | kWinBackground;

// Fixture for the pixel tests below. Each test builds its windows, calls full() and reads pixels
// back with rgb() as 0xRRGGBB, with red at shift 16 and blue at shift 0. For example, the swatch
// colour 10, 200, 30 reads back as 0x0AC81E.
class BasicWidgetPixels : public pixeltest::PixelTest {
 protected:
  // Sets the base fixture's start time and turns partialRedraw off before any test body runs.
  BasicWidgetPixels() {
    startTime = 10.0;
    partialRedraw = false;
  }
};

TEST_F(BasicWidgetPixels, TheSwatchShowsItsColourAndBlendsItsAlpha) {
  FlatWindow* red = new FlatWindow(kFlat, 0xFF0000F0u);  // (240, 0, 0)
  red->setBounds(0, 0, 300, 200);
  ColorButton* solid = new ColorButton(red);
  solid->moveTo(20, 20);
  // The opaque swatch must show exactly its colour at its centre.
  const uint8_t green[4] = {10, 200, 30, 255};
  solid->setColor(green);
  ColorButton* half = new ColorButton(red);
  half->moveTo(100, 20);
  // Alpha 128 over the (240, 0, 0) parent mixes to about 240 x 127 / 255 = 120 red and 255 x 128 /
  // 255 = 128 blue, which the two EXPECT_NEAR checks allow within 3.
  const uint8_t blue[4] = {0, 0, 255, 128};
  half->setColor(blue);
  full();
  const Rect a = solid->clientRect(), b = half->clientRect();
  EXPECT_EQ(rgb((a.left + a.right) / 2, (a.top + a.bottom) / 2), 0x0AC81Eu);
  const uint32_t mixed = rgb((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_NEAR(channel(mixed, 16), 120, 3);
  EXPECT_NEAR(channel(mixed, 0), 128, 3);
}

TEST_F(BasicWidgetPixels, ADisabledButtonIsDrawnGreyAndAHeldOnePressed) {
  FlatWindow* back = new FlatWindow(kFlat, 0xFF000000u);
  back->setBounds(0, 0, 400, 200);
  Button* normal = new Button(back, 0);
  normal->setBounds(20, 20, 96, 30);
  Button* grey = new Button(back, 1);
  grey->setBounds(140, 20, 96, 30);
  grey->setEnabled(false);
  Button* held = new Button(back, 2);
  held->setBounds(260, 20, 96, 30);
  // setState(3, 0) leaves the third button drawn as held, so its pixel must differ from the normal
  // one.
  held->setState(3, 0);
  full();
  // A point on the body's middle piece, away from the (empty) label.
  const int y = 20 + 4;
  const uint32_t n = rgb(20 + 48, y), g = rgb(140 + 48, y), h = rgb(260 + 48, y);
  // Guards that the normal body is not dark, so the halving check below compares something real.
  ASSERT_GT(channel(n, 8), 20);
  // Each channel of the disabled button is about 128 / 255 of the normal one's, so 200 becomes
  // about 100.
  for (int s : {0, 8, 16}) EXPECT_NEAR(channel(g, s), channel(n, s) * 128 / 255, 3) << s;
  EXPECT_NE(h, n);
}

TEST_F(BasicWidgetPixels, TheHighlightedMenuEntryIsFilledWithTheActiveColour) {
  Menu* m = new Menu(false);
  m->addItem("First", nullptr, 1, true);
  m->addItem("Second", nullptr, 2, true);
  m->moveTo(100, 100);
  m->setVisible(true);
  // Only the first entry is highlighted, so the second stays plain for comparison.
  static_cast<MenuItem*>(m->firstChild())->highlight();
  full();
  const Rect first = m->entryRect(static_cast<MenuItem*>(m->firstChild()));
  const Rect second = m->entryRect(static_cast<MenuItem*>(m->lastChild()));
  // Right end of each row, past the text.
  const uint32_t lit = rgb(100 + first.right - 4, 100 + (first.top + first.bottom) / 2);
  const uint32_t plain = rgb(100 + second.right - 4, 100 + (second.top + second.bottom) / 2);
  EXPECT_GT(channel(lit, 0), channel(plain, 0) + 30);  // blue towards 192
  // The lit row must be clearly blue, not just brighter: its blue exceeds its own red by more than
  // 60.
  EXPECT_GT(channel(lit, 0), channel(lit, 16) + 60);
}

TEST_F(BasicWidgetPixels, CheckBoxesShowTheirStateAndTheFocusBarUnderTheLabel) {
  FlatWindow* back = new FlatWindow(kFlat, 0xFF000000u);
  back->setBounds(0, 0, 400, 200);
  CheckBox* off = new CheckBox(back, 0);
  off->setText("Shadows");
  off->sizeToFit();
  off->moveTo(20, 20);
  CheckBox* on = new CheckBox(back, 1);
  on->setText("Shadows");
  on->sizeToFit();
  on->moveTo(20, 60);
  on->setState(1, 1);
  on->setFocus();
  full();
  // look() rects are relative to each box's client origin, so they are offset by clientOrigin
  // before pixels are read.
  const CheckBoxLook a = off->look(), b = on->look();
  const Point oa = off->clientOrigin(), ob = on->clientOrigin();
  ASSERT_GT(a.box.right, a.box.left);
  // Both boxes share the label and size, so any differing pixel in the box area comes from the
  // check state or the focus.
  int differing = 0;
  for (int y = a.box.top; y < a.box.bottom; ++y)
    for (int x = a.box.left; x < a.box.right; ++x)
      if (rgb(oa.x + x, oa.y + y) != rgb(ob.x + x, ob.y + y)) ++differing;
  EXPECT_GT(differing, 4) << "the checked image differs from the unchecked one";
  // The unchecked box and its label must still draw something.
  EXPECT_GT(lit(oa.x + a.box.left, oa.y + a.box.top, oa.x + a.box.right, oa.y + a.box.bottom), 4);
  EXPECT_GT(lit(oa.x + a.label.left, oa.y + a.label.top, oa.x + a.label.right, oa.y + a.label.bottom), 10);
  // The focus bar: the last 2 rows of the focused box's label, blue.
  const uint32_t bar = rgb(ob.x + b.label.right - 2, ob.y + b.label.bottom - 1);
  EXPECT_GT(blue(bar), 100);
  EXPECT_GT(blue(bar), red(bar) + 60);
  // The unfocused box has no bar, so the same spot stays black.
  EXPECT_EQ(rgb(oa.x + a.label.right - 2, oa.y + a.label.bottom - 1), 0u) << "no bar without the focus";
}

TEST_F(BasicWidgetPixels, TabsShowTheSelectedPageAndALineAlongItsTop) {
  FlatWindow* back = new FlatWindow(kFlat, 0xFF000000u);
  back->setBounds(0, 0, 500, 300);
  TabWindow* tabs = new TabWindow(kWinVisible, back);
  tabs->setBounds(20, 20, 400, 200);
  FlatWindow* green = new FlatWindow(kFlat, 0xFF00FF00u);
  green->setText("Alpha");
  green->setParent(tabs);
  FlatWindow* bluePage = new FlatWindow(kFlat, 0xFFFF0000u);
  bluePage->setText("Beta");
  bluePage->setParent(tabs);
  const Point o = tabs->clientOrigin();
  // pageRect is in client coordinates; mid is its centre on screen, taken once and read before and
  // after the switch.
  const Rect page = tabs->pageRect();
  const Point mid = {o.x + (page.left + page.right) / 2, o.y + (page.top + page.bottom) / 2};
  full();
  // The first page added is shown first. 0xFF00FF00 reads back as 0x00FF00, and the second page's
  // 0xFFFF0000 as 0x0000FF.
  EXPECT_EQ(rgb(mid.x, mid.y), 0x00FF00u);
  tabs->selectTab(1);
  full();
  EXPECT_EQ(rgb(mid.x, mid.y), 0x0000FFu);
  Rect line;
  // look() fills line with the border line's rect and returns one entry per page.
  const std::vector<TabLook> look = tabs->look(&line);
  ASSERT_EQ(look.size(), 2u);
  for (const TabLook& t : look) {
    SCOPED_TRACE(t.title);
    EXPECT_GT(lit(o.x + t.label.left, o.y + t.label.top, o.x + t.label.right, o.y + t.label.bottom), 10);
  }
  // Right of the tabs: black above the selected tab's bottom, the border line
  // between it and the page.
  const int x0 = o.x + look.back().tab.right + 20, x1 = o.x + 390;
  EXPECT_EQ(lit(x0, o.y, x1, o.y + line.top), 0);
  // In the band between line.top and page.top, more than half of the columns from x0 to x1 must be
  // lit.
  EXPECT_GT(lit(x0, o.y + line.top, x1, o.y + page.top), (x1 - x0) / 2);
}

TEST_F(BasicWidgetPixels, TheSwitcherHeaderIsAStripAboveTheViewShown) {
  FlatWindow* back = new FlatWindow(kFlat, 0xFF000000u);
  back->setBounds(0, 0, 500, 300);
  ListGridWindow* switcher = new ListGridWindow(kWinVisible, back);
  switcher->setBounds(20, 20, 300, 200);
  ListWindow* list = new ListWindow(0, kWinVisible, switcher);
  list->addItem(nullptr, 0, kItemTextRow, nullptr, "row");
  list->updateScrollRange();
  switcher->setListView(list);
  full();
  const Point o = switcher->clientOrigin();
  // The strip left of the button is the skin's background; the list below it
  // shows its row on black.
  EXPECT_GT(lit(o.x + 4, o.y + 4, o.x + 100, o.y + 28), 96 * 24 / 2);
  const Point l = list->clientOrigin();
  // The list starts 32 px below the switcher's client top, under the header strip.
  EXPECT_EQ(l.y, o.y + 32);
  EXPECT_GT(lit(l.x, l.y, l.x + 60, l.y + list->rowHeight()), 10);
  // Three rows down and 200 px right there is no row, so the pixel is black.
  EXPECT_EQ(rgb(l.x + 200, l.y + 3 * list->rowHeight()), 0u);
}

}  // namespace
