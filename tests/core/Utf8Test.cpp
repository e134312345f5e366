/*
 * Checks the UTF-8 and UTF-16 converters in both directions. Valid input covers one- to four-byte
 * sequences, and a four-byte sequence becomes a surrogate pair. In malformed input, each bad
 * sequence turns into a U+FFFD replacement unit.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

#include "core/GameText.h"

namespace {

TEST(Utf8, DecodesEveryLengthAndSurrogatePairs) {
  EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9\xE2\x80\xA2\xF0\x9F\x98\x80"),
            (std::vector<uint16_t>{0x41, 0xE9, 0x2022, 0xD83D, 0xDE00}));
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<uint16_t> out;
  } const cases[] = {
      {"lone continuation byte", "\x80" "A", {0xFFFD, 0x41}},
      {"cut short at the end", "A\xE2\x80", {0x41, 0xFFFD}},
      {"cut short by an ASCII byte", "\xC3" "A", {0xFFFD, 0x41}},
      {"overlong slash", "\xC0\xAF", {0xFFFD}},
      {"encoded surrogate", "\xED\xA0\x80", {0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
      {"byte 0xFF", "\xFF", {0xFFFD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
  }
}

TEST(Utf8, EncodesUnitsBackAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(Utf16ToUtf8({0x41, 0xE9, 0x2022, 0xD83D, 0xDE00}), "A\xC3\xA9\xE2\x80\xA2\xF0\x9F\x98\x80");
  // A low surrogate with nothing before it, or a high one at the end, becomes the three-byte UTF-8
  // form of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8({0xDC00, 0x41}), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(Utf16ToUtf8({0xD800}), "\xEF\xBF\xBD");
}

}  // namespace
