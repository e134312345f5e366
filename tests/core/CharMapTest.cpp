/*
 * Tests conversion between the game's single-byte characters and UTF-16 in both directions. It
 * covers the built-in table, which is checked against the system's Mac OS Roman converter, and a
 * table loaded from a "charmap" file that replaces it. It also covers MapTypedChar. The fixture
 * resets the map before and after each test, so a loaded table never carries over into the next
 * test.
 */
#include "core/CharMap.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CharMapTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCharMap(); }
  void TearDown() override { ResetCharMap(); }
};

std::u16string ToUtf16(const char* text) {
  // A null destination makes the converter allocate the result, which this helper frees with
  // std::free.
  uint16_t* units = GameCharsToUtf16(nullptr, text);
  std::u16string s(reinterpret_cast<const char16_t*>(units));
  std::free(units);
  return s;
}

std::string ToGame(const std::u16string& text) {
  char* bytes = Utf16ToGameChars(nullptr, reinterpret_cast<const uint16_t*>(text.c_str()));
  std::string s(bytes);
  std::free(bytes);
  return s;
}

// A "charmap" image built by hand: the identity for every byte except where
// changed, little-endian.
std::vector<uint8_t> CharMapFile(size_t size, uint8_t zeroByte) {
  std::vector<uint8_t> bytes(size, 0);
  // Entry i describes byte 32 + i and holds 0x100 + i, so 'B' (0x42, i = 34) maps to 0x122. The
  // bound on 2 * i + 1 lets a short image be built without writing past it.
  for (size_t i = 0; i < 224 && 2 * i + 1 < size; ++i) {
    // The chosen byte gets unit 0, which the loaded-table test expects to read back as a space.
    uint16_t u = static_cast<uint16_t>(32 + i == zeroByte ? 0 : 0x100 + i);
    bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
  return bytes;
}

TEST_F(CharMapTest, BuiltInTableGoldenPointsConvertBothWays) {
  struct Point {
    uint8_t byte;
    uint16_t unit;
  };
  // Each pair must convert from byte to unit and also from unit back to the same byte.
  const Point points[] = {
      {0x20, 0x0020}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x00C4}, {0x8E, 0x00E9},
      {0xA5, 0x2022}, {0xC6, 0x2206}, {0xCA, 0x00A0}, {0xD0, 0x2013}, {0xDB, 0x00A4},
      {0xF0, 0xF8FF}, {0xFF, 0x02C7},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(p.byte));
    const char text[2] = {static_cast<char>(p.byte), 0};
    EXPECT_EQ(ToUtf16(text), std::u16string(1, char16_t(p.unit)));
    EXPECT_EQ(ToGame(std::u16string(1, char16_t(p.unit))), std::string(text));
  }
}

TEST_F(CharMapTest, UnitsWithoutAGameByte) {
  EXPECT_EQ(ToGame(u"\u20AC"), "\xFF");  // euro: not in the set, above 255
  // A unit with no game byte becomes 0xFF when it is above 255. Otherwise its low byte is kept.
  EXPECT_EQ(ToGame(u"\u00FE"), "\xFE");  // thorn: not in the set, low byte kept
  EXPECT_EQ(ToGame(u"\u0394"), "\xFF");  // Greek delta is not the increment sign
}

TEST_F(CharMapTest, ControlCharactersPassThroughBothWays) {
  // Bytes below 0x20 are not looked up in either direction, so each one keeps its value.
  EXPECT_EQ(ToUtf16("\x01\t\n\x1F"), (std::u16string{1, 9, 10, 31}));
  EXPECT_EQ(ToGame(std::u16string{1, 9, 10, 31, 32}), "\x01\t\n\x1F ");
}

TEST_F(CharMapTest, ConvertsIntoCallerBuffers) {
  uint16_t units[4] = {9, 9, 9, 9};
  // With a buffer given, the same pointer is returned. Only the converted units and one
  // terminating zero are written, so the fourth slot keeps 9.
  EXPECT_EQ(GameCharsToUtf16(units, "a\x80"), units);
  EXPECT_EQ(units[0], 'a');
  EXPECT_EQ(units[1], 0x00C4);
  EXPECT_EQ(units[2], 0);
  EXPECT_EQ(units[3], 9);
  char bytes[4] = {9, 9, 9, 9};
  const uint16_t in[] = {0x00E9, 'b', 0};
  EXPECT_EQ(Utf16ToGameChars(bytes, in), bytes);
  EXPECT_EQ(std::string(bytes), "\x8E" "b");
  EXPECT_EQ(bytes[3], 9);
}

// The built-in table agrees with the system's independent Mac OS Roman
// converter, except where our table is defined to differ: the pre-euro
// currency sign, the Apple logo code point and Apple's increment sign.
TEST_F(CharMapTest, BuiltInTableAgreesWithSystemMacRomanConverter) {
  iconv_t cd = iconv_open("UTF-16LE", "MACINTOSH");
  // The MACINTOSH converter is not present on every system, so the test is skipped rather than
  // failed.
  if (cd == (iconv_t)-1) GTEST_SKIP() << "no MACINTOSH converter";
  int compared = 0;
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0xDB || b == 0xF0 || b == 0xC6) continue;
    char in[1] = {static_cast<char>(b)};
    unsigned char out[4] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = sizeof(out);
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    SCOPED_TRACE(b);
    // The converter writes UTF-16LE, so the unit is the first byte plus the second byte shifted
    // left by 8.
    EXPECT_EQ(BuiltInGameChar(static_cast<uint8_t>(b)), out[0] | (out[1] << 8));
    ++compared;
  }
  iconv_close(cd);
  // Bytes 0x20 to 0xFF are 224 values. Leaving out the three skipped bytes gives 221.
  EXPECT_EQ(compared, 221);
}

TEST_F(CharMapTest, LoadedTableReplacesBuiltInAndZeroEntryGivesSpace) {
  // The image is longer than kCharMapFileBytes; the extra trailing bytes do not stop the load.
  std::vector<uint8_t> file = CharMapFile(kCharMapFileBytes + 3, 0x41);  // extra bytes ignored
  LoadCharMapBytes(file.data(), file.size());
  EXPECT_EQ(ToUtf16("A"), u" ");
  EXPECT_EQ(ToUtf16("B"), std::u16string(1, char16_t(0x100 + ('B' - 32))));
  EXPECT_EQ(ToGame(u"A"), "A");  // only through the low-byte rule
  // Unit 0x160 is entry 0x60, so it converts to byte 32 + 0x60 = 0x80.
  EXPECT_EQ(ToGame(std::u16string(1, char16_t(0x100 + 0x60))), "\x80");
  // Unit 0x121 belonged to byte 0x41, whose entry is now 0. No byte maps to it any more, and since
  // it is above 255 it becomes 0xFF.
  EXPECT_EQ(ToGame(std::u16string(1, char16_t(0x100 + 0x21))), "\xFF");  // the zeroed entry's old unit
  EXPECT_EQ(ToGame(u"\u00C4"), "\xC4");  // the built-in entry no longer applies
}

TEST_F(CharMapTest, LoadsCharmapFileAndIgnoresAShortOne) {
  std::string path = testing::TempDir() + "charmap_test.bin";
  auto write = [&](const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  write(CharMapFile(kCharMapFileBytes, 0));
  EXPECT_TRUE(LoadCharMap(path.c_str()));
  EXPECT_EQ(ToUtf16("\x80"), std::u16string(1, char16_t(0x100 + 0x60)));

  // A file one byte short is refused, and the map falls back to the built-in table instead of
  // keeping the table loaded before.
  write(CharMapFile(kCharMapFileBytes - 1, 0));
  EXPECT_FALSE(LoadCharMap(path.c_str()));
  EXPECT_EQ(ToUtf16("\x80"), u"\u00C4");  // built-in again

  write(CharMapFile(kCharMapFileBytes, 0));
  LoadCharMap(path.c_str());
  // A missing file is also refused, but here the previously loaded table stays in use.
  EXPECT_FALSE(LoadCharMap((path + ".missing").c_str()));  // a missing file changes nothing
  EXPECT_EQ(ToUtf16("\x80"), std::u16string(1, char16_t(0x100 + 0x60)));
  std::remove(path.c_str());
}

TEST_F(CharMapTest, MapTypedCharPlainAndOption) {
  struct Case {
    uint16_t code;
    bool option;
    uint8_t expected;
  };
  // Codes of 0x100 and above, and codes below 0x20, give 255. Some codes inside the range, such as
  // 0x7F, 0xE9 and 0xFF, give 0. For 0xA7 the option flag makes no difference.
  const Case cases[] = {
      {0x61, true, 0x8C},  {0x61, false, 0x61}, {0x20, true, 0x20},  {0x40, true, 0xDB},
      {0x4B, true, 0xF0},  {0x7E, true, 0x60},  {0x7E, false, 0x7E}, {0x2F, true, 0xD6},
      {0x7F, false, 0},    {0xA7, false, 0xA4}, {0xA7, true, 0xA4},  {0xB1, true, 0xB1},
      {0xE9, false, 0},    {0xE9, true, 0},     {0xFF, false, 0},    {0x100, false, 255},
      {0x100, true, 255},  {0x1F, false, 255},  {0x1F, true, 255},   {0x20AC, false, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code << " option " << c.option);
    EXPECT_EQ(MapTypedChar(c.code, c.option), c.expected);
  }
}

}  // namespace
