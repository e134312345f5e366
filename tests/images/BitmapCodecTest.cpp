/*
 * Checks the bitmap body codec in both directions. Bitmap's encodeIndexAlpha and encodeShaded
 * build the pixel data and the visibility mask, WriteBitmapBody writes them after a 52-byte
 * header, and ReadBitmapBody parses a body back, checking the header first and the pixel data
 * after it. Hand-assembled bodies from ByteBuilder fix the exact byte layout. A table of malformed
 * bodies ties each refusal to its BitmapError. Seeded random round trips check that decoding what
 * was encoded gives a canonical form, and that a further write and read leave it unchanged.
 */
#include "images/BitmapCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ByteBuilder.h"

namespace {

// A 3 x 2 opaque 8-bit RLE body of index 5: header, 4-byte row table, two rows.
Bytes OpaqueRleBody() {
  // Width 3, height 2, 3 bytes a row, flags 0x44 (what the encoder sets for this opaque RLE
  // bitmap, as the first test checks), 8 bits, word14 0 and encoding 0.
  ByteBuilder b = BitmapHeaderBytes(3, 2, 3, 0x44, 8, 0, 0);
  b.zeros(4);
  // Each 12-byte row, as the malformed RLE cases below read it: run count 1, pixel count 3, one
  // run from column 0 to 3 (end exclusive, since 0 to 3 covers the whole 3-wide row), the three
  // indices 5 and a trailing zero byte.
  for (int row = 0; row < 2; ++row) b.raw({0, 1, 0, 3, 0, 0, 0, 3, 5, 5, 5, 0});
  return b.bytes;
}

Bytes Pairs(std::initializer_list<uint8_t> list) { return Bytes(list); }

TEST(BitmapCodec, EncodesAnOpaqueRleBitmapAsTwelveBytesPerRow) {
  Bitmap bitmap;
  bitmap.flags = kBitmapRle;
  // Six (alpha, index) pairs, all fully opaque with index 5.
  Bytes pairs(3 * 2 * 2);
  for (size_t i = 0; i < pairs.size(); i += 2) pairs[i] = 255, pairs[i + 1] = 5;
  bitmap.encodeIndexAlpha(pairs.data(), 3, 2);
  // The caller's kBitmapRle comes back as 0x44, the flags the hand-assembled body carries.
  EXPECT_EQ(bitmap.flags, 0x44);
  Bytes row = {0, 1, 0, 3, 0, 0, 0, 3, 5, 5, 5, 0};
  Bytes expected = row;
  expected.insert(expected.end(), row.begin(), row.end());
  EXPECT_EQ(bitmap.data, expected);

  Bytes body;
  // 52 header bytes, the 4-byte row table and two 12-byte rows: 80 bytes.
  ASSERT_EQ(WriteBitmapBody(bitmap, &body), 52u + 4 + 24);
  // The written row table is zero, so the hand-built body matches it byte for byte.
  EXPECT_EQ(body, OpaqueRleBody());
}

TEST(BitmapCodec, ReadsAHandAssembledOpaqueRleBody) {
  Bytes body = OpaqueRleBody();
  BitmapError error;
  auto bitmap = ReadBitmapBody(body.data(), body.size(), nullptr, &error);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(error, BitmapError::kNone);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->height, 2);
  EXPECT_EQ(bitmap->bitmapFormat, kIndexAlphaFormat);
  EXPECT_EQ(bitmap->flags, 0x44);
  Bytes pairs;
  // The runs expand back into (alpha, index) pairs, with the opaque pixels at alpha 255.
  ASSERT_TRUE(bitmap->decodePixels(&pairs));
  EXPECT_EQ(pairs, Bytes({255, 5, 255, 5, 255, 5, 255, 5, 255, 5, 255, 5}));
  // One mask byte holds the visibility bits of all six pixels; every pixel is opaque, so 0x3F sets
  // the low six bits.
  ASSERT_EQ(bitmap->mask.size(), 1u);
  EXPECT_EQ(bitmap->mask[0], 0x3Fu);
}

TEST(BitmapCodec, StoresPartialAlphaInFourBits) {
  Bitmap bitmap;
  // Alpha 128 makes the bitmap partially transparent, which stores two bytes a pixel.
  Bytes pairs = Pairs({128, 7, 255, 9});
  bitmap.encodeIndexAlpha(pairs.data(), 2, 1);
  EXPECT_EQ(bitmap.flags, kBitmapPartialAlpha | kBitmapPadded);
  // Two bytes a pixel, each pixel's index in its second byte: 7 and 9.
  EXPECT_EQ(bitmap.data, Bytes({7, 7, 0, 9}));
  Bytes decoded;
  ASSERT_TRUE(bitmap.decodePixels(&decoded));
  // Only the top four bits of alpha survive: 128 >> 4 is 8, and 8 × 17 gives 136; 255 comes back
  // as 15 × 17 = 255.
  EXPECT_EQ(decoded, Bytes({136, 7, 255, 9}));
}

TEST(BitmapCodec, EncodesARowWithoutOpaquePixelsAsFourBytes) {
  Bitmap bitmap;
  bitmap.flags = kBitmapRle;
  Bytes pairs = Pairs({0, 3, 0, 4, 0, 5});
  bitmap.encodeIndexAlpha(pairs.data(), 3, 1);
  // With no opaque pixel, a row holds only its two counts, both zero.
  EXPECT_EQ(bitmap.data, Bytes({0, 0, 0, 0}));
}

TEST(BitmapCodec, ReencodingWithoutPartialAlphaClearsTheFlagAndStoresOneBytePerPixel) {
  Bitmap bitmap;
  bitmap.flags = kBitmapPartialAlpha;
  Bytes pairs = Pairs({255, 1, 0, 2, 255, 3});
  bitmap.encodeIndexAlpha(pairs.data(), 3, 1);
  // The partial-alpha flag follows the data, not the caller: these pixels only have alpha 0 and
  // 255, so the flag is dropped.
  EXPECT_EQ(bitmap.flags, kBitmapPadded);
  // One byte a pixel, with the transparent pixel's index stored as 0.
  EXPECT_EQ(bitmap.data, Bytes({1, 0, 3}));
}

TEST(BitmapCodec, EncodesTransparentShadedPixelsAsOneRun) {
  // Three shaded pixels of 8 bytes each, all zero and so transparent.
  Bytes pixels(3 * 8, 0);
  Bitmap bitmap;
  bitmap.encodeShaded(pixels.data(), 3, 1);
  EXPECT_EQ(bitmap.bitmapFormat, kShadedFormat);
  // The whole row is one run: 3, then 0.
  EXPECT_EQ(bitmap.data, Bytes({3, 0}));
}

TEST(BitmapCodec, EncodesOpaqueShadedPixelsWithPayloadsInRunMode) {
  // Two opaque pixels with control byte 0x1F and even third bytes, so neither carries a second
  // colour.
  Bytes pixels = {10, 20, 30, 0x1F, 0, 0, 0, 0, 40, 50, 60, 0x1F, 0, 0, 0, 0};
  // Each colour goes into the stream with its three bytes reversed (30, 20, 10), and the control
  // byte 0x1F comes before the first one.
  EXPECT_EQ(EncodeShadedStream(pixels.data(), 2), Bytes({0, 0x1F, 30, 20, 10, 1, 60, 50, 40, 0}));
  // Prefilled with 0xEE so the comparison also proves that the decoder writes all 16 bytes, the
  // zero second colours included.
  Bytes decoded(16, 0xEE);
  Bytes stream = {0, 0x1F, 30, 20, 10, 1, 60, 50, 40, 0};
  ASSERT_EQ(DecodeShadedStream(stream.data(), stream.size(), decoded.data(), 2), BitmapError::kNone);
  EXPECT_EQ(decoded, pixels);
}

TEST(BitmapCodec, ShadedSecondColourFollowsWhenBlueHasBitZero) {
  // The first pixel's third byte, 3, is odd, so its second colour (4, 5, 6, 0x47) is written too.
  Bytes pixels = {1, 2, 3, 0x25, 4, 5, 6, 0x47};
  Bytes stream = EncodeShadedStream(pixels.data(), 1);
  // The second colour follows the first, with its three bytes reversed and its fourth byte 0x47
  // last.
  EXPECT_EQ(stream, Bytes({0, 0x25, 3, 2, 1, 6, 5, 4, 0x47, 0}));
  Bytes decoded(8);
  ASSERT_EQ(DecodeShadedStream(stream.data(), stream.size(), decoded.data(), 1), BitmapError::kNone);
  EXPECT_EQ(decoded, pixels);
}

TEST(BitmapCodec, RefusesShadedFlagWithEncodingZero) {
  // Flags 0x4020 with 64 bits mark a shaded body, which is read with encoding 1; here encoding 0
  // is refused, just as 2 is in shaded_encoding_2.
  ByteBuilder b = BitmapHeaderBytes(1, 1, 8, 0x4020, 64, 0, 0);
  b.raw({1, 0});
  BitmapError error;
  EXPECT_FALSE(ReadBitmapBody(b.bytes.data(), b.size(), nullptr, &error));
  EXPECT_EQ(error, BitmapError::kBadEncoding);
}

TEST(BitmapCodec, ReadsEncodingOneWithoutShadedFlagAsIndexAlpha) {
  // Encoding 1 with flags 0x20 and 8 bits is read as index-alpha: 2 bytes a row for a 2-pixel row.
  ByteBuilder b = BitmapHeaderBytes(2, 1, 2, 0x20, 8, 0, 1);
  b.raw({4, 0});
  BitmapError error;
  auto bitmap = ReadBitmapBody(b.bytes.data(), b.size(), nullptr, &error);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(error, BitmapError::kNone);
  EXPECT_EQ(bitmap->bitmapFormat, kIndexAlphaFormat);
  Bytes pairs;
  ASSERT_TRUE(bitmap->decodePixels(&pairs));
  // Index 4 is opaque; index 0 reads back as the transparent pair (0, 0).
  EXPECT_EQ(pairs, Bytes({255, 4, 0, 0}));
}

TEST(BitmapCodec, TakesAlphaFromTheColourTableGreyLevel) {
  // Zero-initialised, so every entry other than 3 and 4 is all zero.
  ColorTableRecord table{};
  table.entries[3] = {0x1000, 0x8000, 0x4000, 0};
  table.entries[4] = {0xFF00, 0, 0, 0};
  ByteBuilder b = BitmapHeaderBytes(3, 1, 3, 0x820, 8, 0, 0);
  b.raw({3, 4, 0});
  auto bitmap = ReadBitmapBody(b.bytes.data(), b.size(), &table, nullptr);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->flags, kBitmapAlphaFromTable8 | kBitmapPartialAlpha | kBitmapPadded);
  Bytes pairs;
  ASSERT_TRUE(bitmap->decodePixels(&pairs));
  EXPECT_EQ(pairs, Bytes({136, 3, 255, 4, 0, 0}));  // grey 0x80 kept in 4 bits: 136
}

TEST(BitmapCodec, WritesAndReadsBackAShadedBitmap) {
  // A 2 x 2 image: an opaque pixel, a transparent one, a partly covered one (control 0x2A, low
  // five bits 10) whose odd third byte 5 brings a second colour, and another opaque one.
  Bytes pixels = {10, 20, 30, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  1, 2, 5, 0x2A, 7, 8, 9, 0x30, 40, 50, 60, 0x1F, 0, 0, 0, 0};
  Bitmap bitmap;
  bitmap.encodeShaded(pixels.data(), 2, 2);
  Bytes body;
  ASSERT_GT(WriteBitmapBody(bitmap, &body), 52u);
  auto back = ReadBitmapBody(body.data(), body.size(), nullptr, nullptr);
  ASSERT_TRUE(back);
  // The reader sets kBitmapShadedRead in place of the encoder's flags.
  EXPECT_EQ(back->flags, kBitmapShadedRead);
  EXPECT_EQ(back->bitmapFormat, kShadedFormat);
  Bytes decoded;
  back->decodeAnyPixels(&decoded);
  EXPECT_EQ(decoded, pixels);
  EXPECT_EQ(back->mask, bitmap.mask);
  // Bit i is pixel i in row order, lowest bit first: pixels 0, 2 and 3 have nonzero low five
  // control bits, so 1 + 4 + 8 = 0xD.
  EXPECT_EQ(back->mask[0], 0xDu);
}

TEST(BitmapCodec, WritesNothingForABitmapWithoutData) {
  Bitmap bitmap;
  bitmap.bitmapFormat = kIndexAlphaFormat;
  Bytes body;
  // With no pixel data nothing is written, not even the header, and 0 is returned.
  EXPECT_EQ(WriteBitmapBody(bitmap, &body), 0u);
  EXPECT_TRUE(body.empty());
}

// One malformed body per fault: refused headers give null, malformed pixel
// data an empty 0 x 0 bitmap; both with the exact reason.
struct BadBody {
  const char* name;
  Bytes body;
  BitmapError error;
  bool headerRefused;
};

// An 8-bit body with encoding 0, one byte a pixel in each row, and the given row bytes after the
// header; the flags are 0x64 unless another value is passed.
Bytes RleBody(int width, int height, std::initializer_list<uint8_t> rows, uint32_t flags = 0x64) {
  ByteBuilder b = BitmapHeaderBytes(width, height, width, flags, 8, 0, 0);
  return b.raw(rows).bytes;
}

std::vector<BadBody> BadBodies() {
  std::vector<BadBody> cases;
  // One byte short of the 52-byte header.
  cases.push_back({"truncated_header", Bytes(51, 0), BitmapError::kBodyTooShort, true});
  cases.push_back({"zero_width", BitmapHeaderBytes(0, 1, 0, 0x20, 8, 0, 0).raw({1}).bytes, BitmapError::kBadSize, true});
  cases.push_back({"negative_height", BitmapHeaderBytes(1, -1, 1, 0x20, 8, 0, 0).raw({1}).bytes,
                   BitmapError::kBadSize, true});
  // word14 3 is refused as a bytes-per-pixel value.
  cases.push_back({"word14_above_2", BitmapHeaderBytes(1, 1, 1, 0x20, 8, 3, 0).raw({1}).bytes,
                   BitmapError::kBadBytesPerPixel, true});
  // 16 bits disagree with word14 0; raw16_data_truncated pairs 16 bits with word14 1 and gets past
  // the header.
  cases.push_back({"bits_disagree_with_word14", BitmapHeaderBytes(1, 1, 1, 0x20, 16, 0, 0).raw({1}).bytes,
                   BitmapError::kBadBitsPerPixel, true});
  // Flags 0x30 go with 16 bits (accepted that way in raw16_data_truncated), so 8 bits is refused.
  cases.push_back({"bits_disagree_with_partial_flag", BitmapHeaderBytes(1, 1, 1, 0x30, 8, 0, 0).raw({1}).bytes,
                   BitmapError::kBadBitsPerPixel, true});
  cases.push_back({"shaded_encoding_2", BitmapHeaderBytes(1, 1, 8, 0x4020, 64, 0, 2).raw({1, 0}).bytes,
                   BitmapError::kBadEncoding, true});
  // Height 3 with only 7 table bytes after the header.
  cases.push_back({"row_table_truncated", BitmapHeaderBytes(1, 3, 1, 0, 8, 0, 0).zeros(7).bytes,
                   BitmapError::kRowTableTruncated, true});
  // A 2-row body whose 4 table bytes end the body, leaving no pixel data.
  cases.push_back({"no_pixel_data", BitmapHeaderBytes(1, 2, 1, 0, 8, 0, 0).zeros(4).bytes,
                   BitmapError::kNoPixelData, true});
  // 3 x 2 at 3 bytes a row needs 6 pixel bytes; only 5 are given.
  cases.push_back({"raw_data_truncated", BitmapHeaderBytes(3, 2, 3, 0x20, 8, 0, 0).raw({1, 2, 3, 4, 5}).bytes,
                   BitmapError::kDataTruncated, false});
  // Two 2-byte pixels need 4 bytes; only 3 are given.
  cases.push_back({"raw16_data_truncated", BitmapHeaderBytes(2, 1, 4, 0x30, 16, 1, 0).raw({0, 1, 0}).bytes,
                   BitmapError::kDataTruncated, false});
  // Only the first of the two rows is present.
  cases.push_back({"rle_rows_missing", RleBody(3, 2, {0, 1, 0, 3, 0, 0, 0, 3, 5, 5, 5, 0}),
                   BitmapError::kDataTruncated, false});
  // Two runs need eight bytes of starts and ends; only four follow the counts.
  cases.push_back({"rle_run_table_truncated", RleBody(3, 1, {0, 2, 0, 2, 0, 0, 0, 1}), BitmapError::kDataTruncated,
                   false});
  // The run covers three pixels, but only two indices follow.
  cases.push_back({"rle_pixels_truncated", RleBody(3, 1, {0, 1, 0, 3, 0, 0, 0, 3, 5, 5}),
                   BitmapError::kDataTruncated, false});
  // Run count 4 exceeds the width 3.
  cases.push_back({"rle_run_count_above_width", RleBody(3, 1, {0, 4, 0, 0, 0, 0, 0, 0}),
                   BitmapError::kRunCountTooLarge, false});
  // Pixel count 4 exceeds the width 3.
  cases.push_back({"rle_pixel_count_above_width", RleBody(3, 1, {0, 0, 0, 4, 1, 2, 3, 4}),
                   BitmapError::kRunCountTooLarge, false});
  // The run from column 2 to 4 passes the row's end at 3.
  cases.push_back({"rle_run_overshooting_the_row", RleBody(3, 1, {0, 1, 0, 2, 0, 2, 0, 4, 5, 5}),
                   BitmapError::kRunOutOfRow, false});
  // The run starts at 2 and ends at 1.
  cases.push_back({"rle_run_end_before_start", RleBody(3, 1, {0, 1, 0, 0, 0, 2, 0, 1, 0, 0}),
                   BitmapError::kRunOutOfRow, false});
  // The runs 0 to 2 and 1 to 3 share column 1.
  cases.push_back({"rle_runs_overlap", RleBody(4, 1, {0, 2, 0, 4, 0, 0, 0, 2, 0, 1, 0, 3, 5, 5, 5, 5}),
                   BitmapError::kRunsOverlap, false});
  // Pixel count 1, but the run 0 to 3 covers three pixels.
  cases.push_back({"rle_runs_hold_more_than_p", RleBody(3, 1, {0, 1, 0, 1, 0, 0, 0, 3, 5, 0}),
                   BitmapError::kRunPixelsMismatch, false});
  // Pixel count 3, but the run 0 to 1 covers one.
  cases.push_back({"rle_runs_hold_fewer_than_p", RleBody(3, 1, {0, 1, 0, 3, 0, 0, 0, 1, 5, 5, 5, 0}),
                   BitmapError::kRunPixelsMismatch, false});
  // A transparent run of 3 in a body only 2 pixels wide.
  cases.push_back({"shaded_run_overshooting", BitmapHeaderBytes(2, 1, 16, 0x4020, 64, 0, 1).raw({3, 0}).bytes,
                   BitmapError::kShadedRunOverflow, false});
  // The colour stops after two of its three bytes.
  cases.push_back({"shaded_payload_truncated",
                   BitmapHeaderBytes(1, 1, 8, 0x4020, 64, 0, 1).raw({0, 0x1F, 1, 2}).bytes,
                   BitmapError::kDataTruncated, false});
  // The colour's first stream byte, 1, is odd, so a second colour must follow; only one byte of it
  // does.
  cases.push_back({"shaded_second_colour_truncated",
                   BitmapHeaderBytes(1, 1, 8, 0x4020, 64, 0, 1).raw({0, 0x1F, 1, 2, 3, 4}).bytes,
                   BitmapError::kDataTruncated, false});
  // One run of 1 covers only the first of the 2 pixels.
  cases.push_back({"shaded_stream_ends_early", BitmapHeaderBytes(2, 1, 16, 0x4020, 64, 0, 1).raw({1}).bytes,
                   BitmapError::kDataTruncated, false});
  cases.push_back({"shaded_more_pixels_than_bytes_can_hold",
                   BitmapHeaderBytes(600, 1, 4800, 0x4020, 64, 0, 1).raw({255}).bytes, BitmapError::kDataTruncated,
                   false});
  // Nine rows, but only four bytes after the header.
  cases.push_back({"rle_more_rows_than_bytes", RleBody(1, 9, {0, 0, 0, 0}, 0x64), BitmapError::kDataTruncated,
                   false});
  // 32767 × 32767 is over a billion pixels, beyond the cap; the header is accepted and the data
  // refused, so an empty bitmap comes back.
  cases.push_back({"beyond_pixel_cap", RleBody(32767, 32767, {0, 0, 0, 0}, 0x64), BitmapError::kTooLarge, false});
  return cases;
}

TEST(BitmapCodec, RefusesEveryMalformedBodyWithItsReason) {
  for (const BadBody& c : BadBodies()) {
    SCOPED_TRACE(c.name);
    // Preset to kNone so a reader that fails without setting the error is caught.
    BitmapError error = BitmapError::kNone;
    auto bitmap = ReadBitmapBody(c.body.data(), c.body.size(), nullptr, &error);
    // Compared as names so a failure prints the reason in readable form.
    EXPECT_EQ(BitmapErrorName(error), std::string(BitmapErrorName(c.error)));
    if (c.headerRefused) {
      EXPECT_FALSE(bitmap);
    } else {
      ASSERT_TRUE(bitmap);
      EXPECT_EQ(bitmap->width, 0);
      EXPECT_EQ(bitmap->height, 0);
      EXPECT_TRUE(bitmap->data.empty());
      EXPECT_TRUE(bitmap->mask.empty());
    }
  }
}

// ---------------------------------------------------------------------------
// Seeded random round trips.

// What decode(encode(pairs)) gives: alpha in 4 bits with partial alpha,
// opaque index 0 transparent in 8-bit mode, pixels outside RLE runs (0, 0).
Bytes Canonical(const Bytes& pairs, bool rle) {
  // Partial alpha is decided for the whole image: one alpha other than 0 or 255 puts every pixel
  // into 4-bit alpha.
  bool partial = false;
  for (size_t i = 0; i < pairs.size(); i += 2) partial |= pairs[i] != 0 && pairs[i] != 255;
  Bytes out(pairs.size());
  for (size_t i = 0; i < pairs.size(); i += 2) {
    const uint8_t a = pairs[i], index = pairs[i + 1];
    if (partial) {
      // Keeps the top four bits and scales them back to 0..255: alpha 200 gives 200 >> 4 = 12 and
      // then 204, while 255 stays 255.
      out[i] = static_cast<uint8_t>(17 * (a >> 4));
      // With RLE a transparent pixel lies outside every run, so it returns with index 0.
      out[i + 1] = (rle && a == 0) ? 0 : index;
    } else {
      // Without partial alpha, an opaque pixel of index 0 also reads as transparent: (255, 0)
      // becomes (0, 0).
      const bool opaque = a != 0 && index != 0;
      out[i] = opaque ? 255 : 0;
      out[i + 1] = opaque ? index : 0;
    }
  }
  return out;
}

// alphaKind 0 gives only alpha 0 and 255, one pixel in four transparent; kind 1 gives 0 for one
// pixel in four and a random byte for the rest.
Bytes RandomPairs(std::mt19937& rng, int w, int h, int alphaKind) {
  Bytes pairs(static_cast<size_t>(w) * h * 2);
  for (size_t i = 0; i < pairs.size(); i += 2) {
    const uint32_t r = rng();
    if (alphaKind == 0) {
      pairs[i] = (r & 3) ? 255 : 0;
    } else {
      pairs[i] = (r & 3) == 0 ? 0 : static_cast<uint8_t>(r >> 8);
    }
    pairs[i + 1] = static_cast<uint8_t>(r >> 16) % 7;  // index 0 often
  }
  return pairs;
}

TEST(BitmapCodec, RandomIndexAlphaPixelsRoundTripToTheirCanonicalForm) {
  // A fixed seed, so a failure repeats on every run.
  std::mt19937 rng(1234);
  // Widths from 1 to 129, including single rows and single columns.
  const int sizes[][2] = {{1, 1}, {3, 5}, {17, 1}, {1, 13}, {31, 7}, {64, 3}, {129, 9}};
  for (const auto& size : sizes) {
    for (int rle = 0; rle < 2; ++rle) {
      for (int alphaKind = 0; alphaKind < 2; ++alphaKind) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " rle " << rle << " alpha " << alphaKind);
        Bytes pairs = RandomPairs(rng, size[0], size[1], alphaKind);
        Bitmap bitmap;
        // Only kBitmapRle is chosen here; the encoder sets the other flags from the pixels.
        bitmap.flags = rle ? kBitmapRle : 0;
        bitmap.encodeIndexAlpha(pairs.data(), size[0], size[1]);
        Bytes decoded;
        ASSERT_TRUE(bitmap.decodePixels(&decoded));
        EXPECT_EQ(decoded, Canonical(pairs, rle));

        // The body written and read back re-encodes to the same data and mask.
        Bytes body;
        ASSERT_GT(WriteBitmapBody(bitmap, &body), 52u);
        BitmapError error;
        auto back = ReadBitmapBody(body.data(), body.size(), nullptr, &error);
        ASSERT_TRUE(back);
        ASSERT_EQ(error, BitmapError::kNone);
        Bitmap again;
        // Starts from the encoded flags so the RLE choice carries over.
        again.flags = bitmap.flags;
        // Re-encodes the decoded canonical pairs, which must give exactly the data, mask and flags
        // read back from the body.
        again.encodeIndexAlpha(decoded.data(), size[0], size[1]);
        EXPECT_EQ(back->data, again.data);
        EXPECT_EQ(back->mask, again.mask);
        EXPECT_EQ(back->flags, again.flags);
        // A second cycle changes nothing.
        Bytes body2;
        // The size is not checked here, but reading this second body back must still succeed.
        WriteBitmapBody(*back, &body2);
        auto back2 = ReadBitmapBody(body2.data(), body2.size(), nullptr, nullptr);
        ASSERT_TRUE(back2);
        EXPECT_EQ(back2->data, back->data);
      }
    }
  }
}

TEST(BitmapCodec, RandomShadedPixelsRoundTrip) {
  std::mt19937 rng(99);
  const int sizes[][2] = {{1, 1}, {5, 3}, {300, 2}, {7, 41}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    const size_t count = static_cast<size_t>(size[0]) * size[1];
    Bytes pixels(count * 8, 0);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* px = &pixels[i * 8];
      const uint32_t r = rng();
      const uint32_t kind = r % 4;  // transparent, opaque, partial, long runs of one control
      // Kind 0, and kind 3 at 40 of every 50 positions, stay all zero and so transparent.
      if (kind == 0 || (kind == 3 && i % 50 < 40)) continue;
      // Opaque kinds set all five low control bits and random top three bits; partial ones get 1
      // to 30 with the top bits clear.
      px[3] = kind == 1 || kind == 3 ? static_cast<uint8_t>(31 | (r & 0xE0)) : static_cast<uint8_t>(1 + (r >> 8) % 30);
      px[0] = static_cast<uint8_t>(r >> 11);
      px[1] = static_cast<uint8_t>(r >> 19);
      px[2] = static_cast<uint8_t>(rng());
      // A second colour only when the third byte is odd; otherwise bytes 4 to 7 stay zero, which
      // is what the decoder writes for them.
      if (px[2] & 1) {
        const uint32_t s = rng();
        px[4] = static_cast<uint8_t>(s), px[5] = static_cast<uint8_t>(s >> 8);
        px[6] = static_cast<uint8_t>(s >> 16), px[7] = static_cast<uint8_t>(s >> 24);
      }
    }
    Bitmap bitmap;
    bitmap.encodeShaded(pixels.data(), size[0], size[1]);
    Bytes decoded;
    bitmap.decodeAnyPixels(&decoded);
    EXPECT_EQ(decoded, pixels);
    for (size_t i = 0; i < count; ++i) {
      // A pixel is visible exactly when the low five bits of its control byte are nonzero.
      EXPECT_EQ(bitmap.isVisibleAt(static_cast<int>(i % size[0]), static_cast<int>(i / size[0])) != 0,
                (pixels[i * 8 + 3] & 31) != 0);
    }
  }
}

TEST(BitmapCodec, RemoveAlphaMakesEveryPixelOpaque) {
  Bitmap bitmap;
  // kBitmapAlphaFromTable8 is among the flags that removeAlpha drops, as the check below shows.
  bitmap.flags = kBitmapRle | kBitmapAlphaFromTable8;
  Bytes pairs = Pairs({0, 3, 128, 4, 255, 5});
  bitmap.encodeIndexAlpha(pairs.data(), 3, 1);
  // Alpha 128 has made the bitmap partial.
  ASSERT_TRUE(bitmap.flags & kBitmapPartialAlpha);
  bitmap.removeAlpha();
  // Partial alpha and the table flag are gone; RLE stays.
  EXPECT_EQ(bitmap.flags, kBitmapRle | kBitmapPadded);
  Bytes decoded;
  ASSERT_TRUE(bitmap.decodePixels(&decoded));
  EXPECT_EQ(decoded, Bytes({0, 0, 255, 4, 255, 5}));  // the transparent pixel held index 0 after RLE
}

TEST(BitmapCodec, SetsAlphaFromAGreyPlaneWithStride) {
  Bitmap bitmap;
  Bytes pairs = Pairs({255, 1, 255, 2, 255, 3, 255, 4});
  bitmap.encodeIndexAlpha(pairs.data(), 2, 2);
  const uint8_t grey[] = {0, 255, 99, 128, 255, 7};
  // Stride 3: rows start at grey[0] and grey[3], so 99 and 7 are skipped and the alphas are 0,
  // 255, 128 and 255.
  bitmap.setAlphaFromPlane(grey, 3);
  Bytes decoded;
  ASSERT_TRUE(bitmap.decodePixels(&decoded));
  EXPECT_EQ(decoded, Bytes({0, 1, 255, 2, 136, 3, 255, 4}));  // raw 16-bit keeps the index
  // The pixel with alpha 0 is clear in the mask.
  EXPECT_EQ(bitmap.isVisibleAt(0, 0), 0u);
  EXPECT_NE(bitmap.isVisibleAt(1, 1), 0u);
}

}  // namespace
