/*
 * Checks the TextTagBody helpers for text tag bodies. They decide which tag groups hold free text,
 * show free text up to the first zero byte, split a body into lines at runs of zero, line-feed and
 * carriage-return bytes while dropping empty pieces, and encode edited text by turning line feeds
 * into carriage returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codex/TagGroup.h"
#include "tagdata/TextTagBody.h"

namespace {

std::vector<uint8_t> BytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(TextTagBody, FreeTextGroupsAreDitlScriAndText) {
  struct Case {
    const char* code;
    bool free;
  } cases[] = {{"ditl", true}, {"scri", true}, {"text", true}, {"stli", false}, {"temp", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Packs the four characters into a 32-bit group code with the first character in the highest
    // byte.
    uint32_t code = (uint32_t(uint8_t(c.code[0])) << 24) | (uint32_t(uint8_t(c.code[1])) << 16) |
                    (uint32_t(uint8_t(c.code[2])) << 8) | uint8_t(c.code[3]);
    EXPECT_EQ(TextTagBody::IsFreeTextGroup(code), c.free);
  }
}

TEST(TextTagBody, FreeTextStopsAtTheFirstZeroByte) {
  struct Case {
    std::string body, shown;
  } cases[] = {
      {"a\rb", "a\rb"},
      {std::string("ab\0cd", 5), "ab"},
      {std::string("\0x", 2), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = BytesOf(c.body);
    // Nothing after the first zero byte is shown, so a body that starts with a zero shows an empty
    // string.
    EXPECT_EQ(TextTagBody::FreeText(b.data(), b.size()), c.shown);
  }
}

TEST(TextTagBody, LinesBreakAtEveryRunOfZeroLineFeedAndCarriageReturn) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string("one\0two\0\0", 9), {"one", "two"}},
      {"a\r\nb\n\n\rc", {"a", "b", "c"}},
      {std::string("\0\0\r\nx", 5), {"x"}},
      {"", {}},
      {std::string("\0\0", 2), {}},
      {"last without break", {"last without break"}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = BytesOf(c.body);
    // Each run of separator bytes counts as one break, and separators at the start or end yield no
    // empty lines. An empty body gives no lines.
    EXPECT_EQ(TextTagBody::Lines(b.data(), b.size()), c.lines);
  }
}

TEST(TextTagBody, EncodeTurnsEveryLineFeedIntoACarriageReturnAndAddsNothing) {
  // No terminator is added: the output is the same length as the input.
  EXPECT_EQ(TextTagBody::Encode("a\nb"), "a\rb");
  EXPECT_EQ(TextTagBody::Encode("one\ntwo\n"), "one\rtwo\r");
  EXPECT_EQ(TextTagBody::Encode(""), "");
  EXPECT_EQ(TextTagBody::Encode("\n\n"), "\r\r");
}

}  // namespace
