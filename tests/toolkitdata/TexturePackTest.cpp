/*
 * Tests TexturePack in three parts: reading the format PackBytes builds, where malformed input is
 * refused whole and leaves the pack unchanged; packing images onto pages that an uploader callback
 * receives and names, with those names later handed to a releaser; and emitQuads, which maps a
 * placed image onto a destination rectangle as textured quads, tiled or stretched, in eight
 * orientations. Packs come from create() and return through destroy() by way of PackDeleter.
 */
#include "toolkitdata/TexturePack.h"

#include "PackBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

// Names the errors in failure messages.
void PrintTo(TexturePackError e, std::ostream* os) {
  // Indexed by the numeric enum value, so the names must keep the declaration order of
  // TexturePackError.
  static const char* const kNames[] = {"kNone",         "kShortCount",    "kTooManyImages",
                                       "kShortHeader",  "kZeroSizeImage", "kImageTooLarge",
                                       "kShortPixels",  "kFileTooLarge"};
  *os << kNames[static_cast<int>(e)];
}

namespace {

struct PackDeleter {
  void operator()(TexturePack* p) const { p->destroy(); }
};
using PackPtr = std::unique_ptr<TexturePack, PackDeleter>;
PackPtr NewPack() { return PackPtr(TexturePack::create()); }

TEST(TexturePackRead, AcceptsAnEmptyPack) {
  PackBytes file(0);
  auto pack = NewPack();
  TexturePackError error = TexturePackError::kShortCount;
  // error starts at a failure value to show readBytes sets kNone on success; an empty pack uses
  // just its 4-byte count.
  EXPECT_EQ(pack->readBytes(file.bytes.data(), file.bytes.size(), &error), 4);
  EXPECT_EQ(error, TexturePackError::kNone);
  EXPECT_EQ(pack->images().count, 0u);
}

TEST(TexturePackRead, ReadsImagesInFileOrderAndReturnsTheBytesUsed) {
  PackBytes file(2);
  file.image(3, 2, 7, 10).image(1, 1, 80, 20);
  auto pack = NewPack();
  // The count, then per image a 28-byte header and 4 bytes a pixel: 3 x 2 x 4 = 24 and 1 x 1 x 4 =
  // 4, 88 in all.
  EXPECT_EQ(pack->readBytes(file.bytes.data(), file.bytes.size()), 4 + 28 + 24 + 28 + 4);
  ASSERT_EQ(pack->images().count, 2u);
  auto* first = static_cast<TexturePackImage*>(pack->images().first);
  EXPECT_EQ(first->id, 7u);
  int w = 0, h = 0;
  // getSize takes null for either side it is not asked for.
  first->getSize(&w, nullptr);
  first->getSize(nullptr, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  ASSERT_EQ(first->pixels.size(), 24u);
  // Pixel 5 starts at byte 20 and holds the seed 10, then the low byte of its index, 5.
  EXPECT_EQ(first->pixels[4 * 5 + 0], 10);
  EXPECT_EQ(first->pixels[4 * 5 + 1], 5);
  EXPECT_EQ(pack->findImage(80)->pixels[0], 20);
  EXPECT_EQ(pack->findImage(81), nullptr);
}

TEST(TexturePackRead, RefusesMalformedFilesAsAWhole) {
  struct Case {
    const char* name;
    PackBytes file;
    TexturePackError error;
  };
  // Cutting 16 + 4 bytes removes the second image's 16 pixel bytes and the last 4 of its 28-byte
  // header; the last-pixels case leaves 35 of the 36 bytes of its 3 x 3 image.
  Case cases[] = {
      {"short count", PackBytes(0).cut(1), TexturePackError::kShortCount},
      {"count beyond the bytes", PackBytes(3).image(1, 1, 1), TexturePackError::kTooManyImages},
      {"huge count", PackBytes(0xFFFFFFFFu).image(1, 1, 1), TexturePackError::kTooManyImages},
      {"cut header", PackBytes(2).image(1, 1, 1).image(2, 2, 2).cut(16 + 4),
       TexturePackError::kShortHeader},
      {"zero width", PackBytes(2).image(1, 1, 1).image(0, 4, 2), TexturePackError::kZeroSizeImage},
      {"zero height", PackBytes(1).image(4, 0, 2), TexturePackError::kZeroSizeImage},
      {"wider than a page", PackBytes(1).image(1025, 1, 2), TexturePackError::kImageTooLarge},
      {"taller than a page", PackBytes(1).image(1, 2000, 2), TexturePackError::kImageTooLarge},
      {"cut inside the last pixels", PackBytes(2).image(2, 2, 1).image(3, 3, 2).cut(1),
       TexturePackError::kShortPixels},
      {"largest size with no pixels", PackBytes(1).image(1, 1, 1).cut(4),
       TexturePackError::kShortPixels},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = NewPack();
    PackBytes good(1);
    good.image(2, 2, 99);
    // A good pack is read first, so the failing read is seen to leave it as it was, not merely
    // empty.
    ASSERT_GT(pack->readBytes(good.bytes.data(), good.bytes.size()), 0);
    TexturePackError error = TexturePackError::kNone;
    EXPECT_EQ(pack->readBytes(c.file.bytes.data(), c.file.bytes.size(), &error), 0);
    EXPECT_EQ(error, c.error);
    // The pack is left as it was.
    ASSERT_EQ(pack->images().count, 1u);
    EXPECT_EQ(static_cast<TexturePackImage*>(pack->images().first)->id, 99u);
  }
}

TEST(TexturePackRead, ReadsFromAFileAndFailsOnAMissingOne) {
  PackBytes file(1);
  file.image(2, 2, 5);
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  fwrite(file.bytes.data(), 1, file.bytes.size(), f);
  rewind(f);
  auto pack = NewPack();
  // read returns the bytes used from an open stream, here the whole rewound file; load returns 0
  // for a path under a directory that does not exist.
  EXPECT_EQ(pack->read(f), static_cast<int>(file.bytes.size()));
  fclose(f);
  EXPECT_EQ(pack->load((testing::TempDir() + "nonexistent/texturepack").c_str()), 0);
}

// Keeps a copy of every page as it is handed over.
struct PageCopies {
  std::vector<TexturePage> pages;
  TexturePageUploader uploader() {
    // Each page is copied while it still has its pixels and is named 100 plus the count so far:
    // 101, 102 and on.
    return [this](TexturePage& page) {
      pages.push_back(page);
      return static_cast<uint32_t>(100 + pages.size());
    };
  }
};

TEST(TexturePackPack, CopiesEveryImageIntoItsPlaceOnThePage) {
  PackBytes file(3);
  file.image(4, 4, 1, 11).image(8, 2, 2, 22).image(3, 5, 3, 33);
  auto pack = NewPack();
  ASSERT_GT(pack->readBytes(file.bytes.data(), file.bytes.size()), 0);
  PageCopies copies;
  EXPECT_EQ(pack->pack(1024, copies.uploader()), 0);
  ASSERT_EQ(copies.pages.size(), 1u);
  ASSERT_EQ(pack->pages().size(), 1u);
  EXPECT_EQ(pack->pages()[0].texture, 101u);
  // After upload the pack keeps the name but drops the page pixels, so the checks read from the
  // copy.
  EXPECT_TRUE(pack->pages()[0].pixels.empty());
  const TexturePage& page = copies.pages[0];
  for (uint32_t id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    const TexturePackImage* image = pack->findImage(id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, kPackPlaced);  // texture-pack images are never turned
    // Page byte ((image->y + y) * page width + image->x + x) * 4 must match image byte (y * width
    // + x) * 4.
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x)
        ASSERT_EQ(0, std::memcmp(&page.pixels[((image->y + y) * page.width + image->x + x) * 4],
                                 &image->pixels[(y * image->width + x) * 4], 4));
  }
  // The list is now in placement order: widest first.
  EXPECT_EQ(static_cast<TexturePackImage*>(pack->images().first)->id, 2u);
}

TEST(TexturePackPack, FindsTheFirstOfTwoImagesWithOneIdInPackedOrder) {
  PackBytes file(2);
  file.image(2, 2, 5, 1).image(6, 6, 5, 2);
  auto pack = NewPack();
  ASSERT_GT(pack->readBytes(file.bytes.data(), file.bytes.size()), 0);
  // findImage returns the first list entry with the id; the list is in file order until packing
  // relinks it.
  EXPECT_EQ(pack->findImage(5)->pixels[0], 1);  // file order before packing
  PageCopies copies;
  pack->pack(1024, copies.uploader());
  EXPECT_EQ(pack->findImage(5)->pixels[0], 2);  // the wider image is placed first
}

// The page textures go to the releaser given with them when the pack is
// packed again or destroyed, and only then; names made without a releaser
// are left alone.
TEST(TexturePackPack, ReleasesThePageTexturesOnlyToItsReleaser) {
  PackBytes file(3);
  file.image(40, 40, 1).image(40, 40, 2).image(40, 40, 3);
  auto pack = NewPack();
  ASSERT_GT(pack->readBytes(file.bytes.data(), file.bytes.size()), 0);
  std::vector<uint32_t> released;
  const TexturePageReleaser releaser = [&released](uint32_t name) { released.push_back(name); };
  PageCopies copies;
  auto names = [&pack] {
    std::vector<uint32_t> out;
    for (const TexturePage& page : pack->pages()) out.push_back(page.texture);
    return out;
  };
  // With 64-side pages no two 40 x 40 images fit side by side; no page is released yet.
  EXPECT_EQ(pack->pack(64, copies.uploader(), releaser), 0);
  const std::vector<uint32_t> first = names();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(pack->pack(128, copies.uploader()), 0);  // the old pages go first
  // The earlier pages go to that pack's releaser, in page order.
  EXPECT_EQ(released, first);
  released.clear();
  EXPECT_EQ(pack->pack(128, copies.uploader(), releaser), 0);
  EXPECT_TRUE(released.empty());  // the pages of the pack without a releaser
  const std::vector<uint32_t> last = names();
  pack.reset();
  // Destroying the pack hands the last pack's pages to the releaser given with it.
  EXPECT_EQ(released, last);
}

TEST(TexturePackPack, LeavesImagesLargerThanTheGivenPageUnplaced) {
  PackBytes file(2);
  file.image(300, 2, 1).image(2, 2, 2);
  auto pack = NewPack();
  ASSERT_GT(pack->readBytes(file.bytes.data(), file.bytes.size()), 0);
  PageCopies copies;
  // The 300-wide image cannot fit a 256 page: one refusal, and pageOf gives null for it.
  EXPECT_EQ(pack->pack(256, copies.uploader()), 1);
  EXPECT_EQ(pack->pageOf(pack->findImage(1)), nullptr);
  EXPECT_NE(pack->pageOf(pack->findImage(2)), nullptr);
}

// An image placed at (px, py) on a 64 x 32 page, for quad tests.
TexturePackImage ImageAt(int px, int py, int w, int h) {
  TexturePackImage image;
  image.x = static_cast<uint16_t>(px);
  image.y = static_cast<uint16_t>(py);
  image.width = static_cast<uint16_t>(w);
  image.height = static_cast<uint16_t>(h);
  image.flags = kPackPlaced;
  return image;
}
TexturePage Page64x32() {
  TexturePage page;
  page.width = 64;
  page.height = 32;
  page.texture = 9;
  return page;
}

TEST(TexturePackDraw, TilesAndCutsTheLastTileShowingTheImagesLeftPart) {
  const TexturePage page = Page64x32();
  const TexturePackImage image = ImageAt(16, 8, 10, 10);
  std::vector<TexQuad> quads;
  // Flags 0 tile the whole 10 x 10 source over 25 x 10 at (100, 50): tiles of 10, 10 and 5, the
  // last showing the image's left 5 columns, u from 16/64 to 21/64.
  image.emitQuads(page, 0, 0, 10, 10, 100, 50, 25, 10, 0, &quads);
  ASSERT_EQ(quads.size(), 3u);
  const float widths[] = {10, 10, 5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(quads[i].texture, 9u);
    EXPECT_FLOAT_EQ(quads[i].x[0], 100.0f + 10 * i);
    EXPECT_FLOAT_EQ(quads[i].x[1] - quads[i].x[0], widths[i]);
    EXPECT_FLOAT_EQ(quads[i].u[0], 16.0f / 64);
    EXPECT_FLOAT_EQ(quads[i].u[1], (16.0f + widths[i]) / 64);
    EXPECT_FLOAT_EQ(quads[i].v[0], 8.0f / 32);
    EXPECT_FLOAT_EQ(quads[i].v[2], 18.0f / 32);
  }
}

TEST(TexturePackDraw, MapsTheImageCornersForAllEightOrientations) {
  // Image corners: A top-left, B top-right, C bottom-right, D bottom-left.
  struct Case {
    int orientation;
    const char* corners;  // shown at destination TL, TR, BR, BL
  } cases[] = {{0, "ABCD"}, {2, "DABC"}, {4, "BADC"}, {6, "ADCB"},
               {8, "DCBA"}, {10, "CBAD"}, {12, "CDAB"}, {14, "BCDA"}};
  const TexturePage page = Page64x32();
  const TexturePackImage image = ImageAt(8, 4, 16, 16);
  // Every expected coordinate is a small integer over a power of two, so exact float comparison in
  // cornerOf matches.
  const float u0 = 8.0f / 64, u1 = 24.0f / 64, v0 = 4.0f / 32, v1 = 20.0f / 32;
  auto cornerOf = [&](float u, float v) {
    if (u == u0 && v == v0) return 'A';
    if (u == u1 && v == v0) return 'B';
    if (u == u1 && v == v1) return 'C';
    if (u == u0 && v == v1) return 'D';
    return '?';
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    std::vector<TexQuad> quads;
    // kImageStretch makes one quad fill the whole 40 x 30 rectangle; only the texture corners
    // move, e.g. 4 gives BADC, the image mirrored left to right.
    image.emitQuads(page, 0, 0, 16, 16, 0, 0, 40, 30, c.orientation | kImageStretch, &quads);
    ASSERT_EQ(quads.size(), 1u);
    const TexQuad& q = quads[0];
    EXPECT_EQ(q.x[0], 0); EXPECT_EQ(q.y[0], 0);
    EXPECT_EQ(q.x[1], 40); EXPECT_EQ(q.y[1], 0);
    EXPECT_EQ(q.x[2], 40); EXPECT_EQ(q.y[2], 30);
    EXPECT_EQ(q.x[3], 0); EXPECT_EQ(q.y[3], 30);
    std::string got;
    for (int i = 0; i < 4; ++i) got += cornerOf(q.u[i], q.v[i]);
    EXPECT_EQ(got, c.corners);
  }
}

TEST(TexturePackDraw, TurnedTilesExchangeTheTileSides) {
  const TexturePage page = Page64x32();
  const TexturePackImage image = ImageAt(0, 0, 16, 4);
  std::vector<TexQuad> quads;
  // Orientation 6 puts image corner D at the top-right, exchanging the sides, so the 16 x 4 image
  // fills 4 x 16 tiles over the 10 x 20 rectangle.
  image.emitQuads(page, 0, 0, 16, 4, 0, 0, 10, 20, 6, &quads);
  // Tiles 4 wide and 16 tall: columns at 0, 4, 8 (cut to 2), rows at 0, 16 (cut to 4).
  ASSERT_EQ(quads.size(), 6u);
  // Quads go row by row: 2 ends the first row of three and 5 is the last column of the second row.
  EXPECT_FLOAT_EQ(quads[0].x[1] - quads[0].x[0], 4);
  EXPECT_FLOAT_EQ(quads[0].y[2] - quads[0].y[0], 16);
  EXPECT_FLOAT_EQ(quads[2].x[1] - quads[2].x[0], 2);
  EXPECT_FLOAT_EQ(quads[5].y[2] - quads[5].y[0], 4);
  // The cut tile of 2 x 16 shows the image's first 16 columns and 2 rows.
  EXPECT_FLOAT_EQ(quads[2].u[2], 16.0f / 64);
  EXPECT_FLOAT_EQ(quads[2].v[2], 2.0f / 32);
}

TEST(TexturePackDraw, DrawsNothingForEmptyRectangles) {
  const TexturePage page = Page64x32();
  const TexturePackImage image = ImageAt(0, 0, 4, 4);
  std::vector<TexQuad> quads;
  // A zero width when tiling and a negative height when stretched each give no quad.
  image.emitQuads(page, 0, 0, 4, 4, 0, 0, 0, 10, 0, &quads);
  image.emitQuads(page, 0, 0, 4, 4, 0, 0, 10, -3, kImageStretch, &quads);
  EXPECT_TRUE(quads.empty());
}

}  // namespace
