// The interface font ("res/tessel.varnfont"): four styles of 224 glyphs for
// the character codes 32-255, each glyph with its own advance before every
// possible next character (pair kerning). Glyph bitmaps live in a few alpha
// texture pages. Text is laid out into glyph quads here, without OpenGL;
// the toolkit makes the page textures and draws the quads (FontDrawing.h).
// Text bytes are unsigned throughout: codes 128-255 index glyphs 96-223.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Rect.h"
#include "toolkitdata/RectPacker.h"

// File layout, all little-endian: a 16-byte header (int32 first-line offset,
// u32 unused, int32 line height, int32 tab width in spaces), then four style
// blocks of 224 glyph records and a 16-byte trailer (word 3 bit 0: present).
// A glyph record: u16 width, u16 height, int16 x offset, int16 y offset, the
// advance row as (value, run - 1) byte pairs until 224 bytes, then
// width x height alpha bytes, rows top-down.
namespace BitmapFontLayout {
constexpr size_t kHeaderSize = 16;
constexpr size_t kGlyphHeadSize = 8;
constexpr size_t kTrailerSize = 16;
constexpr int kStyles = 4;
constexpr int kGlyphs = 224;       // codes 32..255
constexpr int kFirstCode = 32;
constexpr int kMaxGlyphSide = 256; // larger glyphs are refused
constexpr int kMaxLineHeight = 1024; // line height 1..1024, first-line offset within +-1024
constexpr int kMaxTabWidth = 256;    // tab width 1..256 spaces
}  // namespace BitmapFontLayout

// Why a font file was refused.
enum class FontError {
  kNone,
  kShortFile,         // the file ends inside a record
  kAdvanceOverrun,    // an advance row's runs pass its 224th byte
  kGlyphTooLarge,     // a glyph wider or taller than kMaxGlyphSide
  kBadTabWidth,       // the tab width is not 1..kMaxTabWidth
  kBadLineMetrics,    // line height or first-line offset out of range
  kBadSpaceAdvance,   // a present style's space advances by 0 or less
  kNoStyle,           // no style is marked present
  kGlyphsUnplaced,    // the glyphs do not fit the texture pages
};

// TextFlags of layoutText and DrawBitmapText.
enum TextFlags : int {
  kTextMultiLine = 4,      // line breaks start new lines
  kTextWrap = 8,           // word wrap (implies multi-line)
  kTextCenter = 0x10,      // centre each line
  kTextRight = 0x20,       // align each line right
  kTextVCenter = 0x40,     // centre one line vertically
  kTextShadow = 0x100,     // black drop shadow at (+1, +1)
  kTextMeasureOnly = 0x200 // no drawing
};

struct FontGlyph : PackItem {
  std::vector<uint8_t> pixels;  // alpha until upload
  int xOffset = 0;              // bitmap offset from the pen
  int yOffset = 0;              // bitmap offset from the line's y
  int8_t advance[224] = {};     // advance before next char 32 + k; [0] also for controls and the end
};

struct FontPage {
  int width = 0;
  int height = 0;
  uint32_t texture = 0;
  std::vector<uint8_t> pixels;  // alpha while the page is filled
};

// One glyph quad of laid-out text: vertices top-left, top-right,
// bottom-right, bottom-left.
struct GlyphQuad {
  int page;
  bool shadow;  // drawn in black with the text's alpha
  float x[4], y[4], u[4], v[4];
};

// Makes the texture of one finished page; returns its name.
using FontPageUploader = std::function<uint32_t(FontPage& page)>;
// Deletes a page texture that the uploader made, when the font goes.
using FontPageReleaser = std::function<void(uint32_t texture)>;

class BitmapFont {
 public:
  // Reads the file and packs the glyphs into pages at most maxSide square,
  // each handed to uploader, then frees the glyph pixels; the font hands
  // its page textures to releaser (when given) as it goes. Null when the
  // file is missing or refused (logged).
  static BitmapFont* loadWith(const char* path, int maxSide, const FontPageUploader& uploader,
                              FontError* error = nullptr, FontPageReleaser releaser = FontPageReleaser());
  // Parses a whole file image without packing; null on failure.
  static BitmapFont* readBytes(const uint8_t* data, size_t size, FontError* error = nullptr);
  // Packs the glyphs into pages handed to uploader (once per font); false
  // when some do not fit.
  bool pack(int maxSide, const FontPageUploader& uploader);
  // Null-safe; releases the page textures and deletes the font.
  static void destroy(BitmapFont* font);

  // Lays text out into rect from style 0-3, appending glyph quads to out
  // (may be null; none with kTextMeasureOnly); returns the width of the
  // widest line.
  static int layoutText(const BitmapFont* font, const char* text, int style, int flags,
                        const Rect* rect, std::vector<GlyphQuad>* out);
  // The header's line height; 0 for a null font.
  static int lineHeight(const BitmapFont* font);
  // The widest line (broken at CR and LF only); 0 for null or empty text.
  static int textWidth(const BitmapFont* font, const char* text, int style);
  // (line height + 2) x the number of lines of text wrapped to width.
  static int textHeight(const BitmapFont* font, const char* text, int style, int flags, int width);
  // The character boundary nearest to x, measuring the text as one line.
  static int charIndexAt(const BitmapFont* font, const char* text, int style, int x);
  // Measures one line from start; 1 when it ended at a break, 0 at the end of the text.
  static int findLineBreak(const BitmapFont* font, const char* text, int flags, int width,
                           int start, int style, int* lineWidth, int* end, int* styleAtEnd);
  // Consumes the style escapes and one character at *pos; returns its advance
  // at pen position x.
  static int nextGlyph(const BitmapFont* font, const char* text, int x, int* pos, int* style,
                       int* ch, int* next);

  // Whether style s (0-3) is present.
  bool hasStyle(int s) const;
  const FontGlyph& glyph(int style, int code) const { return styles_[style].glyphs[code - 32]; }
  const std::vector<FontPage>& pages() const { return pages_; }
  int firstLineOffset() const { return firstLine_; }
  int tabWidth() const { return tabWidth_; }

 private:
  BitmapFont() = default;
  ~BitmapFont();
  FontError parse(const uint8_t* data, size_t size);
  int presentStyle(int style) const;

  struct Style {
    FontGlyph glyphs[224];
    uint32_t trailer[4] = {};
  };
  int firstLine_ = 0;
  uint32_t unused_ = 0;
  int lineHeight_ = 0;
  int tabWidth_ = 0;
  Style styles_[4];
  std::vector<FontPage> pages_;
  FontPageReleaser releaser_;  // deletes the page textures; empty: not ours
};

// The four vertices of one glyph at pen (x, y) on its page.
GlyphQuad EmitGlyphQuad(int x, int y, const FontGlyph& glyph, const FontPage& page);
