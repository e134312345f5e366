/*
 * Tests BitmapFont against synthetic font images built by SyntheticFont and FontBytes: reading and
 * validating the bytes, packing glyphs into texture pages and releasing them, and the text
 * functions. MakeFont builds a default spec, reads it, and packs it with an uploader that names
 * each page 7. The tests then walk text through its style escapes and pair advances, measure
 * widths and wrapped heights, find line breaks and character positions, and check the quads that
 * layoutText emits. The malformed-file cases expect readBytes to return null and to report a
 * specific FontError.
 */
#include "toolkitdata/BitmapFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FontBytes.h"

// Names the errors in failure messages.
void PrintTo(FontError e, std::ostream* os) {
  // The names are indexed by the enum's value, so their order must follow the FontError
  // enumerators.
  static const char* const kNames[] = {
      "kNone",        "kShortFile",       "kAdvanceOverrun", "kGlyphTooLarge", "kBadTabWidth",
      "kBadLineMetrics", "kBadSpaceAdvance", "kNoStyle",     "kGlyphsUnplaced"};
  *os << kNames[static_cast<int>(e)];
}

namespace {

// Lets unique_ptr free fonts through BitmapFont::destroy.
struct FontDeleter {
  void operator()(BitmapFont* f) const { BitmapFont::destroy(f); }
};
using FontPtr = std::unique_ptr<BitmapFont, FontDeleter>;

FontPtr MakeFont(const SyntheticFont& spec = SyntheticFont()) {
  const std::vector<uint8_t> bytes = spec.build();
  // Presetting a failure value means a readBytes call that never writes the error also fails the
  // check below.
  FontError error = FontError::kShortFile;
  FontPtr font(BitmapFont::readBytes(bytes.data(), bytes.size(), &error));
  EXPECT_EQ(error, FontError::kNone);
  if (font) {
    EXPECT_TRUE(font->pack(1024, [](FontPage&) { return 7u; }));
  }
  return font;
}

// Reads text character by character: "ch/style/advance" per character.
std::string Walk(const BitmapFont* font, const char* text) {
  std::string out;
  int pos = 0, style = 0, x = 0;
  for (;;) {
    int ch = 0, next = 0;
    // nextGlyph moves pos past any escapes and the character, updates style, and returns the
    // advance given the following character. The pen x is passed so that a tab can reach its stop.
    // A returned ch of 0 marks the end of the text.
    const int adv = BitmapFont::nextGlyph(font, text, x, &pos, &style, &ch, &next);
    if (ch == 0)
      return out;
    out += std::string(1, static_cast<char>(ch)) + "/" + std::to_string(style) + "/" +
           std::to_string(adv) + " ";
    // The walk accumulates x so that tabs are measured from the line start. In "a\tb", 'a' leaves
    // x at 6, and with 6-pixel spaces and a tab width of 4 the next stop is 24, so the tab
    // advances 18.
    x += adv;
  }
}

TEST(BitmapFontRead, ReadsTheHeaderGlyphsAndStyles) {
  FontPtr font = MakeFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(BitmapFont::lineHeight(font.get()), 10);
  EXPECT_EQ(BitmapFont::lineHeight(nullptr), 0);
  EXPECT_EQ(font->firstLineOffset(), 8);
  EXPECT_EQ(font->tabWidth(), 4);
  // Style 2 is absent from the default spec, while styles 0, 1 and 3 are present.
  EXPECT_TRUE(font->hasStyle(0));
  EXPECT_TRUE(font->hasStyle(1));
  EXPECT_FALSE(font->hasStyle(2));
  EXPECT_TRUE(font->hasStyle(3));
  const FontGlyph& a = font->glyph(1, 'a');
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.height, 6);
  EXPECT_EQ(a.yOffset, -6);
  EXPECT_EQ(a.advance[0], 7);
  // Advances are indexed by the following character minus 32, so entry 'V' - 32 holds the pair
  // advance of 'A' before 'V'.
  EXPECT_EQ(font->glyph(0, 'A').advance['V' - 32], 4);
  EXPECT_EQ(font->glyph(0, 'A').advance['W' - 32], 6);
  EXPECT_EQ(font->pages().size(), 1u);
  EXPECT_EQ(font->pages()[0].texture, 7u);
  // Packing marks every glyph it places, including the glyph for the last code in the last style.
  EXPECT_TRUE(font->glyph(3, 0xFF).flags & kPackPlaced);
}

TEST(BitmapFontRead, RefusesMalformedFiles) {
  struct Case {
    const char* name;
    std::function<void(SyntheticFont&)> change;
    size_t cut;
    FontError error;
  };
  // cut is the number of bytes dropped from the end of the built image, and ~size_t{0} empties the
  // image entirely.
  const Case cases[] = {
      {"empty file", nullptr, ~size_t{0}, FontError::kShortFile},
      {"cut inside the header", nullptr, 10, FontError::kShortFile},
      {"cut inside the last trailer", nullptr, 1, FontError::kShortFile},
      {"cut inside the pixels of the last glyph", nullptr, 17, FontError::kShortFile},
      {"advance runs overrun the row",
       [](SyntheticFont& f) {
         // An override replaces the record of one glyph (style 0, 'x' here) and returns true. For
         // every other glyph it returns false, which leaves the default record in place.
         f.override = [](FontBytes& b, int s, int code) {
           if (s != 0 || code != 'x') return false;
           b.u16(1); b.u16(1); b.u16(0); b.u16(0);
           b.bytes.insert(b.bytes.end(), {6, 222, 6, 1});  // 223 + 2 bytes
           b.bytes.push_back(255);
           return true;
         };
       },
       0, FontError::kAdvanceOverrun},
      {"glyph larger than a page",
       [](SyntheticFont& f) {
         f.override = [](FontBytes& b, int s, int code) {
           if (s != 0 || code != 'x') return false;
           b.glyph(300, 1, 0, 0, std::vector<int8_t>(224, 6), 1);
           return true;
         };
       },
       0, FontError::kGlyphTooLarge},
      {"huge glyph sizes with no pixels",
       [](SyntheticFont& f) {
         f.override = [](FontBytes& b, int s, int code) {
           if (s != 3 || code != 255) return false;
           b.u16(0xFFFF); b.u16(0xFFFF); b.u16(0); b.u16(0);
           b.bytes.insert(b.bytes.end(), {6, 223});
           return true;
         };
       },
       0, FontError::kGlyphTooLarge},
      {"tab width zero", [](SyntheticFont& f) { f.tabWidth = 0; }, 0, FontError::kBadTabWidth},
      {"tab width negative", [](SyntheticFont& f) { f.tabWidth = -4; }, 0, FontError::kBadTabWidth},
      {"tab width too large", [](SyntheticFont& f) { f.tabWidth = 257; }, 0,
       FontError::kBadTabWidth},
      {"line height zero", [](SyntheticFont& f) { f.lineHeight = 0; }, 0,
       FontError::kBadLineMetrics},
      {"line height huge", [](SyntheticFont& f) { f.lineHeight = 0x72000000; }, 0,
       FontError::kBadLineMetrics},
      {"first-line offset far below", [](SyntheticFont& f) { f.firstLine = -5000; }, 0,
       FontError::kBadLineMetrics},
      {"space advance zero", [](SyntheticFont& f) { f.spaceAdvance = 0; }, 0,
       FontError::kBadSpaceAdvance},
      {"space advance negative", [](SyntheticFont& f) { f.spaceAdvance = -3; }, 0,
       FontError::kBadSpaceAdvance},
      {"no style present",
       [](SyntheticFont& f) { f.present[0] = f.present[1] = f.present[2] = f.present[3] = false; },
       0, FontError::kNoStyle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticFont spec;
    if (c.change)
      c.change(spec);
    std::vector<uint8_t> bytes = spec.build();
    // Truncates the image to the case's length before reading it.
    bytes.resize(c.cut == ~size_t{0} ? 0 : bytes.size() - c.cut);
    // Starting from kNone means a matching error proves that readBytes itself set the value.
    FontError error = FontError::kNone;
    EXPECT_EQ(BitmapFont::readBytes(bytes.data(), bytes.size(), &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

TEST(BitmapFontRead, LoadFailsForAMissingFile) {
  const std::string missing = testing::TempDir() + "nonexistent/font";
  // A path that cannot be opened yields null.
  EXPECT_EQ(BitmapFont::loadWith(missing.c_str(), 1024, [](FontPage&) { return 1u; }), nullptr);
}

// The page textures go to the releaser given with them when the font goes,
// and only then; a font loaded without one leaves its names alone.
TEST(BitmapFontRead, ReleasesThePageTexturesOnlyToItsReleaser) {
  const std::string path = testing::TempDir() + "released.varnfont";
  const std::vector<uint8_t> bytes = SyntheticFont().build();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  uint32_t next = 40;
  // Each page gets the next name, 41, 42 and so on, so the names that were made are exactly 41
  // through next.
  const FontPageUploader uploader = [&next](FontPage&) { return ++next; };
  std::vector<uint32_t> released;
  BitmapFont* font = BitmapFont::loadWith(path.c_str(), 64, uploader, nullptr,
                                          [&released](uint32_t name) { released.push_back(name); });
  ASSERT_NE(font, nullptr);
  ASSERT_FALSE(font->pages().empty());
  EXPECT_TRUE(released.empty());
  // Pages are released only at destroy, once each, in the order they were created.
  BitmapFont::destroy(font);
  std::vector<uint32_t> made;
  for (uint32_t name = 41; name <= next; ++name) made.push_back(name);
  EXPECT_EQ(released, made);
  released.clear();
  // Without a releaser, destroying the font hands no names to the earlier callback.
  BitmapFont::destroy(BitmapFont::loadWith(path.c_str(), 64, uploader));
  EXPECT_TRUE(released.empty());
  std::remove(path.c_str());
}

TEST(BitmapFontText, ReadsStyleEscapesAndPairAdvances) {
  FontPtr font = MakeFont();
  struct Case {
    const char* text;
    const char* walk;
  } cases[] = {
      {"a|bb", "a/0/6 b/1/7 "},
      {"a|xb", "a/0/6 |/0/6 x/0/6 b/0/6 "},
      {"|Bb|pa", "b/1/7 a/0/6 "},
      {"|ib", "b/0/6 "},           // italic is absent: consumed, no change
      {"|ob|Pa", "b/3/9 a/0/6 "},
      {"a|", "a/0/6 |/0/6 "},
      {"AV", "A/0/4 V/0/6 "},      // 'A' before 'V' is entry 54
      {"VA", "V/0/6 A/0/6 "},
      {"A\x01", "A/0/6 \x01/0/6 "}, // control characters count as a space
      {"a\tb", "a/0/6 \t/0/18 b/0/6 "},
      {"x\r\ny", "x/0/6 \r/0/0 \n/0/0 y/0/6 "},
      {"\xE9\xFF", "\xE9/0/6 \xFF/0/6 "},  // codes above 127 are glyphs, not negative indices
  };
  // The walk's style numbers show "|b" and "|B" selecting style 1, "|o" style 3, and "|p" and "|P"
  // plain. An unknown escape such as "|x", or a trailing '|', is read as literal characters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Walk(font.get(), c.text), c.walk);
  }
}

TEST(BitmapFontText, MeasuresWidthsByLine) {
  FontPtr font = MakeFont();
  // textWidth returns the widest line. "AV" is 4 + 6 = 10 because of the pair advance, and "|babc"
  // is three bold glyphs of 7, giving 21.
  EXPECT_EQ(BitmapFont::textWidth(font.get(), "AV", 0), 10);
  EXPECT_EQ(BitmapFont::textWidth(font.get(), "abc\nab", 0), 18);
  EXPECT_EQ(BitmapFont::textWidth(font.get(), "|babc", 0), 21);
  // The CR starts a new line, so the tab goes from 0 to the stop at 24, and 'c' adds 6, giving 30.
  EXPECT_EQ(BitmapFont::textWidth(font.get(), "ab\r\tc", 0), 30);  // tab relative to the line
  EXPECT_EQ(BitmapFont::textWidth(font.get(), "", 0), 0);
  EXPECT_EQ(BitmapFont::textWidth(nullptr, "abc", 0), 0);
  EXPECT_EQ(BitmapFont::textWidth(font.get(), nullptr, 0), 0);
}

// Each line counts 12 here, and empty text still has one line. CR and LF each break a line, so
// "a\r\nb" gives three lines.
TEST(BitmapFontText, CountsWrappedLinesForTheHeight) {
  FontPtr font = MakeFont();
  struct Case {
    const char* text;
    int width, height;
  } cases[] = {
      {"", 100, 12},
      {"a\n", 100, 24},
      {"a\r\nb", 100, 36},
      {"aaaa aaaa", 100, 12},
      {"aaaa aaaa", 30, 24},
      {"aaaaaaaaaa", 30, 24},  // broken at the first character that does not fit
      {"W", 10, 24},           // wider than the width: alone, and the wrap counts a line
      {"aWa", 10, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 0 before the width is the flags argument, and the result is the height in pixels.
    EXPECT_EQ(BitmapFont::textHeight(font.get(), c.text, 0, 0, c.width), c.height);
  }
}

// The result is 1 when a break ends the line and 0 when the text runs out. lineWidth, end (the
// index where the next line starts) and the style in force at the end are returned through the
// pointers. Flag 8 enables wrapping at the width.
TEST(BitmapFontText, FindsLineBreaks) {
  FontPtr font = MakeFont();
  struct Case {
    const char* text;
    int flags, width, start;
    int result, lineWidth, end, style;
  } cases[] = {
      {"abc", 0, 10, 0, 0, 18, 3, 0},
      {"ab\ncd", 0, 100, 0, 1, 12, 3, 0},
      {"ab\r\ncd", 0, 100, 2, 1, 0, 3, 0},
      {"ab\r\ncd", 0, 100, 3, 1, 0, 4, 0},
      {"aaa aaa", 8, 30, 0, 1, 18, 4, 0},  // back to the blank
      {"aaaaaaa", 8, 30, 0, 1, 30, 5, 0},  // the sixth 'a' does not fit
      {"W", 8, 10, 0, 1, 40, 1, 0},        // alone, wider than the width
      {"aW", 8, 10, 0, 1, 6, 1, 0},        // pushed to the next line
      {"a |bbbbbbb", 8, 30, 0, 1, 6, 2, 0},
      {"|bab", 0, 100, 0, 0, 14, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int lw = -1, end = -1, st = -1;
    EXPECT_EQ(BitmapFont::findLineBreak(font.get(), c.text, c.flags, c.width, c.start, 0, &lw,
                                        &end, &st),
              c.result);
    EXPECT_EQ(lw, c.lineWidth);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(st, c.style);
  }
}

// The boundary nearer to x wins, and a tie goes to the left. In "abc", with 6-pixel glyphs, x = 3
// gives 0, x = 4 gives 1, and x = 9 (between 6 and 12) gives 1.
TEST(BitmapFontText, FindsTheNearestCharacterBoundary) {
  FontPtr font = MakeFont();
  struct Case {
    const char* text;
    int x, index;
  } cases[] = {
      {"abc", 0, 0}, {"abc", 3, 0}, {"abc", 4, 1}, {"abc", 6, 1}, {"abc", 9, 1},
      {"abc", 10, 2}, {"abc", 100, 3}, {"|bab", 4, 3}, {"", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x));
    EXPECT_EQ(BitmapFont::charIndexAt(font.get(), c.text, 0, c.x), c.index);
  }
  EXPECT_EQ(BitmapFont::charIndexAt(nullptr, "abc", 0, 5), 0);
}

// The pen positions of the drawn glyphs: "x,y" of each quad's top-left less the offsets.
std::vector<std::string> Pens(const std::vector<GlyphQuad>& quads) {
  std::vector<std::string> out;
  for (const GlyphQuad& q : quads)
    out.push_back((q.shadow ? "s" : "") + std::to_string(static_cast<int>(q.x[0])) + "," +
                  std::to_string(static_cast<int>(q.y[0]) + 6));
  return out;
}

TEST(BitmapFontLayout, PlacesLinesAlignmentAndShadows) {
  FontPtr font = MakeFont();
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* text;
    int flags;
    Rect rect;
    int widest;
    V pens;
  } cases[] = {
      {"one line", "ab", 0, {10, 20, 110, 60}, 12, V{"10,28", "16,28"}},
      {"spaces are not drawn", "a b", 0, {0, 0, 100, 40}, 18, V{"0,8", "12,8"}},
      {"CR LF makes three lines", "x\r\ny", 4, {0, 0, 100, 40}, 6, V{"0,8", "0,28"}},
      {"LF alone", "x\ny", 4, {0, 0, 100, 40}, 6, V{"0,8", "0,18"}},
      {"without multi-line pieces follow on one line", "x\ny", 0, {0, 0, 100, 40}, 12,
       V{"0,8", "6,8"}},
      {"centred", "ab", 0x10, {0, 0, 100, 40}, 12, V{"44,8", "50,8"}},
      {"right", "ab", 0x20, {0, 0, 100, 40}, 12, V{"88,8", "94,8"}},
      {"vertical centre", "a", 0x40, {0, 0, 100, 40}, 6, V{"0,23"}},
      {"vertical centre in a low rect", "a", 0x40, {0, 0, 100, 6}, 6, V{"0,8"}},
      {"shadow first", "a", 0x100, {0, 0, 100, 40}, 6, V{"s1,9", "0,8"}},
      {"wrapped and centred", "aaa aaa", 0x18, {0, 0, 30, 40}, 24, V{"6,8", "12,8", "18,8",
                                                                       "6,18", "12,18", "18,18"}},
      {"single line stops after the crossing glyph", "aaaaa", 0, {0, 0, 10, 40}, 12,
       V{"0,8", "6,8"}},
      {"lines below the rect are not drawn", "a\nb\nc", 4, {0, 0, 100, 20}, 6, V{"0,8", "0,18"}},
      {"tab stops from the rect's left", "a\tb", 0, {0, 0, 100, 40}, 30, V{"0,8", "24,8"}},
  };
  // The first baseline is the rect top plus the first-line offset of 8, so a rect at y 20 gives
  // 28. Centring puts "ab" (width 12) at (100 - 12) / 2 = 44. Vertical centring in a height of 40
  // gives (40 - 10) / 2 + 8 = 23, but a low rect never moves the text above its top.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GlyphQuad> quads;
    // layoutText returns the widest line's width and, when given a vector, appends the quads.
    EXPECT_EQ(BitmapFont::layoutText(font.get(), c.text, 0, c.flags, &c.rect, &quads), c.widest);
    EXPECT_EQ(Pens(quads), c.pens);
  }
}

TEST(BitmapFontLayout, StartsInTheFirstPresentStyleWhenTheRequestedOneIsAbsent) {
  FontPtr font = MakeFont();
  const Rect r{0, 0, 100, 40};
  // A requested style that is absent, or out of range as 9 is, falls back to the first present
  // style. Style 3 widens 'a' to 9, giving 18.
  EXPECT_EQ(BitmapFont::layoutText(font.get(), "aa", 2, 0, &r, nullptr), 12);  // italic absent: plain
  EXPECT_EQ(BitmapFont::layoutText(font.get(), "aa", 3, 0, &r, nullptr), 18);
  EXPECT_EQ(BitmapFont::layoutText(font.get(), "aa", 9, 0, &r, nullptr), 12);
  SyntheticFont onlyBold;
  onlyBold.present[0] = onlyBold.present[3] = false;
  FontPtr bold = MakeFont(onlyBold);
  // With styles 1 and 2 left, plain text starts in bold: two 7-pixel glyphs give 14.
  EXPECT_EQ(BitmapFont::layoutText(bold.get(), "aa", 0, 0, &r, nullptr), 14);
}

TEST(BitmapFontLayout, DrawsNothingForNullOrEmptyArguments) {
  FontPtr font = MakeFont();
  const Rect r{0, 0, 100, 40}, flat{0, 10, 100, 10}, thin{5, 0, 5, 40};
  EXPECT_EQ(BitmapFont::layoutText(nullptr, "a", 0, 0, &r, nullptr), 0);
  EXPECT_EQ(BitmapFont::layoutText(font.get(), nullptr, 0, 0, &r, nullptr), 0);
  EXPECT_EQ(BitmapFont::layoutText(font.get(), "a", 0, 0, nullptr, nullptr), 0);
  // A rect with zero height (flat) or zero width (thin) draws nothing and returns 0.
  EXPECT_EQ(BitmapFont::layoutText(font.get(), "a", 0, 0, &flat, nullptr), 0);
  EXPECT_EQ(BitmapFont::layoutText(font.get(), "a", 0, 0, &thin, nullptr), 0);
}

TEST(BitmapFontLayout, MapsTurnedGlyphsUpright) {
  FontGlyph g;
  g.width = 3;
  g.height = 8;
  g.x = 10;
  g.y = 20;
  g.flags = kPackPlaced | kPackMayTurn | kPackTurned;
  FontPage page;
  page.width = 100;
  page.height = 50;
  // Turned glyphs are stored transposed on the page. The quad keeps its upright screen size of 3 x
  // 8, while the glyph's height of 8 spans the page's x axis, so u[3] is (10 + 8) / 100.
  const GlyphQuad q = EmitGlyphQuad(5, 6, g, page);
  // Screen top-right (glyph column 3, row 0) sits at page (10, 23).
  EXPECT_FLOAT_EQ(q.x[1] - q.x[0], 3);
  EXPECT_FLOAT_EQ(q.y[2] - q.y[1], 8);
  EXPECT_FLOAT_EQ(q.u[1], 10.0f / 100);
  EXPECT_FLOAT_EQ(q.v[1], 23.0f / 50);
  EXPECT_FLOAT_EQ(q.u[3], 18.0f / 100);
  EXPECT_FLOAT_EQ(q.v[3], 20.0f / 50);
}

TEST(BitmapFontPack, CopiesTurnedGlyphsTransposed) {
  SyntheticFont spec;
  spec.override = [](FontBytes& b, int s, int code) {
    if (s != 0 || code != 'T') return false;
    // A 2 x 30 glyph whose row r holds the bytes r and 100 + r. Reading the bytes does not pack
    // them, so placement happens in pack below.
    b.u16(2); b.u16(30); b.u16(0); b.u16(0);  // tall: stored turned
    b.bytes.insert(b.bytes.end(), {6, 223});
    for (int row = 0; row < 30; ++row) {
      b.bytes.push_back(static_cast<uint8_t>(row));
      b.bytes.push_back(static_cast<uint8_t>(100 + row));
    }
    return true;
  };
  const std::vector<uint8_t> bytes = spec.build();
  FontPtr font(BitmapFont::readBytes(bytes.data(), bytes.size()));
  ASSERT_TRUE(font);
  std::vector<FontPage> copies;
  // The uploader copies each page so its pixels can be inspected after pack returns.
  ASSERT_TRUE(font->pack(1024, [&](FontPage& p) { copies.push_back(p); return 1u; }));
  const FontGlyph& g = font->glyph(0, 'T');
  ASSERT_TRUE(g.flags & kPackTurned);
  EXPECT_EQ(g.width, 2);
  EXPECT_EQ(g.height, 30);
  const FontPage& page = copies.at(g.page);
  // Page byte (x + j, y + i) holds glyph column i, row j.
  EXPECT_EQ(page.pixels[(g.y + 0) * page.width + g.x + 7], 7);
  EXPECT_EQ(page.pixels[(g.y + 1) * page.width + g.x + 7], 107);
  // Packing moves the pixels onto the page and leaves the glyph's own buffer empty.
  EXPECT_TRUE(g.pixels.empty());
}

}  // namespace
