/*
 * Draws the sheet that the generated-font tests probe: for each style, four rows of 56 glyphs each
 * separated by a blank, and below them a framed wrapped and centred paragraph, inline style
 * escapes, a tab table, a shadowed title, right-aligned text and two "llll" probes. Every position
 * comes from the constants in FontSheet.h, so the test knows where to look. Coordinates are frame
 * pixels with y down, as gltest::BeginFrame's projection sets them.
 */
#include "FontSheet.h"

#include <GL/gl.h>

#include <string>

#include "core/Rect.h"
#include "toolkit/FontDrawing.h"
#include "toolkitdata/BitmapFont.h"

namespace fontsheet {

void Draw(BitmapFont* font) {
  glColor4ub(255, 255, 255, 255);
  // All 224 glyphs of each style, 56 to a row.
  for (int style = 0; style < 4; ++style) {
    for (int row = 0; row < 4; ++row) {
      std::string line;
      for (int i = 0; i < 56; ++i) {
        // Row 3, i 55 gives 32 + 168 + 55 = 255, so the four rows cover codes 32..255.
        const int code = 32 + row * 56 + i;
        line += static_cast<char>(code);  // '|' before a blank draws itself
        line += ' ';
      }
      // Row index style*4+row runs from 0 to 15; for style 3, row 3, top is 10 + 15*20 = 310.
      const Rect r{10, kGlyphTop + (style * 4 + row) * kRowHeight, 790, 600};
      // The style is chosen by a leading escape rather than by the style argument, which stays 0;
      // the text on the styles line shows |p plain, |b bold, |i italic and |o bold italic.
      static const char* const kEscape[4] = {"|p", "|b", "|i", "|o"};
      DrawBitmapText(font, (kEscape[style] + line).c_str(), 0, 0, &r);
    }
  }
  // With kGlyphTop 10 and kRowHeight 20, y = 10 + 320 + 8 = 338, just under the sixteenth glyph
  // row.
  const int y = kGlyphTop + 16 * kRowHeight + 8;
  // A wrapped, centred paragraph in a frame.
  const Rect para{10, y, 390, y + 110};
  glColor4ub(60, 60, 70, 255);
  glBegin(GL_LINE_LOOP);
  // Half-pixel offsets put the line loop on the centres of the rect's edge pixels, so every edge
  // is one crisp pixel wide.
  glVertex2f(para.left + 0.5f, para.top + 0.5f);
  glVertex2f(para.right - 0.5f, para.top + 0.5f);
  glVertex2f(para.right - 0.5f, para.bottom - 0.5f);
  glVertex2f(para.left + 0.5f, para.bottom - 0.5f);
  glEnd();
  glColor4ub(255, 255, 255, 255);
  DrawBitmapText(font,
                       "The quick brown fox jumps over the lazy dog. Pack my box with five dozen "
                       "liquor jugs: AV, To, Wa, y\xA1 (kerning pairs), 45\xA1 angles, "
                       "\x8E\x8F\x9A caf\x8E, na\x95ve. Wrapped and centred.",
                       0, kTextWrap | kTextCenter, &para);
  const Rect styles{410, y, 790, y + 20};
  DrawBitmapText(font, "Plain |bbold|p |iitalic|p |obold italic|p and a|xb", 0, 0, &styles);
  const Rect tabs{410, y + 22, 790, y + 58};
  DrawBitmapText(font, "Name\tSize\tType\nbitmap\t1024\tcollection", 0, kTextMultiLine, &tabs);
  const Rect shadow{410, y + 64, 790, y + 84};
  glColor4ub(255, 200, 80, 255);
  DrawBitmapText(font, "A shadowed title, centred both ways", 0, 0x156, &shadow);
  glColor4ub(255, 255, 255, 255);
  const Rect right{410, y + 86, 790, y + 106};
  DrawBitmapText(font, "Aligned right", 0, kTextRight, &right);
  const Rect probe{kProbeLeft, kProbeTop, kProbeLeft + 100, kProbeTop + 20};
  DrawBitmapText(font, "llll", 0, 0, &probe);
  const Rect probeBold{kProbeLeft + 100, kProbeTop, kProbeLeft + 200, kProbeTop + 20};
  // The style argument 1 draws the second probe bold; the test compares its ink with the plain
  // one.
  DrawBitmapText(font, "llll", 1, 0, &probeBold);
}

}  // namespace fontsheet
