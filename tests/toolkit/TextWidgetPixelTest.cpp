// Scroll bars, the splitter bar and text boxes drawn with real pixels (Mesa
// under Xvfb) from the generated skin and font: selection highlight, caret,
// text, thumbs.
#include <gtest/gtest.h>

#include "PixelTestSupport.h"
#include "toolkit/Render.h"
#include "toolkit/ScrollableWindow.h"
#include "toolkit/SplitterWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

using pixeltest::FlatWindow;

class WidgetPixels : public pixeltest::BackdropPixelTest {};

TEST_F(WidgetPixels, AFocusedBoxShowsTextABlueSelectionAndAWhiteCaret) {
  TextBox* box = new TextBox(kTextEditable, back);
  box->setBounds(100, 100, 300, 200);
  box->setContents("ab\ncd");
  box->setFocus();
  const int lh = box->lineHeight();
  const Point o = box->clientOrigin();
  // No selection: the caret at the start of the second row.
  const int32_t second[4] = {1, 0, 1, 0};
  box->setPositions(second);
  box->onFrame();
  ASSERT_TRUE(box->caretVisible());
  full();
  EXPECT_EQ(rgb(o.x, o.y + lh + lh / 2), 0xFFFFFFu);
  EXPECT_GT(lit(o.x, o.y, o.x + 40, o.y + lh), 10);  // "ab" drawn
  EXPECT_EQ(rgb(o.x + 100, o.y + lh / 2), 0u);       // nothing past the text
  // Without the focus the caret goes.
  FlatWindow* other = new FlatWindow(kWinVisible | kWinFocusable, 0xFF000000u, back);
  other->setBounds(500, 0, 10, 10);
  other->setFocus();
  box->onFrame();
  full();
  EXPECT_NE(rgb(o.x, o.y + lh + lh / 2), 0xFFFFFFu);
  box->setFocus();

  // Everything selected: the first row's highlight runs 8 px past its text.
  box->selectAll();
  full();
  const TextRow& row = box->firstParagraph()->rows[0];
  const uint32_t mark = rgb(o.x + row.width + 4, o.y + lh / 2);
  EXPECT_GT(blue(mark), 60);
  EXPECT_GT(blue(mark), red(mark) + 40);
  EXPECT_EQ(rgb(o.x + row.width + 12, o.y + lh / 2), 0u);
}

TEST_F(WidgetPixels, ScrollBarsShowTrackThumbAndArrows) {
  ScrollableWindow* sw = new ScrollableWindow(kWinVisible, back);
  sw->setBounds(100, 100, 200, 200);
  sw->setScroll(0x7, 1000, 0, 100, 0, 0, 0);
  full();
  const int t = ScrollableWindow::barThickness();
  const Rect& thumb = sw->verticalThumb();
  const int x = 100 + thumb.left + t / 2;
  EXPECT_GT(lit(100 + 186, 100, 100 + 200, 300), 186 * 2);  // the bar covers its strip
  const uint32_t onThumb = rgb(x, 100 + (thumb.top + thumb.bottom) / 2);
  const uint32_t onTrack = rgb(x, 100 + 120);
  EXPECT_NE(onThumb, onTrack);
  EXPECT_EQ(rgb(100 + 100, 100 + 100), 0u);  // the client area is left to the subclass
}

TEST_F(WidgetPixels, TheSplitterDrawsItsBarBetweenThePanes) {
  SplitterWindow* sp = new SplitterWindow(kWinVisible, back);
  sp->setBounds(100, 100, 300, 100);
  FlatWindow* a = new FlatWindow(kWinVisible, 0xFF000000u, nullptr);
  FlatWindow* b = new FlatWindow(kWinVisible, 0xFF000000u, nullptr);
  sp->setPane(0, a, 20);
  sp->setPane(1, b, 20);
  sp->setPosition(150);
  full();
  const int t = SplitterWindow::barThickness();
  EXPECT_GT(lit(250, 100, 250 + t, 200), 0);
  EXPECT_EQ(lit(200, 100, 240, 200), 0);
}

}  // namespace
