/*
 * Loads a bitmap font from a little-endian byte image, packs its glyph pixels into texture pages,
 * and measures and lays out text with it. parse checks the image and fills the header metrics and
 * each style's glyphs; loadWith reads a file and then pack hands each non-empty glyph to
 * PackIntoPages and drops the pixel copies. The measuring functions all walk text through
 * nextGlyph, which consumes "|b", "|i", "|o", "|p" style codes and returns an advance that depends
 * on the following character. findLineBreak builds lines on it, and layoutText turns each line
 * into GlyphQuads.
 */
#include "toolkitdata/BitmapFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "core/RegularFile.h"

// Sections: reading, packing, measuring, layout.

namespace {

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened first so that shifting it into bit 31 is done on an unsigned value.
uint32_t GetU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes of 128 and up come back positive, so they index glyph tables rather than going negative.
uint8_t At(const char* text, int pos) { return static_cast<uint8_t>(text[pos]); }

}  // namespace

// ---- reading ----

BitmapFont::~BitmapFont() {
  if (!releaser_)
    return;  // names from an uploader without a releaser are not ours to delete
  for (FontPage& page : pages_)
    if (page.texture)
      releaser_(page.texture);
}

void BitmapFont::destroy(BitmapFont* font) { delete font; }

// A style counts as present when bit 0 of its trailer's fourth word is set; an index out of range
// is absent.
bool BitmapFont::hasStyle(int s) const {
  return s >= 0 && s < BitmapFontLayout::kStyles && (styles_[s].trailer[3] & 1) != 0;
}

// Per style, each glyph is a head of four 16-bit values, an advance row of run pairs, then width
// times height pixel bytes; a four-word trailer closes the style. pos never passes size, so the
// size - pos checks cannot wrap.
FontError BitmapFont::parse(const uint8_t* data, size_t size) {
  using namespace BitmapFontLayout;
  if (size < kHeaderSize)
    return FontError::kShortFile;
  firstLine_ = static_cast<int32_t>(GetU32(data));
  unused_ = GetU32(data + 4);
  lineHeight_ = static_cast<int32_t>(GetU32(data + 8));
  tabWidth_ = static_cast<int32_t>(GetU32(data + 12));
  size_t pos = kHeaderSize;
  for (Style& style : styles_) {
    for (FontGlyph& g : style.glyphs) {
      if (size - pos < kGlyphHeadSize)
        return FontError::kShortFile;
      const uint8_t* h = data + pos;
      const uint32_t w = GetU16(h), hh = GetU16(h + 2);
      g.width = static_cast<uint16_t>(w);
      g.height = static_cast<uint16_t>(hh);
      g.xOffset = static_cast<int16_t>(GetU16(h + 4));
      g.yOffset = static_cast<int16_t>(GetU16(h + 6));
      g.flags = kPackMayTurn;
      pos += kGlyphHeadSize;
      // The advance row: (value, run - 1) pairs filling exactly 224 bytes.
      int filled = 0;
      while (filled < kGlyphs) {
        if (size - pos < 2)
          return FontError::kShortFile;
        // A pair (6, 2) fills three entries with 6.
        const int run = data[pos + 1] + 1;
        // A run reaching past the row is refused rather than cut short.
        if (run > kGlyphs - filled)
          return FontError::kAdvanceOverrun;
        std::memset(&g.advance[filled], data[pos], static_cast<size_t>(run));
        filled += run;
        pos += 2;
      }
      if (w > static_cast<uint32_t>(kMaxGlyphSide) || hh > static_cast<uint32_t>(kMaxGlyphSide))
        return FontError::kGlyphTooLarge;
      // Both sides are bounded above, and the product is taken in 64 bits before it is compared
      // with what remains.
      const uint64_t bytes = uint64_t{w} * hh;
      if (bytes > size - pos)
        return FontError::kShortFile;
      if (bytes) {
        g.pixels.assign(data + pos, data + pos + bytes);
        pos += static_cast<size_t>(bytes);
      }
    }
    if (size - pos < kTrailerSize)
      return FontError::kShortFile;
    for (int i = 0; i < 4; ++i)
      style.trailer[i] = GetU32(data + pos + 4 * i);
    pos += kTrailerSize;
  }
  if (tabWidth_ <= 0 || tabWidth_ > kMaxTabWidth)
    return FontError::kBadTabWidth;
  // Bounded so that layout arithmetic on them cannot overflow.
  if (lineHeight_ <= 0 || lineHeight_ > kMaxLineHeight || firstLine_ < -kMaxLineHeight ||
      firstLine_ > kMaxLineHeight)
    return FontError::kBadLineMetrics;
  bool any = false;
  for (int s = 0; s < kStyles; ++s) {
    if (!hasStyle(s))
      continue;
    any = true;
    // Slot 0 is code 32; its advance is the tab unit in nextGlyph, so a zero there would make tabs
    // zero wide.
    if (styles_[s].glyphs[0].advance[0] <= 0)
      return FontError::kBadSpaceAdvance;
  }
  return any ? FontError::kNone : FontError::kNoStyle;
}

BitmapFont* BitmapFont::readBytes(const uint8_t* data, size_t size, FontError* error) {
  auto* font = new BitmapFont;
  const FontError e = font->parse(data, size);
  if (error)
    *error = e;
  // The error is stored even on success; a font that fails is deleted here and never returned.
  if (e != FontError::kNone) {
    delete font;
    return nullptr;
  }
  return font;
}

// ---- packing ----

bool BitmapFont::pack(int maxSide, const FontPageUploader& uploader) {
  PackItemList items;
  for (Style& style : styles_)
    for (FontGlyph& g : style.glyphs)
      if (g.width && g.height) {
        // Every glyph starts again as free to be turned by the packer.
        g.flags = kPackMayTurn;
        items.append(&g);
      }
  // A turned glyph's pixel at (row, col) lands at page column x + row, page row y + col. A glyph
  // whose pixel count no longer matches its size is skipped, which is the case for every non-empty
  // glyph once pack has cleared the pixels.
  auto copy = [](FontPage& page, PackItem* item) {
    const auto* g = static_cast<FontGlyph*>(item);
    if (g->pixels.size() != size_t{g->width} * g->height)
      return;
    const size_t pw = static_cast<size_t>(page.width);
    for (int row = 0; row < g->height; ++row)
      for (int col = 0; col < g->width; ++col) {
        const uint8_t a = g->pixels[static_cast<size_t>(row) * g->width + col];
        if (g->flags & kPackTurned)  // rows and columns exchanged
          page.pixels[(size_t{g->y} + col) * pw + g->x + row] = a;
        else
          page.pixels[(size_t{g->y} + row) * pw + g->x + col] = a;
      }
  };
  const int unplaced = PackIntoPages(&items, maxSide, 1, &pages_, copy, uploader);
  for (Style& style : styles_)
    for (FontGlyph& g : style.glyphs) {
      g.older = g.newer = nullptr;  // the pack list was temporary
      g.pixels.clear();
      g.pixels.shrink_to_fit();
    }
  // True only when every glyph found a place.
  return unplaced == 0;
}

BitmapFont* BitmapFont::loadWith(const char* path, int maxSide, const FontPageUploader& uploader,
                                 FontError* error, FontPageReleaser releaser) {
  FILE* f = OpenRegularFile(path, nullptr);  // never waits on a pipe or device
  if (!f) {
    if (error)
      *error = FontError::kShortFile;
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  // A read error ends the loop just as the end of the file does.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  BitmapFont* font = readBytes(bytes.data(), bytes.size(), error);
  if (!font) {
    LogToChannel(kLogError, "Toolkit", "The font \"%s\" was refused\n", path);
    return nullptr;
  }
  font->releaser_ = std::move(releaser);  // set first: a failed pack deletes what it made
  if (!font->pack(maxSide, uploader)) {
    if (error)
      *error = FontError::kGlyphsUnplaced;
    destroy(font);
    return nullptr;
  }
  return font;
}

// ---- measuring ----

int BitmapFont::lineHeight(const BitmapFont* font) { return font ? font->lineHeight_ : 0; }

// A missing style falls back to the first present one; 0 when none is present.
int BitmapFont::presentStyle(int style) const {
  if (hasStyle(style))
    return style;
  for (int s = 0; s < BitmapFontLayout::kStyles; ++s)
    if (hasStyle(s))
      return s;
  return 0;
}

// Style codes are case-insensitive; a code for a style the font lacks is consumed without changing
// the style. The terminator is not consumed, so calls at the end keep returning it.
int BitmapFont::nextGlyph(const BitmapFont* font, const char* text, int x, int* pos, int* style,
                          int* ch, int* next) {
  int p = *pos;
  while (At(text, p) == '|') {
    int s = -1;
    switch (At(text, p + 1) | 0x20) {
      case 'b': s = 1; break;
      case 'i': s = 2; break;
      case 'o': s = 3; break;
      case 'p': s = 0; break;
    }
    if (s < 0)
      break;  // a lone '|' is an ordinary character
    if (font->hasStyle(s))
      *style = s;
    p += 2;
  }
  const int c = At(text, p);
  *ch = c;
  *next = c ? At(text, p + 1) : 0;
  if (c)
    ++p;
  *pos = p;
  if (c == 0 || c == 13 || c == 10)
    return 0;
  const int st = (*style >= 0 && *style < BitmapFontLayout::kStyles) ? *style : 0;
  if (c == 9) {
    const int t = font->styles_[st].glyphs[0].advance[0] * font->tabWidth_;
    if (t <= 0)
      return 0;  // refused at load; never divide by it
    // The tab reaches the next multiple of t: with t 32 and x 40 it returns 24; with x -8 it
    // returns 8, landing on 0.
    return t - (((x % t) + t) % t);
  }
  // Other control characters take the space glyph's advances.
  const int code = c < 32 ? 32 : c;
  const FontGlyph& g = font->styles_[st].glyphs[code - 32];
  // The advance row is indexed by the following character; a following control character or the
  // end uses column 0.
  return *next < 32 ? g.advance[0] : g.advance[*next - 32];
}

// Returns 1 when a line ends before the text does (CR, LF or a wrap) and 0 at its end. A wrap
// breaks just after the last space or tab: with advances of 10 and width 35, "ab cd" gives
// lineWidth 20 and end 3. x for tabs is measured from the line's start.
int BitmapFont::findLineBreak(const BitmapFont* font, const char* text, int flags, int width,
                              int start, int style, int* lineWidth, int* end, int* styleAtEnd) {
  const bool wrap = (flags & kTextWrap) != 0;
  int pos = start, st = style, w = 0;
  bool breakSeen = false;
  int breakWidth = 0, breakPos = 0, breakStyle = 0;
  for (;;) {
    int ch = 0, next = 0;
    const int adv = nextGlyph(font, text, w, &pos, &st, &ch, &next);
    if (ch == 0 || ch == 13 || ch == 10) {
      *lineWidth = w;
      *end = pos;
      *styleAtEnd = st;
      return ch ? 1 : 0;
    }
    // Style codes before this character are already consumed, so a break here leaves them on this
    // line and passes their effect on through styleAtEnd.
    const int charPos = pos - 1;
    if (ch == ' ' || ch == 9) {
      breakSeen = true;
      breakWidth = w;
      breakPos = pos;
      breakStyle = st;
    }
    if (wrap && w + adv > width) {
      if (breakSeen) {
        *lineWidth = breakWidth;
        *end = breakPos;
        *styleAtEnd = breakStyle;
      } else if (w == 0) {
        // Wider than the whole width: it stays, alone on its line.
        *lineWidth = adv;
        *end = pos;
        *styleAtEnd = st;
      } else {
        *lineWidth = w;
        *end = charPos;
        *styleAtEnd = st;
      }
      return 1;
    }
    w += adv;
  }
}

// Width of the widest CR/LF-separated line, without wrapping; style codes carry across lines.
int BitmapFont::textWidth(const BitmapFont* font, const char* text, int style) {
  if (!font || !text)
    return 0;
  int pos = 0, st = style, w = 0, widest = 0;
  for (;;) {
    int ch = 0, next = 0;
    w += nextGlyph(font, text, w, &pos, &st, &ch, &next);
    widest = std::max(widest, w);
    if (ch == 0)
      return widest;
    if (ch == 13 || ch == 10)
      w = 0;
  }
}

// Counts lines with wrapping forced on; each line takes lineHeight_ + 2, so two lines at height 12
// give 28. Each line is measured starting from style.
int BitmapFont::textHeight(const BitmapFont* font, const char* text, int style, int flags,
                           int width) {
  if (!font || !text)
    return 0;
  int lines = 1, pos = 0;
  for (;;) {
    int lw = 0, end = 0, st = 0;
    if (!findLineBreak(font, text, flags | kTextWrap, width, pos, style, &lw, &end, &st))
      break;
    ++lines;
    pos = end;
  }
  return (font->lineHeight_ + 2) * lines;
}

// Returns the caret index nearest x: with pen 20 and an advance of 10, x 26 passes the middle 25
// and gives the index after the character, x 24 the one before it. Past the end it returns the
// text's length. Style codes are read starting from style 0.
int BitmapFont::charIndexAt(const BitmapFont* font, const char* text, int /*style*/, int x) {
  if (!font || !text)
    return 0;
  int pos = 0, st = 0, pen = 0;
  for (;;) {
    int ch = 0, next = 0;
    const int adv = nextGlyph(font, text, pen, &pos, &st, &ch, &next);
    if (ch == 0)
      return pos;
    if (pen + adv >= x)
      return x > (2 * pen + adv) / 2 ? pos : pos - 1;
    pen += adv;
  }
}

// ---- layout ----

GlyphQuad EmitGlyphQuad(int x, int y, const FontGlyph& g, const FontPage& page) {
  GlyphQuad q{};
  q.page = g.page;
  const float x0 = static_cast<float>(x + g.xOffset), y0 = static_cast<float>(y + g.yOffset);
  const float x1 = x0 + g.width, y1 = y0 + g.height;
  const float pu = 1.0f / static_cast<float>(page.width), pv = 1.0f / static_cast<float>(page.height);
  const float qx[4] = {x0, x1, x1, x0}, qy[4] = {y0, y0, y1, y1};
  std::copy(qx, qx + 4, q.x);
  std::copy(qy, qy + 4, q.y);
  const float u0 = static_cast<float>(g.x) * pu, v0 = static_cast<float>(g.y) * pv;
  if (g.flags & kPackTurned) {
    // Stored transposed: the texture's u runs down the screen, v across.
    const float u1 = static_cast<float>(g.x + g.height) * pu;
    const float v1 = static_cast<float>(g.y + g.width) * pv;
    const float qu[4] = {u0, u0, u1, u1}, qv[4] = {v0, v1, v1, v0};
    std::copy(qu, qu + 4, q.u);
    std::copy(qv, qv + 4, q.v);
  } else {
    const float u1 = static_cast<float>(g.x + g.width) * pu;
    const float v1 = static_cast<float>(g.y + g.height) * pv;
    const float qu[4] = {u0, u1, u1, u0}, qv[4] = {v0, v0, v1, v1};
    std::copy(qu, qu + 4, q.u);
    std::copy(qv, qv + 4, q.v);
  }
  return q;
}

// Returns the widest line's width in pixels and appends quads only when out is given and
// kTextMeasureOnly is clear. vOffset centres a single line height within the rectangle.
int BitmapFont::layoutText(const BitmapFont* font, const char* text, int style, int flags,
                           const Rect* rect, std::vector<GlyphQuad>* out) {
  if (!font || !text || !rect || rect->top >= rect->bottom || rect->left >= rect->right)
    return 0;
  if (font->pages_.empty())
    return 0;
  const int width = rect->right - rect->left;
  const int vOffset =
      (flags & kTextVCenter) ? std::max(0, (rect->bottom - rect->top - font->lineHeight_) / 2) : 0;
  if (flags & kTextWrap)
    flags |= kTextMultiLine;
  const bool multiLine = (flags & kTextMultiLine) != 0;
  const bool drawing = out && !(flags & kTextMeasureOnly);
  int st = font->presentStyle(style);
  int pos = 0, pen = rect->left, lineY = rect->top + font->firstLine_ + vOffset, widest = 0;
  bool done = false;
  while (!done) {
    const int lineStart = pos;
    int lineWidth = 0, end = 0, styleAtEnd = 0;
    findLineBreak(font, text, flags, width, pos, st, &lineWidth, &end, &styleAtEnd);
    int offset = 0;
    // An unwrapped line as wide as the rectangle or wider stays left-aligned instead of being
    // shifted left past the edge.
    const bool aligned = (flags & kTextWrap) || lineWidth < width;
    if ((flags & kTextCenter) && aligned)
      offset = (width - lineWidth) / 2;
    else if ((flags & kTextRight) && aligned)
      offset = width - lineWidth;
    while (pos < end) {
      int ch = 0, next = 0;
      const int adv = nextGlyph(font, text, pen, &pos, &st, &ch, &next);
      if (ch == 0)
        break;
      // Characters at or below 32 use the space slot and are never drawn (checked below).
      const FontGlyph& g = font->styles_[st].glyphs[std::max(ch, 32) - 32];
      // Only glyphs the packer placed on an existing page are drawn.
      if (drawing && ch > 32 && (g.flags & kPackPlaced) && g.page < font->pages_.size()) {
        const FontPage& page = font->pages_[g.page];
        if (flags & kTextShadow) {
          // The shadow goes in first, one pixel right and down, so the glyph drawn after it covers
          // it.
          out->push_back(EmitGlyphQuad(pen + offset + 1, lineY + 1, g, page));
          out->back().shadow = true;
        }
        out->push_back(EmitGlyphQuad(pen + offset, lineY, g, page));
      }
      pen += adv;
      // A single line stops once the pen passes the right edge; that last glyph is already
      // emitted.
      if (!multiLine && pen + offset > rect->right) {
        done = true;
        break;
      }
    }
    if (At(text, pos) == 0 || pos == lineStart)
      done = true;  // the end of the text (or no progress, which cannot happen)
    // The width excludes the alignment offset.
    widest = std::max(widest, pen - rect->left);
    if (multiLine) {
      pen = rect->left;
      lineY += font->lineHeight_;
      // Lines stop once the next line's top passes the bottom; the line that straddles the bottom
      // is still laid out.
      if (lineY > rect->bottom)
        done = true;
    }
  }
  return widest;
}
