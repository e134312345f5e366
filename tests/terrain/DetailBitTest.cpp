// The bit order of the detail-texture code words, checked against words
// worked out by hand from the split rule.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/DetailBitReader.h"
#include "terrain/DetailBitWriter.h"

namespace {

// Writes fields and Rice codes with DetailBitWriter into a vector of 32-bit words, flushes, and
// checks the words against ones worked out by hand, then reads them back with DetailBitReader.
// Fields fill from the top bit. A field that crosses a word end puts its low bits at the end of
// the current word and its high bits at the top of the next. The reader refuses reads past its
// last word and Rice values above 255.
TEST(DetailBits, AFieldThatFitsFillsFromTheTopBit) {
  std::vector<uint32_t> words;
  DetailBitWriter w(&words);
  w.writeBits(0x5, 3);
  w.writeBits(0x1, 1);
  w.flush();
  ASSERT_EQ(words.size(), 1u);
  // The bits 101 and then 1 give 1011 in the top four bits, which is 0xB0000000.
  EXPECT_EQ(words[0], 0xB0000000u);
}

TEST(DetailBits, AThreeBitFieldAtBitThirtyPutsItsLowBitsLastAndItsHighBitNext) {
  std::vector<uint32_t> words;
  DetailBitWriter w(&words);
  w.writeBits(0, 30);
  w.writeBits(0x5, 3);  // 101: low bits 01 end word 0, high bit 1 opens word 1
  w.flush();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], 0x00000001u);
  EXPECT_EQ(words[1], 0x80000000u);

  DetailBitReader r(words.data(), words.size());
  uint32_t v = 0;
  ASSERT_TRUE(r.readBits(30, &v));
  ASSERT_TRUE(r.readBits(3, &v));
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(r.position(), 33u);
}

TEST(DetailBits, AFieldThatEndsExactlyAtTheWordEndIsNotSplit) {
  std::vector<uint32_t> words;
  DetailBitWriter w(&words);
  w.writeBits(0, 29);
  // 29 + 3 = 32 bits, so 110 finishes word 0 whole as 0x6, and the next bit opens word 1.
  w.writeBits(0x6, 3);
  w.writeBits(0x1, 1);
  w.flush();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], 0x00000006u);
  EXPECT_EQ(words[1], 0x80000000u);
}

TEST(DetailBits, RiceCodesAreOnesAZeroAndTheLowBits) {
  std::vector<uint32_t> words;
  DetailBitWriter w(&words);
  w.writeRice(13, 2);  // q = 3: 111 0 01
  w.flush();
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0], 0xE4000000u);  // 1110 01..
}

TEST(DetailBits, LongRiceRunsCrossWordsAndReadBack) {
  std::vector<uint32_t> words;
  DetailBitWriter w(&words);
  const uint32_t values[] = {255, 0, 200, 1, 77, 128};
  const int ks[] = {0, 0, 1, 6, 3, 5};
  w.writeBits(0x3FFFFFF, 26);
  // The 26-bit run leaves 6 bits in word 0, so the first code, 255 with k = 0 (255 ones and a
  // zero), runs across several words.
  for (int i = 0; i < 6; ++i) w.writeRice(values[i], ks[i]);
  w.flush();
  DetailBitReader r(words.data(), words.size());
  uint32_t v = 0;
  ASSERT_TRUE(r.readBits(26, &v));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(r.readRice(ks[i], &v)) << i;
    EXPECT_EQ(v, values[i]) << i;
  }
}

TEST(DetailBits, TheReaderStopsAtTheLastWord) {
  const uint32_t words[] = {0xFFFFFFFFu};
  DetailBitReader r(words, 1);
  uint32_t v = 0;
  EXPECT_FALSE(r.readRice(0, &v));  // 32 one-bits and no zero bit
  DetailBitReader r2(words, 1);
  ASSERT_TRUE(r2.readBits(31, &v));
  // After 31 bits only one bit is left, so a 2-bit read would run past the last word and fails.
  EXPECT_FALSE(r2.readBits(2, &v));
}

TEST(DetailBits, ARiceValueAbove255IsRefused) {
  // q = 2 with k = 7 would not occur; with k = 6, q = 4 gives 256.
  const uint32_t words[] = {0xF0000000u};  // 1111 0 000000
  DetailBitReader r(words, 1);
  uint32_t v = 0;
  EXPECT_FALSE(r.readRice(6, &v));
}

}  // namespace
