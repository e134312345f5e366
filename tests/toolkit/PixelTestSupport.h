// Set-up for drawing tests checked in real pixels (Mesa under Xvfb): the
// generated font and skin loaded once per suite, a fresh window system
// drawing into the hidden GL window for every test, and probes of the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "GLTestContext.h"
#include "toolkit/Window.h"

class BitmapFont;
class SkinPainter;
struct ToolkitPlatform;

namespace pixeltest {

// A window whose client is one flat colour (0xAABBGGRR).
class FlatWindow : public Window {
 public:
  FlatWindow(uint32_t flags, uint32_t colour, Window* parent = nullptr)
      : Window(flags, parent), colour(colour) {}
  void draw() override;
  uint32_t colour;
};

class PixelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Skips the test when there is no display for OpenGL (fails it instead
  // where displayRequired is set).
  void SetUp() override;
  void TearDown() override;
  // Adds to or replaces the platform hooks before they are installed;
  // getTime already answers `now`.
  virtual void addHooks(ToolkitPlatform&) {}

  // Redraws the whole screen and waits for GL to finish.
  static void full();
  // A pixel as 0xRRGGBB.
  static uint32_t rgb(int x, int y);
  static int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
  static int red(uint32_t c) { return channel(c, 16); }
  static int green(uint32_t c) { return channel(c, 8); }
  static int blue(uint32_t c) { return channel(c, 0); }
  // Pixels of a rectangle that are not black.
  static int lit(int x0, int y0, int x1, int y1);
  // Pixels of a screen rectangle brighter than the dark background.
  static int bright(const Rect& r);

  static SkinPainter* skin;
  static BitmapFont* font;
  // What the clock answers during a test; SetUp sets it to startTime.
  static double now;
  double startTime = 50.0;
  bool partialRedraw = true;
  bool displayRequired = false;
};

// A PixelTest whose widgets sit in `back`, a flat black window of 700 x 500
// at the top left of layer 0.
class BackdropPixelTest : public PixelTest {
 protected:
  void SetUp() override;

  FlatWindow* back = nullptr;
};

}  // namespace pixeltest
