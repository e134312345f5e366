// Plates: layout, drawing and cutting, and the plate commands on files.
#include "images/PlateLayout.h"

#include <gtest/gtest.h>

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

// A w x h bitmap of indices 2 + (x + y) % 200, opaque, with the top-left
// pixel transparent.
Bitmap* AddPattern(Collection* c, const char* name, int w, int h, uint16_t flags) {
  // Two bytes per pixel, row by row: alpha first, then colour index. Casting w to size_t makes the
  // size product unsigned before it is doubled.
  std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pairs[(y * w + x) * 2] = 255;
      // Indices start at 2 and never go past 201, so pattern pixels differ from 0 and 1, the
      // plate's background and grid values. For example, pixel (3, 4) gets 2 + 7 = 9.
      pairs[(y * w + x) * 2 + 1] = static_cast<uint8_t>(2 + (x + y) % 200);
    }
  // Pixel (0, 0) gets alpha 0 and index 0: the single transparent pixel that the drawing and
  // round-trip checks look at.
  pairs[0] = pairs[1] = 0;
  return c->addBitmap(name, flags, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
}

// Assumes one byte per pixel and rows exactly width bytes long. The caller must keep x and y
// inside the image.
uint8_t At(const Image& image, int x, int y) { return image.pixels[y * image.width + x]; }

// Gives each test a collection with the distinct colour table, three 10 x 10 RLE pattern bitmaps
// a, b and c, and a temporary folder for plate files.
struct ThreeBitmaps : testing::Test {
  void SetUp() override {
    ColorTable t = DistinctTable();
    collection.setColorTable(t.bytes(), 256);
    for (const char* name : {"a", "b", "c"}) list.push_back(AddPattern(&collection, name, 10, 10, kBitmapRle));
    folder = testing::TempDir();
  }
  Collection collection;
  // Holds const pointers so the list can go straight to chooseLayout, draw and ExportBitmapPlate.
  std::vector<const Bitmap*> list;
  std::string folder;
};

// 41 = 2 + 3 x 13 and 15 = 2 + 13. Each 10 x 10 bitmap takes a 13-pixel step after a two-pixel
// margin. Cell i runs from left 2 + 13i (2, 15, 28) to right left + 12, where the next grid column
// stands.
TEST_F(ThreeBitmaps, ThreePerRowMakeAPlate41By15) {
  PlateLayout plate;
  plate.chooseLayout(list, 3);
  EXPECT_EQ(plate.width, 41);
  EXPECT_EQ(plate.height, 15);
  ASSERT_EQ(plate.cells.size(), 3u);
  const int xs[] = {2, 15, 28};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plate.cells[i].left, xs[i]);
    EXPECT_EQ(plate.cells[i].top, 2);
    EXPECT_EQ(plate.cells[i].right, xs[i] + 12);
    EXPECT_EQ(plate.cells[i].bottom, 14);
  }
  // One band per row of cells. The single row covers plate rows 2 through 14.
  ASSERT_EQ(plate.bands.size(), 1u);
  EXPECT_EQ(plate.bands[0].first, 2);
  EXPECT_EQ(plate.bands[0].last, 14);

  ASSERT_TRUE(plate.draw(list, collection.colorTable(), false));
  const Image& im = plate.image;
  EXPECT_EQ(im.format, kFormatColorIndex);
  EXPECT_EQ(im.paletteCount, 256u);
  // Row 0 and column 0 form a fixed pattern. Only (1, 0) is 1 in row 0, and column 0 is 1 only on
  // the grid rows 1 and 14. BrokenPlatesAreNotCut shows cut() refusing any change to it.
  EXPECT_EQ(At(im, 0, 0), 0);
  EXPECT_EQ(At(im, 1, 0), 1);
  for (int x = 2; x < 41; ++x) EXPECT_EQ(At(im, x, 0), 0);
  // Rows 1 and 14 are grid lines across the full width. The AND gives 1 only if both pixels have
  // bit 0 set, so one expectation checks both rows.
  for (int x = 0; x < 41; ++x) EXPECT_EQ(At(im, x, 1) & At(im, x, 14), 1) << x;
  // The vertical grid lines are columns 1, 14, 27 and 40, 13 apart, one on each side of each cell.
  for (int y = 1; y < 15; ++y) {
    EXPECT_EQ(At(im, 1, y), 1);
    EXPECT_EQ(At(im, 14, y), 1);
    EXPECT_EQ(At(im, 27, y), 1);
    EXPECT_EQ(At(im, 40, y), 1);
    EXPECT_EQ(At(im, 0, y), (y == 1 || y == 14) ? 1 : 0);
  }
  // Each cell's marker sits at (right - 1, bottom - 1), diagonally past the bitmap's last pixel at
  // (left + 10, 12). The PlateCut test shows cut() taking each bitmap's extent from such a marker.
  for (int x : {13, 26, 39}) EXPECT_EQ(At(im, x, 13), 1);  // markers
  EXPECT_EQ(At(im, 3, 3), 0);   // the transparent corner of an RLE bitmap
  EXPECT_EQ(At(im, 4, 3), 3);   // index 2 + 1
  // Bitmap pixel (9, 9) lands at plate (12, 12) and holds 2 + 18 = 20. So the bitmap starts at (3,
  // 3), one pixel inside its cell.
  EXPECT_EQ(At(im, 12, 12), 20);
  EXPECT_EQ(At(im, 2, 5), 0);   // background beside the bitmap

  // Cut again: three 10 x 10 cells at (3, 3), (16, 3), (29, 3).
  ASSERT_TRUE(plate.cut());
  ASSERT_EQ(plate.cells.size(), 3u);
  const int lefts[] = {3, 16, 29};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plate.cells[i].left, lefts[i]);
    EXPECT_EQ(plate.cells[i].top, 3);
    EXPECT_EQ(plate.cells[i].width(), 10);
    EXPECT_EQ(plate.cells[i].height(), 10);
  }
  std::vector<uint8_t> pairs;
  bool rle = false;
  // rle comes back true because the transparent corner was drawn as 0. A raw bitmap's transparent
  // pixel is drawn as 1 and reads back raw, as the round-trip test shows.
  plate.cellPixels(plate.cells[1], &pairs, &rle);
  EXPECT_TRUE(rle);
  EXPECT_EQ(pairs, Decode(list[1]));
}

TEST_F(ThreeBitmaps, AFreeWidthIsTheOneClosestToSquare) {
  // Sixteen 10 x 10 bitmaps take 13 x 13 each: four per row (width 54)
  // make a 54 x 54 plate, the squarest of the candidates 16, 24, 32, 48, 64.
  std::vector<const Bitmap*> many;
  // Cycles through the three fixture bitmaps to make sixteen entries, all 10 x 10.
  for (int i = 0; i < 16; ++i) many.push_back(list[i % 3]);
  PlateLayout plate;
  // A row count of 0 leaves chooseLayout to pick the width itself; the first test passes 3 to fix
  // it.
  plate.chooseLayout(many, 0);
  EXPECT_EQ(plate.width, 54);
  EXPECT_EQ(plate.height, 54);
  // Sixteen cells at four per row make four rows and four bands, so the height is 4 x 13 + 2 = 54.
  EXPECT_EQ(plate.bands.size(), 4u);
  // Only null entries: the search still ends.
  std::vector<const Bitmap*> none(4, nullptr);
  plate.chooseLayout(none, 0);
  // Null entries still get one cell each, so cell numbers keep matching entry positions. The
  // round-trip test relies on this for its null entry.
  EXPECT_EQ(plate.cells.size(), 4u);
  EXPECT_GE(plate.width, 6);
}

// Each case copies the good drawn plate and changes a single grid or corner pixel. cut() must then
// fail and leave no cells.
TEST_F(ThreeBitmaps, BrokenPlatesAreNotCut) {
  PlateLayout plate;
  plate.chooseLayout(list, 3);
  ASSERT_TRUE(plate.draw(list, collection.colorTable(), false));
  // Each value differs from what the good plate holds at that spot. The changes are gaps in grid
  // lines (the separator row, column 1, pixel (1, 0)) and stray values on the blank row 0, on
  // column 0, on grid row 1 and at (0, 0).
  struct Case {
    const char* what;
    int x, y;
    uint8_t value;
  } cases[] = {
      {"separator row", 20, 14, 0}, {"row 1", 5, 1, 7},    {"pixel (1, 0)", 1, 0, 0}, {"row 0", 9, 0, 1},
      {"column 0", 0, 6, 2},        {"column 1", 1, 8, 0}, {"pixel (0, 0)", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlateLayout broken;
    ASSERT_TRUE(broken.image.allocate(plate.image.width, plate.image.height, kFormatColorIndex, plate.image.pixels));
    broken.image.pixels[c.y * plate.image.width + c.x] = c.value;
    EXPECT_FALSE(broken.cut());
    EXPECT_TRUE(broken.cells.empty());
  }
  // cut() also fails on a 5 x 5 index image and on an RGB image.
  PlateLayout small;
  ASSERT_TRUE(small.image.allocate(5, 5, kFormatColorIndex, nullptr));
  EXPECT_FALSE(small.cut());
  PlateLayout rgb;
  ASSERT_TRUE(rgb.image.allocate(8, 8, kFormatRGB, nullptr));
  EXPECT_FALSE(rgb.cut());
}

// Markers a paint program might leave: on the area's first column, right
// beside it, just below its first row. None of them makes a bitmap.
TEST(PlateCut, DegenerateBoxesAreEmptyCells) {
  // Builds a plate by hand: (1, 0) set, grid rows 1 and 7, grid columns 1 and 19, and separators
  // at 6 and 11 that split three areas.
  PlateLayout plate;
  const int W = 20, H = 8;
  ASSERT_TRUE(plate.image.allocate(W, H, kFormatColorIndex, nullptr));
  std::memset(plate.image.pixels, 0, W * H);
  auto set = [&](int x, int y) { plate.image.pixels[y * W + x] = 1; };
  set(1, 0);
  for (int x = 0; x < W; ++x) set(x, 1), set(x, H - 1);
  for (int y = 1; y < H; ++y) set(1, y), set(W - 1, y);
  for (int y = 2; y < H; ++y) set(6, y), set(11, y);  // areas 2-5, 7-10, 12-18
  set(2, 5);   // maxX = areaStart
  set(8, 5);   // maxX = areaStart + 1: width 0
  set(15, 3);  // on the row below the first: height 0
  // cut() accepts the grid and finds three areas. Each marker yields a box of width or height zero
  // or less, so all three cells come out empty.
  ASSERT_TRUE(plate.cut());
  ASSERT_EQ(plate.cells.size(), 3u);
  for (const PlateCell& c : plate.cells) EXPECT_TRUE(c.empty());

  // Running the same plate through AddBitmapsFromPlate succeeds (1) but adds nothing, and reports
  // null for each of the three empty cells.
  Collection collection;
  BoxRecorder boxes;
  DiskFile file(testing::TempDir() + "/degenerate.bmp");
  file.kind = kFileKindImage;
  file.format = kFileFormatBmp;
  ColorTable grey = DistinctTable();
  // The palette goes on plate.image before it moves into the file; plate.image is not used after
  // the move.
  plate.image.setPalette(256, grey.bytes(), false);
  file.image = std::move(plate.image);
  std::vector<Bitmap*> made;
  EXPECT_EQ(ShowResult(AddBitmapsFromPlate(&collection, &file, &made, AskReplaceColorTable)), 1);
  EXPECT_EQ(made, std::vector<Bitmap*>(3, nullptr));
  EXPECT_EQ(collection.bitmapCount(), 0u);
}

TEST_F(ThreeBitmaps, APlateFileRoundTripsAndNumbersCellsByPosition) {
  BoxRecorder boxes;
  Bitmap* raw = AddPattern(&collection, "raw", 7, 4, 0);
  // Plate of a (RLE), a null entry and a raw 7 x 4 bitmap, to check cell numbering around a gap
  // and both RLE states on the way back.
  std::vector<const Bitmap*> withGap = {list[0], nullptr, raw};
  DiskFile out(folder + "/plate.bmp");
  out.format = kFileFormatBmp;
  // The fourth argument 0 makes a colour plate (the alpha test passes 1). A fifth argument of 0
  // leaves the row length free, like chooseLayout's 0; passing 3 gives the 41 x 15 plate of the
  // first test.
  ASSERT_EQ(ShowResult(ExportBitmapPlate(&collection, withGap, &out, 0, 0)), 1);

  DiskFile in(folder + "/plate.bmp");
  ASSERT_EQ(LoadPalettedImage(&in), 1);
  std::vector<Bitmap*> made;
  const uint32_t before = collection.bitmapCount();
  ASSERT_EQ(ShowResult(AddBitmapsFromPlate(&collection, &in, &made, AskReplaceColorTable)), 1);
  ASSERT_EQ(made.size(), 3u);
  // The null entry's cell comes back null. Names are the file name without extension plus the
  // four-digit cell number, so raw becomes "plate #0002".
  EXPECT_EQ(made[1], nullptr);
  ASSERT_NE(made[0], nullptr);
  ASSERT_NE(made[2], nullptr);
  EXPECT_EQ(collection.bitmapCount(), before + 2);
  EXPECT_STREQ(made[0]->name, "plate #0000");
  EXPECT_STREQ(made[2]->name, "plate #0002");
  EXPECT_EQ(Decode(made[0]), Decode(list[0]));
  EXPECT_EQ(made[0]->flags & kBitmapRle, kBitmapRle);
  // A raw bitmap's transparent pixel is drawn as 1, so it comes back raw.
  EXPECT_EQ(Decode(made[2]), Decode(raw));
  EXPECT_EQ(made[2]->flags & kBitmapRle, 0);
  // 768 bytes is 256 entries of three bytes; the collection's table ends up equal to the distinct
  // table.
  EXPECT_EQ(std::memcmp(collection.colorTable().bytes(), DistinctTable().bytes(), 768), 0);
  // No message box was shown at all: no question about the colour table and no error.
  EXPECT_TRUE(boxes.boxes.empty());
}

// Checks the plate files with an outside reader for BMP, PNG and TIFF. The test is skipped when
// ImageMagick is missing.
TEST_F(ThreeBitmaps, ImageMagickSeesTheGridAndTheBitmaps) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  for (const char* ext : {"bmp", "png", "tiff"}) {
    SCOPED_TRACE(ext);
    DiskFile out(folder + "/grid." + ext);
    out.format = std::string(ext) == "bmp" ? kFileFormatBmp : std::string(ext) == "png" ? kFileFormatPng : kFileFormatTiff;
    ASSERT_EQ(ShowResult(ExportBitmapPlate(&collection, list, &out, 0, 3)), 1);
    const std::string raw = out.path + ".rgb";
    // Removing the old .rgb file first means the size check below cannot pass on a file left over
    // from an earlier run.
    std::remove(raw.c_str());
    (void)std::system(("convert '" + out.path + "' -depth 8 rgb:'" + raw + "' 2> /dev/null").c_str());
    // ImageMagick's rgb: output is headerless 8-bit RGB, three bytes per pixel row by row, which
    // colourAt indexes directly.
    const std::vector<uint8_t> rgb = ReadBytes(raw);
    ASSERT_EQ(rgb.size(), 41u * 15 * 3);
    const ColorTable t = DistinctTable();
    auto colourAt = [&](int x, int y) {
      const uint8_t* p = &rgb[(y * 41 + x) * 3];
      return RgbColor{p[0], p[1], p[2]};
    };
    auto is = [](RgbColor a, RgbColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    // (1, 0) is the set corner pixel, (0, 0) background, (27, 7) a grid column and (20, 14) the
    // bottom grid row.
    EXPECT_TRUE(is(colourAt(1, 0), t.entries[1]));
    EXPECT_TRUE(is(colourAt(0, 0), t.entries[0]));
    EXPECT_TRUE(is(colourAt(27, 7), t.entries[1]));
    EXPECT_TRUE(is(colourAt(20, 14), t.entries[1]));
    // The third bitmap is drawn at (29, 3), one pixel inside its cell's left edge at 28 and top at
    // 2.
    const std::vector<uint8_t> pairs = Decode(list[2]);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        EXPECT_TRUE(is(colourAt(29 + x, 3 + y), t.entries[pairs[(y * 10 + x) * 2 + 1]])) << x << "," << y;
  }
}

TEST_F(ThreeBitmaps, ReplacingFromAPlateRedirectsCellsAndDeletesForEmptyCells) {
  BoxRecorder boxes;
  Sequence* s = collection.addSequence("s");
  // Gives bitmap 0 a user in a sequence, so the test can check that replacing it redirects that
  // cell.
  s->frameList[0].cells[0].bitmap = collection.bitmap(0);
  // A plate of a 4 x 3 bitmap, a null entry and a 10 x 10 one.
  Collection other;
  ColorTable t = DistinctTable();
  other.setColorTable(t.bytes(), 256);
  Bitmap* small = AddPattern(&other, "small", 4, 3, 0);
  DiskFile out(folder + "/replace.png");
  out.format = kFileFormatPng;
  ASSERT_EQ(ShowResult(ExportBitmapPlate(&other, {small, nullptr, list[2]}, &out, 0, 3)), 1);
  DiskFile in(folder + "/replace.png");
  ASSERT_EQ(LoadPalettedImage(&in), 1);

  // Wrong count, a repeated bitmap: nothing changes.
  std::vector<Bitmap*> mine = {collection.bitmap(0), collection.bitmap(1), collection.bitmap(2)};
  // The plate has three cells, so two targets are refused with the message checked below, and
  // nothing is changed.
  EXPECT_EQ(ShowResult(collection.replaceBitmapsFromPlate(&in, {mine[0], mine[1]})), 0);
  const char* text = "'replace.png': The color plate is not of the correct format or the image dimensions do not match.";
  EXPECT_EQ(boxes.lastText(), text);
  // The same bitmap given twice is refused too; all three bitmaps remain.
  EXPECT_EQ(ShowResult(collection.replaceBitmapsFromPlate(&in, {mine[0], mine[0], mine[1]})), 0);
  EXPECT_EQ(collection.bitmapCount(), 3u);

  // Cell 0 replaces mine[0] and cell 2 replaces mine[2]. The empty cell 1 deletes mine[1], which
  // leaves two bitmaps.
  ASSERT_EQ(ShowResult(collection.replaceBitmapsFromPlate(&in, mine)), 1);
  ASSERT_EQ(collection.bitmapCount(), 2u);
  Bitmap* first = collection.bitmap(0);
  EXPECT_STREQ(first->name, "replace #0000");
  EXPECT_EQ(first->width, 4);
  EXPECT_EQ(Decode(first), Decode(small));
  // The sequence cell that held the old bitmap 0 now holds its 4 x 3 replacement.
  EXPECT_EQ(s->frameList[0].cells[0].bitmap, first);
  EXPECT_STREQ(collection.bitmap(1)->name, "replace #0002");

  DiskFile notPlate(folder + "/replace.png");
  ASSERT_EQ(LoadPalettedImage(&notPlate), 1);
  // Clearing pixel (1, 0) breaks the corner pattern, so the file is no longer read as a plate.
  notPlate.image.pixels[1] = 0;
  EXPECT_EQ(ShowResult(collection.replaceBitmapsFromPlate(&notPlate, {first})), 0);
  EXPECT_EQ(boxes.lastText(), text);
}

TEST_F(ThreeBitmaps, AnAlphaPlateSetsTheAlphaOfBitmapsOfTheSameSizes) {
  BoxRecorder boxes;
  // Alpha values 0..99 in the source bitmaps.
  Collection source;
  std::vector<const Bitmap*> masks;
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> pairs(10 * 10 * 2);
    // Mask k gives pixel i alpha i x (k + 1): 0..99 for mask 0 and 0..198 for mask 1, all with
    // colour index 5.
    for (int i = 0; i < 100; ++i) pairs[i * 2] = uint8_t(i * (k + 1)), pairs[i * 2 + 1] = 5;
    masks.push_back(source.addBitmap("m", kBitmapRle, pairs.data(), 10, 10, kIndexAlphaFormat, nullptr));
  }
  DiskFile out(folder + "/alpha.tiff");
  out.format = kFileFormatTiff;
  ASSERT_EQ(ShowResult(ExportBitmapPlate(&source, masks, &out, 1, 0)), 1);
  EXPECT_EQ(out.image.palette->entries[77].green, 77);

  DiskFile in(folder + "/alpha.tiff");
  ASSERT_EQ(in.probe(), 1);
  ASSERT_EQ(in.loadImage(), 1);
  std::vector<Bitmap*> targets = {collection.bitmap(0), collection.bitmap(1)};
  // Targets must match the plate cell for cell. One target for two cells, a 9 x 10 target against
  // a 10 x 10 cell, or a null target each return 0.
  EXPECT_EQ(ShowResult(ApplyAlphaPlate(&collection, &in, {targets[0]})), 0);
  EXPECT_EQ(boxes.lastText(),
            "'alpha.tiff': The alpha plate is not of the correct format or the image dimensions do not match.");
  Bitmap* other = AddPattern(&collection, "other", 9, 10, 0);
  EXPECT_EQ(ShowResult(ApplyAlphaPlate(&collection, &in, {targets[0], other})), 0);
  EXPECT_EQ(ShowResult(ApplyAlphaPlate(&collection, &in, {targets[0], nullptr})), 0);
  // An empty target list returns 1.
  EXPECT_EQ(ShowResult(ApplyAlphaPlate(&collection, &in, {})), 1);

  // Only the alpha bytes are compared: each target's alpha must equal its mask's alpha at every
  // pixel.
  ASSERT_EQ(ShowResult(ApplyAlphaPlate(&collection, &in, targets)), 1);
  for (int k = 0; k < 2; ++k) {
    const std::vector<uint8_t> got = Decode(targets[k]), want = Decode(masks[k]), before = Decode(list[k]);
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(got[i * 2], want[i * 2]) << k << " " << i;
    }
  }
}

TEST_F(ThreeBitmaps, PlatesOfNothingOrOfShadedBitmapsAreRefused) {
  BoxRecorder boxes;
  DiskFile out(folder + "/none.png");
  out.format = kFileFormatPng;
  EXPECT_EQ(ShowResult(ExportBitmapPlate(&collection, {}, &out, 0, 0)), 0);
  EXPECT_EQ(boxes.lastText(), "'none.png': There are no bitmaps to write to the plate.");
  // Four pixels in 32 bytes, so the shaded format uses 8 bytes per pixel here.
  std::vector<uint8_t> shaded(8 * 4, 31);
  Bitmap* s = collection.addBitmap("shade", 0, shaded.data(), 2, 2, kShadedFormat, nullptr);
  // A single bitmap that cannot go on a plate refuses the whole export, and the message names it.
  EXPECT_EQ(ShowResult(ExportBitmapPlate(&collection, {list[0], s}, &out, 0, 0)), 0);
  EXPECT_EQ(boxes.lastText(), "'none.png': The bitmap ('shade') cannot be written to a plate.");
  // Nor a plate of empty cells only.
  EXPECT_EQ(ShowResult(ExportBitmapPlate(&collection, {nullptr, nullptr}, &out, 0, 0)), 0);
  EXPECT_EQ(boxes.lastText(), "'none.png': There are no bitmaps to write to the plate.");
}

TEST_F(ThreeBitmaps, APlateOfMorePixelsThanAnImageMayHaveIsNotWritten) {
  // 1024 cells of 256 x 256: about 68.7 million pixels of one byte, which no
  // image reader would take back (it takes 64 MiB, 67108864 bytes).
  BoxRecorder boxes;
  const Bitmap* big = AddPattern(&collection, "big", 256, 256, kBitmapRle);
  const std::vector<const Bitmap*> many(1024, big);
  PlateLayout plate;
  plate.chooseLayout(many, 0);
  // Both sides are widened to 64 bits before multiplying, so a plate of over 2^31 pixels cannot
  // overflow the product.
  const uint64_t bytes = uint64_t(plate.width) * uint64_t(plate.height);
  ASSERT_GT(bytes, 67108864u);
  DiskFile out(folder + "/huge.png");
  out.format = kFileFormatPng;
  EXPECT_EQ(ShowResult(ExportBitmapPlate(&collection, many, &out, 0, 0)), 0);
  EXPECT_EQ(boxes.lastText(), "'huge.png': The plate would be " + std::to_string(plate.width) + " x " +
                                  std::to_string(plate.height) + " pixels at 1 byte a pixel, " +
                                  std::to_string(bytes) +
                                  " bytes; an image may have at most 32767 pixels on a side and 64 MiB (67108864 "
                                  "bytes) of pixels, such as 8192 x 8192 at 1 byte a pixel or 4096 x 4096 at 4 "
                                  "bytes. Export fewer bitmaps at a time.");
  // The refusal comes before any file is written.
  EXPECT_FALSE(std::ifstream(out.path).good()) << "nothing written";
}

// An 8 x 8 index image with no grid or corner pattern is refused with the colour-plate message,
// without the dimensions clause used by the replace command.
TEST_F(ThreeBitmaps, AddingFromSomethingElseThanAPlateSaysSo) {
  BoxRecorder boxes;
  DiskFile file(folder + "/flat.bmp");
  file.kind = kFileKindImage;
  file.format = kFileFormatBmp;
  ASSERT_TRUE(file.image.allocate(8, 8, kFormatColorIndex, nullptr));
  file.image.setPalette(256, DistinctTable().bytes(), false);
  const uint32_t before = collection.bitmapCount();
  EXPECT_EQ(ShowResult(AddBitmapsFromPlate(&collection, &file, nullptr, AskReplaceColorTable)), 0);
  EXPECT_EQ(boxes.lastText(), "'flat.bmp': The color plate is not of the correct format.");
  // The failed command adds no bitmap.
  EXPECT_EQ(collection.bitmapCount(), before);
}

}  // namespace
