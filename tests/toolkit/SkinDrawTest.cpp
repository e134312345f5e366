// Drawing tests: the skin painter through OpenGL (Mesa under Xvfb).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "GLTestContext.h"
#include "../toolkitdata/PackBytes.h"
#include "SkinSheet.h"
#include "toolkit/FontDrawing.h"
#include "toolkit/SkinPainter.h"
#include "toolkitdata/BitmapFont.h"

namespace {

// Tests SkinPainter drawing through OpenGL. Pack files written with PackBytes supply known
// colours, gltest::BeginFrame starts each frame, and gltest::PixelAt probes the results.
// REQUIRE_GL skips a test when gltest::Open() fails. Small hand-made packs check border rows,
// corners, highlight blending and missing images. The last test draws the generated skin sheet and
// checks its parts against colours read from that same pack.
#define REQUIRE_GL()                          \
  if (!gltest::Open())                        \
  GTEST_SKIP() << "no display for OpenGL"

// kRow[y] colours row y of the border edge image, so a probe shows which image row landed on a
// pixel.
const uint32_t kRow[4] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 0)};
const uint32_t kCornerColor = Rgba(255, 0, 255);

// Border edge rows coloured from the inner side (row 0) outwards.
std::string WriteBorderPack() {
  // Image 1 is a 16 x 4 edge strip, image 17 a plain corner, and image 16 a corner whose only
  // distinct pixel is its top-left. The file goes to the test temp dir, and callers delete it as
  // soon as the painter is built.
  PackBytes file(3);
  file.image(16, 4, 1, [](int, int y) { return kRow[y]; });
  file.image(4, 4, 17, [](int, int) { return kCornerColor; });
  file.image(4, 4, 16, [](int x, int y) { return x == 0 && y == 0 ? Rgba(0, 255, 255) : Rgba(9, 9, 9); });
  const std::string path = testing::TempDir() + "border.pack";
  EXPECT_TRUE(file.writeTo(path));
  return path;
}

// With a 4-px border on 100..200 x 100..180, row 3 (yellow) lands on the outermost pixel of every
// edge and row 0 (red) on the innermost, e.g. x 199 and x 196 on the right. The corners take image
// 17's colour, and the interior stays black.
TEST(SkinDraw, ThickBorderEdgesTurnTheirInnerRowInward) {
  REQUIRE_GL();
  const std::string path = WriteBorderPack();
  SkinPainter painter(path.c_str());
  std::remove(path.c_str());
  gltest::BeginFrame();
  const Rect r{100, 100, 200, 180};
  painter.drawBorder(&r, kBorderFull);
  struct Probe {
    const char* where;
    int x, y;
    uint32_t color;
  } probes[] = {
      {"top outer", 150, 100, kRow[3]},    {"top inner", 150, 103, kRow[0]},
      {"bottom outer", 150, 179, kRow[3]}, {"bottom inner", 150, 176, kRow[0]},
      {"left outer", 100, 140, kRow[3]},   {"left inner", 103, 140, kRow[0]},
      {"right outer", 199, 140, kRow[3]},  {"right inner", 196, 140, kRow[0]},
      {"right second row", 197, 140, kRow[1]},
      {"top-left corner", 100, 100, kCornerColor}, {"bottom-right corner", 199, 179, kCornerColor},
      {"inside untouched", 150, 140, Rgba(0, 0, 0)},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    EXPECT_EQ(gltest::PixelAt(p.x, p.y), p.color);
  }
}

// Image 16's marked pixel appears at the outermost pixel of all four corners, so the image is
// mirrored per corner. (101, 101) shows the rest of the image, and the top edge is left black.
TEST(SkinDraw, FirstSetCornersAreMirroredIntoEachCorner) {
  REQUIRE_GL();
  const std::string path = WriteBorderPack();
  SkinPainter painter(path.c_str());
  std::remove(path.c_str());
  gltest::BeginFrame();
  const Rect r{100, 100, 200, 180};
  painter.drawBorder(&r, 0xF0);  // corners only; image 16's marked pixel is its top-left
  EXPECT_EQ(gltest::PixelAt(100, 100), Rgba(0, 255, 255));
  EXPECT_EQ(gltest::PixelAt(199, 100), Rgba(0, 255, 255));
  EXPECT_EQ(gltest::PixelAt(199, 179), Rgba(0, 255, 255));
  EXPECT_EQ(gltest::PixelAt(100, 179), Rgba(0, 255, 255));
  EXPECT_EQ(gltest::PixelAt(101, 101), Rgba(9, 9, 9));
  EXPECT_EQ(gltest::PixelAt(150, 100), Rgba(0, 0, 0));
}

// Column 10, on the edge, shows the outline shade, while column 12 already shows the fill shade.
// Afterwards the GL current colour sums to 4, i.e. white with full alpha.
TEST(SkinDraw, HighlightsBlendOverTheBackground) {
  REQUIRE_GL();
  const std::string path = WriteBorderPack();
  SkinPainter painter(path.c_str());
  std::remove(path.c_str());
  gltest::BeginFrame();
  const Rect r{10, 10, 50, 30};
  painter.drawHighlight(&r, 6);
  // Fill at alpha 128 over black inside, outline at alpha 192 at the edge.
  EXPECT_EQ(gltest::PixelAt(30, 20), Rgba(96, 96, 96));
  EXPECT_EQ(gltest::PixelAt(10, 20), Rgba(145, 145, 145));
  EXPECT_EQ(gltest::PixelAt(12, 20), Rgba(96, 96, 96));
  GLfloat color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_EQ(color[0] + color[1] + color[2] + color[3], 4.0f);  // ends white
}

// The pack holds only image 0, so the sheet's other image parts draw nothing. The title probe
// therefore matches the pixel at (5, 5), and the button middle matches the pixel just left of the
// button.
TEST(SkinDraw, MissingImagesDrawNothing) {
  REQUIRE_GL();
  PackBytes file(1);
  file.image(2, 2, 0, [](int, int) { return Rgba(1, 2, 3); });
  const std::string path = testing::TempDir() + "only_background.pack";
  ASSERT_TRUE(file.writeTo(path));
  SkinPainter painter(path.c_str());
  std::remove(path.c_str());
  gltest::BeginFrame();
  skinsheet::Draw(painter);
  // Only the tinted background tiles show, and the untextured parts.
  const auto pixels = gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  int lit = 0;
  // Counts pixels with any non-zero colour channel, stepping 4 bytes per RGBA pixel.
  for (size_t i = 0; i < pixels.size(); i += 4)
    lit += pixels[i] || pixels[i + 1] || pixels[i + 2];
  // Highlights and the rubber band are not images and do show.
  EXPECT_GT(lit, 0);
  EXPECT_EQ(gltest::PixelAt(skinsheet::kTitleProbeX, skinsheet::kTitleProbeY),
            gltest::PixelAt(5, 5));
  EXPECT_EQ(gltest::PixelAt(skinsheet::kButtonLeft + 40, skinsheet::kButtonTop + 10),
            gltest::PixelAt(skinsheet::kButtonLeft - 5, skinsheet::kButtonTop + 10));
}

BitmapFont* gLabelFont = nullptr;
// Draws a label in white into a 300 x 20 box at (x, y) with gLabelFont, which the generated-sheet
// test loads before drawing and destroys afterwards.
void Label(const char* text, int x, int y) {
  const Rect r{x, y, x + 300, y + 20};
  glColor4ub(255, 255, 255, 255);
  DrawBitmapText(gLabelFont, text, 0, 0x100, &r);
}

// The skin the build generates: every part lands where the sheet puts it.
TEST(SkinDraw, GeneratedSkinSheetShowsEachPartInPlace) {
  REQUIRE_GL();
  const std::string path = std::string(VARN_RES_DIR) + "/texturepack";
  // The expected colours come from the pack file itself, read independently.
  std::unique_ptr<TexturePack, void (*)(TexturePack*)> pack(TexturePack::create(),
                                                           [](TexturePack* p) { p->destroy(); });
  ASSERT_GT(pack->load(path.c_str()), 0);
  // Reads pixel (x, y) of pack image id from its rows of 4 bytes per pixel and returns it with
  // alpha forced to 255.
  auto imagePixel = [&](int id, int x, int y) {
    const TexturePackImage* im = pack->findImage(static_cast<uint32_t>(id));
    const uint8_t* p = &im->pixels[(static_cast<size_t>(y) * im->width + x) * 4];
    return Rgba(p[0], p[1], p[2], 255);
  };
  SkinPainter painter(path.c_str());
  gLabelFont = LoadBitmapFont((std::string(VARN_RES_DIR) + "/tessel.varnfont").c_str());
  gltest::BeginFrame();
  skinsheet::Draw(painter, Label);
  BitmapFont::destroy(gLabelFont);
  const int b = painter.borderWidth();
  // The probe coordinates below assume a 4-px border.
  ASSERT_EQ(b, 4);
  struct Probe {
    const char* where;
    int x, y;
    uint32_t color;
  } probes[] = {
      {"title bar row 7", skinsheet::kTitleProbeX, skinsheet::kFrameTop + b + 7,
       imagePixel(10, 0, 7)},
      {"frame outer edge", 200, skinsheet::kFrameTop, imagePixel(1, 5, 3)},
      {"frame inner edge", skinsheet::kFrameLeft + 3, 200, imagePixel(1, 5, 0)},
      {"line under the title", 200, skinsheet::kFrameTop + b + 22, imagePixel(1, 0, 0)},
      {"button middle", skinsheet::kButtonLeft + 40, skinsheet::kButtonTop + 10,
       imagePixel(4, 3, 10)},
      {"button left end", skinsheet::kButtonLeft + 2, skinsheet::kButtonTop + 10,
       imagePixel(6, 2, 10)},
      {"checked box centre", skinsheet::kCheckOnLeft + 2, skinsheet::kCheckOnTop + 6,
       imagePixel(13, 2, 6)},
      {"scroll track", skinsheet::kScrollLeft + 7, skinsheet::kScrollTop + 100,
       imagePixel(38, 7, 0)},
      {"scroll up arrow", skinsheet::kScrollLeft + 7, skinsheet::kScrollTop + 7,
       imagePixel(40, 7, 7)},
      // Tiles start at the client's top-left corner.
      {"client background", 250, 140,
       imagePixel(0, (250 - skinsheet::kFrameLeft - b) % 64, (140 - skinsheet::kFrameTop - 2 * b - 22) % 64)},
  };
  // The client background probe takes image 0 at the probe's offset from the client's top-left, at
  // frameLeft + b and frameTop + 2b + 22, taken modulo the 64-px tile.
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    EXPECT_EQ(gltest::PixelAt(p.x, p.y), p.color);
  }
  const auto pixels = gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  // The whole sheet is also written to skin_sheet.png.
  EXPECT_TRUE(gltest::WritePng("skin_sheet.png", gltest::kWidth, gltest::kHeight, pixels));
}

}  // namespace
