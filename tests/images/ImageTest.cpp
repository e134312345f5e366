/*
 * Exercises Image, a pixel record with an optional palette and a stored checksum, through its
 * whole use: allocate, moving and copying, palette setting, checksums and equality, cropping and
 * channel edits, and conversion between pixel formats. Every test builds its images through
 * MakeImage or allocate, then checks the result flag and the fields that must stay untouched. This
 * matters because refused allocate and convert calls keep the old buffer and format. A stored
 * checksum of 0 stands for none throughout, which is why a real CRC of 0 is stored differently.
 */
#include "images/Image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

// Builds a w by h image in format f. An empty byte list passes null, so allocate supplies the
// bytes itself; the bounds and conversion tests then treat those pixels as zero.
Image MakeImage(uint32_t w, uint32_t h, PixelFormat f, std::vector<uint8_t> bytes) {
  Image image;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_TRUE(image.allocate(w, h, f, bytes.empty() ? nullptr : bytes.data()));
  return image;
}

}  // namespace

// Each case pairs a format value with the byte count BytesPerPixel must return. -1 marks values
// the table rejects, such as 0, 256 and 0x1901, while 1 and 255 come back as themselves.
TEST(PixelFormat, BytesPerPixelFollowsTheFormatTable) {
  struct Case {
    PixelFormat format;
    int32_t bytes;
  } cases[] = {{0x1900, 1}, {0x1906, 1}, {0x1907, 3}, {0x1908, 4}, {6666, 2},
               {1, 1},      {255, 255},  {0, -1},     {256, -1},   {0x1901, -1}};
  for (const Case& c : cases) {
    // Names the format in any failure message, since the loop otherwise hides which case failed.
    SCOPED_TRACE(c.format);
    EXPECT_EQ(BytesPerPixel(c.format), c.bytes);
  }
}

// A default-constructed record has zero format, width, palette count and checksum, and null
// buffers; a zero checksum is what later tests treat as none stored.
TEST(Image, FreshRecordIsEmpty) {
  Image image;
  EXPECT_EQ(image.format, 0u);
  EXPECT_EQ(image.width, 0u);
  EXPECT_EQ(image.paletteCount, 0u);
  EXPECT_EQ(image.checksum, 0u);
  EXPECT_EQ(image.palette, nullptr);
  EXPECT_EQ(image.pixels, nullptr);
}

// 10 x 20 and 20 x 10 RGBA both need 10 * 20 * 4 = 800 bytes, so the second allocate reuses the
// same buffer. The fill with 7 shows that reuse still clears every byte when no source is given.
TEST(Image, AllocateOfTheSameByteSizeKeepsTheBufferAndZeroFillsIt) {
  Image image;
  ASSERT_TRUE(image.allocate(10, 20, kFormatRGBA, nullptr));
  uint8_t* first = image.pixels;
  std::fill(image.pixels, image.pixels + 800, 7);
  ASSERT_TRUE(image.allocate(20, 10, kFormatRGBA, nullptr));
  EXPECT_EQ(image.pixels, first);
  EXPECT_EQ(image.width, 20u);
  EXPECT_EQ(image.height, 10u);
  for (int i = 0; i < 800; ++i) ASSERT_EQ(image.pixels[i], 0);
}

// allocate only replaces the pixel fields: the palette of 2 and checksum 99 set beforehand survive
// it, and the 2 x 1 RGB source fills exactly 6 bytes.
TEST(Image, AllocateCopiesSourcePixelsAndLeavesPaletteAndChecksum) {
  Image image;
  image.setPalette(2, nullptr, true);
  image.checksum = 99;
  uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(image.allocate(2, 1, kFormatRGB, src));
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 6), std::vector<uint8_t>(src, src + 6));
  EXPECT_EQ(image.paletteCount, 2u);
  EXPECT_EQ(image.checksum, 99u);
}

// After each refusal the earlier 2 x 2 alpha image must be intact, which width, format and the
// last pixel byte 4 confirm.
TEST(Image, AllocateRefusesInvalidFormatsAndOversizedBuffers) {
  Image image = MakeImage(2, 2, kFormatAlpha, {1, 2, 3, 4});
  EXPECT_FALSE(image.allocate(2, 2, 0, nullptr));
  // Width times height times 4 here is about 2^66, past even 64 bits, and the call must still
  // fail.
  EXPECT_FALSE(image.allocate(0xFFFFFFFFu, 0xFFFFFFFFu, kFormatRGBA, nullptr));
  // 32768 * 32768 * 4 is exactly 2^32 and fits in 64 bits, yet it is refused too, so a size bound
  // applies beyond the overflow check.
  EXPECT_FALSE(image.allocate(32768, 32768, kFormatRGBA, nullptr));  // 4 GiB
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.format, kFormatAlpha);
  EXPECT_EQ(image.pixels[3], 4);
}

// moveFrom hands over pixels, palette and checksum, and leaves the source looking like a fresh
// record with null buffers and format 0.
TEST(Image, MoveFromTakesEverythingAndEmptiesTheOther) {
  Image a = MakeImage(1, 1, kFormatRGB, {9, 8, 7});
  a.setPalette(1, nullptr, true);
  a.checksum = 5;
  Image b;
  b.moveFrom(a);
  EXPECT_EQ(b.width, 1u);
  EXPECT_EQ(b.checksum, 5u);
  EXPECT_NE(b.palette, nullptr);
  EXPECT_EQ(b.pixels[0], 9);
  EXPECT_EQ(a.pixels, nullptr);
  EXPECT_EQ(a.palette, nullptr);
  EXPECT_EQ(a.format, 0u);
  b.moveFrom(b);  // self: nothing happens
  EXPECT_EQ(b.pixels[2], 7);
}

// copyFrom copies only the source's first paletteCount entries. The destination's old 256 entries
// and the source entry set past its count both read as zero afterwards.
TEST(Image, CopyFromCopiesThePaletteCountAndZeroesTheRest) {
  Image src = MakeImage(1, 1, kFormatColorIndex, {1});
  uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
  src.setPalette(2, rgb, false);
  src.palette->entries[5] = RgbColor{1, 1, 1};  // beyond the count: not copied
  Image dst;
  dst.setPalette(256, nullptr, true);
  ASSERT_TRUE(dst.copyFrom(src));
  EXPECT_EQ(dst.paletteCount, 2u);
  // Entry 1 takes the second RGB triple, so its blue is the sixth byte, 60.
  EXPECT_EQ(dst.palette->entries[1].blue, 60);
  EXPECT_EQ(dst.palette->entries[5].red, 0);
  EXPECT_EQ(dst.palette->entries[200].red, 0);
}

// A source without a palette leaves the destination's palette of 3 in place instead of clearing
// it.
TEST(Image, CopyFromWithoutPaletteKeepsOwnPalette) {
  Image src = MakeImage(1, 1, kFormatAlpha, {1});
  Image dst;
  dst.setPalette(3, nullptr, true);
  ASSERT_TRUE(dst.copyFrom(src));
  EXPECT_EQ(dst.paletteCount, 3u);
  ASSERT_NE(dst.palette, nullptr);
}

// Three modes of setPalette. The flag with no data gives entry 3 a green of 3. Data copies count
// RGB triples and zeroes the rest of the table. A count of 0 frees the palette.
TEST(Image, SetPaletteModes) {
  Image image;
  image.setPalette(4, nullptr, true);
  EXPECT_EQ(image.paletteCount, 4u);
  EXPECT_EQ(image.palette->entries[3].green, 3);
  uint8_t rgb[3] = {7, 8, 9};
  image.setPalette(1, rgb, false);
  EXPECT_EQ(image.palette->entries[0].blue, 9);
  EXPECT_EQ(image.palette->entries[3].green, 0);  // rest zeroed
  image.setPalette(0, nullptr, false);
  EXPECT_EQ(image.palette, nullptr);
  EXPECT_EQ(image.paletteCount, 0u);
}

// updateChecksum returns zlib's crc32 of the pixel bytes seeded with 0, and also stores it. A CRC
// of 0 is stored as 0xFFFFFFFF, so a stored 0 can keep meaning no checksum while the return value
// stays the true CRC.
TEST(Image, ChecksumIsZlibCrcAndAZeroCrcIsStoredAsAllOnes) {
  Image image = MakeImage(3, 1, kFormatRGB, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  uint32_t expected = static_cast<uint32_t>(crc32(0, image.pixels, 9));
  EXPECT_EQ(image.updateChecksum(), expected);
  EXPECT_EQ(image.checksum, expected);

  std::vector<uint8_t> bytes = {0x9d, 0x0a, 0xd9, 0x6d};  // CRC-32 of these four bytes is 0
  // Stops the test if the chosen bytes do not give a zero CRC, since the check below would then
  // prove nothing.
  ASSERT_EQ(crc32(0, bytes.data(), 4), 0u);
  Image zero = MakeImage(4, 1, kFormatAlpha, bytes);
  EXPECT_EQ(zero.updateChecksum(), 0u);
  EXPECT_EQ(zero.checksum, 0xFFFFFFFFu);
}

// equals answers 1 or 0. With only one checksum set it compares pixels row by row. When both are
// set and differ it answers 0 even for equal pixels. Images with the same byte count but a
// different shape or format also differ.
TEST(Image, EqualsComparesEveryRowAndTrustsDifferentChecksums) {
  Image a = MakeImage(2, 3, kFormatAlpha, {1, 2, 3, 4, 5, 6});
  Image b = MakeImage(2, 3, kFormatAlpha, {1, 2, 3, 4, 5, 6});
  b.updateChecksum();
  EXPECT_EQ(a.equals(b), 1);  // one checksum missing: compared row by row
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    Image c = MakeImage(2, 3, kFormatAlpha, {1, 2, 3, 4, 5, 6});
    // XOR with 0x80 changes each of the six bytes in turn, so a skipped row or column would show
    // up as a wrong 1.
    c.pixels[i] ^= 0x80;
    EXPECT_EQ(a.equals(c), 0);
  }
  // Equal pixels but different stored checksums: the checksums decide.
  a.checksum = 1;
  b.checksum = 2;
  EXPECT_EQ(a.equals(b), 0);
  Image wide = MakeImage(3, 2, kFormatAlpha, {1, 2, 3, 4, 5, 6});
  // 3 x 2 against 2 x 3: the same six bytes, but a different width.
  EXPECT_EQ(wide.equals(MakeImage(2, 3, kFormatAlpha, {1, 2, 3, 4, 5, 6})), 0);
  Image rgb = MakeImage(2, 1, kFormatIndexAlpha, {1, 2, 3, 4});
  // Two index-alpha pixels and four alpha pixels both hold four equal bytes, so only width and
  // format can tell them apart.
  EXPECT_EQ(rgb.equals(MakeImage(4, 1, kFormatAlpha, {1, 2, 3, 4})), 0);
}

// With height 0 there are no rows to compare, so matching width and format is enough. The 1 x 1
// case checks that one equal row compares equal.
TEST(Image, EqualsOfRowlessImagesNeedsOnlyWidthAndFormat) {
  Image a = MakeImage(5, 0, kFormatRGB, {});
  Image b = MakeImage(5, 0, kFormatRGB, {});
  EXPECT_EQ(a.equals(b), 1);
  Image one = MakeImage(1, 1, kFormatRGB, {1, 2, 3});
  EXPECT_EQ(one.equals(MakeImage(1, 1, kFormatRGB, {1, 2, 3})), 1);
}

// crop takes left, top, right, bottom with both ends inclusive. A right edge of 4 on width 4,
// right before left, and a negative left are all refused. 1,1 to 2,2 keeps rows 1 to 2 and columns
// 1 to 2, whose bytes follow the row-tens, column-ones layout: 11, 12, 21, 22.
TEST(Image, CropKeepsTheInclusiveRectangleAndRefusesOutsideOnes) {
  Image image = MakeImage(4, 3, kFormatAlpha, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
  EXPECT_FALSE(image.crop(1, 1, 4, 2));
  EXPECT_FALSE(image.crop(2, 1, 1, 2));
  EXPECT_FALSE(image.crop(-1, 0, 1, 1));
  ASSERT_TRUE(image.crop(1, 1, 2, 2));
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{11, 12, 21, 22}));
}

// Returns the inclusive left, top, right, bottom of pixels with nonzero alpha. The byte tested is
// byte 3 for RGBA and byte 0 for index-alpha; for RGB it is the first byte of each pixel.
TEST(Image, FindOpaqueBoundsTestsAlphaOrTheFirstByte) {
  Image empty = MakeImage(10, 10, kFormatRGBA, {});
  EXPECT_EQ(FindOpaqueBounds(empty), (ImageRect{0, 0, 0, 0}));
  Image one = MakeImage(10, 10, kFormatRGBA, {});
  // (row 7 * width 10 + column 5) * 4 + 3 is the alpha byte of pixel (5, 7), which alone sets the
  // box.
  one.pixels[(7 * 10 + 5) * 4 + 3] = 1;
  one.pixels[(2 * 10 + 2) * 4 + 0] = 255;  // colour without alpha does not count
  EXPECT_EQ(FindOpaqueBounds(one), (ImageRect{5, 7, 5, 7}));
  Image ia = MakeImage(4, 3, kFormatIndexAlpha, {});
  // Index-alpha stores alpha first, so pixels (3, 0) and (1, 2) make the box span columns 1 to 3
  // and rows 0 to 2.
  ia.pixels[(0 * 4 + 3) * 2] = 9;
  ia.pixels[(2 * 4 + 1) * 2] = 9;
  ia.pixels[(1 * 4 + 0) * 2 + 1] = 9;  // index byte only: transparent
  EXPECT_EQ(FindOpaqueBounds(ia), (ImageRect{1, 0, 3, 2}));
  // Pixel 0 has first byte 0 and does not count despite its 5s; pixel 1 has first byte 1, so the
  // box is that single pixel.
  Image rgb = MakeImage(3, 1, kFormatRGB, {0, 5, 5, 1, 0, 0, 0, 0, 0});
  EXPECT_EQ(FindOpaqueBounds(rgb), (ImageRect{1, 0, 1, 0}));
}

// invertChannel(c) replaces byte c of each pixel with 255 minus it. setChannel(c, bytes) writes
// one source byte per pixel into byte c. A channel at or past the pixel's byte count leaves the
// buffer unchanged.
TEST(Image, InvertAndSetChannel) {
  Image image = MakeImage(2, 1, kFormatIndexAlpha, {0, 1, 255, 2});
  image.invertChannel(0);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{255, 1, 0, 2}));
  uint8_t bytes[2] = {7, 8};
  image.setChannel(1, bytes);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{255, 7, 0, 8}));
  image.setChannel(2, bytes);  // beyond the pixel: ignored
  image.invertChannel(5);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{255, 7, 0, 8}));
}

// Every case converts a 2 x 1 image carrying a 3-entry palette and checksum 42. Indices expand to
// their triple (index 2 gives 30, 31, 32). Alpha becomes white with that alpha, a missing alpha
// becomes 255, and index-alpha drops to either its alpha or its index. Only indexed targets keep
// the palette, and no byte conversion touches the checksum.
TEST(ImageConvert, ByteConversionsFollowTheTable) {
  uint8_t pal[9] = {10, 11, 12, 20, 21, 22, 30, 31, 32};
  struct Case {
    const char* name;
    PixelFormat from;
    std::vector<uint8_t> in;
    PixelFormat to;
    std::vector<uint8_t> out;
    bool keepsPalette;
  } cases[] = {
      {"index-alpha to index", kFormatIndexAlpha, {9, 2, 0, 1}, kFormatColorIndex, {2, 1}, true},
      {"rgba to alpha", kFormatRGBA, {1, 2, 3, 4, 5, 6, 7, 8}, kFormatAlpha, {4, 8}, false},
      {"index-alpha to alpha", kFormatIndexAlpha, {9, 2, 0, 1}, kFormatAlpha, {9, 0}, false},
      {"index to rgb", kFormatColorIndex, {2, 0}, kFormatRGB, {30, 31, 32, 10, 11, 12}, false},
      {"index to rgba", kFormatColorIndex, {1, 0}, kFormatRGBA, {20, 21, 22, 255, 10, 11, 12, 255}, false},
      {"alpha to rgba", kFormatAlpha, {0, 77}, kFormatRGBA, {255, 255, 255, 0, 255, 255, 255, 77}, false},
      {"rgb to rgba", kFormatRGB, {1, 2, 3, 4, 5, 6}, kFormatRGBA, {1, 2, 3, 255, 4, 5, 6, 255}, false},
      {"index-alpha to rgba", kFormatIndexAlpha, {9, 2, 0, 1}, kFormatRGBA, {30, 31, 32, 9, 20, 21, 22, 0}, false},
      {"index to index-alpha", kFormatColorIndex, {2, 0}, kFormatIndexAlpha, {255, 2, 255, 0}, true},
      {"alpha to index-alpha", kFormatAlpha, {5, 6}, kFormatIndexAlpha, {255, 5, 255, 6}, true},
      {"same format", kFormatRGB, {1, 2, 3, 4, 5, 6}, kFormatRGB, {1, 2, 3, 4, 5, 6}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = MakeImage(2, 1, c.from, c.in);
    image.setPalette(3, pal, false);
    image.checksum = 42;
    ASSERT_EQ(image.convert(c.to), 1);
    EXPECT_EQ(image.format, c.to);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + c.out.size()), c.out);
    EXPECT_EQ(image.palette != nullptr, c.keepsPalette);
    EXPECT_EQ(image.paletteCount, c.keepsPalette ? 3u : 0u);
    EXPECT_EQ(image.checksum, 42u);
  }
}

// Pairs with no conversion, including the unknown values 0 and 3, return 0 and leave the format
// and buffer pointer as they were. Note that RGBA reaches alpha but RGB does not.
TEST(ImageConvert, PairsWithoutAConversionFailAndLeaveTheImage) {
  struct Case {
    PixelFormat from, to;
  } cases[] = {{kFormatRGB, kFormatAlpha},       {kFormatColorIndex, kFormatAlpha}, {kFormatAlpha, kFormatRGB},
               {kFormatRGBA, kFormatRGB},        {kFormatRGB, 0},                   {kFormatRGB, 3},
               {3, kFormatRGBA},                 {3, kFormatColorIndex},            {kFormatIndexAlpha, kFormatRGB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Image image = MakeImage(1, 1, c.from, {});
    uint8_t* before = image.pixels;
    EXPECT_EQ(image.convert(c.to), 0);
    EXPECT_EQ(image.format, c.from);
    EXPECT_EQ(image.pixels, before);
  }
}

// Going to alpha keeps only the alpha byte, and coming back makes that alpha the index under alpha
// 255. So pixel (200, 7) returns as (255, 200), and the old index is lost.
TEST(ImageConvert, IndexAlphaToAlphaAndBackLosesTheIndex) {
  Image image = MakeImage(2, 1, kFormatIndexAlpha, {200, 7, 0, 9});
  image.setPalette(10, nullptr, true);
  ASSERT_EQ(image.convert(kFormatAlpha), 1);
  ASSERT_EQ(image.convert(kFormatIndexAlpha), 1);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{255, 200, 255, 0}));
}

// From a direct-colour format, converting to colour index goes through palette reduction. Unlike
// the byte conversions, this clears the stored checksum, and converting back to RGB must then
// restore the starting bytes.
TEST(ImageConvert, ReductionToIndexedKeepsFewColoursExactlyAndResetsTheChecksum) {
  // Three colours, RGB: the reduction keeps each as its own entry.
  Image image = MakeImage(3, 1, kFormatRGB, {255, 0, 0, 0, 255, 0, 0, 0, 255});
  image.checksum = 1;
  ASSERT_EQ(image.convert(kFormatColorIndex), 1);
  EXPECT_EQ(image.format, kFormatColorIndex);
  EXPECT_EQ(image.paletteCount, 3u);
  EXPECT_EQ(image.checksum, 0u);
  ASSERT_EQ(image.convert(kFormatRGB), 1);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 9),
            (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

// RGBA to index-alpha copies each pixel's alpha into byte 0 and indexes only the colour. The two
// pixels share one colour, so they share one index, and its entry has blue 30.
TEST(ImageConvert, ReductionToIndexAlphaKeepsEachPixelsAlpha) {
  Image image = MakeImage(2, 1, kFormatRGBA, {10, 20, 30, 128, 10, 20, 30, 255});
  ASSERT_EQ(image.convert(kFormatIndexAlpha), 1);
  EXPECT_EQ(image.pixels[0], 128);
  EXPECT_EQ(image.pixels[2], 255);
  EXPECT_EQ(image.pixels[1], image.pixels[3]);
  EXPECT_EQ(image.palette->entries[image.pixels[1]].blue, 30);
}

// A numeric format such as 5 has no RGBA conversion: toRGBA returns 0 and the format stays 5.
TEST(ImageConvert, ToRGBARefusesRawFormats) {
  Image image = MakeImage(1, 1, 5, {});
  EXPECT_EQ(image.toRGBA(), 0);
  EXPECT_EQ(image.format, 5u);
}
