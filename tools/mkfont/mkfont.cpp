// Rasterises DejaVu Sans (plain, bold, oblique, bold oblique) with FreeType
// into the interface font file: glyphs for the character codes 32-255 of the
// game character set (Mac OS Roman), each with an advance row holding the
// font's kerning against every following character.
//
// Usage: mkfont DEJAVU_FOLDER OUTPUT
#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/CharMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/LittleEndianBytes.h"

namespace {

constexpr int kPixelSize = 12;   // em size: about 9-pixel capitals, 14-pixel lines
constexpr int kTabWidth = 8;     // spaces per tab stop
const char* const kFaces[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                               "DejaVuSans-BoldOblique.ttf"};

// The Unicode code point of each game character 32-255: the built-in table
// of the character map (Mac OS Roman in its form before the euro sign).
std::vector<uint32_t> CharacterTable() {
  std::vector<uint32_t> table(256, 0);
  for (int c = 32; c < 256; ++c) table[c] = BuiltInGameChar(static_cast<uint8_t>(c));
  return table;
}

struct Glyph {
  int width = 0, height = 0, xoff = 0, yoff = 0;
  std::vector<uint8_t> alpha;
  int8_t advance[224] = {};
};

struct Style {
  Glyph glyphs[224];
};


int8_t ClampAdvance(long v) { return static_cast<int8_t>(std::clamp<long>(v, -128, 127)); }

Style Rasterise(FT_Face face, const std::vector<uint32_t>& table) {
  Style style;
  FT_UInt index[256] = {};
  for (int c = 32; c < 256; ++c) index[c] = c == 0x7F ? 0 : FT_Get_Char_Index(face, table[c]);
  const FT_Int32 load = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;  // the font's own hints: crisp stems
  long advances[256] = {};
  for (int c = 32; c < 256; ++c)
    if (index[c] && FT_Load_Glyph(face, index[c], load) == 0)
      advances[c] = (face->glyph->advance.x + 32) >> 6;
  const long space = advances[32];
  for (int c = 32; c < 256; ++c) {
    Glyph& g = style.glyphs[c - 32];
    if (!index[c]) {
      std::fill(g.advance, g.advance + 224, ClampAdvance(space));  // no glyph: a blank
      continue;
    }
    if (FT_Load_Glyph(face, index[c], load | FT_LOAD_RENDER) != 0) {
      std::fprintf(stderr, "mkfont: cannot render U+%04X\n", table[c]);
      std::exit(1);
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (c != 32 && bm.width && bm.rows) {
      g.width = static_cast<int>(bm.width);
      g.height = static_cast<int>(bm.rows);
      g.xoff = face->glyph->bitmap_left;
      g.yoff = -face->glyph->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        const uint8_t* src = bm.buffer + static_cast<long>(row) * bm.pitch;
        g.alpha.insert(g.alpha.end(), src, src + bm.width);
      }
    }
    for (int k = 0; k < 224; ++k) {
      long kern = 0;
      FT_Vector delta;
      // Unfitted kerning rounded to whole pixels: grid fitting drops the
      // sub-pixel pairs (A before V) that matter most at this size.
      if (index[32 + k] &&
          FT_Get_Kerning(face, index[c], index[32 + k], FT_KERNING_UNFITTED, &delta) == 0)
        kern = (delta.x + 32) >> 6;
      g.advance[k] = ClampAdvance(advances[c] + kern);
    }
  }
  return style;
}

void WriteGlyph(std::vector<uint8_t>& out, const Glyph& g) {
  Put16(out, static_cast<uint32_t>(g.width));
  Put16(out, static_cast<uint32_t>(g.height));
  Put16(out, static_cast<uint16_t>(g.xoff));
  Put16(out, static_cast<uint16_t>(g.yoff));
  int i = 0;
  while (i < 224) {
    int run = 1;
    while (i + run < 224 && g.advance[i + run] == g.advance[i] && run < 256) ++run;
    out.push_back(static_cast<uint8_t>(g.advance[i]));
    out.push_back(static_cast<uint8_t>(run - 1));
    i += run;
  }
  out.insert(out.end(), g.alpha.begin(), g.alpha.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkfont DEJAVU_FOLDER OUTPUT\n");
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "mkfont: FreeType did not start\n");
    return 1;
  }
  const std::vector<uint32_t> table = CharacterTable();
  std::vector<uint8_t> out;
  int ascender = 0, height = 0;
  std::vector<Style> styles;
  for (int s = 0; s < 4; ++s) {
    const std::string path = std::string(argv[1]) + "/" + kFaces[s];
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
      std::fprintf(stderr, "mkfont: cannot open %s\n", path.c_str());
      return 1;
    }
    if (s == 0) {
      ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
      height = static_cast<int>((face->size->metrics.height + 63) >> 6);
    }
    styles.push_back(Rasterise(face, table));
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  Put32(out, static_cast<uint32_t>(ascender));  // the first line's y is its baseline
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(height));
  Put32(out, kTabWidth);
  for (const Style& style : styles) {
    for (const Glyph& g : style.glyphs) WriteGlyph(out, g);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 1);  // present
  }
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "mkfont: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
