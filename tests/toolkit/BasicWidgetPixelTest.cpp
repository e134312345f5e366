// Widgets drawn with the generated skin and font (Mesa under Xvfb): the
// colour swatch, disabled and pressed buttons, a highlighted menu entry.
#include <gtest/gtest.h>

#include "PixelTestSupport.h"
#include "toolkit/Button.h"
#include "toolkit/ColorButton.h"
#include "toolkit/Menu.h"
#include "toolkit/Render.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace {

using pixeltest::FlatWindow;

// Flat windows on layer 0 painting their background.
constexpr uint32_t kFlat = kWinVisible | kWinBackground;

class BasicWidgetPixels : public pixeltest::PixelTest {
 protected:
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
  const uint8_t green[4] = {10, 200, 30, 255};
  solid->setColor(green);
  ColorButton* half = new ColorButton(red);
  half->moveTo(100, 20);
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
  held->setState(3, 0);
  full();
  // A point on the body's middle piece, away from the (empty) label.
  const int y = 20 + 4;
  const uint32_t n = rgb(20 + 48, y), g = rgb(140 + 48, y), h = rgb(260 + 48, y);
  ASSERT_GT(channel(n, 8), 20);
  for (int s : {0, 8, 16}) EXPECT_NEAR(channel(g, s), channel(n, s) * 128 / 255, 3) << s;
  EXPECT_NE(h, n);
}

TEST_F(BasicWidgetPixels, TheHighlightedMenuEntryIsFilledWithTheActiveColour) {
  Menu* m = new Menu(false);
  m->addItem("First", nullptr, 1, true);
  m->addItem("Second", nullptr, 2, true);
  m->moveTo(100, 100);
  m->setVisible(true);
  static_cast<MenuItem*>(m->firstChild())->highlight();
  full();
  const Rect first = m->entryRect(static_cast<MenuItem*>(m->firstChild()));
  const Rect second = m->entryRect(static_cast<MenuItem*>(m->lastChild()));
  // Right end of each row, past the text.
  const uint32_t lit = rgb(100 + first.right - 4, 100 + (first.top + first.bottom) / 2);
  const uint32_t plain = rgb(100 + second.right - 4, 100 + (second.top + second.bottom) / 2);
  EXPECT_GT(channel(lit, 0), channel(plain, 0) + 30);  // blue towards 192
  EXPECT_GT(channel(lit, 0), channel(lit, 16) + 60);
}

}  // namespace
