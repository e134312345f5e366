// Bitmaps from paletted images and alpha from grey ones, with files made by
// ImageMagick; exports read back by ImageMagick.
#include "images/BitmapImport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BoxRecorder.h"
#include "TestImages.h"
#include "images/Collection.h"
#include "images/DiskFile.h"
#include "imageui/BitmapImportCommands.h"
#include "imageui/DiskFileChecks.h"
#include "toolkit/ResultBox.h"

namespace {

// Colour equality on red, green and blue alone.
bool Same(const RgbColor& a, const RgbColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// An image file of the given paletted pixels, written by hand as an 8-bit
// BMP (bottom-up rows padded to 4 bytes).
void WritePalettedBmp(const std::string& path, int w, int h, const std::vector<uint8_t>& indices,
                      const ColorTable& palette) {
  // Rows are padded to a multiple of 4 bytes, e.g. width 4 stays 4 and width 6 becomes 8. Pixel
  // data starts after the 14-byte file header, the 40-byte information header and 256 four-byte
  // palette entries.
  const uint32_t stride = (w + 3) & ~3u, dataOffset = 14 + 40 + 1024;
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  b.push_back('B'), b.push_back('M');
  // File size, then two reserved zero words, then the pixel data offset.
  u32(dataOffset + stride * h), u32(0), u32(dataOffset);
  u32(40), u32(w), u32(h), u16(1), u16(8), u32(0), u32(stride * h), u32(2835), u32(2835), u32(256), u32(0);
  // Each palette entry is written blue, green, red, then a zero byte, for all 256 entries whatever
  // the image uses.
  for (const RgbColor& c : palette.entries) b.push_back(c.blue), b.push_back(c.green), b.push_back(c.red), b.push_back(0);
  // Rows go bottom-up: the last image row is written first.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) b.push_back(indices[y * w + x]);
    for (uint32_t x = w; x < stride; ++x) b.push_back(0);
  }
  WriteBytes(path, b);
}

// ImageMagick's 8-bit RGB (or grey) decoding of a file.
std::vector<uint8_t> MagickRaw(const std::string& path, const char* kind) {
  const std::string raw = path + ".raw";
  // The old output is removed first, so a failed convert yields empty bytes instead of a stale
  // result. The command's status is ignored; callers check the size of what comes back.
  std::remove(raw.c_str());
  const std::string command = "convert '" + path + "' -depth 8 " + kind + ":'" + raw + "' 2> /dev/null";
  (void)std::system(command.c_str());
  return ReadBytes(raw);
}

TEST(MergePalette, APaletteWhoseColoursSitAtTheSameIndicesChangesNothing) {
  ColorTable table = DistinctTable(), palette = DistinctTable();
  // Every palette colour already sits at its own index, so the result is 1 and the table bytes are
  // unchanged.
  EXPECT_EQ(MergePalette(3, &table, 256, &palette, 256, AskReplaceColorTable), 1);
  EXPECT_EQ(std::memcmp(table.bytes(), DistinctTable().bytes(), 768), 0);
}

TEST(MergePalette, MissingColoursFillTheDuplicatedSlotsLowestFirst) {
  // Entries 200, 220 and 250 copy 10, 11 and 12, which makes them the free slots. The palette's
  // two new colours must take 200 and 220 in that order while 250 stays; the result is 2 and no
  // box is shown.
  ColorTable table = DistinctTable();
  table.entries[200] = table.entries[10];
  table.entries[220] = table.entries[11];
  table.entries[250] = table.entries[12];
  ColorTable palette = table;
  palette.entries[5] = {1, 2, 3};
  palette.entries[7] = {4, 5, 6};
  BoxRecorder boxes;
  EXPECT_EQ(MergePalette(1, &table, 256, &palette, 256, AskReplaceColorTable), 2);
  EXPECT_TRUE(Same(table.entries[200], RgbColor{1, 2, 3}));
  EXPECT_TRUE(Same(table.entries[220], RgbColor{4, 5, 6}));
  EXPECT_TRUE(Same(table.entries[250], DistinctTable().entries[12]));
  EXPECT_TRUE(Same(table.entries[5], DistinctTable().entries[5]));
  EXPECT_TRUE(boxes.boxes.empty());
}

// Entries 0 and 1 are transparent: an opaque colour found only there must
// get a slot of its own, and a free slot 1 is not handed out.
TEST(MergePalette, OpaqueColoursNeverLandOnTheTransparentEntries) {
  // From index 2 up, only slot 90 is free, since slot 1 is a transparent entry.
  ColorTable table = DistinctTable();
  table.entries[1] = table.entries[0];    // slot 1 duplicates slot 0
  table.entries[90] = table.entries[89];  // the only other free slot
  ColorTable palette = table;
  palette.entries[5] = DistinctTable().entries[0];  // the colour of entry 0, opaque here
  palette.entries[1] = {7, 8, 9};                   // transparent: anywhere will do, yet missing
  BoxRecorder boxes(1);
  ColorTable merged = table, p = palette;
  // Two colours need a slot and only one is free, so a box asks. It is answered with button 1
  // (Cancel), and the merge returns 0.
  EXPECT_EQ(MergePalette(1, &merged, 256, &p, 256, AskReplaceColorTable), 0);  // two colours, one free slot from 2 on
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // With entry 1 no longer new, only the opaque copy of entry 0's colour needs a slot, and it gets
  // 90 while slot 1 keeps its colour. The remap then sends palette index 5 to 90 and keeps 0 and
  // 1.
  palette.entries[1] = table.entries[1];
  p = palette;
  EXPECT_EQ(MergePalette(1, &merged, 256, &p, 256, AskReplaceColorTable), 2);
  EXPECT_TRUE(Same(merged.entries[90], DistinctTable().entries[0]));
  EXPECT_TRUE(Same(merged.entries[1], DistinctTable().entries[0]));
  uint8_t map[256];
  BuildPaletteRemap(merged, p, map);
  EXPECT_EQ(map[5], 90);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], 1);
}

TEST(MergePalette, WithoutRoomTheUserReplacesOrCancels) {
  ColorTable palette = DistinctTable();
  palette.entries[9] = {7, 7, 7};  // not in the table, which has no free slot
  // Answer 0 is Replace: the result is 1 and the table becomes the palette. Answer 1 is Cancel:
  // the result is 0 and the table stays.
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    BoxRecorder boxes(answer);
    ColorTable table = DistinctTable(), p = palette;
    EXPECT_EQ(MergePalette(1, &table, 256, &p, 256, AskReplaceColorTable), answer == 0 ? 1 : 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Overwrite Palette?");
    EXPECT_EQ(boxes.boxes[0].text,
              "The color table in the image file is not compatible with the one in the collection.\n"
              "Would you like to replace the collection's color table with the one from the image file?");
    EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<std::string>{"Replace", "Cancel"}));
    const ColorTable& expected = answer == 0 ? palette : DistinctTable();
    EXPECT_EQ(std::memcmp(table.bytes(), expected.bytes(), 768), 0);
  }
}

TEST(MergePalette, AnUnsetTableOfAnEmptyCollectionTakesThePaletteAndShortListsArePadded) {
  // With a first argument of 0 and an all-zero table, the table takes the palette's 3 entries, and
  // every entry from 3 up repeats entry 0.
  ColorTable table = {}, palette = DistinctTable();
  EXPECT_EQ(MergePalette(0, &table, 256, &palette, 3, AskReplaceColorTable), 1);
  EXPECT_TRUE(Same(table.entries[2], DistinctTable().entries[2]));
  EXPECT_TRUE(Same(table.entries[3], DistinctTable().entries[0]));  // padded with entry 0
  EXPECT_TRUE(Same(table.entries[255], DistinctTable().entries[0]));
  // With bitmaps the same unset table is merged into instead.
  ColorTable black = {}, p2 = DistinctTable();
  BoxRecorder boxes(1);
  EXPECT_EQ(MergePalette(1, &black, 256, &p2, 256, AskReplaceColorTable), 0);
}

// A palette shorter than 256 entries: only its own entries are colours of
// the image. The padding past its count must neither ask to overwrite the
// table nor take free slots.
TEST(MergePalette, OnlyThePalettesOwnEntriesCount) {
  // Entry 100 copies 99, giving exactly one free slot.
  ColorTable withSlot = DistinctTable();
  withSlot.entries[100] = withSlot.entries[99];  // one free slot
  struct Case {
    const char* what;
    ColorTable table;
    uint32_t paletteCount;
    int firstEntry;     // palette entry i = table entry firstEntry + i (from 2 on)
    bool oneMissing;    // palette entry 5 is a colour the table lacks
    int answer;         // to "Overwrite Palette?"
    int result;
    size_t boxes;
    int slotWithNewColour;  // -1: the table stays as it was
  };
  const Case cases[] = {
      {"16 entries at the same indices", DistinctTable(), 16, 0, false, 1, 1, 0, -1},
      {"16 entries at other indices", DistinctTable(), 16, 200, false, 1, 1, 0, -1},
      {"2 entries", DistinctTable(), 2, 0, false, 1, 1, 0, -1},
      {"16 entries, one missing, a free slot", withSlot, 16, 0, true, 1, 2, 0, 100},
      {"16 entries, one missing, no room, cancelled", DistinctTable(), 16, 0, true, 1, 0, 1, -1},
      {"256 entries at the same indices", DistinctTable(), 256, 0, false, 1, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColorTable palette = {};
    palette.entries[0] = c.table.entries[0];
    palette.entries[1] = c.table.entries[1];
    // Entries 0 and 1 come from the table, and entry i from 2 up is table entry (firstEntry + i) %
    // 256. For example, firstEntry 200 with count 16 gives table entries 202 to 215.
    for (uint32_t i = 2; i < c.paletteCount; ++i) palette.entries[i] = c.table.entries[(c.firstEntry + i) % 256];
    if (c.oneMissing) palette.entries[5] = {3, 1, 4};
    // Past the count the palette holds a colour the table lacks: it must not matter.
    for (uint32_t i = c.paletteCount; i < 256; ++i) palette.entries[i] = {9, 9, 9};
    ColorTable table = c.table;
    BoxRecorder boxes(c.answer);
    EXPECT_EQ(MergePalette(1, &table, 256, &palette, c.paletteCount, AskReplaceColorTable), c.result);
    EXPECT_EQ(boxes.boxes.size(), c.boxes);
    ColorTable expected = c.table;
    // The only change allowed to the table is the missing colour landing in the free slot.
    if (c.slotWithNewColour >= 0) expected.entries[c.slotWithNewColour] = {3, 1, 4};
    EXPECT_EQ(std::memcmp(table.bytes(), expected.bytes(), 768), 0);
  }
}

class BitmapImport : public testing::Test {
 protected:
  void SetUp() override {
    // Each test writes its files into its own folder under the test temp directory. The table is
    // DistinctTable, and a 1 x 1 opaque bitmap named first is added so the collection is not
    // empty.
    folder_ = testing::TempDir() + "/bitmap-import";
    (void)std::system(("mkdir -p '" + folder_ + "'").c_str());
    ColorTable t = DistinctTable();
    collection_.setColorTable(t.bytes(), 256);
    std::vector<uint8_t> keep(2, 255);
    collection_.addBitmap("first", 0, keep.data(), 1, 1, kIndexAlphaFormat, nullptr);
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // Loads a file as paletted; the test fails when it does not load.
  void LoadPaletted(DiskFile* file) { ASSERT_EQ(LoadPalettedImage(file), 1) << file->path; }

  std::string folder_;
  Collection collection_;
};

// Image indices 2..7 on a 4 x 2 grid with 0 and 1 at two places.
const std::vector<uint8_t> kIndices = {2, 3, 0, 4, 5, 1, 6, 7};

TEST_F(BitmapImport, AnImageInTheTablesOwnColoursBecomesABitmapWithoutChangingTheTable) {
  WritePalettedBmp(path("same.bmp"), 4, 2, kIndices, DistinctTable());
  DiskFile file(path("same.bmp"));
  LoadPaletted(&file);
  // A null third argument adds a new bitmap, named after the file without its extension.
  Bitmap* b = AddBitmapFromImageFile(&collection_, &file, nullptr, AskReplaceColorTable);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "same");
  EXPECT_EQ(b->width, 4);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(b->flags & kBitmapRle, kBitmapRle);  // index 0 asks for RLE rows
  // Pixels with file index 0 or 1 (positions 2 and 5) decode as alpha 0, index 0; the rest are
  // opaque with their file index.
  const std::vector<uint8_t> expected = {255, 2, 255, 3, 0, 0, 255, 4, 255, 5, 0, 0, 255, 6, 255, 7};
  EXPECT_EQ(Decode(b), expected);
  EXPECT_EQ(std::memcmp(collection_.colorTable().bytes(), DistinctTable().bytes(), 768), 0);
}

TEST_F(BitmapImport, MissingColoursGoIntoFreeSlotsAndThePixelsAreRemapped) {
  ColorTable table = DistinctTable();
  table.entries[200] = table.entries[10];
  table.entries[220] = table.entries[11];
  table.entries[250] = table.entries[12];
  collection_.setColorTable(table.bytes(), 256);
  ColorTable palette = table;
  palette.entries[3] = {1, 2, 3};
  palette.entries[6] = {4, 5, 6};
  // The new colours sit at palette indices 3 and 6. Pixels 1 and 6, which use those indices, must
  // therefore be rewritten to 200 and 220.
  WritePalettedBmp(path("two.bmp"), 4, 2, kIndices, palette);
  DiskFile file(path("two.bmp"));
  LoadPaletted(&file);
  Bitmap* b = AddBitmapFromImageFile(&collection_, &file, nullptr, AskReplaceColorTable);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(Same(collection_.colorTable().entries[200], RgbColor{1, 2, 3}));
  EXPECT_TRUE(Same(collection_.colorTable().entries[220], RgbColor{4, 5, 6}));
  const std::vector<uint8_t> expected = {255, 2, 255, 200, 0, 0, 255, 4, 255, 5, 0, 0, 255, 220, 255, 7};
  EXPECT_EQ(Decode(b), expected);
}

TEST_F(BitmapImport, CancelAddsNothingAndReplaceTakesThePaletteWithoutRemapping) {
  ColorTable palette = DistinctTable();
  palette.entries[4] = {9, 9, 9};
  WritePalettedBmp(path("new.bmp"), 4, 2, kIndices, palette);
  {
    // Entry 4's new colour finds no free slot, so a box asks; answer 1 cancels, and nothing is
    // added or changed.
    BoxRecorder boxes(1);
    DiskFile file(path("new.bmp"));
    LoadPaletted(&file);
    EXPECT_EQ(AddBitmapFromImageFile(&collection_, &file, nullptr, AskReplaceColorTable), nullptr);
    EXPECT_EQ(collection_.bitmapCount(), 1u);
    EXPECT_EQ(std::memcmp(collection_.colorTable().bytes(), DistinctTable().bytes(), 768), 0);
  }
  // Answer 0 replaces the table with the palette, so pixel indices are kept as they are.
  BoxRecorder boxes(0);
  DiskFile file(path("new.bmp"));
  LoadPaletted(&file);
  Bitmap* b = AddBitmapFromImageFile(&collection_, &file, nullptr, AskReplaceColorTable);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(Same(collection_.colorTable().entries[4], RgbColor{9, 9, 9}));
  EXPECT_EQ(Decode(b)[7], 4);  // pixel 3 keeps index 4
}

// The table's colours at other indices: nothing is added, yet every pixel
// must be pointed at its colour's place in the table.
TEST_F(BitmapImport, APermutedPaletteIsRemappedEvenWhenTheTableStaysTheSame) {
  ColorTable palette = DistinctTable();
  // Pixel 1 has file index 3, whose colour is table entry 40, so its index byte (decoded offset 3)
  // must become 40.
  std::swap(palette.entries[3], palette.entries[40]);
  WritePalettedBmp(path("perm.bmp"), 4, 2, kIndices, palette);
  DiskFile file(path("perm.bmp"));
  LoadPaletted(&file);
  Bitmap* b = AddBitmapFromImageFile(&collection_, &file, nullptr, AskReplaceColorTable);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Decode(b)[3], 40);
  EXPECT_EQ(std::memcmp(collection_.colorTable().bytes(), DistinctTable().bytes(), 768), 0);
}

TEST_F(BitmapImport, ReplacingABitmapKeepsItsPlaceAndItsCells) {
  // Cell 0 of frame 0 points at bitmap 0, the one about to be replaced.
  Sequence* s = collection_.addSequence("walk");
  s->frameList[0].cells[0].bitmap = collection_.bitmap(0);
  WritePalettedBmp(path("repl.bmp"), 4, 2, kIndices, DistinctTable());
  DiskFile file(path("repl.bmp"));
  LoadPaletted(&file);
  // Passing bitmap 0 as the third argument replaces it: the count stays 1, index 0 holds the
  // result, and the cell now points at it.
  Bitmap* b = AddBitmapFromImageFile(&collection_, &file, collection_.bitmap(0), AskReplaceColorTable);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(collection_.bitmapCount(), 1u);
  EXPECT_EQ(collection_.bitmap(0), b);
  EXPECT_EQ(s->frameList[0].cells[0].bitmap, b);
}

// A file ImageMagick wrote: every opaque pixel shows its colour.
TEST_F(BitmapImport, ImageMagickPalettedFilesImportWithTheirColours) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // A separate fresh collection receives the imports, so the fixture's table and bitmap play no
  // part.
  Collection empty;
  // 6 x 4 pixels of 24 different colours (more than 16, so every writer
  // keeps 8 bits per pixel).
  std::string source = "P3 6 4 255\n";
  for (int i = 0; i < 24; ++i)
    source += std::to_string(i * 10) + " " + std::to_string(255 - i * 7) + " " + std::to_string((i * 37) % 256) + "\n";
  const std::string ppm = path("source.ppm");
  WriteBytes(ppm, std::vector<uint8_t>(source.begin(), source.end()));
  // ImageMagick's own decoding of the source is the colour reference: 24 pixels x 3 bytes = 72.
  std::vector<uint8_t> rgb = MagickRaw(ppm, "rgb");
  ASSERT_EQ(rgb.size(), 72u);
  for (const char* target : {"BMP3:%s/im.bmp", "PNG8:%s/im.png", "TIFF:%s/im.tiff"}) {
    SCOPED_TRACE(target);
    char out[512];
    // The prefix before ':' selects ImageMagick's writer; strchr past ':' leaves the plain path
    // for DiskFile.
    std::snprintf(out, sizeof out, target, folder_.c_str());
    const std::string command = "convert '" + ppm + "' -type Palette -depth 8 -compress None '" + out + "' 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    DiskFile file(std::strchr(out, ':') + 1);
    LoadPaletted(&file);
    const uint32_t before = empty.bitmapCount();
    Bitmap* b = AddBitmapFromImageFile(&empty, &file, nullptr, AskReplaceColorTable);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(empty.bitmapCount(), before + 1);
    const std::vector<uint8_t> pairs = Decode(b);
    bool sawZero = false;
    for (int i = 0; i < 24; ++i) {
      // The file's own indices decide the expectation. Indices 0 and 1 must become alpha 0 with
      // index 0; any other must be opaque with the same colour as ImageMagick's decoding.
      const uint8_t fileIndex = file.image.pixels[i];
      if (fileIndex <= 1) {
        sawZero |= fileIndex == 0;
        EXPECT_EQ(pairs[i * 2], 0) << i;
        EXPECT_EQ(pairs[i * 2 + 1], 0) << i;
        continue;
      }
      EXPECT_EQ(pairs[i * 2], 255) << i;
      const RgbColor& c = empty.colorTable().entries[pairs[i * 2 + 1]];
      EXPECT_TRUE(Same(c, RgbColor{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]})) << i;
    }
    // The RLE flag is set exactly when index 0 appeared; index 1 alone does not count.
    EXPECT_EQ((b->flags & kBitmapRle) != 0, sawZero);
  }
}

TEST_F(BitmapImport, TheLoadingChecksNameTheFileAndTheFault) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // A real 6 x 4 8-bit grey PNG and a 2 x 24 8-bit paletted BMP provide one valid file of each
  // kind.
  ASSERT_EQ(std::system(("convert -size 6x4 gradient:white-black -define png:bit-depth=8 -define png:color-type=0 PNG:'" +
                         path("greyscale.png") + "' 2> /dev/null").c_str()),
            0);
  ASSERT_EQ(std::system(("convert -size 2x24 gradient:red-blue -type Palette -depth 8 -compress None BMP3:'" + path("magick.bmp") +
                         "' 2> /dev/null").c_str()),
            0);
  // Beyond 32767 pixels on a side (more than ImageMagick's own limits let
  // it write): the chunks of a grey PNG 40000 wide, and the headers of a
  // top-down paletted BMP 40000 rows high.
  std::vector<uint8_t> wide = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Appends one PNG chunk: the big-endian length, then type and data, then the CRC over type plus
  // data.
  auto chunk = [&wide](const char* type, std::vector<uint8_t> data) {
    for (int i = 3; i >= 0; --i) wide.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    data.insert(data.begin(), type, type + 4);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    wide.insert(wide.end(), data.begin(), data.end());
    for (int i = 3; i >= 0; --i) wide.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  chunk("IHDR", {0, 0, 0x9C, 0x40, 0, 0, 0, 2, 8, 0, 0, 0, 0});  // 40000 x 2, 8-bit grey
  // An empty IDAT is enough, since the expected failure concerns size, not pixel data.
  chunk("IDAT", {});
  chunk("IEND", {});
  WriteBytes(path("wide.png"), wide);
  // Fixed BMP header bytes are followed by width 3 and height -40000 (negative, so rows run
  // top-down), then planes and bit depth. The file is zero-padded past the header and palette.
  std::vector<uint8_t> tall = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 4, 0, 0, 40, 0, 0, 0};
  for (uint32_t v : {3u, static_cast<uint32_t>(-40000)})
    for (int i = 0; i < 4; ++i) tall.push_back(static_cast<uint8_t>(v >> (8 * i)));
  tall.insert(tall.end(), {1, 0, 8, 0});  // planes 1, 8 bits
  tall.resize(54 + 1024 + 64, 0);
  WriteBytes(path("tall.bmp"), tall);
  WriteBytes(path("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
  // magick.bmp with its last 10 bytes cut off: the headers are intact but the pixel data is short.
  std::vector<uint8_t> cut = ReadBytes(path("magick.bmp"));
  cut.resize(cut.size() - 10);
  WriteBytes(path("cut.bmp"), cut);

  BoxRecorder boxes;
  struct Case {
    const char* name;
    bool grey;
    int result;
    const char* text;
  } cases[] = {
      {"greyscale.png", true, 1, ""},
      {"greyscale.png", false, 0, "'greyscale.png': The image is not 8-bit paletted."},
      {"magick.bmp", false, 1, ""},
      {"magick.bmp", true, 0, "'magick.bmp': The image is not 8-bit greyscale."},
      {"notes.txt", true, 0, "'notes.txt': The file is not of the right format."},
      {"missing.png", false, 0, "'missing.png': The file is not of the right format."},
      {"cut.bmp", false, 0, "'cut.bmp': An error occurred while reading the image data."},
      {"wide.png", true, 0,
       "'wide.png': The image is too large (40000 x 2 pixels at 1 byte a pixel, 80000 bytes); an image may have "
       "at most 32767 pixels on a side and 64 MiB (67108864 bytes) of pixels, such as 8192 x 8192 at 1 byte a "
       "pixel or 4096 x 4096 at 4 bytes."},
      {"tall.bmp", false, 0,
       "'tall.bmp': The image is too large (3 x 40000 pixels at 1 byte a pixel, 120000 bytes); an image may have "
       "at most 32767 pixels on a side and 64 MiB (67108864 bytes) of pixels, such as 8192 x 8192 at 1 byte a "
       "pixel or 4096 x 4096 at 4 bytes."},
  };
  // Each load either succeeds with no box or shows exactly one Error box naming the file and the
  // fault. The byte counts in the size messages are width x height at 1 byte a pixel: 40000 x 2 =
  // 80000 and 3 x 40000 = 120000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.boxes.clear();
    DiskFile file(path(c.name));
    EXPECT_EQ(c.grey ? LoadGreyscaleImage(&file) : LoadPalettedImage(&file), c.result);
    EXPECT_EQ(boxes.lastText(), c.text);
    if (c.result == 0) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].title, "Error");
    }
  }
}

TEST_F(BitmapImport, AnAlphaMaskFromAGreyImageOfTheSameSize) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(std::system(("convert -size 4x2 gradient:white-black -define png:bit-depth=8 -define png:color-type=0 PNG:'" +
                         path("mask.png") + "' 2> /dev/null").c_str()),
            0);
  // ImageMagick's reading of the mask gives the expected alpha values.
  const std::vector<uint8_t> grey = MagickRaw(path("mask.png"), "gray");
  ASSERT_EQ(grey.size(), 8u);
  std::vector<uint8_t> pairs = {255, 2, 255, 3, 255, 4, 255, 5, 255, 6, 255, 7, 255, 8, 255, 9};
  Bitmap* b = collection_.addBitmap("masked", 0, pairs.data(), 4, 2, kIndexAlphaFormat, nullptr);
  BoxRecorder boxes;
  DiskFile file(path("mask.png"));
  ASSERT_EQ(LoadGreyscaleImage(&file), 1);
  // Each alpha byte must equal the mask's grey value, and where that is nonzero the index stays i
  // + 2.
  EXPECT_EQ(ShowResult(ApplyAlphaMask(&collection_, b, &file)), 1);
  const std::vector<uint8_t> out = Decode(b);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[i * 2], grey[i]);
    if (grey[i] != 0) {  // a transparent pixel keeps no index
      EXPECT_EQ(out[i * 2 + 1], i + 2);
    }
  }
  EXPECT_TRUE(boxes.boxes.empty());

  // Another size, then the right size with paletted pixels.
  Bitmap* wide = collection_.addBitmap("wide", 0, std::vector<uint8_t>(10, 255).data(), 5, 1, kIndexAlphaFormat,
                                       nullptr);
  // A 5 x 1 bitmap against the 4 x 2 mask fails with a message giving both sizes.
  EXPECT_EQ(ShowResult(ApplyAlphaMask(&collection_, wide, &file)), 0);
  EXPECT_EQ(boxes.lastText(), "'mask.png': The alpha mask must have the same dimensions as the bitmap ('wide'). "
                              "Found: 4 x 2. Expected: 5 x 1.");
  WritePalettedBmp(path("pal.bmp"), 4, 2, kIndices, DistinctTable());
  DiskFile paletted(path("pal.bmp"));
  ASSERT_EQ(LoadPalettedImage(&paletted), 1);
  // A paletted file is refused as a mask and leaves the bitmap's pixels exactly as they were.
  EXPECT_EQ(ShowResult(ApplyAlphaMask(&collection_, b, &paletted)), 0);
  EXPECT_EQ(boxes.lastText(), "'pal.bmp': The alpha mask could not be applied to the bitmap ('masked') because of "
                              "a mismatched or unexpected format.");
  EXPECT_EQ(Decode(b), out);
}

TEST_F(BitmapImport, ExportsReadBackByImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // Six (alpha, index) pairs fill a 3 x 2 bitmap, with alphas of 128, 0 and 10 among them. The
  // same pairs go into an RLE colour bitmap and a grey one.
  std::vector<uint8_t> pairs = {255, 2, 128, 30, 0, 0, 255, 200, 255, 77, 10, 255};
  Bitmap* colour = collection_.addBitmap("colour", kBitmapRle, pairs.data(), 3, 2, kIndexAlphaFormat, nullptr);
  Bitmap* grey = collection_.addBitmap("grey", kBitmapGrey, pairs.data(), 3, 2, kIndexAlphaFormat, nullptr);
  const ColorTable table = DistinctTable();
  const std::vector<uint8_t> d = Decode(colour), g = Decode(grey);
  for (const char* ext : {"bmp", "png", "tiff"}) {
    SCOPED_TRACE(ext);
    // The file format is picked from the extension, so each of BMP, PNG and TIFF is written and
    // read back.
    const uint32_t format = std::string(ext) == "bmp" ? kFileFormatBmp
                            : std::string(ext) == "png" ? kFileFormatPng : kFileFormatTiff;
    DiskFile file(path(std::string("colour.") + ext));
    file.format = format;
    ASSERT_EQ(ExportBitmapImage(&collection_, colour, &file).value(), 1);
    std::vector<uint8_t> rgb = MagickRaw(file.path, "rgb");
    ASSERT_EQ(rgb.size(), 18u);
    // Every pixel, even the transparent one, must read back as the table colour of its decoded
    // index.
    for (int i = 0; i < 6; ++i) {
      const RgbColor& c = table.entries[d[i * 2 + 1]];
      EXPECT_EQ(rgb[i * 3], c.red) << i;
      EXPECT_EQ(rgb[i * 3 + 1], c.green) << i;
      EXPECT_EQ(rgb[i * 3 + 2], c.blue) << i;
    }
    DiskFile greyFile(path(std::string("grey.") + ext));
    greyFile.format = format;
    ASSERT_EQ(ExportBitmapImage(&collection_, grey, &greyFile).value(), 1);
    rgb = MagickRaw(greyFile.path, "rgb");
    ASSERT_EQ(rgb.size(), 18u);
    // The grey export is checked on the green channel only, which must equal the stored index
    // byte.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb[i * 3 + 1], g[i * 2 + 1]) << i;

    DiskFile alphaFile(path(std::string("alpha.") + ext));
    alphaFile.format = format;
    ASSERT_EQ(ExportBitmapAlpha(colour, &alphaFile).value(), 1);
    const std::vector<uint8_t> alpha = MagickRaw(alphaFile.path, "gray");
    ASSERT_EQ(alpha.size(), 6u);
    // The alpha export reads back as grey values equal to each pixel's alpha byte.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(alpha[i], d[i * 2]) << i;
  }
  // Shaded bitmaps have no indices to export.
  std::vector<uint8_t> shaded(8 * 2, 31);
  // For a kShadedFormat bitmap, both exports must return 0.
  Bitmap* s = collection_.addBitmap("shaded", 0, shaded.data(), 2, 1, kShadedFormat, nullptr);
  DiskFile file(path("shaded.png"));
  file.format = kFileFormatPng;
  EXPECT_EQ(ExportBitmapImage(&collection_, s, &file).value(), 0);
  EXPECT_EQ(ExportBitmapAlpha(s, &file).value(), 0);
}

}  // namespace

// A PNG with a four-colour palette made by ImageMagick, whose colours are
// all in the collection's table at other indices: no question, the table
// stays, and the opaque pixels point at the table's entries of their colour.
TEST_F(BitmapImport, AShortPaletteWhoseColoursAreInTheTableAsksNothing) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const ColorTable t = DistinctTable();
  // Formats table entry i as an ImageMagick rgb() colour.
  auto colour = [&](int i) {
    return "rgb(" + std::to_string(t.entries[i].red) + "," + std::to_string(t.entries[i].green) + "," +
           std::to_string(t.entries[i].blue) + ")";
  };
  const std::string file = path("four.png");
  // Builds a 4 x 1 image of table entries 40 to 43 and writes it as an 8-bit paletted PNG;
  // ImageMagick chooses the palette order.
  std::string command = "convert -size 4x1 xc:'" + colour(40) + "'";
  for (int x = 1; x < 4; ++x)
    command += " -fill '" + colour(40 + x) + "' -draw 'point " + std::to_string(x) + ",0'";
  command += " PNG8:'" + file + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  DiskFile disk(file);
  LoadPaletted(&disk);
  // The palette must come out shorter than 256 entries, the case this test is about.
  ASSERT_LT(disk.image.paletteCount, 256u);
  // What each pixel must become: 0 and 1 are transparent, the others the
  // table's entry of the palette colour.
  std::vector<uint8_t> expected;
  int opaque = 0;
  for (int x = 0; x < 4; ++x) {
    const uint8_t index = disk.image.pixels[x];
    if (index <= 1) {
      expected.insert(expected.end(), {0, 0});
      continue;
    }
    const RgbColor& c = disk.image.palette->entries[index];
    int entry = -1;
    // Searches the table from 2 up for the colour. DistinctTable's colours all differ, so the
    // first match is 40 + x, hence the check for at least 40.
    for (int k = 2; k < 256 && entry < 0; ++k)
      if (Same(t.entries[k], c)) entry = k;
    ASSERT_GE(entry, 40);
    expected.insert(expected.end(), {255, static_cast<uint8_t>(entry)});
    ++opaque;
  }
  // At least two opaque pixels must pass through the remap for the check to mean anything.
  ASSERT_GE(opaque, 2);
  // Any box shown would be cancelled; none may appear, and the table must stay unchanged.
  BoxRecorder boxes(1);
  Bitmap* b = AddBitmapFromImageFile(&collection_, &disk, nullptr, AskReplaceColorTable);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(std::memcmp(collection_.colorTable().bytes(), DistinctTable().bytes(), 768), 0);
  EXPECT_EQ(Decode(b), expected);
}

// The failure box of an export names each file whole with its reason (a
// long list was cut at 1,024 bytes in the middle of a path); without a
// screen to fit there is no reason to leave one out (how many fit on the
// screen is the message box's own test).
TEST(ExportFailures, EveryFileIsNamedWholeWithItsReason) {
  // Each failure line is a long path plus its reason, so 25 of them far exceed 1,024 bytes
  // together.
  auto failure = [](size_t i) {
    return "'/home/someone/a rather long folder name for exports/of the collection/bitmap #" + std::to_string(i) +
           ".png': No space left on device";
  };
  struct Case {
    size_t count;
    std::string header;
  } const cases[] = {
      {1, "The image file could not be written:"},
      {25, "Some image files could not be written:"},
  };
  // One failure takes the singular header and several take the plural. The text is the header
  // followed by each failure on its own line, none cut.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> failures;
    for (size_t i = 0; i < c.count; ++i) failures.push_back(failure(i));
    BoxRecorder boxes;
    ShowExportFailures(failures);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Error");
    std::string expected = c.header;
    for (size_t i = 0; i < c.count; ++i) expected += "\n" + failure(i);
    EXPECT_EQ(boxes.lastText(), expected);
  }
}
