// Assembles font-file bytes by hand from the file layout, for a tiny
// synthetic font and malformed variants of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LittleEndianBytes.h"

struct FontBytes : LittleEndianBytes {
  void header(int firstLine, int lineHeight, int tabWidth) {
    u32(static_cast<uint32_t>(firstLine));
    u32(0);
    u32(static_cast<uint32_t>(lineHeight));
    u32(static_cast<uint32_t>(tabWidth));
  }
  // A glyph record; the advance row is run-length coded here, runs of at most 256.
  void glyph(int w, int h, int xoff, int yoff, const std::vector<int8_t>& advance, uint8_t alpha) {
    u16(static_cast<uint32_t>(w));
    u16(static_cast<uint32_t>(h));
    u16(static_cast<uint16_t>(xoff));
    u16(static_cast<uint16_t>(yoff));
    size_t i = 0;
    while (i < advance.size()) {
      size_t run = 1;
      while (i + run < advance.size() && advance[i + run] == advance[i] && run < 256) ++run;
      bytes.push_back(static_cast<uint8_t>(advance[i]));
      bytes.push_back(static_cast<uint8_t>(run - 1));
      i += run;
    }
    bytes.insert(bytes.end(), static_cast<size_t>(w) * h, alpha);
  }
  void trailer(bool present) {
    u32(0);
    u32(0);
    u32(0);
    u32(present ? 1 : 0);
  }
};

// The synthetic test font: line height 10, first line 8, tab width 4.
// Style s (0, 1, 3 present; 2 absent) has glyphs (4 + s) x 6 at offset
// (0, -6) and advance 6 + s, except: the space is empty; 'A' before 'V'
// advances 4; 'W' advances 40 (a glyph wider than narrow rectangles).
struct SyntheticFont {
  int firstLine = 8, lineHeight = 10, tabWidth = 4;
  bool present[4] = {true, true, false, true};
  int spaceAdvance = 6;
  // Lets a test replace one glyph record (style, code) with its own bytes.
  std::function<bool(FontBytes&, int style, int code)> override;

  std::vector<uint8_t> build() const {
    FontBytes f;
    f.header(firstLine, lineHeight, tabWidth);
    for (int s = 0; s < 4; ++s) {
      for (int code = 32; code < 256; ++code) {
        if (override && override(f, s, code)) continue;
        std::vector<int8_t> adv(224, static_cast<int8_t>(6 + s));
        if (code == 32) {
          std::fill(adv.begin(), adv.end(), static_cast<int8_t>(spaceAdvance));
          f.glyph(0, 0, 0, 0, adv, 0);
          continue;
        }
        if (code == 'A') adv['V' - 32] = 4;
        if (code == 'W') std::fill(adv.begin(), adv.end(), static_cast<int8_t>(40));
        f.glyph(4 + s, 6, 0, -6, adv, static_cast<uint8_t>(code));
      }
      f.trailer(present[s]);
    }
    return f.bytes;
  }
};
