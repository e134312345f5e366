// Compositing with real pixels (Mesa under Xvfb): dimming below a modal
// box, collapsed windows, partial redraws staying inside their rectangle,
// the covered-frame shadow case, window screenshots and the overview.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "PixelTestSupport.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Overview.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace {

using pixeltest::FlatWindow;

// Renders toolkit windows through OpenGL and checks the resulting pixels. Each test builds
// flat-coloured windows and then draws, either a full frame with full() or only invalidated
// rectangles with RenderFrame(). It then reads colours back with rgb() as 0xRRGGBB values. The
// fixture replaces the platform clock with g_clock, which only the tests move. It records any
// clipboard image in g_copiedPixels, with its size in g_clipW and g_clipH, so the screenshot tests
// can compare what was copied with what is on screen.
double g_clock = 10.0;
std::vector<uint8_t> g_copiedPixels;
int g_clipW = 0, g_clipH = 0;

// The clock runs on across the tests of the suite.
class RenderPixels : public pixeltest::PixelTest {
 protected:
  // getTime reads g_clock on every call, so animations such as the overview advance only when a
  // test adds to it. The clipboard hook keeps w * h * 3 bytes of RGB, with the product computed in
  // size_t rather than int, and returns 1.
  void addHooks(ToolkitPlatform& hooks) override {
    hooks.getTime = [] { return g_clock; };
    hooks.setClipboardImage = [](const uint8_t* rgb, int w, int h) {
      g_copiedPixels.assign(rgb, rgb + static_cast<size_t>(w) * h * 3);
      g_clipW = w;
      g_clipH = h;
      return 1;
    };
  }
};

// rgb() results are written as 0xRRGGBB, so kRed reads back as 0xF00000 and kCyan as 0x00F0F0, the
// values the probes below compare with.
constexpr uint32_t kRed = 0xFF0000F0u;   // (240, 0, 0)
constexpr uint32_t kCyan = 0xFFF0F000u;  // (0, 240, 240)

// The desktop colour is sampled before the modal entry exists. Once the entry is pushed, layer-0
// red drops from 240 to about 120 and the desktop darkens, while the floating window and the box
// keep their exact colours.
TEST_F(RenderPixels, ModalBoxWithFlags5DimsLayer0ButNotLayer1) {
  FlatWindow* red = new FlatWindow(kWinVisible | kWinBackground, kRed);
  red->setBounds(50, 50, 200, 200);
  FlatWindow* floating = new FlatWindow(kWinVisible | kWinFloating | kWinBackground, kCyan);
  floating->setBounds(500, 50, 200, 200);
  FlatWindow* box = new FlatWindow(kWinVisible | kWinBackground, 0xFFFFFFFFu);
  box->setBounds(300, 300, 100, 50);
  full();
  EXPECT_EQ(rgb(100, 100), 0xF00000u);
  EXPECT_EQ(rgb(600, 100), 0x00F0F0u);
  const uint32_t desk = rgb(20, 580);

  TheWindowSystem().modalStack.push_back(ModalEntry{box, 5});
  full();
  // channel(v, 16) takes the red byte of the 0xRRGGBB value; the tolerance of 2 allows for
  // rounding in the halving.
  EXPECT_NEAR(channel(rgb(100, 100), 16), 120, 2);  // half of 240
  EXPECT_EQ(rgb(600, 100), 0x00F0F0u);              // layer1 is drawn after the dimming
  EXPECT_EQ(rgb(320, 320), 0xFFFFFFu);              // the box itself is not dimmed
  EXPECT_LT(channel(rgb(20, 580), 8), channel(desk, 8));
  TheWindowSystem().modalStack.pop_back();
}

// The child sits at screen 110..160 inside the red body, so (120, 150) is cyan and (250, 250) is
// red before collapsing. Afterwards neither colour is at those points, yet the pixel at y 115,
// near the window's top, is not black.
TEST_F(RenderPixels, CollapsedWindowShowsOnlyItsFrame) {
  FlatWindow* w = new FlatWindow(kWinVisible | kWinTitleBar | kWinThickBorder | kWinCollapseBox, kRed);
  w->setBounds(100, 100, 300, 200);
  FlatWindow* child = new FlatWindow(kWinVisible, kCyan, w);
  child->setBounds(10, 10, 50, 50);
  full();
  EXPECT_EQ(rgb(250, 250), 0xF00000u);
  EXPECT_EQ(rgb(120, 150), 0x00F0F0u);
  w->collapse(StateChange::Set);
  full();
  EXPECT_NE(rgb(250, 250), 0xF00000u);
  EXPECT_NE(rgb(120, 150), 0x00F0F0u);
  EXPECT_NE(rgb(250, 115), 0u);  // the title bar is there
}

// Only the invalidated rectangle is redrawn with the new colour. The probes just outside it show
// that its right and bottom edges are exclusive: x 240 and y 220 stay red, as does x 199 to the
// left.
TEST_F(RenderPixels, PartialRedrawTouchesOnlyItsRectangle) {
  FlatWindow* w = new FlatWindow(kWinVisible | kWinBackground, kRed);
  w->setBounds(100, 100, 300, 300);
  full();
  w->colour = kCyan;  // changed without asking for a redraw...
  Rect r = {200, 200, 240, 220};
  w->invalidateRect(&r, false);  // ...except this rectangle
  // RenderFrame draws only what was invalidated; glFinish makes the queued drawing complete before
  // the probes read it.
  ASSERT_TRUE(RenderFrame());
  glFinish();
  EXPECT_EQ(rgb(210, 210), 0x00F0F0u);
  EXPECT_EQ(rgb(199, 210), 0xF00000u);
  EXPECT_EQ(rgb(240, 210), 0xF00000u);
  EXPECT_EQ(rgb(210, 220), 0xF00000u);
}

// The cover spans 90..202 and hides the back window entirely except for its shadow. The partial
// pass must redraw the back window underneath without letting it paint over the cover.
TEST_F(RenderPixels, CoveredFrameWithAVisibleShadowNeverDrawsOverTheCover) {
  FlatWindow* back = new FlatWindow(kWinVisible | kWinShadow | kWinBackground, kRed);
  back->setBounds(100, 100, 100, 100);
  FlatWindow* cover = new FlatWindow(kWinVisible | kWinBackground, kCyan);
  cover->setBounds(90, 90, 112, 112);  // right edge 202: the shadow shows at 202..208
  full();
  // Partial pass over the cover only: the back window is drawn (its shadow
  // shows) but the cover stays on top.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The rectangle starts inside the cover and reaches past the shadow, which ends at 208.
  // Invalidating it on layer 0 puts the back window and its shadow into the redraw.
  Rect r = {95, 95, 230, 230};
  GetLayer(0)->invalidateRect(&r, false);
  // The error queue was drained just above, so the glGetError check below reflects only this
  // partial pass.
  ASSERT_TRUE(RenderFrame());
  glFinish();
  // No scissor with a negative size was ever set.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The (inactive, 8-px) shadow right of the cover is drawn: darker than
  // the desktop below it.
  EXPECT_LT(channel(rgb(203, 150), 8) + 5, channel(rgb(203, 260), 8));
  // A 15-pixel grid from 95 to 185 lies wholly inside both the cover and the back window, so every
  // sample must still be cyan.
  for (int y = 95; y < 200; y += 15) {
    for (int x = 95; x < 200; x += 15) EXPECT_EQ(rgb(x, y), 0x00F0F0u) << x << "," << y;
  }
}

// The child fills the top 10 of the 30 rows with cyan. After setScreenshotRequest(1) and a full
// render, the clipboard hook holds the window's image, which is compared pixel by pixel with a GL
// read-back of the same area.
TEST_F(RenderPixels, ScreenshotHoldsTheWindowPixelsTopDown) {
  FlatWindow* w = new FlatWindow(kWinVisible | kWinBackground, kRed);
  w->setBounds(200, 150, 40, 30);
  FlatWindow* child = new FlatWindow(kWinVisible, kCyan, w);
  child->setBounds(0, 0, 40, 10);  // cyan top rows
  w->setScreenshotRequest(1);
  full();
  ASSERT_EQ(g_clipW, 40);
  ASSERT_EQ(g_clipH, 30);
  const std::vector<uint8_t> rows = gltest::ReadPixels(200, 150, 40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The copied image packs 3 bytes per pixel and the read-back 4, hence the different strides
      // over the same (y * 40 + x) index.
      const uint8_t* a = &g_copiedPixels[(static_cast<size_t>(y) * 40 + x) * 3];
      const uint8_t* b = &rows[(static_cast<size_t>(y) * 40 + x) * 4];
      ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x << "," << y;
    }
  }
  // The first byte of row 0 is cyan's red, 0, and the first byte of row 29 is red's 240, so row 0
  // of the copy is the window's top.
  EXPECT_EQ(g_copiedPixels[0], 0);  // top-left is cyan: rows are top-down
  EXPECT_EQ(g_copiedPixels[(29 * 40) * 3], 240);
}

// The window starts 20 px left of x 800 and 10 px above y 600, so a copied size of 20 x 10 is what
// lies inside a screen ending there.
TEST_F(RenderPixels, ScreenshotOfAWindowPartlyOffScreenIsClipped) {
  FlatWindow* w = new FlatWindow(kWinVisible | kWinBackground, kRed);
  w->setBounds(780, 590, 40, 30);
  w->setScreenshotRequest(1);
  full();
  EXPECT_EQ(g_clipW, 20);
  EXPECT_EQ(g_clipH, 10);
}

// Two 700 x 500 windows overlap before the overview. Once it has settled, each is shown shrunk
// into its own non-overlapping cell, and the centre of each display rectangle holds that window's
// colour.
TEST_F(RenderPixels, OverviewShowsEachWindowScaledInItsCell) {
  FlatWindow* a = new FlatWindow(kWinVisible | kWinBackground, kRed);
  a->setBounds(0, 0, 700, 500);
  FlatWindow* b = new FlatWindow(kWinVisible | kWinBackground, kCyan);
  b->setBounds(100, 100, 700, 500);
  ToggleOverview();
  StepOverview();
  // getTime follows g_clock, so the second StepOverview sees 0.3 s pass, which this test expects
  // to be enough for the layout to finish.
  g_clock += 0.3;
  StepOverview();
  full();
  const Rect& da = a->displayFrameRect();
  const Rect& db = b->displayFrameRect();
  EXPECT_LT(geom::Width(da), 700);
  EXPECT_LT(geom::Width(db), 700);
  EXPECT_FALSE(geom::Overlaps(da, db));
  EXPECT_EQ(rgb((da.left + da.right) / 2, (da.top + da.bottom) / 2), 0xF00000u);
  EXPECT_EQ(rgb((db.left + db.right) / 2, (db.top + db.bottom) / 2), 0x00F0F0u);
  ToggleOverview();
  // Closing needs the same 0.3 s before the shown flag is cleared.
  g_clock += 0.3;
  StepOverview();
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysOverviewShown);
}

}  // namespace

namespace {

// Clearing running dims the whole frame, including the floating layer-1 window, which the modal
// case leaves undimmed. channel 8 is green, so 240 halves to about 120.
TEST_F(RenderPixels, WhileSuspendedTheWholeScreenIsDimmed) {
  FlatWindow* floating = new FlatWindow(kWinVisible | kWinFloating | kWinBackground, kCyan);
  floating->setBounds(500, 50, 200, 200);
  full();
  const uint32_t before = rgb(600, 100);
  TheWindowSystem().running = false;  // as around a native dialog
  full();
  EXPECT_NEAR(channel(rgb(600, 100), 8), channel(before, 8) / 2, 2);  // even layer1
  TheWindowSystem().running = true;
}

}  // namespace

namespace {

// Three rectangles are invalidated while suspended: a and b lie apart, and inA lies inside a. Each
// dirty area is dimmed once, so (155, 155), which is in both a and inA, reads 120 rather than 60,
// and (250, 150), between a and b, keeps its full red.
TEST_F(RenderPixels, WhileSuspendedEveryDirtyRectangleIsDimmedOnce) {
  FlatWindow* w = new FlatWindow(kWinVisible | kWinBackground, kRed);
  w->setBounds(100, 100, 400, 300);
  full();
  TheWindowSystem().running = false;
  Rect a = {120, 120, 200, 200};
  Rect b = {300, 120, 380, 200};
  Rect inA = {150, 150, 160, 160};  // contained in a: adds nothing
  w->invalidateRect(&a, false);
  w->invalidateRect(&b, false);
  w->invalidateRect(&inA, false);
  ASSERT_TRUE(RenderFrame());
  glFinish();
  EXPECT_NEAR(channel(rgb(130, 130), 16), 120, 2);  // first rectangle: half of 240
  EXPECT_NEAR(channel(rgb(155, 155), 16), 120, 2);
  EXPECT_NEAR(channel(rgb(370, 190), 16), 120, 2);  // last rectangle
  EXPECT_EQ(rgb(250, 150), 0xF00000u);              // outside both: untouched
  TheWindowSystem().running = true;
}

}  // namespace

namespace {

// Draws straight onto layer 1 after a full frame, with its visible rectangle widened to the whole
// frame so nothing is clipped, then checks the outline bars pixel by pixel.
TEST_F(RenderPixels, OutlinesAreFourBarsInsideTheRectangleShiftedByHalfTheThickness) {
  full();
  Window* layer1 = TheWindowSystem().layer1;
  layer1->setVisibleRect(layer1->frameRect());
  layer1->beginDraw(0, false);
  SetDrawColor(kRed);
  // A 4-px outline of 100..140 x 100..130 fills x 100..103 and 136..139, and y 100..103 and
  // 126..129. The probes at x 104, x 135, y 104 and y 125 are just inside the bars; those at x 99,
  // x 140 and y 130 are just outside the rectangle.
  Rect{100, 100, 140, 130}.drawOutline(4, false);
  SetDrawColor(kCyan);
  // Shifted by -2, the rectangle becomes 298..338 x 98..128, so the 5-px bars cover x 298..302 and
  // 333..337. That leaves 303 and 338 off, as well as y 130.
  Rect{300, 100, 340, 130}.drawOutline(5, true);  // moved by -2 (5 / 2)
  SetDrawColor(0xFFFFFFFFu);
  // The fill is exclusive at its right edge: x 505 is white, x 510 is not.
  Rect{500, 100, 510, 110}.fill();
  EndDraw();
  glFinish();
  struct Probe {
    int x, y;
    bool on;
  };
  const Probe red[] = {{100, 100, true},  {139, 103, true},  {100, 129, true},  {103, 115, true}, {136, 115, true},
                       {104, 115, false}, {135, 115, false}, {120, 104, false}, {120, 125, false}, {99, 100, false},
                       {140, 115, false}, {120, 130, false}};
  for (const Probe& p : red) EXPECT_EQ(rgb(p.x, p.y) == 0xF00000u, p.on) << p.x << "," << p.y;
  const Probe cyan[] = {{298, 98, true}, {337, 127, true}, {302, 113, true}, {303, 113, false}, {338, 113, false},
                        {300, 130, false}};
  for (const Probe& p : cyan) EXPECT_EQ(rgb(p.x, p.y) == 0x00F0F0u, p.on) << p.x << "," << p.y;
  EXPECT_EQ(rgb(505, 105), 0xFFFFFFu);
  EXPECT_NE(rgb(510, 105), 0xFFFFFFu);
}

}  // namespace
