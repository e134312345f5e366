/*
 * Tests how 24-bit RGB pictures are written into Dib blocks and read back out, and how those
 * blocks travel through the clipboard. A block is a 40-byte header followed by BGR rows, each
 * padded to a multiple of 4 bytes, with the bottom row first. HandMadeDib builds blocks field by
 * field, so decoding can be tried on headers EncodeDib never writes: negative heights, longer
 * headers, colour tables and malformed values. Each malformed value must give its own DibError and
 * leave the outputs untouched. The clipboard fixture switches to the in-memory clipboard for each
 * test and back afterwards.
 */
#include "core/Dib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/Clipboard.h"

namespace {

// Writes v little-endian: byte i gets bits 8i to 8i+7, so 40 becomes 40, 0, 0, 0.
void Put32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t off, uint16_t v) {
  b[off] = uint8_t(v);
  b[off + 1] = uint8_t(v >> 8);
}

// A block assembled by hand from the header layout: 40-byte header, then
// `pixelBytes` bytes counting up from 1.
std::vector<uint8_t> HandMadeDib(int32_t w, int32_t h, uint16_t bpp, size_t pixelBytes, uint32_t headerSize = 40,
                                 uint32_t compression = 0, uint32_t colorsUsed = 0) {
  // The buffer always holds 40 header bytes plus the pixels, whatever headerSize says. With
  // headerSize 44, the decoder reads pixel bytes 1 to 4 as header. Fields sit at 0 (header size),
  // 4 (width), 8 (height), 12 (planes), 14 (bits per pixel), 16 (compression) and 32 (colours
  // used); all other header bytes stay zero.
  std::vector<uint8_t> b(40 + pixelBytes, 0);
  Put32(b, 0, headerSize);
  Put32(b, 4, uint32_t(w));
  Put32(b, 8, uint32_t(h));
  Put16(b, 12, 1);
  Put16(b, 14, bpp);
  Put32(b, 16, compression);
  Put32(b, 32, colorsUsed);
  // Pixel byte i holds i + 1, so a decoded value shows the offset it was read from; values past
  // 255 wrap.
  for (size_t i = 0; i < pixelBytes; ++i) b[40 + i] = uint8_t(i + 1);
  return b;
}

// Three pixels by two rows of RGB gives 3 * 2 * 3 = 18 bytes, top row first.
const uint8_t kPicture3x2[18] = {
    // top row: red, green, blue
    255, 0, 0, 0, 255, 0, 0, 0, 255,
    // bottom row: three greys
    10, 20, 30, 40, 50, 60, 70, 80, 90};

TEST(DibEncode, ThreeByTwoGivesPaddedRowsBottomRowFirst) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(EncodeDib(kPicture3x2, 3, 2, &block));
  // A row of 3 pixels is 9 bytes, padded to 12; two rows make 24, plus the 40-byte header.
  ASSERT_EQ(block.size(), 40u + 24u);
  // Only 16 bytes are spelled out and the rest are zero, so compression and colour count must be
  // zero. The height 2 is positive, which marks the rows as stored bottom-up.
  const uint8_t header[40] = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  EXPECT_EQ(std::memcmp(block.data(), header, 40), 0);
  const uint8_t rows[24] = {30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0,  // bottom row, BGR, 3 zero bytes
                            0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};    // top row
  EXPECT_EQ(std::memcmp(block.data() + 40, rows, 24), 0);
}

TEST(DibEncode, FourByOneNeedsNoPadding) {
  // Four pixels make 12 bytes, already a multiple of 4, so the block is 40 + 12 = 52.
  const uint8_t px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<uint8_t> block;
  ASSERT_TRUE(EncodeDib(px, 4, 1, &block));
  ASSERT_EQ(block.size(), 52u);
  const uint8_t row[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  EXPECT_EQ(std::memcmp(block.data() + 40, row, 12), 0);
}

TEST(DibEncode, RefusesEmptyAndOversizedPictures) {
  const uint8_t px[3] = {};
  std::vector<uint8_t> block;
  EXPECT_FALSE(EncodeDib(px, 0, 1, &block));
  EXPECT_FALSE(EncodeDib(px, 1, 0, &block));
  EXPECT_FALSE(EncodeDib(px, -1, 1, &block));
  EXPECT_FALSE(EncodeDib(px, DibLayout::kMaxDimension + 1, 1, &block));
  EXPECT_FALSE(EncodeDib(nullptr, 1, 1, &block));
  // None of the refused calls may leave partial output behind.
  EXPECT_TRUE(block.empty());
}

TEST(DibDecode, ReadsBackTheSameEighteenBytes) {
  std::vector<uint8_t> block, rgb;
  ASSERT_TRUE(EncodeDib(kPicture3x2, 3, 2, &block));
  int w = 0, h = 0;
  ASSERT_EQ(DecodeDib(block.data(), block.size(), &rgb, &w, &h), DibError::kNone);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  ASSERT_EQ(rgb.size(), 18u);
  EXPECT_EQ(std::memcmp(rgb.data(), kPicture3x2, 18), 0);
}

TEST(DibDecode, RoundTripsSeededRandomPicturesOfOddSizes) {
  // A fixed seed keeps any failure reproducible. The widths give rows of 3, 6, 15, 39 and 93
  // bytes, so padding of 1, 2 and 3 bytes all occur.
  std::mt19937 rng(1234);
  for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {5, 7}, {13, 1}, {1, 17}, {31, 9}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (uint8_t& b : px) b = uint8_t(rng());
    std::vector<uint8_t> block, back;
    ASSERT_TRUE(EncodeDib(px.data(), w, h, &block));
    // For example, w = 5 gives 15 bytes padded to 16, so h = 7 gives 40 + 112.
    EXPECT_EQ(block.size(), 40 + DibStride(w) * h);
    int rw = 0, rh = 0;
    ASSERT_EQ(DecodeDib(block.data(), block.size(), &back, &rw, &rh), DibError::kNone);
    EXPECT_EQ(back, px);
  }
}

TEST(DibDecode, ReadsTopDownRowsWhenTheHeightIsNegative) {
  // 1x2, top-down: first stored row is the top. Stride 4.
  std::vector<uint8_t> b = HandMadeDib(1, -2, 24, 8);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_EQ(DecodeDib(b.data(), b.size(), &rgb, &w, &h), DibError::kNone);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 2, 1, 7, 6, 5}));
}

TEST(DibDecode, SkipsALongerHeaderAndAColourTable) {
  // Header of 44 bytes and 2 table entries: pixels start at 44 + 8 = 52.
  std::vector<uint8_t> b = HandMadeDib(1, 1, 24, 16, 44, 0, 2);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_EQ(DecodeDib(b.data(), b.size(), &rgb, &w, &h), DibError::kNone);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{15, 14, 13}));  // bytes at 52..54 hold 13,14,15 (BGR)
}

TEST(DibDecode, RefusesMalformedHeadersWithTheirOwnError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    DibError expected;
  };
  // 39 bytes is one short of the fixed 40-byte header.
  std::vector<uint8_t> shortHeader(39, 0);
  // Worked sizes: "one row short" is 2x3 with stride 8, needing 24 bytes but given 16. "Padding of
  // the last row missing" needs 4 bytes and is given 3. A huge width must fail as a bad size
  // before any pixel arithmetic.
  const Case cases[] = {
      {"fewer than 40 bytes", shortHeader, DibError::kTruncatedHeader},
      {"header size 12", HandMadeDib(1, 1, 24, 4, 12), DibError::kBadHeaderSize},
      {"header size past the block", HandMadeDib(1, 1, 24, 4, 1000), DibError::kBadHeaderSize},
      {"header size 0xFFFFFFFF", HandMadeDib(1, 1, 24, 4, 0xFFFFFFFFu), DibError::kBadHeaderSize},
      {"zero width", HandMadeDib(0, 1, 24, 4), DibError::kBadSize},
      {"negative width", HandMadeDib(-3, 1, 24, 4), DibError::kBadSize},
      {"zero height", HandMadeDib(1, 0, 24, 4), DibError::kBadSize},
      {"most negative height", HandMadeDib(1, INT32_MIN, 24, 4), DibError::kBadSize},
      {"huge width", HandMadeDib(0x40000000, 1, 24, 4), DibError::kBadSize},
      {"8 bits per pixel", HandMadeDib(1, 1, 8, 4), DibError::kUnsupportedDepth},
      {"32 bits per pixel", HandMadeDib(1, 1, 32, 4), DibError::kUnsupportedDepth},
      {"bit fields", HandMadeDib(1, 1, 24, 4, 40, 3), DibError::kCompressed},
      {"one row short", HandMadeDib(2, 3, 24, 16), DibError::kTruncatedPixels},
      {"padding of the last row missing", HandMadeDib(1, 1, 24, 3), DibError::kTruncatedPixels},
      {"colour table past the end", HandMadeDib(1, 1, 24, 4, 40, 0, 0x40000000), DibError::kTruncatedPixels},
      {"height far beyond the bytes", HandMadeDib(32768, 32768, 24, 64), DibError::kTruncatedPixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sentinel outputs prove that a failed decode writes nothing.
    std::vector<uint8_t> rgb{7};
    int w = -5, h = -5;
    EXPECT_EQ(DecodeDib(c.block.data(), c.block.size(), &rgb, &w, &h), c.expected);
    EXPECT_EQ(rgb, std::vector<uint8_t>{7});
    EXPECT_EQ(w, -5);
  }
}

TEST(ConvertDibRows, WritesZeroPaddingAndSwapsRedAndBlue) {
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6};  // 1x2 top-down, unpadded
  uint8_t dst[8];
  std::memset(dst, 0xAA, sizeof dst);
  // With width 1 and two rows, each output row is 3 swapped bytes plus one zero. The 0xAA fill
  // shows that the padding byte is written. The second source row (4, 5, 6) comes out first.
  ConvertDibRows(dst, src, 1, 2, 0, 1);
  const uint8_t expected[8] = {6, 5, 4, 0, 3, 2, 1, 0};
  EXPECT_EQ(std::memcmp(dst, expected, 8), 0);
}

// ---- The memory clipboard: the same path as the desktop's, minus the desktop.

class MemoryClipboardImage : public ::testing::Test {
 protected:
  // Switched back on tear-down, so later tests see the normal clipboard.
  void SetUp() override { OsUseMemoryClipboard(true); }
  void TearDown() override { OsUseMemoryClipboard(false); }
};

TEST_F(MemoryClipboardImage, PictureRoundTripsThroughTheClipboard) {
  ASSERT_EQ(OsSetClipboardImage(kPicture3x2, 3, 2), 1);
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(OsGetClipboardImage(&rgb, &w, &h), 1);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::memcmp(rgb, kPicture3x2, 18), 0);
  // The returned buffer is released with std::free.
  std::free(rgb);
}

TEST_F(MemoryClipboardImage, AMalformedBlockFromAnotherProgramIsRefusedWithoutAllocating) {
  // A 4x4 picture needs 4 rows of 12 bytes, 48 in all, but only 8 are stored raw, as another
  // program might have left them.
  std::vector<uint8_t> b = HandMadeDib(4, 4, 24, 8);  // rows missing
  OsSetMemoryClipboardDib(b.data(), b.size());
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  EXPECT_EQ(OsGetClipboardImage(&rgb, &w, &h), 0);
  EXPECT_EQ(rgb, nullptr);
}

TEST_F(MemoryClipboardImage, EmptyClipboardHoldsNoImageAndNoText) {
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  std::string text = "kept";
  EXPECT_EQ(OsGetClipboardImage(&rgb, &w, &h), 0);
  // A failed text read leaves the string as it was.
  EXPECT_EQ(OsGetClipboardText(&text), 0);
  EXPECT_EQ(text, "kept");
}

TEST_F(MemoryClipboardImage, SettingTextReplacesThePicture) {
  ASSERT_EQ(OsSetClipboardImage(kPicture3x2, 3, 2), 1);
  // The clipboard keeps one item, so the text displaces the picture.
  ASSERT_EQ(OsSetClipboardText("abc"), 1);
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  EXPECT_EQ(OsGetClipboardImage(&rgb, &w, &h), 0);
  std::string text;
  EXPECT_EQ(OsGetClipboardText(&text), 1);
  EXPECT_EQ(text, "abc");
}

}  // namespace
