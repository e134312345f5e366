// Detail layers as 8-bit images: the blocks and their diagonal halves, the
// mirroring, the import of files ImageMagick made from raw grey bytes, and
// the checks an imported file must pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "images/DiskFile.h"
#include "images/Image.h"
#include "terrain/DetailLayerImage.h"

namespace {

std::vector<uint8_t> GreyPalette() {
  std::vector<uint8_t> p;
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return p;
}

TEST(DetailLayerImage, HelpersMirrorRowsAndOrderCountsThenValues) {
  std::vector<uint8_t> p = {1, 2, 3, 4, 5, 6};
  MirrorRows(p.data(), 3, 2);
  EXPECT_EQ(p, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  std::vector<ValueCount> v = {{7, 2}, {3, 5}, {9, 5}, {1, 1}};
  std::qsort(v.data(), v.size(), sizeof(ValueCount), CompareCountThenValue);
  EXPECT_EQ(v[0].value, 3);
  EXPECT_EQ(v[1].value, 9);
  EXPECT_EQ(v[2].value, 7);
  EXPECT_EQ(v[3].value, 1);
}

TEST(DetailLayerImage, TheFirstTriangleCoversThirtySixPixelsOfAnOddCellAndTwentyEightOfAnEvenOne) {
  int odd = 0, even = 0;
  for (int k = 0; k < 8; ++k)
    for (int x = 0; x < 8; ++x) {
      odd += DetailLayerImage::InFirstTriangle(true, k, x);
      even += DetailLayerImage::InFirstTriangle(false, k, x);
    }
  EXPECT_EQ(odd, 36);
  EXPECT_EQ(even, 28);
  EXPECT_TRUE(DetailLayerImage::InFirstTriangle(true, 0, 7));   // odd: the whole top row
  EXPECT_FALSE(DetailLayerImage::InFirstTriangle(false, 0, 0)); // even: none of it
  EXPECT_TRUE(DetailLayerImage::InFirstTriangle(false, 7, 6));
  EXPECT_FALSE(DetailLayerImage::InFirstTriangle(false, 7, 7));
}

TEST(DetailLayerImage, ExportedBlocksAreMirroredWithColumnZeroAtTheRightEdge) {
  // A 3 x 2 triangle layer over a 4 x 2 grid: column 3 lies outside and gives 0.
  std::vector<uint8_t> tri = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  DetailLayerView layer{tri.data(), 3, 2, 1};
  const std::vector<uint8_t> palette = GreyPalette();
  Image image;
  ASSERT_TRUE(DetailLayerImage::Build(layer, 4, 2, palette.data(), &image));
  ASSERT_EQ(image.width, 32u);
  ASSERT_EQ(image.height, 16u);
  EXPECT_EQ(image.format, kFormatColorIndex);
  ASSERT_EQ(image.paletteCount, 256u);
  const uint8_t* entry = image.palette->bytes() + 200 * 3;
  EXPECT_EQ(std::vector<uint8_t>(entry, entry + 3), (std::vector<uint8_t>{200, 55, 100}));
  auto px = [&](int x, int y) { return image.pixels[size_t(y) * 32 + x]; };
  // Cell (0, 0), even, at image columns 24..31 mirrored: row 0 is all triangle 1.
  for (int x = 24; x < 32; ++x) EXPECT_EQ(px(x, 0), 2);
  // Row 7: the first 7 pixels (unmirrored) are triangle 0, so only image column 24 is triangle 1.
  EXPECT_EQ(px(31, 7), 1);
  EXPECT_EQ(px(25, 7), 1);
  EXPECT_EQ(px(24, 7), 2);
  // Cell (1, 0), odd: row 0 all triangle 0; row 1 has one pixel of triangle 1 at its unmirrored end.
  for (int x = 16; x < 24; ++x) EXPECT_EQ(px(x, 0), 3);
  EXPECT_EQ(px(16, 1), 4);
  EXPECT_EQ(px(17, 1), 3);
  // Column 3 is outside the layer.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px(x, 9), 0);

  std::vector<uint8_t> vert = {9, 8, 7, 6};
  DetailLayerView vlayer{vert.data(), 2, 2, 0};
  Image vimage;
  ASSERT_TRUE(DetailLayerImage::Build(vlayer, 2, 2, palette.data(), &vimage));
  EXPECT_EQ(vimage.pixels[0], 8);        // top-left block is grid (1, 0)
  EXPECT_EQ(vimage.pixels[15], 9);
  EXPECT_EQ(vimage.pixels[8 * 16 + 3], 6);
}

TEST(DetailLayerImage, ExportThenImportRestoresBothLayersExactly) {
  // Both layers of a small grid, and the triangle layer of a mesh of 32 x 32
  // chunks (1024 x 1024 vertices): an image of 8192 x 8192 pixels, the
  // largest any command writes.
  struct Case {
    int columns, rows, shift;
  } cases[] = {{5, 3, 0}, {5, 3, 1}, {1024, 1024, 1}};
  const std::vector<uint8_t> palette = GreyPalette();
  const std::string dir = std::filesystem::temp_directory_path() / ("varn-layer-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    const int columns = c.columns, rows = c.rows, shift = c.shift;
    SCOPED_TRACE(testing::Message() << columns << " x " << rows << ", shift " << shift);
    std::vector<uint8_t> cells(size_t(columns) * rows << shift);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(shift ? (i * 37) % 128 : (i * 11 + 3) % 128);
    const std::vector<uint8_t> original = cells;
    DiskFile out(dir + "/layer.png");
    out.kind = kFileKindImage;
    out.format = kFileFormatPng;
    ASSERT_TRUE(DetailLayerImage::Build(DetailLayerView{cells.data(), columns, rows, shift}, columns, rows,
                                        palette.data(), &out.image));
    const OpResult saved = out.save();
    ASSERT_TRUE(saved.done()) << saved.message();
    std::fill(cells.begin(), cells.end(), 0);
    DiskFile in(dir + "/layer.png");
    const OpResult loaded = DetailLayerImage::Load(&in, columns, rows, shift == 1);
    ASSERT_TRUE(loaded.done()) << loaded.message();
    MirrorRows(in.image.pixels, int(in.image.width), int(in.image.height));
    EXPECT_TRUE(DetailLayerImage::Apply(in.image.pixels, columns, rows,
                                        DetailLayerView{cells.data(), columns, rows, shift}, nullptr, false));
    EXPECT_TRUE(cells == original);
  }
  std::filesystem::remove_all(dir);
}

// The files hold a 2 x 1 grid (16 x 8 pixels); grid column 0 is at the right.
struct Imported {
  std::vector<uint8_t> cells;
  bool perfect = false;
  std::string message;
};
Imported Import(const char* file, int shift, const std::vector<uint8_t>& start, const bool* locked = nullptr,
                bool overrideLocks = false) {
  Imported r;
  r.cells = start;
  DiskFile in(std::string(TERRAIN_FIXTURE_DIR "/") + file);
  const OpResult loaded = DetailLayerImage::Load(&in, 2, 1, shift == 1);
  if (loaded.failed()) {
    r.message = loaded.message();
    return r;
  }
  MirrorRows(in.image.pixels, int(in.image.width), int(in.image.height));
  r.perfect = DetailLayerImage::Apply(in.image.pixels, 2, 1, DetailLayerView{r.cells.data(), 2, 1, shift}, locked,
                                      overrideLocks);
  return r;
}

TEST(DetailLayerImage, RegionsTakeTheirMostFrequentValueAndReportMixedRegions) {
  // Vertex file: grid (0, 0) holds 32 pixels of 3 and 32 of 2; grid (1, 0) is all 200.
  Imported v = Import("layer-vertex.png", 0, {50, 50});
  EXPECT_EQ(v.message, "");
  EXPECT_EQ(v.cells, (std::vector<uint8_t>{2, 127}));
  EXPECT_FALSE(v.perfect);
  // Triangle file: grid (1, 0), odd, has a top row of 5 and 9 elsewhere; grid (0, 0) is all 4.
  Imported t = Import("layer-triangle.png", 1, {50, 50, 50, 50});
  EXPECT_EQ(t.message, "");
  EXPECT_EQ(t.cells, (std::vector<uint8_t>{4, 4, 9, 9}));
  EXPECT_FALSE(t.perfect);
}

TEST(DetailLayerImage, LockedSlotsKeepTheirValuesUnlessShiftWasHeld) {
  bool locked[128] = {};
  locked[50] = true;
  EXPECT_EQ(Import("layer-triangle.png", 1, {50, 1, 50, 1}, locked).cells, (std::vector<uint8_t>{50, 4, 50, 9}));
  EXPECT_EQ(Import("layer-triangle.png", 1, {50, 1, 50, 1}, locked, true).cells,
            (std::vector<uint8_t>{4, 4, 9, 9}));
}

TEST(DetailLayerImage, FilesThatDoNotFitAreRefusedWithTheirMessage) {
  const std::string fixtures = TERRAIN_FIXTURE_DIR "/";
  struct Case {
    const char* file;
    int shift;
    std::string message;
  } cases[] = {
      {"layer-small.png", 1, "Image dimensions (8,8) do not match expected dimensions (16,8)"},
      {"layer-small.png", 0, "Image dimensions (8,8) do not match mesh dimensions (16,8)"},
      {"layer-rgb.png", 0, "Image must be 8-bit paletted or greyscale."},
      // A file that cannot be read is named, with the reason.
      {"missing.png", 0,
       "Unable to read the file '" + fixtures + "missing.png': it cannot be opened (" + std::strerror(ENOENT) + ")."},
      {"../DetailLayerImageTest.cpp", 1,
       "Unable to read the file '" + fixtures + "../DetailLayerImageTest.cpp': the file is not of a known format."},
      {".", 0, "Unable to read the file '" + fixtures + ".': it is a folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> start(c.shift ? 4 : 2, 7);
    Imported r = Import(c.file, c.shift, start);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.cells, start);
  }
}

}  // namespace
