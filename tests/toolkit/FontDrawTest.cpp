// Drawing tests of the bitmap font through OpenGL (Mesa under Xvfb), and the
// generated interface font.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "../toolkitdata/FontBytes.h"
#include "FontSheet.h"
#include "GLTestContext.h"
#include "toolkit/FontDrawing.h"
#include "toolkitdata/BitmapFont.h"

namespace {

// Skips the calling test, rather than failing it, when gltest::Open cannot make a context.
#define REQUIRE_GL()   \
  if (!gltest::Open()) \
  GTEST_SKIP() << "no display for OpenGL"

// Makes unique_ptr free fonts through BitmapFont::destroy instead of delete.
struct FontDeleter {
  void operator()(BitmapFont* f) const { BitmapFont::destroy(f); }
};
using FontPtr = std::unique_ptr<BitmapFont, FontDeleter>;

// Writes the synthetic font to a temporary file so it goes through LoadBitmapFont, the loader the
// generated-font tests use on a real file; the file is removed once loading returns.
FontPtr LoadSynthetic() {
  const std::vector<uint8_t> bytes = SyntheticFont().build();
  const std::string path = testing::TempDir() + "synthetic.varnfont";
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  FontPtr font(LoadBitmapFont(path.c_str()));
  std::remove(path.c_str());
  return font;
}

TEST(FontDraw, DrawsGlyphCoverageInTheCurrentColourWithAShadow) {
  REQUIRE_GL();
  FontPtr font = LoadSynthetic();
  ASSERT_TRUE(font);
  gltest::BeginFrame(100, 100, 100);
  glColor4ub(255, 255, 255, 255);
  // 'a' (alpha 97) at pen (10, 28): its 4 x 6 bitmap covers (10..13, 22..27).
  const Rect r{10, 20, 200, 60};
  // The return value is a width in pixels, 12 for "ab"; the next test checks that it matches
  // layoutText.
  EXPECT_EQ(DrawBitmapText(font.get(), "ab", 0, kTextShadow, &r), 12);
  const int a = 97, b = 98;
  // Source-over blending with rounding, as BeginFrame's GL_SRC_ALPHA/GL_ONE_MINUS_SRC_ALPHA does;
  // the synthetic glyphs' coverage is 97 for 'a' and 98 for 'b'.
  auto over = [](int alpha, int top, int under) { return (top * alpha + under * (255 - alpha) + 127) / 255; };
  // Shadow first (black at the glyph's alpha), then the text on top.
  const int shadowed = over(a, 0, 100);
  // Covered by both the glyph and its shadow, so white lands over 62: (24735 + 9796 + 127) / 255 =
  // 135.
  EXPECT_EQ(gltest::PixelAt(11, 24), Rgba(over(a, 255, shadowed), over(a, 255, shadowed),
                                          over(a, 255, shadowed)));
  // The glyph's top-left pixel gets no shadow, so it is white over the background: 159.
  EXPECT_EQ(gltest::PixelAt(10, 22), Rgba(over(a, 255, 100), over(a, 255, 100), over(a, 255, 100)));
  // One past the glyph's last column 13 and last row 27, so this pixel is reached only by a shadow
  // offset one pixel right and down.
  EXPECT_EQ(gltest::PixelAt(14, 28), Rgba(shadowed, shadowed, shadowed));  // shadow only
  const int bShadowed = over(b, 255, over(b, 0, 100));
  EXPECT_EQ(gltest::PixelAt(18, 24), Rgba(bShadowed, bShadowed, bShadowed));
  // Outside both glyphs and their shadows, so it keeps the clear colour.
  EXPECT_EQ(gltest::PixelAt(15, 23), Rgba(100, 100, 100));  // between the glyphs
  // The colour is left as the text colour.
  GLfloat color[4];
  // Only red is checked: after drawing the shadow in black, the white text colour must be current
  // again.
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_FLOAT_EQ(color[0], 1.0f);
}

TEST(FontDraw, MeasuresAsTheLayoutDoesAndDrawsNothingWithoutAFont) {
  const std::vector<uint8_t> bytes = SyntheticFont().build();
  FontPtr font(BitmapFont::readBytes(bytes.data(), bytes.size()));
  ASSERT_TRUE(font);
  // The page callback only returns 7u, so the packing step needs no context and this test runs
  // without a display.
  ASSERT_TRUE(font->pack(1024, [](FontPage&) { return 7u; }));
  const struct {
    const char* text;
    int flags;
    Rect rect;
  } cases[] = {{"ab", 0, {10, 20, 110, 60}}, {"x\ny", 4, {0, 0, 100, 40}}, {"aaa aaa", 0x18, {0, 0, 30, 40}},
               {"a\tb", 0, {0, 0, 100, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int widest = BitmapFont::layoutText(font.get(), c.text, 0, c.flags, &c.rect, nullptr);
    EXPECT_GT(widest, 0);
    // Measure-only drawing must give exactly the widest line that layoutText reports with no
    // output.
    EXPECT_EQ(DrawBitmapText(font.get(), c.text, 0, c.flags | kTextMeasureOnly, &c.rect), widest);
  }
  const Rect r{0, 0, 100, 40};
  // A null font draws nothing and returns 0.
  EXPECT_EQ(DrawBitmapText(nullptr, "a", 0, 0, &r), 0);
}

TEST(GeneratedFont, HoldsEveryGlyphInFourStyles) {
  REQUIRE_GL();
  FontPtr font(LoadBitmapFont((std::string(VARN_RES_DIR) + "/tessel.varnfont").c_str()));
  ASSERT_TRUE(font);
  EXPECT_EQ(BitmapFont::lineHeight(font.get()), 14);
  EXPECT_EQ(font->firstLineOffset(), 12);
  EXPECT_EQ(font->tabWidth(), 8);
  for (int style = 0; style < 4; ++style) {
    SCOPED_TRACE(style);
    EXPECT_TRUE(font->hasStyle(style));
    EXPECT_GT(font->glyph(style, ' ').advance[0], 0);
    for (int code = 33; code < 256; ++code) {
      if (code == 0x7F || code == 0xCA || code == 0xF0)
        continue;  // delete, the no-break space and the private Apple logo are blank
      SCOPED_TRACE(code);
      const FontGlyph& g = font->glyph(style, code);
      EXPECT_TRUE(g.width > 0 && g.height > 0);
      EXPECT_TRUE(g.flags & kPackPlaced);
      EXPECT_GT(g.advance[0], 0);
    }
    // The font's kerning is in the advance rows.
    const FontGlyph& capitalA = font->glyph(style, 'A');
    // advance is indexed by the following character minus 32, so advance[0] is the width before a
    // space, and 'A' before 'V' must be narrower.
    EXPECT_LT(capitalA.advance['V' - 32], capitalA.advance[0]);
  }
  // Capitals about 9 pixels high, descenders below the baseline.
  EXPECT_EQ(font->glyph(0, 'H').height, 9);
  EXPECT_EQ(font->glyph(0, 'H').yOffset, -9);
  // Height plus yOffset above 0 means the glyph reaches below the baseline.
  EXPECT_GT(font->glyph(0, 'g').height + font->glyph(0, 'g').yOffset, 0);
}

TEST(GeneratedFont, SheetShowsStylesAndText) {
  REQUIRE_GL();
  FontPtr font(LoadBitmapFont((std::string(VARN_RES_DIR) + "/tessel.varnfont").c_str()));
  ASSERT_TRUE(font);
  gltest::BeginFrame(32, 34, 38);
  fontsheet::Draw(font.get());
  const auto pixels = gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  EXPECT_TRUE(gltest::WritePng("font_sheet.png", gltest::kWidth, gltest::kHeight, pixels));
  // Ink of "llll" in plain and in bold: each stem is a bright column; bold has more ink.
  auto ink = [&](int left) {
    int sum = 0, brightest = 0;
    for (int y = fontsheet::kProbeTop; y < fontsheet::kProbeTop + 16; ++y)
      for (int x = left; x < left + 40; ++x) {
        // Rows are kWidth pixels of 4 bytes each; byte 0 is red, and white ink on the grey 32
        // background raises it.
        const int v = pixels[(static_cast<size_t>(y) * gltest::kWidth + x) * 4];
        sum += v - 32;
        brightest = std::max(brightest, v);
      }
    return std::make_pair(sum, brightest);
  };
  const auto plain = ink(fontsheet::kProbeLeft), bold = ink(fontsheet::kProbeLeft + 100);
  EXPECT_GE(plain.second, 200);
  // For example, plain ink of 1000 requires bold ink above 1250.
  EXPECT_GT(bold.first, plain.first * 5 / 4);
  // Nothing is drawn below the probe line.
  EXPECT_EQ(gltest::PixelAt(400, 590), Rgba(32, 34, 38));
  // The first glyph row (style 0) has ink, and so does the fourth style's last row.
  int firstRow = 0, lastRow = 0;
  for (int x = 10; x < 790; ++x) {
    // Six pixels into the first glyph row and into row 15, the last of the 16 rows; the loop
    // counts bright pixels.
    firstRow += pixels[(static_cast<size_t>(fontsheet::kGlyphTop + 6) * gltest::kWidth + x) * 4] > 128;
    lastRow += pixels[(static_cast<size_t>(fontsheet::kGlyphTop + 15 * fontsheet::kRowHeight + 6) * gltest::kWidth + x) * 4] > 128;
  }
  EXPECT_GT(firstRow, 20);
  EXPECT_GT(lastRow, 20);
}

TEST(GeneratedFont, DrawsEachGlyphsCoverageAtItsOffset) {
  REQUIRE_GL();
  const std::string path = std::string(VARN_RES_DIR) + "/tessel.varnfont";
  FontPtr font(LoadBitmapFont(path.c_str()));
  ASSERT_TRUE(font);
  // The same file read without packing keeps the glyph bitmaps to compare with.
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes;
  // Reads the whole file byte by byte into memory for readBytes.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  FontPtr source(BitmapFont::readBytes(bytes.data(), bytes.size()));
  ASSERT_TRUE(source);
  const struct {
    int style;
    const char* text;
  } cases[] = {{0, "H"}, {0, "g"}, {1, "W"}, {2, "f"}, {3, "\xA1"}, {0, "\x8E"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gltest::BeginFrame();
    const Rect r{100, 100, 300, 140};
    DrawBitmapText(font.get(), c.text, c.style, 0, &r);
    const FontGlyph& g = source->glyph(c.style, static_cast<uint8_t>(c.text[0]));
    ASSERT_GT(g.width * g.height, 0);
    // The pen starts at the rect's left and its baseline is firstLineOffset below the top; for
    // 'H', y0 = 100 + 12 - 9 = 103.
    const int x0 = r.left + g.xOffset, y0 = r.top + font->firstLineOffset() + g.yOffset;
    const auto drawn = gltest::ReadPixels(x0, y0, g.width, g.height);
    int worst = 0;
    for (int i = 0; i < g.width * g.height; ++i)
      worst = std::max(worst, std::abs(drawn[static_cast<size_t>(i) * 4] - g.pixels[static_cast<size_t>(i)]));
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
