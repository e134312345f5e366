/*
 * Implements the pixel-test fixtures: the font and skin are loaded once per suite, and only when a
 * GL context opens. Each test then installs a clock hook that reads the static `now`, turns real
 * rendering on and starts a window system sized to the GL window. The probes count pixels read
 * back from GL. When either shared resource is null, SetUp skips the test and TearDown returns
 * early, so teardown undoes only what SetUp did.
 */
#include "PixelTestSupport.h"

#include <GL/gl.h>

#include "toolkit/FontDrawing.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

namespace pixeltest {

void FlatWindow::draw() {
  beginDraw(1, false);
  SetDrawColor(colour);
  FillRect(localClientRect());
  EndDraw();
}

SkinPainter* PixelTest::skin = nullptr;
BitmapFont* PixelTest::font = nullptr;
double PixelTest::now = 0.0;

void PixelTest::SetUpTestSuite() {
  if (!gltest::Open())
    return;
  // If Open fails, skin and font stay null, which SetUp reads as having no display.
  font = LoadBitmapFont(VARN_RES_DIR "/tessel.varnfont");
  skin = new SkinPainter(VARN_RES_DIR "/texturepack");
}

void PixelTest::TearDownTestSuite() {
  delete skin;
  skin = nullptr;
  BitmapFont::destroy(font);
  font = nullptr;
}

void PixelTest::SetUp() {
  if (displayRequired) {
    ASSERT_TRUE(skin && font) << "the suite runs under an X server with OpenGL";
  }
  if (!skin || !font)
    GTEST_SKIP() << "no display for OpenGL";
  now = startTime;
  ToolkitPlatform hooks = {};
  // The lambda captures nothing and reads the static `now`, so a test moves the clock by assigning
  // PixelTest::now.
  hooks.getTime = [] { return now; };
  // addHooks runs before the hooks are installed, so a subclass can add hooks or replace getTime.
  addHooks(hooks);
  SetToolkitPlatform(hooks);
  SetHeadlessRendering(false);
  gltest::BeginFrame();
  SetDefaultFont(font);
  SetSkinPainter(skin);
  SetPartialRedraw(partialRedraw);
  InitWindowSystem();
  ResizeScreen(gltest::kWidth, gltest::kHeight);
  TheWindowSystem().running = true;
}

void PixelTest::TearDown() {
  if (!skin || !font)
    return;
  ShutdownWindowSystem();
  SetSkinPainter(nullptr);
  SetDefaultFont(nullptr);
  SetHeadlessRendering(true);
  ResetToolkitPlatform();
}

void PixelTest::full() {
  RequestFullRedraw();
  ASSERT_TRUE(RenderFrame());
  glFinish();
}

// Shifting right by 8 drops the low byte of PixelAt's value, leaving the 0xRRGGBB form the header
// documents.
uint32_t PixelTest::rgb(int x, int y) { return gltest::PixelAt(x, y) >> 8; }

// Both ranges are half-open: x1 and y1 are not counted.
int PixelTest::lit(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += rgb(x, y) != 0 ? 1 : 0;
  return n;
}

int PixelTest::bright(const Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t c = rgb(x, y);
      // A pixel counts when its channels sum to more than 480, an average above 160: (200, 150,
      // 140) sums to 490 and counts, while (160, 160, 160) sums to exactly 480 and does not.
      n += red(c) + green(c) + blue(c) > 3 * 160 ? 1 : 0;
    }
  return n;
}

void BackdropPixelTest::SetUp() {
  PixelTest::SetUp();
  if (IsSkipped())
    return;
  // 0xFF000000 in the 0xAABBGGRR layout is opaque black.
  back = new FlatWindow(kWinVisible, 0xFF000000u);
  back->setBounds(0, 0, 700, 500);
}

}  // namespace pixeltest
