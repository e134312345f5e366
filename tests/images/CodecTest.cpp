/*
 * Tests the BMP, PNG and TIFF readers and writers through in-memory streams and DiskFile. Fixture
 * files are checked against a table of sizes and pixel CRCs, and hand-built headers against the
 * exact ImageError each fault must give. Headers that claim too many pixels test the size cap;
 * where allocation_watch is available, it confirms that no large buffer is allocated before the
 * refusal. Seeded random images then round-trip through each writer and reader, and through
 * ImageMagick's convert when it is installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "../fuzz/AllocationWatch.h"
#include "TestImages.h"
#include "images/BmpCodec.h"
#include "images/DiskFile.h"
#include "images/PngCodec.h"
#include "images/TiffCodec.h"

namespace {

// Header then pixels, the way a disk file loads them.
ImageError DecodeBmp(const std::vector<uint8_t>& bytes, Image* image) {
  MemoryImageStream stream(bytes.data(), bytes.size());
  BmpRows rows;
  ImageError e = ReadBmpHeader(stream, image, &rows);
  // A header error is returned before any pixel is read.
  return e != ImageError::None ? e : ReadBmpPixels(stream, rows, image);
}
ImageError DecodePng(const std::vector<uint8_t>& bytes, Image* image) {
  MemoryImageStream stream(bytes.data(), bytes.size());
  // true asks for the pixels too; ReadHeaderOf passes false for a header-only read.
  return ReadPng(stream, image, true);
}
ImageError DecodeTiff(const std::vector<uint8_t>& bytes, Image* image) {
  MemoryImageStream stream(bytes.data(), bytes.size());
  return ReadTiff(stream, image, true);
}

// Names for EXPECT_STREQ so failures print readable errors. Codes not listed here, such as
// UnsupportedPixelFormat, all print as "other", so tests that expect them compare the enum
// directly.
const char* ErrorName(ImageError e) {
  switch (e) {
    case ImageError::None: return "None";
    case ImageError::Truncated: return "Truncated";
    case ImageError::UnsupportedCompression: return "UnsupportedCompression";
    case ImageError::UnsupportedDepth: return "UnsupportedDepth";
    case ImageError::UnsupportedColorType: return "UnsupportedColorType";
    case ImageError::UnsupportedLayout: return "UnsupportedLayout";
    case ImageError::BadPaletteCount: return "BadPaletteCount";
    case ImageError::BadDimensions: return "BadDimensions";
    case ImageError::TooLarge: return "TooLarge";
    case ImageError::BadHeaderSize: return "BadHeaderSize";
    case ImageError::BadPlanes: return "BadPlanes";
    case ImageError::MissingColorMap: return "MissingColorMap";
    case ImageError::LibraryError: return "LibraryError";
    case ImageError::UnknownFormat: return "UnknownFormat";
    case ImageError::Overexpanded: return "Overexpanded";
    default: return "other";
  }
}

// One line of golden-im.txt: the size and the two CRCs as 8-digit hex text.
struct GoldenLine {
  uint32_t width = 0, height = 0;
  std::string rgbCrc, alphaCrc;
};

// golden-im.txt: what ImageMagick decodes from each fixture.
std::map<std::string, GoldenLine> LoadGolden() {
  // Reads whitespace-separated fields, five to a line, and stops at the first line that fails to
  // parse. A repeated name keeps its last line, and a missing file gives an empty map, which the
  // size check in the test catches.
  std::map<std::string, GoldenLine> golden;
  std::ifstream in(FixturePath("golden-im.txt"));
  std::string file;
  GoldenLine line;
  while (in >> file >> line.width >> line.height >> line.rgbCrc >> line.alphaCrc) golden[file] = line;
  return golden;
}

std::string Hex(uint32_t v) {
  char text[16];
  // Eight lowercase, zero-padded hex digits, so the text compares equal to the golden strings.
  std::snprintf(text, sizeof(text), "%08x", v);
  return text;
}

}  // namespace

// Files made by ImageMagick: what our readers must make of them. The pixel
// CRCs come from ImageMagick's own decoding (golden-im.txt).
TEST(ImageCodecs, DecodeImageMagickFilesAsTheGoldenTableSays) {
  struct Case {
    const char* file;
    ImageError error;
    PixelFormat format;
  } cases[] = {
      {"bmp24.bmp", ImageError::None, kFormatRGB},
      {"bmp24_v5.bmp", ImageError::None, kFormatRGB},  // 124-byte information header
      {"bmp24_width3.bmp", ImageError::None, kFormatRGB},  // 9-byte rows + 3 padding bytes
      {"bmp32_bitfields.bmp", ImageError::UnsupportedCompression, 0},
      {"bmp4_palette.bmp", ImageError::UnsupportedDepth, 0},
      {"bmp8_grey_palette.bmp", ImageError::None, kFormatColorIndex},  // greys, but not the identity ramp
      {"bmp8_palette.bmp", ImageError::None, kFormatColorIndex},
      {"png_grey.png", ImageError::None, kFormatAlpha},
      {"png_grey_alpha.png", ImageError::UnsupportedColorType, 0},
      {"png_palette.png", ImageError::None, kFormatColorIndex},
      {"png_palette1bit.png", ImageError::UnsupportedDepth, 0},
      {"png_rgb.png", ImageError::None, kFormatRGB},
      {"png_rgb16.png", ImageError::UnsupportedDepth, 0},
      {"png_rgb_interlaced.png", ImageError::None, kFormatRGB},
      {"png_rgba.png", ImageError::None, kFormatRGBA},
      {"tiff_cmyk.tiff", ImageError::UnsupportedColorType, 0},
      {"tiff_grey_zip.tiff", ImageError::None, kFormatAlpha},
      {"tiff_palette.tiff", ImageError::None, kFormatColorIndex},
      {"tiff_planar.tiff", ImageError::UnsupportedLayout, 0},
      {"tiff_rgb16.tiff", ImageError::UnsupportedDepth, 0},
      {"tiff_rgb_packbits.tiff", ImageError::None, kFormatRGB},
      {"tiff_rgb_strips.tiff", ImageError::None, kFormatRGB},
      {"tiff_rgba_lzw.tiff", ImageError::None, kFormatRGBA},
      {"tiff_tiled.tiff", ImageError::UnsupportedLayout, 0},
  };
  std::map<std::string, GoldenLine> golden = LoadGolden();
  // The table and the golden file must list the same number of fixtures, so a fixture added to
  // only one side fails.
  ASSERT_EQ(golden.size(), sizeof(cases) / sizeof(cases[0]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(golden.count(c.file), 1u);
    const GoldenLine& g = golden[c.file];
    DiskFile file(FixturePath(c.file));
    // loadImage gives 1 on success and 0 on refusal, with the reason in lastError.
    int ok = file.loadImage();
    EXPECT_STREQ(ErrorName(file.lastError), ErrorName(c.error));
    if (c.error != ImageError::None) {
      EXPECT_EQ(ok, 0);
      continue;
    }
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(file.kind, kFileKindImage);
    EXPECT_EQ(file.image.format, c.format);
    EXPECT_EQ(file.image.width, g.width);
    EXPECT_EQ(file.image.height, g.height);
    // CRC of the RGB view of the pixels, whatever their format; alpha is checked separately, for
    // RGBA only.
    EXPECT_EQ(Hex(Crc(ViewRgb(file.image))), g.rgbCrc);
    if (c.format == kFormatRGBA) {
      EXPECT_EQ(Hex(Crc(AlphaChannel(file.image))), g.alphaCrc);
    }
  }
}

// ------------------------------------------------------------------ BMP

TEST(BmpReader, TopDownAndBottomUpRowsLandInTheSameImage) {
  // 2 x 2, 24 bits: rows of 6 bytes + 2 padding; blue-green-red on disk.
  std::vector<uint8_t> top = {3, 2, 1, 6, 5, 4, 0, 0}, bottom = {9, 8, 7, 12, 11, 10, 0, 0};
  // Bottom-up (positive height): the bottom row is stored first.
  std::vector<uint8_t> upRows = bottom;
  upRows.insert(upRows.end(), top.begin(), top.end());
  std::vector<uint8_t> downRows = top;
  downRows.insert(downRows.end(), bottom.begin(), bottom.end());
  BmpFields f;
  Image up, down;
  ASSERT_EQ(DecodeBmp(BmpBytes(f, upRows), &up), ImageError::None);
  // A negative height means top-down, so the first stored row is the top one.
  f.height = -2;
  ASSERT_EQ(DecodeBmp(BmpBytes(f, downRows), &down), ImageError::None);
  // Blue-green-red on disk becomes red-green-blue: the stored 3, 2, 1 reads as 1, 2, 3.
  std::vector<uint8_t> want = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(std::vector<uint8_t>(up.pixels, up.pixels + 12), want);
  EXPECT_EQ(std::vector<uint8_t>(down.pixels, down.pixels + 12), want);
  EXPECT_EQ(up.format, kFormatRGB);
}

TEST(BmpReader, ThirtyTwoBitsWithA108ByteHeaderLoadAsRGBA) {
  BmpFields f;
  f.headerSize = 108;
  f.bits = 32;
  f.width = 1;
  f.height = 1;
  Image image;
  // The fourth stored byte, 99, becomes alpha.
  ASSERT_EQ(DecodeBmp(BmpBytes(f, {30, 20, 10, 99}), &image), ImageError::None);
  EXPECT_EQ(image.format, kFormatRGBA);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{10, 20, 30, 99}));
}

TEST(BmpReader, EightBitPaletteTakesColoursUsedEntries) {
  BmpFields f;
  f.bits = 8;
  f.width = 3;
  f.height = 1;
  f.colorsUsed = 2;
  // Two 4-byte palette entries in blue-green-red order with a zero byte, then one row of three
  // indices and a pad byte.
  std::vector<uint8_t> rest = {30, 20, 10, 0, 60, 50, 40, 0, /* row */ 1, 0, 1, 0};
  Image image;
  ASSERT_EQ(DecodeBmp(BmpBytes(f, rest), &image), ImageError::None);
  EXPECT_EQ(image.format, kFormatColorIndex);
  EXPECT_EQ(image.paletteCount, 2u);
  // Entry 1 was stored as 60, 50, 40, so its red is 40; entries beyond colorsUsed are zero.
  EXPECT_EQ(image.palette->entries[1].red, 40);
  EXPECT_EQ(image.palette->entries[2].red, 0);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 3), (std::vector<uint8_t>{1, 0, 1}));
}

TEST(BmpReader, RefusesEachMalformedHeaderWithItsOwnError) {
  struct Case {
    const char* name;
    BmpFields fields;
    std::vector<uint8_t> rest;
    ImageError error;
  };
  // Builds default fields with one change, so each case differs from a valid header in a single
  // field.
  auto with = [](auto change) {
    BmpFields f;
    change(f);
    return f;
  };
  // Two rows of 8 bytes, enough for the default image, so only the changed field can fail.
  std::vector<uint8_t> rows(16, 0);
  // Header sizes 41 and 64 are refused, while 108 and 124 are read elsewhere. With 24 or 32 bits,
  // any palette count is refused. 4096 x 4096 at 32 bits is exactly 64 MiB, within the cap, so
  // that case fails only as Truncated.
  Case cases[] = {
      {"header size 41", with([](BmpFields& f) { f.headerSize = 41; }), rows, ImageError::BadHeaderSize},
      {"header size 64", with([](BmpFields& f) { f.headerSize = 64; }), rows, ImageError::BadHeaderSize},
      {"width 0", with([](BmpFields& f) { f.width = 0; }), rows, ImageError::BadDimensions},
      {"negative width", with([](BmpFields& f) { f.width = -5; }), rows, ImageError::BadDimensions},
      {"height 0", with([](BmpFields& f) { f.height = 0; }), rows, ImageError::BadDimensions},
      {"width 32768", with([](BmpFields& f) { f.width = 32768; }), rows, ImageError::TooLarge},
      {"height -32768", with([](BmpFields& f) { f.height = -32768; }), rows, ImageError::TooLarge},
      {"height INT32_MIN", with([](BmpFields& f) { f.height = INT32_MIN; }), rows, ImageError::TooLarge},
      {"planes 2", with([](BmpFields& f) { f.planes = 2; }), rows, ImageError::BadPlanes},
      {"run-length compression", with([](BmpFields& f) { f.compression = 1; }), rows, ImageError::UnsupportedCompression},
      {"bit fields", with([](BmpFields& f) { f.compression = 3; f.bits = 32; }), rows, ImageError::UnsupportedCompression},
      {"16 bits", with([](BmpFields& f) { f.bits = 16; }), rows, ImageError::UnsupportedDepth},
      {"1 bit", with([](BmpFields& f) { f.bits = 1; }), rows, ImageError::UnsupportedDepth},
      {"257 colours", with([](BmpFields& f) { f.bits = 8; f.colorsUsed = 257; }), rows, ImageError::BadPaletteCount},
      {"important above used", with([](BmpFields& f) { f.bits = 8; f.colorsUsed = 2; f.colorsImportant = 3; }), rows,
       ImageError::BadPaletteCount},
      {"important 257", with([](BmpFields& f) { f.bits = 8; f.colorsImportant = 257; }), rows, ImageError::BadPaletteCount},
      {"24 bits with colours", with([](BmpFields& f) { f.colorsUsed = 1; }), rows, ImageError::BadPaletteCount},
      {"32 bits with important colours", with([](BmpFields& f) { f.bits = 32; f.colorsImportant = 1; }), rows,
       ImageError::BadPaletteCount},
      {"palette cut short", with([](BmpFields& f) { f.bits = 8; f.colorsUsed = 16; }), std::vector<uint8_t>(63, 0),
       ImageError::Truncated},
      {"rows cut short", with([](BmpFields& f) { f.height = 3; }), std::vector<uint8_t>(2 * 8 + 5, 0), ImageError::Truncated},
      {"huge rows in a small file", with([](BmpFields& f) { f.width = 4096; f.height = 4096; f.bits = 32; }), rows,
       ImageError::Truncated},
      {"extended header cut short", with([](BmpFields& f) { f.headerSize = 124; }), {}, ImageError::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = BmpBytes(c.fields, c.rest);
    // Cuts this file to the 14-byte file header and 60 bytes of its 124-byte information header.
    if (std::string(c.name) == "extended header cut short") bytes.resize(14 + 60);
    Image image;
    EXPECT_STREQ(ErrorName(DecodeBmp(bytes, &image)), ErrorName(c.error));
    // A refused file leaves no pixel buffer behind.
    EXPECT_EQ(image.pixels, nullptr);
  }
  Image image;
  // Three bytes cannot hold the header; a wrong second signature byte means the file is not BMP at
  // all.
  EXPECT_EQ(DecodeBmp({'B', 'M', 0}, &image), ImageError::Truncated);
  EXPECT_EQ(DecodeBmp({'B', 'A', 0, 0}, &image), ImageError::UnknownFormat);
}

TEST(BmpReader, LastRowMayLackItsPadding) {
  BmpFields f;
  f.width = 1;
  f.height = 2;
  // Width 1 at 24 bits is 3 bytes plus 1 pad byte a row; the second row stops after its 3 bytes.
  std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6};
  Image image;
  ASSERT_EQ(DecodeBmp(BmpBytes(f, rows), &image), ImageError::None);
  // The image starts with the last stored row (bottom-up), whose bytes 4, 5, 6 give red 6.
  EXPECT_EQ(image.pixels[0], 6);
}

TEST(BmpWriter, WritesTheDocumentedHeaderRowsAndPadding) {
  Image image;
  const uint8_t px[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(image.allocate(3, 1, kFormatRGB, px));
  std::vector<uint8_t> out;
  MemoryImageStream stream(&out);
  ASSERT_EQ(WriteBmp(stream, image), ImageError::None);
  BmpFields f;
  f.width = 3;
  f.height = 1;
  // Rows of 9 bytes in blue-green-red order, padded to 12.
  std::vector<uint8_t> want = BmpBytes(f, {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0});
  want[10] = 54;  // pixel-data offset
  EXPECT_EQ(out, want);
  EXPECT_EQ(image.pixels[0], 1);  // the image itself is not swapped
}

TEST(BmpWriter, GreyImagesAndIndexedImagesWithoutPaletteWriteTheGreyRamp) {
  for (PixelFormat format : {kFormatAlpha, kFormatColorIndex}) {
    SCOPED_TRACE(format);
    Image image;
    ASSERT_TRUE(image.allocate(1, 1, format, nullptr));
    if (format == kFormatAlpha) image.setPalette(2, nullptr, false);  // ignored for grey images
    std::vector<uint8_t> out;
    MemoryImageStream stream(&out);
    ASSERT_EQ(WriteBmp(stream, image), ImageError::None);
    // The headers, 256 four-byte ramp entries, and one row of 1 pixel padded to 4 bytes.
    ASSERT_EQ(out.size(), 54u + 1024u + 4u);
    // Little-endian pixel offset: 54 + 1024 = 1078.
    EXPECT_EQ(out[10] | (out[11] << 8), 1078);
    // The colours-used field counts all 256 ramp entries.
    EXPECT_EQ(out[46] | (out[47] << 8), 256);
    for (int i = 0; i < 256; ++i) {
      // Entry i holds i in its first and third bytes and 0 in its fourth.
      ASSERT_EQ(out[54 + i * 4], i);
      ASSERT_EQ(out[54 + i * 4 + 2], i);
      ASSERT_EQ(out[54 + i * 4 + 3], 0);
    }
  }
}

TEST(BmpWriter, RefusesFormatsWithoutAnEncoding) {
  // Neither kFormatIndexAlpha nor PixelFormat(2) has a BMP encoding, and nothing is written for
  // them.
  for (PixelFormat format : {kFormatIndexAlpha, PixelFormat(2)}) {
    Image image;
    ASSERT_TRUE(image.allocate(1, 1, format, nullptr));
    std::vector<uint8_t> out;
    MemoryImageStream stream(&out);
    EXPECT_EQ(WriteBmp(stream, image), ImageError::UnsupportedPixelFormat);
    EXPECT_TRUE(out.empty());
  }
}

// ------------------------------------------------------------------ PNG

TEST(PngReader, RefusesEachMalformedFileWithItsOwnError) {
  std::vector<uint8_t> rgbRow = {0, 1, 2, 3};
  // A 1 x 1 RGB file (colour type 2) whose row is filter byte 0 followed by the pixel 1, 2, 3.
  std::vector<uint8_t> good = PngBytes(1, 1, 8, 2, rgbRow);
  Image check;
  ASSERT_EQ(DecodePng(good, &check), ImageError::None);
  EXPECT_EQ(check.pixels[2], 3);

  std::vector<uint8_t> badCrc = good;
  // The 8 signature bytes, the IHDR length and type (8 bytes) and its 13 data bytes put the CRC at
  // offset 29.
  badCrc[29] ^= 1;  // IHDR CRC
  std::vector<uint8_t> cut = good;
  // Drops the last 20 bytes, cutting into the pixel data.
  cut.resize(good.size() - 20);
  // 300 entries, more than the 256 a PNG palette may hold.
  std::vector<uint8_t> bigPalette(300 * 3, 7);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ImageError error;
  } cases[] = {
      {"bad header CRC", badCrc, ImageError::LibraryError},
      {"cut inside the pixel data", cut, ImageError::Truncated},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), ImageError::Truncated},
      {"width 40000", PngBytes(40000, 1, 8, 0, std::vector<uint8_t>(40001, 0)), ImageError::TooLarge},
      {"height 32768", PngBytes(1, 32768, 8, 0, std::vector<uint8_t>(2 * 32768, 0)), ImageError::TooLarge},
      {"4096 x 4096 in a tiny file", PngBytes(4096, 4096, 8, 6, {0}), ImageError::Truncated},
      {"grey with alpha", PngBytes(1, 1, 8, 4, {0, 1, 2}), ImageError::UnsupportedColorType},
      {"16-bit grey", PngBytes(1, 1, 16, 0, {0, 1, 2}), ImageError::UnsupportedDepth},
      {"palette of 300 entries", PngBytes(1, 1, 8, 3, {0, 0}, bigPalette), ImageError::LibraryError},
      {"palette image without palette", PngBytes(1, 1, 8, 3, {0, 0}), ImageError::LibraryError},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, ImageError::UnknownFormat},
  };
  // 4096 x 4096 RGBA (colour type 6) is exactly 64 MiB, within the cap, so it fails as Truncated
  // rather than TooLarge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    EXPECT_STREQ(ErrorName(DecodePng(c.bytes, &image)), ErrorName(c.error));
    EXPECT_EQ(image.pixels, nullptr);
  }
}

TEST(PngReader, AChunkLengthIsNotAllocatedBeforeItsBytesAreThere) {
  // The signature and header of a good file, then a text chunk claiming
  // 2 GiB: 43 bytes in all.
  std::vector<uint8_t> bytes = PngBytes(1, 1, 8, 2, {0, 1, 2, 3});
  // Keeps the 8-byte signature and the 25-byte IHDR chunk.
  bytes.resize(33);
  // The next chunk claims 2 GiB - 1 bytes, then has its type and only 2 data bytes: 33 + 4 + 6 =
  // 43.
  PutBE32(bytes, 0x7FFFFFFFu);
  bytes.insert(bytes.end(), {'t', 'E', 'X', 't', 'a', 'b'});
  ASSERT_EQ(bytes.size(), 43u);
  // Without the allocation hook, only the error is checked.
  const bool watched = allocation_watch::available();
  allocation_watch::reset();
  MemoryImageStream stream(bytes.data(), bytes.size());
  Image image;
  // Even a header-only read must stop at the short chunk rather than allocate its claimed length.
  EXPECT_STREQ(ErrorName(ReadPng(stream, &image, false)), "Truncated");
  if (watched) {
    // No allocation anywhere near the claimed size: under 2 MiB.
    EXPECT_LT(allocation_watch::largest(), size_t(2) << 20);
  }
}

TEST(PngReader, InterlacedImagesDecodeLikePlainOnes) {
  // Same pixels, saved by ImageMagick with and without Adam7.
  DiskFile plain(FixturePath("png_rgb.png")), interlaced(FixturePath("png_rgb_interlaced.png"));
  ASSERT_EQ(plain.loadImage(), 1);
  ASSERT_EQ(interlaced.loadImage(), 1);
  EXPECT_EQ(plain.image.equals(interlaced.image), 1);
}

TEST(PngReader, KeepsAPaletteTheImageAlreadyHas) {
  std::vector<uint8_t> png = PngBytes(1, 1, 8, 3, {0, 0}, {9, 9, 9});
  Image image;
  uint8_t own[6] = {1, 2, 3, 4, 5, 6};
  // A 2-entry palette is set before the read.
  image.setPalette(2, own, false);
  ASSERT_EQ(DecodePng(png, &image), ImageError::None);
  EXPECT_EQ(image.paletteCount, 2u);
  // The read keeps that palette rather than the file's single (9, 9, 9) entry.
  EXPECT_EQ(image.palette->entries[0].red, 1);
}

// ------------------------------------------------------------------ TIFF

namespace {

std::vector<TiffEntry> TiffHeader(uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint16_t photometric,
                                  uint32_t stripBytes) {
  // TIFF tags: 256 and 257 width and height, 258 bits per sample, 259 compression 1 (none), 262
  // photometric, 273 the strip's offset 8 right after the 8-byte header, 277 samples per pixel,
  // 278 rows per strip (all rows in one strip), and 279 the strip's byte count. Type 3 is a 16-bit
  // value and 4 a 32-bit one.
  return {{256, 4, 1, w},          {257, 4, 1, h},  {258, 3, 1, bits},       {259, 3, 1, 1},
          {262, 3, 1, photometric}, {273, 4, 1, 8}, {277, 3, 1, samples},    {278, 4, 1, h},
          {279, 4, 1, stripBytes}};
}

// A 2 x 2 palette TIFF with the given samples per pixel and a colour map
// whose entry i is (i, 2i, 3i) x 257.
std::vector<uint8_t> PaletteTiff(uint16_t samples) {
  // The 2 x 2 strip, one byte per sample, every byte 1, stored at offset 8.
  std::vector<uint8_t> blob(4u * samples, 1);
  // The colour map follows the strip.
  uint32_t mapOffset = 8 + static_cast<uint32_t>(blob.size());
  // Three planes of 256 values, red then green then blue; i × channel wraps at 256 before the ×
  // 257.
  for (int channel = 1; channel <= 3; ++channel)
    for (int i = 0; i < 256; ++i) Put16(blob, static_cast<uint8_t>(i * channel) * 257u);
  std::vector<TiffEntry> entries = TiffHeader(2, 2, 8, samples, 3, 4u * samples);
  // Tag 320, the colour map, with 3 × 256 16-bit values.
  entries.push_back({320, 3, 768, mapOffset});
  return TiffBytes(entries, blob);
}

}  // namespace

TEST(TiffReader, ReadsAHandMadeGreyStrip) {
  std::vector<uint8_t> strip = {1, 2, 3, 4, 5, 6};
  Image image;
  // 3 x 2 grey (photometric 1): 6 bytes in one strip.
  ASSERT_EQ(DecodeTiff(TiffBytes(TiffHeader(3, 2, 8, 1, 1, 6), strip), &image), ImageError::None);
  EXPECT_EQ(image.format, kFormatAlpha);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 6), strip);
}

TEST(TiffReader, ReadsAHandMadePaletteImageWithItsColourMap) {
  Image image;
  ASSERT_EQ(DecodeTiff(PaletteTiff(1), &image), ImageError::None);
  EXPECT_EQ(image.format, kFormatColorIndex);
  EXPECT_EQ(image.paletteCount, 256u);
  // Entry 10 is (10, 20, 30) × 257, read back as its high byte.
  EXPECT_EQ(image.palette->entries[10].red, 10);
  EXPECT_EQ(image.palette->entries[10].blue, 30);
  EXPECT_EQ(image.palette->entries[200].green, 144);  // 400 mod 256
  // The last pixel holds index 1, like all four.
  EXPECT_EQ(image.pixels[3], 1);
}

TEST(TiffReader, RefusesEachMalformedFileWithItsOwnError) {
  std::vector<uint8_t> strip(12, 9);
  std::vector<uint8_t> cut = TiffBytes(TiffHeader(3, 2, 8, 1, 1, 6), {1, 2, 3, 4, 5, 6});
  // Removes the last 30 bytes, cutting into the directory.
  cut.resize(cut.size() - 30);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ImageError error;
  } cases[] = {
      // Grey with three samples would overrun a one-byte-per-pixel buffer.
      {"grey with 3 samples", TiffBytes(TiffHeader(2, 2, 8, 3, 1, 12), strip), ImageError::UnsupportedLayout},
      {"palette with 3 samples", PaletteTiff(3), ImageError::UnsupportedLayout},
      {"RGB with 2 samples", TiffBytes(TiffHeader(2, 2, 8, 2, 2, 8), strip), ImageError::UnsupportedLayout},
      {"16 bits", TiffBytes(TiffHeader(2, 2, 16, 1, 1, 8), strip), ImageError::UnsupportedDepth},
      {"white is zero", TiffBytes(TiffHeader(2, 2, 8, 1, 0, 4), strip), ImageError::UnsupportedColorType},
      {"width 40000", TiffBytes(TiffHeader(40000, 1, 8, 1, 1, 40000), strip), ImageError::TooLarge},
      {"4096 x 4096 with a tiny strip", TiffBytes(TiffHeader(4096, 4096, 8, 3, 2, 12), strip),
       ImageError::Overexpanded},
      {"cut inside the directory", cut, ImageError::LibraryError},
      {"magic only", {'I', 'I', 42}, ImageError::Truncated},
  };
  // Photometric 0 (white is zero) is refused. 4096 x 4096 RGB is 48 MiB, within the cap, so its
  // 12-byte strip fails as Overexpanded rather than TooLarge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    EXPECT_STREQ(ErrorName(DecodeTiff(c.bytes, &image)), ErrorName(c.error));
    EXPECT_EQ(image.pixels, nullptr);
  }
}

TEST(TiffReader, StripsSharingTheirDataCannotExpandBeyondTheFile) {
  // 4096 x 4096 grey in 256 Deflate strips of 16 rows that all name the
  // same 80-odd bytes: 16 MiB of pixels from a file of 2 KiB.
  const uint32_t side = 4096, rows = 16, strips = side / rows;
  // 16 rows of 4096 zeros, compressed once and shared by every strip.
  const std::vector<uint8_t> raw(size_t(side) * rows, 0);
  uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> blob(zSize);
  ASSERT_EQ(compress(blob.data(), &zSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  // Pads to an even length so the offset and count tables that follow start on a word boundary.
  blob.resize(zSize + (zSize & 1));
  const uint32_t offsetsAt = 8 + static_cast<uint32_t>(blob.size());
  // Every strip offset points to the same compressed data at offset 8.
  for (uint32_t i = 0; i < strips; ++i) Put32(blob, 8);
  const uint32_t countsAt = 8 + static_cast<uint32_t>(blob.size());
  for (uint32_t i = 0; i < strips; ++i) Put32(blob, static_cast<uint32_t>(zSize));
  // Compression 8 is Deflate: 256 strips of 16 rows, their offsets and counts in the tables at
  // offsetsAt and countsAt.
  const std::vector<uint8_t> file = TiffBytes({{256, 4, 1, side},
                                               {257, 4, 1, side},
                                               {258, 3, 1, 8},
                                               {259, 3, 1, 8},
                                               {262, 3, 1, 1},
                                               {273, 4, strips, offsetsAt},
                                               {277, 3, 1, 1},
                                               {278, 4, 1, rows},
                                               {279, 4, strips, countsAt}},
                                              blob);
  const bool watched = allocation_watch::available();
  allocation_watch::reset();
  Image image;
  EXPECT_STREQ(ErrorName(DecodeTiff(file, &image)), "Overexpanded");
  EXPECT_EQ(image.pixels, nullptr);
  if (watched) {
    // No allocation near the 16 MiB of pixels: under 4 MiB.
    EXPECT_LT(allocation_watch::largest(), size_t(4) << 20);
  }
  EXPECT_STREQ(ImageErrorText(ImageError::Overexpanded),
               "The image is larger than the file's compressed data can hold.");

  // The same strips each with data of their own are a real image.
  std::vector<uint8_t> own(blob.begin(), blob.begin() + static_cast<long>(zSize));
  const uint32_t small = 64;  // rows of 4096 in 4 strips of 16
  std::vector<uint8_t> real;
  // Four copies, one per strip, so no two strips share data.
  for (uint32_t i = 0; i < small / rows; ++i) real.insert(real.end(), own.begin(), own.end());
  if (real.size() & 1) real.push_back(0);
  const uint32_t realOffsets = 8 + static_cast<uint32_t>(real.size());
  // Strip i starts at 8 + i × zSize.
  for (uint32_t i = 0; i < small / rows; ++i) Put32(real, 8 + i * static_cast<uint32_t>(zSize));
  const uint32_t realCounts = 8 + static_cast<uint32_t>(real.size());
  for (uint32_t i = 0; i < small / rows; ++i) Put32(real, static_cast<uint32_t>(zSize));
  const std::vector<uint8_t> fine = TiffBytes({{256, 4, 1, side},
                                               {257, 4, 1, small},
                                               {258, 3, 1, 8},
                                               {259, 3, 1, 8},
                                               {262, 3, 1, 1},
                                               {273, 4, small / rows, realOffsets},
                                               {277, 3, 1, 1},
                                               {278, 4, 1, rows},
                                               {279, 4, small / rows, realCounts}},
                                              real);
  Image ok;
  ASSERT_STREQ(ErrorName(DecodeTiff(fine, &ok)), "None");
  EXPECT_EQ(ok.width, side);
  EXPECT_EQ(ok.height, small);
}

// ------------------------------------------------------------------ size cap

// A file of w x h pixels of one byte (8-bit BMP, grey PNG and TIFF) or four
// (32-bit BMP, RGBA PNG and TIFF); its pixels are never there.
std::vector<uint8_t> HeaderOf(const std::string& codec, uint32_t w, uint32_t h, int bytesPerPixel) {
  const bool rgba = bytesPerPixel == 4;
  if (codec == "BMP") {
    BmpFields f;
    f.width = static_cast<int32_t>(w);
    f.height = -static_cast<int32_t>(h);  // top-down: the magnitude counts
    f.bits = rgba ? 32 : 8;
    return BmpBytes(f, std::vector<uint8_t>(rgba ? 0 : 1024, 0));  // an 8-bit file has its palette
  }
  // Colour type 6 (RGBA) or 0 (grey), with two data bytes that are never reached.
  if (codec == "PNG") return PngBytes(w, h, 8, rgba ? 6 : 0, {0, 0});
  // 4 samples with photometric 2 (RGB), or 1 sample with photometric 1 (grey), in one 2-byte
  // strip.
  return TiffBytes(TiffHeader(w, h, 8, rgba ? 4 : 1, rgba ? 2 : 1, 2), {0, 0});
}

// Header-only reads, as probing a file does.
ImageError ReadHeaderOf(const std::string& codec, const std::vector<uint8_t>& bytes, Image* image) {
  MemoryImageStream stream(bytes.data(), bytes.size());
  if (codec == "BMP") {
    BmpRows rows;
    return ReadBmpHeader(stream, image, &rows);
  }
  // false asks for the header only.
  return codec == "PNG" ? ReadPng(stream, image, false) : ReadTiff(stream, image, false);
}

TEST(ImageCodecs, EveryReaderRefusesMorePixelsThanTheCapAtTheHeader) {
  // The cap is 64 MiB of decoded pixels and 32767 pixels on a side.
  struct Size {
    uint32_t w, h;
    int bytesPerPixel;
    bool taken;
  } sizes[] = {
      {8192, 8192, 1, true},  // 64 MiB: the detail-layer image of a mesh of 32 x 32 chunks
      {32767, 2048, 1, true},
      {1, 32767, 1, true},
      {4096, 4096, 4, true},  // 64 MiB of RGBA
      {8193, 8192, 1, false},
      {4097, 4096, 4, false},
      {4096, 4097, 4, false},
      {8192, 8192, 4, false},  // 261 KB as an RGBA PNG, 256 MiB decoded
      {32768, 1, 1, false},
      {32767, 32767, 1, false},
      {32000, 32000, 1, false},  // the 1 MB deflate file that unfolds into 1 GB
  };
  // 8192 × 8192 × 1 and 4096 × 4096 × 4 are both 67108864 bytes, exactly the cap, and are
  // accepted; so is 32767 × 2048 = 67106816. One more column or row of either is refused, and so
  // is a side of 32768.
  for (const char* codec : {"BMP", "PNG", "TIFF"}) {
    for (const Size& s : sizes) {
      SCOPED_TRACE(testing::Message() << codec << " " << s.w << " x " << s.h << " x " << s.bytesPerPixel);
      const std::vector<uint8_t> bytes = HeaderOf(codec, s.w, s.h, s.bytesPerPixel);
      Image image;
      const ImageError error = ReadHeaderOf(codec, bytes, &image);
      EXPECT_STREQ(ErrorName(error), s.taken ? "None" : "TooLarge");
      // The size and format read stay, for a message that names them.
      EXPECT_EQ(image.width, s.w);
      EXPECT_EQ(image.height, s.h);
      EXPECT_EQ(BytesPerPixel(image.format), s.bytesPerPixel);
      EXPECT_EQ(image.pixels, nullptr);
      if (s.taken) continue;
      // A whole read stops at the header too, before any pixel is allocated.
      const bool watched = allocation_watch::available();
      allocation_watch::reset();
      Image whole;
      const std::string name = codec;
      EXPECT_STREQ(ErrorName(name == "BMP" ? DecodeBmp(bytes, &whole)
                             : name == "PNG" ? DecodePng(bytes, &whole)
                                             : DecodeTiff(bytes, &whole)),
                   "TooLarge");
      if (watched) {
        // Under 1 MiB, far below the size of any refused image.
        EXPECT_LT(allocation_watch::largest(), size_t(1) << 20);
      }
    }
  }
  EXPECT_STREQ(ImageErrorText(ImageError::TooLarge),
               "The image is larger than 32767 pixels on a side or 64 MiB of pixels (8192 x 8192 at 1 byte a pixel, "
               "4096 x 4096 at 4 bytes).");
}

TEST(ImageCodecs, WritersTakeWhatTheReadersTakeAndRefuseTheRest) {
  struct Size {
    uint32_t w, h;
    PixelFormat format;
    bool taken;
  } sizes[] = {
      {8192, 8192, kFormatAlpha, true},  // 64 MiB
      {4096, 4096, kFormatRGBA, true},   // 64 MiB
      {8193, 8192, kFormatAlpha, false},
      {4097, 4096, kFormatRGBA, false},
  };
  struct Codec {
    const char* name;
    ImageError (*write)(ImageStream&, const Image&);
  } codecs[] = {{"BMP", WriteBmp}, {"PNG", WritePng}, {"TIFF", WriteTiff}};
  for (const Size& s : sizes) {
    Image image;
    // The whole image is allocated here; a refusing writer must still write no byte of it.
    ASSERT_TRUE(image.allocate(s.w, s.h, s.format, nullptr));
    for (const Codec& codec : codecs) {
      SCOPED_TRACE(testing::Message() << codec.name << " " << s.w << " x " << s.h << " x "
                                      << BytesPerPixel(s.format));
      std::vector<uint8_t> bytes;
      MemoryImageStream out(&bytes);
      EXPECT_STREQ(ErrorName(codec.write(out, image)), s.taken ? "None" : "TooLarge");
      if (!s.taken) {
        EXPECT_TRUE(bytes.empty());
        continue;
      }
      // Read back: the header names the same size.
      Image back;
      // Read back header-only, to check the size the writer recorded.
      ASSERT_STREQ(ErrorName(ReadHeaderOf(codec.name, bytes, &back)), "None");
      EXPECT_EQ(back.width, s.w);
      EXPECT_EQ(back.height, s.h);
      EXPECT_EQ(BytesPerPixel(back.format), BytesPerPixel(s.format));
    }
  }
}

TEST(DiskFile, ADeflateTiffOfAGigapixelIsRefusedAtItsHeaderWithItsSize) {
  // 32000 x 32000 grey in one Deflate strip of about 1 MB (the fuzz corpus
  // keeps it): refused by the probe, before any pixel is decoded.
  DiskFile file(FixturePath("../../fuzz/corpus/fuzz_tiff/deflate_32000x32000.tiff"));
  const bool watched = allocation_watch::available();
  allocation_watch::reset();
  // probe reads only the header, and that is enough to refuse the file.
  EXPECT_EQ(file.probe(), 0);
  EXPECT_EQ(file.loadImage(), 0);
  EXPECT_STREQ(ErrorName(file.lastError), "TooLarge");
  // 1024000000 bytes is 32000 × 32000 at 1 byte a pixel.
  EXPECT_EQ(file.errorText(),
            "The image is too large (32000 x 32000 pixels at 1 byte a pixel, 1024000000 bytes); an image may have "
            "at most 32767 pixels on a side and 64 MiB (67108864 bytes) of pixels, such as 8192 x 8192 at 1 byte a "
            "pixel or 4096 x 4096 at 4 bytes.");
  if (watched) {
    EXPECT_LT(allocation_watch::largest(), size_t(4) << 20);
  }
}

// ------------------------------------------------------------------ round trips

TEST(ImageCodecs, SeededRandomPixelsRoundTripThroughEveryWriter) {
  struct Codec {
    const char* name;
    ImageError (*write)(ImageStream&, const Image&);
    ImageError (*read)(const std::vector<uint8_t>&, Image*);
  } codecs[] = {{"BMP", WriteBmp, DecodeBmp}, {"PNG", WritePng, DecodePng}, {"TIFF", WriteTiff, DecodeTiff}};
  struct Size {
    uint32_t w, h;
  } sizes[] = {{1, 1}, {3, 5}, {17, 9}, {64, 3}, {5, 33}};
  // Each case takes the next seed, so the cases differ but every run repeats them.
  uint32_t seed = 1;
  for (const Codec& codec : codecs)
    for (PixelFormat format : {kFormatColorIndex, kFormatAlpha, kFormatRGB, kFormatRGBA})
      for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << codec.name << " format " << format << " " << size.w << "x" << size.h);
        // Indexed images get a 200-entry palette, the count checked below for BMP and PNG.
        Image original = RandomImage(size.w, size.h, format, ++seed, 200);
        std::vector<uint8_t> bytes;
        MemoryImageStream out(&bytes);
        ASSERT_EQ(codec.write(out, original), ImageError::None);
        Image back;
        ASSERT_EQ(codec.read(bytes, &back), ImageError::None);
        if (format == kFormatAlpha && std::string(codec.name) == "BMP") {
          // BMP stores grey as indices over the grey ramp; the disk file
          // turns such images back into grey ones.
          ASSERT_EQ(back.format, kFormatColorIndex);
          EXPECT_EQ(back.paletteCount, 256u);
          EXPECT_EQ(back.palette->entries[77].green, 77);
          // Relabelled as grey so equals compares it with the original.
          back.format = kFormatAlpha;
        }
        EXPECT_EQ(back.format, format);
        EXPECT_EQ(back.equals(original), 1);
        if (format == kFormatColorIndex) {
          // TIFF always stores 256 colour-map entries.
          EXPECT_EQ(back.paletteCount, std::string(codec.name) == "TIFF" ? 256u : 200u);
          // The first 600 bytes of both palettes must match.
          EXPECT_EQ(std::vector<uint8_t>(back.palette->bytes(), back.palette->bytes() + 600),
                    std::vector<uint8_t>(original.palette->bytes(), original.palette->bytes() + 600));
        }
      }
}

TEST(ImageCodecs, WritersRefuseIndexAlphaAndRawImages) {
  // Neither kFormatIndexAlpha nor PixelFormat(3) has a PNG or TIFF encoding.
  for (PixelFormat format : {kFormatIndexAlpha, PixelFormat(3)}) {
    Image image;
    ASSERT_TRUE(image.allocate(2, 2, format, nullptr));
    std::vector<uint8_t> a, b;
    MemoryImageStream sa(&a), sb(&b);
    EXPECT_EQ(WritePng(sa, image), ImageError::UnsupportedPixelFormat);
    EXPECT_EQ(WriteTiff(sb, image), ImageError::UnsupportedPixelFormat);
  }
  Image empty;
  std::vector<uint8_t> c;
  MemoryImageStream sc(&c);
  // A default image with no format is refused the same way.
  EXPECT_EQ(WritePng(sc, empty), ImageError::UnsupportedPixelFormat);
  Image noPalette;
  ASSERT_TRUE(noPalette.allocate(1, 1, kFormatColorIndex, nullptr));
  // PNG needs a palette for an indexed image, whereas BMP writes the grey ramp, as tested above.
  EXPECT_EQ(WritePng(sc, noPalette), ImageError::BadPaletteCount);
}

// Our writers' files as ImageMagick decodes them: the same pixels.
TEST(ImageCodecs, ImageMagickReadsWhatTheWritersWrite) {
  // Skipped where the convert command cannot run.
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  std::string folder = testing::TempDir();
  struct Codec {
    const char* extension;
    uint32_t format;
  } codecs[] = {{"bmp", kFileFormatBmp}, {"png", kFileFormatPng}, {"tiff", kFileFormatTiff}};
  uint32_t seed = 100;
  for (const Codec& codec : codecs)
    for (PixelFormat format : {kFormatColorIndex, kFormatAlpha, kFormatRGB}) {
      SCOPED_TRACE(testing::Message() << codec.extension << " " << format);
      DiskFile file(folder + "/written." + codec.extension);
      file.kind = kFileKindImage;
      file.format = codec.format;
      // 7 x 5 pixels; indexed images get a 150-entry palette.
      Image image = RandomImage(7, 5, format, ++seed, 150);
      // Hands the pixels to the disk file, which saves them in the chosen format.
      file.image.moveFrom(image);
      ASSERT_TRUE(file.save().done());
      std::string raw = folder + "/written.rgb";
      // Removed first so an output left by an earlier run cannot pass for this one.
      std::remove(raw.c_str());
      // ImageMagick warns (and exits with 1) on the BMP file-size field,
      // which we write as 0; it still decodes the pixels.
      std::string command = "convert '" + file.path + "' -depth 8 rgb:'" + raw + "' 2> /dev/null";
      (void)std::system(command.c_str());
      // ImageMagick's 8-bit RGB dump must equal the RGB view of what was saved.
      EXPECT_EQ(ReadBytes(raw), ViewRgb(file.image));
    }
}
