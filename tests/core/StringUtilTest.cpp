/*
 * Checks the string and integer helpers against fixed inputs and hand-worked results, most of them
 * in tables where SCOPED_TRACE names the failing row. The comparison tests pin exact return values
 * where they are fixed: CompareNatural returns -1, 0 or 1, and CompareNoCaseN returns a signed
 * byte difference, while CompareNoCase is checked only by sign. The other tests fix behaviour at
 * the edges: null pointers, zero sizes and divisors, 32-bit wraparound and 16-bit clamping. The
 * tests share no state.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One row of the natural-order table; expected is the exact result, because the rows are checked
// with EXPECT_EQ rather than by sign.
struct NaturalCase {
  const char* a;
  const char* b;
  int32_t expected;
};

// The expected values follow the token model that the cases show. A-Z fold to lower case. A digit
// run becomes its numeric value plus 256, so it ranks after any single byte. Bytes from 0x80 up
// act as negative signed chars, so they rank before ASCII. For example, "x9" beats "x\x7f" because
// 9 + 256 = 265, which is more than 0x7F = 127.
TEST(CompareNatural, OrdersNamesByNumberValueCaseAndByteClass) {
  const char hi80[] = {'\x80', 'x', 0};
  const char hiFF[] = {'\xFF', 0};
  const NaturalCase cases[] = {
      {"img2.png", "img10.png", -1},
      {"img10.png", "img2.png", 1},
      {"file7", "file10", -1},
      {"Abc", "abc", 0},
      {"abc", "ab", 1},
      {"ab", "abc", -1},
      {"ab", "a1", -1},         // a digit run ranks after every character
      {"a_b", "aB", -1},        // '_' (0x5F) < 'b' (0x62) once B is folded
      {"file007", "file7", 0},  // leading zeros vanish
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {hi80, "a", -1},          // bytes >= 0x80 are negative tokens
      {"a", hi80, 1},
      {hiFF, hi80, 1},          // 0xFF (-1) after 0x80 (-128)
      {hi80, "0", -1},
      {"x9", "x\x7f", 1},       // 9 + 256 beats the largest character
      {"v1.10", "v1.9", 1},
      {"Z", "a", 1},            // folded: 'z' after 'a'
      {"[", "a", -1},           // '[' 0x5B stays below 'a' 0x61 (only A-Z fold)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareNatural(c.a, c.b), c.expected);
  }
}

// A null string is smaller than any string, even the empty one. Two nulls, or the same pointer
// passed twice, compare equal.
TEST(CompareNatural, HandlesNullArgumentsAndTheSamePointer) {
  const char* text = "same";
  EXPECT_EQ(CompareNatural(text, text), 0);
  EXPECT_EQ(CompareNatural(nullptr, nullptr), 0);
  EXPECT_EQ(CompareNatural(nullptr, ""), -1);
  EXPECT_EQ(CompareNatural("x", nullptr), 1);
}

// Both results follow from modular arithmetic. 2^32 wraps to 0. 2147483392 + 256 = 2^31, which
// read as int32 is INT32_MIN, below the -128 that byte 0x80 gives.
TEST(CompareNatural, LongDigitRunsWrapInThirtyTwoBitsWithoutUndefinedBehaviour) {
  // 4294967296 wraps to 0, so its token is 256 like "0".
  EXPECT_EQ(CompareNatural("n4294967296", "n0"), 0);
  // 2147483392 + 256 wraps to INT32_MIN, which sorts before any character.
  EXPECT_EQ(CompareNatural("n2147483392", "n\x80"), -1);
}

TEST(CompareNoCase, FoldsToLowerCaseAndComparesBytesUnsigned) {
  EXPECT_EQ(CompareNoCase("Hello", "hELLO"), 0);
  EXPECT_LT(CompareNoCase("abc", "abd"), 0);
  EXPECT_GT(CompareNoCase("abd", "ABC"), 0);
  EXPECT_LT(CompareNoCase("ab", "abc"), 0);
  // '_' (0x5F) against 'A': folded to 'a' (0x61), so '_' is smaller.
  EXPECT_LT(CompareNoCase("_", "A"), 0);
  // Bytes are compared unsigned, so 0xE9 (233) ranks above 'z' (122); compared as signed, it would
  // be negative and come first.
  EXPECT_GT(CompareNoCase("\xE9", "z"), 0);
  // Null compares below any non-null string and equal to another null.
  EXPECT_LT(CompareNoCase(nullptr, "a"), 0);
  EXPECT_EQ(CompareNoCase(nullptr, nullptr), 0);
}

// Unlike CompareNoCase, this helper folds letters to upper case before subtracting, as the
// expected -'C' and 0x80 - 'A' results show. The difference is then truncated to a signed 8-bit
// value.
TEST(CompareNoCaseN, StopsAfterNCharactersAndReturnsASignedByteDifference) {
  EXPECT_EQ(CompareNoCaseN("abcX", "ABCy", 3), 0);
  // At the fourth character, 'X' minus the folded 'Y' gives 0x58 - 0x59 = -1.
  EXPECT_EQ(CompareNoCaseN("abcX", "ABCy", 4), -1);
  // A limit of zero compares nothing and returns 0, even for different strings.
  EXPECT_EQ(CompareNoCaseN("abc", "xyz", 0), 0);
  EXPECT_EQ(CompareNoCaseN("ab", "AB", 10), 0);       // both end together
  EXPECT_EQ(CompareNoCaseN("ab", "abc", 10), -'C');   // 0 - 'C'
  // 0x80 - 'A' = 0x3F as a byte difference, positive.
  EXPECT_EQ(CompareNoCaseN("\x80", "a", 1), 0x3F);
  // 'A' - 0xC1 = -128 as a signed 8-bit value.
  EXPECT_EQ(CompareNoCaseN("a", "\xC1", 1), -128);
}

TEST(FindNoCase, FindsTheFirstMatchWithoutSkippingPartialMatches) {
  const char* hello = "Hello World";
  EXPECT_EQ(FindNoCase(hello, "WORLD"), hello + 6);
  const char* aaab = "aaab";
  // The match really starts at offset 1. A scan that resumed after the bytes consumed by the
  // failed partial match at offset 0 would miss it.
  EXPECT_EQ(FindNoCase(aaab, "AAB"), aaab + 1);
  // An empty needle matches at the start of the haystack, even when the haystack is empty too.
  EXPECT_EQ(FindNoCase(aaab, ""), aaab);
  const char* empty = "";
  EXPECT_EQ(FindNoCase(empty, ""), empty);
  EXPECT_EQ(FindNoCase(aaab, "abc"), nullptr);
  // If either argument is null, the result is null rather than a match.
  EXPECT_EQ(FindNoCase(nullptr, "a"), nullptr);
  EXPECT_EQ(FindNoCase(aaab, nullptr), nullptr);
  const char* high = "x\xC9y";
  // Byte 0xC9 matches only itself; just the 'y'/'Y' pair folds here.
  EXPECT_EQ(FindNoCase(high, "\xC9Y"), high + 1);
  EXPECT_EQ(FindNoCase(high, "\xE9"), nullptr);  // no folding above ASCII
}

// The return value is the full source length, so a caller detects truncation when it is at least
// the buffer size; here 6 >= 4.
TEST(CopyStringLimited, CutsTerminatesAndReturnsTheSourceLength) {
  char field[4];
  // Filling with 'z' first proves that the copy writes the terminator rather than finding one
  // already there.
  std::memset(field, 'z', sizeof field);
  EXPECT_EQ(CopyStringLimited(field, "abcdef", sizeof field), 6u);
  EXPECT_STREQ(field, "abc");

  char exact[7];
  EXPECT_EQ(CopyStringLimited(exact, "abcdef", sizeof exact), 6u);
  EXPECT_STREQ(exact, "abcdef");

  // With size 0 nothing is written, not even a terminator, yet the source is still measured.
  char untouched[2] = {'q', 'q'};
  EXPECT_EQ(CopyStringLimited(untouched, "abc", 0), 3u);
  EXPECT_EQ(untouched[0], 'q');

  // Size 1 leaves room only for the terminator.
  char one[1] = {'q'};
  EXPECT_EQ(CopyStringLimited(one, "abc", 1), 3u);
  EXPECT_EQ(one[0], 0);
}

TEST(StringHelpers, FormatContainsLowerAndDuplicate) {
  EXPECT_EQ(FormatString("%s-%03d", "a", 7), "a-007");
  std::string longText(5000, 'x');
  // The formatted result is capped at 4095 characters, whatever the input length.
  EXPECT_EQ(FormatString("%s", longText.c_str()).size(), 4095u);

  EXPECT_TRUE(StringContains("abcabc", "ca"));
  EXPECT_TRUE(StringContains("abc", ""));
  EXPECT_TRUE(StringContains("", ""));
  EXPECT_FALSE(StringContains("abc", "abcd"));
  // StringContains is case sensitive, unlike FindNoCase.
  EXPECT_FALSE(StringContains("abc", "C"));

  // Only A-Z are lowered; byte 0xC9 passes through unchanged.
  EXPECT_EQ(ToLowerCopy("MiXeD \xC9!"), "mixed \xC9!");
  // The explicit length of 3 limits the copy to "ABC" even though the text goes on.
  EXPECT_EQ(ToLowerCopy(StringRef("ABCDEF", 3)), "abc");
  EXPECT_EQ(ToLowerCopy(StringRef(nullptr)), "");

  const char bytes[] = {1, 0, 2};
  void* copy = DuplicateBytes(bytes, sizeof bytes);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, bytes, sizeof bytes), 0);
  // FreeAndNull takes the pointer's address so it can reset the pointer to null after freeing it.
  FreeAndNull(&copy);
  EXPECT_EQ(copy, nullptr);
  FreeAndNull(&copy);  // a null pointer is left alone
}

TEST(StringRef, MeasuresOnFirstUseAndRemembersTheLength) {
  StringRef ref("hello");
  // A length of -1 marks a string that has not been measured yet. size() measures it and stores
  // the result, while a null pointer reports 0. A StringRef built from std::string knows its
  // length at once.
  EXPECT_EQ(ref.length, -1);
  EXPECT_EQ(ref.size(), 5);
  EXPECT_EQ(ref.length, 5);
  StringRef none(nullptr);
  EXPECT_EQ(none.size(), 0);
  std::string s("abc");
  EXPECT_EQ(StringRef(s).length, 3);
}

TEST(IntegerHelpers, PowersOfTwo) {
  EXPECT_EQ(NextPowerOfTwo(0), 0u);
  EXPECT_EQ(NextPowerOfTwo(1), 1u);
  EXPECT_EQ(NextPowerOfTwo(5), 8u);
  EXPECT_EQ(NextPowerOfTwo(8), 8u);
  EXPECT_EQ(NextPowerOfTwo((1u << 30) + 1), 1u << 31);
  EXPECT_EQ(NextPowerOfTwo(1u << 31), 1u << 31);
  // Past 2^31 the next power does not fit in 32 bits, so the result is 0, the same as for input 0.
  EXPECT_EQ(NextPowerOfTwo((1u << 31) + 1), 0u);

  // FloorLog2 of 0 gives 0, the same as for 1, instead of failing.
  const struct { uint64_t n; int log; } logs[] = {
      {0, 0}, {1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}, {UINT64_MAX, 63}};
  for (const auto& c : logs) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(FloorLog2(c.n), c.log);
  }
}

TEST(IntegerHelpers, ModuloAndRoundingDivision) {
  EXPECT_EQ(PositiveModulo(-1, 5), 4);
  EXPECT_EQ(PositiveModulo(7, 5), 2);
  EXPECT_EQ(PositiveModulo(-5, 5), 0);
  EXPECT_EQ(PositiveModulo(INT32_MIN, 3), 1);  // -2147483648 = -715827883*3 + 1
  EXPECT_EQ(PositiveModulo(3, 0), 0);          // guarded: no division by zero
  // A zero or negative modulus returns 0 instead of dividing.
  EXPECT_EQ(PositiveModulo(3, -2), 0);

  // The flag chooses between rounding up and truncating. Rounding up adds 1 only when there is a
  // remainder, so 8/2 stays 4.
  EXPECT_EQ(DivideRoundUp(7, 2, true), 4);
  EXPECT_EQ(DivideRoundUp(7, 2, false), 3);
  EXPECT_EQ(DivideRoundUp(8, 2, true), 4);
  EXPECT_EQ(DivideRoundUp(-7, 2, true), -2);   // truncation -3, plus 1
  EXPECT_EQ(DivideRoundUp(5, 0, true), 0);
  // INT32_MIN / -1 overflows int32; the helper saturates to INT32_MAX.
  EXPECT_EQ(DivideRoundUp(INT32_MIN, -1, false), INT32_MAX);
}

TEST(ParseFourCC, PacksTheFirstFourCharactersBigEndianWithBlankPadding) {
  // Each character fills one byte, with the first character in the top byte. Missing characters
  // become spaces (0x20), and anything past four is ignored. High bytes stay unsigned rather than
  // being sign-extended.
  const struct { const char* text; uint32_t code; } cases[] = {
      {"soun", 0x736F756Eu}, {"dtex", 0x64746578u}, {"a", 0x61202020u},
      {"ab", 0x61622020u},   {"", 0x20202020u},     {"abcdef", 0x61626364u},
      {"\xFF\x80zz", 0xFF807A7Au},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseFourCC(c.text), c.code);
  }
  // Only the StringRef's length counts, so "abcd" with length 2 packs as "ab" plus two spaces.
  EXPECT_EQ(ParseFourCC(StringRef("abcd", 2)), 0x61622020u);
  EXPECT_EQ(ParseFourCC(std::string("core")), 0x636F7265u);
}

TEST(Rect16, PacksInTopLeftBottomRightOrderAndClamps) {
  // Rect lists left, top, right, bottom, and each value saturates to the int16 range: -40000
  // becomes -32768 and 40000 becomes 32767.
  Rect16 r = RectToRect16(Rect{-40000, 5, 40000, 6});
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 6);
  // Memory image: top, left, bottom, right from the lowest address.
  int16_t lanes[4];
  // Copying the raw bytes checks the order in which the fields are laid out, independent of their
  // names.
  std::memcpy(lanes, &r, sizeof lanes);
  EXPECT_EQ(lanes[0], 5);
  EXPECT_EQ(lanes[1], -32768);
  EXPECT_EQ(lanes[2], 6);
  EXPECT_EQ(lanes[3], 32767);

  // Values beyond the range on the other side clamp too instead of wrapping.
  Rect16 wide = RectToRect16(Rect{40000, 40000, -40000, -40000});
  EXPECT_EQ(wide.left, 32767);
  EXPECT_EQ(wide.top, 32767);
  EXPECT_EQ(wide.right, -32768);
  EXPECT_EQ(wide.bottom, -32768);

  Rect back;
  // Rect16's brace order is top, left, bottom, right. Converted back, with left listed first, this
  // gives {-4, -3, 20, 10}.
  Rect16 small{-3, -4, 10, 20};
  // Rect16ToRect returns its output pointer, so the call can be chained.
  EXPECT_EQ(Rect16ToRect(&back, &small), &back);
  EXPECT_EQ(back, (Rect{-4, -3, 20, 10}));
}

}  // namespace
