// The clean-ups of the Optimize page on small collections built through the
// collection's own operations, and their report texts.
#include "collectiondata/CollectionOptimize.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "collectiondata/FrameViewGeometry.h"
#include "images/Collection.h"

namespace {

// A w x h bitmap of one opaque index with a transparent border of the given
// width (none when border is 0).
Bitmap* AddBitmap(Collection* c, const char* name, int w, int h, uint8_t index, int border = 0, uint16_t flags = 0) {
  std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2, 0);
  for (int y = border; y < h - border; ++y) {
    for (int x = border; x < w - border; ++x) {
      pairs[(y * w + x) * 2] = 255;
      pairs[(y * w + x) * 2 + 1] = index;
    }
  }
  return c->addBitmap(name, flags, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
}

// A sequence whose cell (frame, view) shows bitmaps[frame * views + view].
Sequence* AddSequence(Collection* c, const char* name, uint32_t frames, uint32_t views,
                      const std::vector<Bitmap*>& bitmaps) {
  Sequence* s = c->addSequence(name);
  s->setDimensions(views, frames);
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t v = 0; v < views; ++v) {
      Bitmap* b = bitmaps[f * views + v];
      s->cell(f, v).bitmap = b;
      s->cell(f, v).bitmapIndex = static_cast<int16_t>(c->indexOfBitmap(b));
    }
  }
  return s;
}

std::vector<std::string> Names(const Collection& c) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < c.bitmapCount(); ++i) out.push_back(c.bitmap(i)->name);
  return out;
}

}  // namespace

TEST(DeleteUnusedBitmaps, RemovesWhatNoCellOrShadowShows) {
  struct Case {
    const char* what;
    int bitmaps;
    std::vector<int> shown;  // indices shown by cells of a 1-frame sequence
    int shadow;              // index used as the frame's shadow, -1 none
    int deleted;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"one unused", 3, {0, 2}, -1, 1, {"b0", "b2"}},
      {"none unused", 2, {0, 1}, -1, 0, {"b0", "b1"}},
      {"a shadow counts as a use", 3, {0}, 2, 1, {"b0", "b2"}},
      {"no bitmaps", 0, {}, -1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Collection col;
    std::vector<Bitmap*> all;
    for (int i = 0; i < c.bitmaps; ++i) all.push_back(AddBitmap(&col, ("b" + std::to_string(i)).c_str(), 2, 2, 5));
    if (!c.shown.empty()) {
      std::vector<Bitmap*> shown;
      for (int i : c.shown) shown.push_back(all[static_cast<size_t>(i)]);
      Sequence* s = AddSequence(&col, "s", 1, static_cast<uint32_t>(shown.size()), shown);
      if (c.shadow >= 0) {
        s->frame(0).shadow.bitmap = all[static_cast<size_t>(c.shadow)];
        s->frame(0).shadow.bitmapIndex = static_cast<int16_t>(c.shadow);
      }
    }
    EXPECT_EQ(DeleteUnusedBitmaps(&col), c.deleted);
    EXPECT_EQ(Names(col), c.left);
  }
  EXPECT_EQ(DeleteUnusedReport(1), "1 unused bitmap was removed.");
  EXPECT_EQ(DeleteUnusedReport(0), "0 unused bitmaps were removed.");
}

// A high-resolution pair keeps the cell's own bitmap referenced by index
// only while the alternative is shown: it is still in use.
TEST(DeleteUnusedBitmaps, KeepsTheOtherBitmapOfAHighResolutionCell) {
  Collection col;
  Bitmap* low = AddBitmap(&col, "low", 2, 2, 5);
  Bitmap* high = AddBitmap(&col, "high", 4, 4, 5);
  Sequence* s = AddSequence(&col, "s", 1, 1, {low});
  FrameCell& cell = s->cell(0, 0);
  cell.flags |= 0x20;
  cell.savedBitmapIndex = 0;
  cell.highResBitmapIndex = 1;
  cell.highResScale = 0x50000;
  col.useHighResFrames(true);
  ASSERT_EQ(cell.bitmap, high);
  EXPECT_EQ(DeleteUnusedBitmaps(&col), 0);
  EXPECT_EQ(col.bitmapCount(), 2u);
}

TEST(MergeIdenticalBitmaps, KeepsTheLowestIndexAndRedirectsCellsAndShadows) {
  Collection col;
  std::vector<Bitmap*> b;
  for (int i = 0; i < 6; ++i) b.push_back(AddBitmap(&col, ("b" + std::to_string(i)).c_str(), 3, 2, static_cast<uint8_t>(10 + i)));
  // Bitmap 5 becomes a byte copy of bitmap 2 under another name.
  col.deleteBitmap(b[5]);
  b[5] = AddBitmap(&col, "copy of b2", 3, 2, 12);
  Sequence* s = AddSequence(&col, "walk", 2, 1, {b[2], b[5]});
  s->frame(1).shadow.bitmap = b[5];
  s->frame(1).shadow.bitmapIndex = 5;
  // The same pixels in RLE rows are another encoding: not merged.
  Bitmap* rle = AddBitmap(&col, "rle b2", 3, 2, 12, 0, kBitmapRle);
  EXPECT_EQ(MergeIdenticalBitmaps(&col), 1);
  EXPECT_EQ(col.bitmapCount(), 6u);
  EXPECT_EQ(col.indexOfBitmap(rle), 5);
  EXPECT_EQ(s->cell(1, 0).bitmap, b[2]);
  EXPECT_EQ(s->cell(1, 0).bitmapIndex, 2);
  EXPECT_EQ(s->frame(1).shadow.bitmap, b[2]);
  EXPECT_EQ(s->frame(1).shadow.bitmapIndex, 2);
  EXPECT_EQ(MergeReport(1), "1 bitmap was deleted after merging.");
  EXPECT_EQ(MergeReport(3), "3 bitmaps were deleted after merging.");
}

TEST(CropAllBitmaps, CropsRemovesTransparentOnesAndReports) {
  Collection col;
  // 10 x 10 fully transparent; 12 x 11 with a border of 1 (12*11 - 10*9 = 42 pixels).
  std::vector<uint8_t> clear(10 * 10 * 2, 0);
  col.addBitmap("clear", kBitmapRle, clear.data(), 10, 10, kIndexAlphaFormat, nullptr);
  Bitmap* framed = AddBitmap(&col, "framed", 12, 11, 7, 1, kBitmapRle);
  Bitmap* full = AddBitmap(&col, "full", 5, 5, 7, 0, kBitmapRle);
  const CropAllResult r = CropAllBitmaps(&col);
  EXPECT_EQ(r.cropped, 2);
  EXPECT_EQ(r.removed, 1);
  EXPECT_EQ(r.pixels, 100 + (12 * 11 - 10 * 9));
  EXPECT_EQ(col.bitmapCount(), 2u);
  EXPECT_EQ(framed->width, 10);
  EXPECT_EQ(framed->height, 9);
  EXPECT_EQ(full->width, 5);
  EXPECT_EQ(CropAllReport(r),
            "2 bitmaps were cropped (142 pixels removed).\n Additionally, 1 bitmap was removed due to being "
            "completely transparent.");
  EXPECT_EQ(CropAllReport(CropAllResult{1, 40, 0}), "1 bitmap was cropped (40 pixels removed).");
}

// Every visible pixel of each frame's shadow as the frame view draws it at
// zoom 1: (x, y, grey value) of the 5 x 5 block it covers.
static std::set<std::tuple<int, int, int>> DrawnShadows(const Sequence& s) {
  std::set<std::tuple<int, int, int>> drawn;
  FrameViewPlacement place;
  place.width = 400;
  place.height = 300;
  for (uint32_t f = 0; f < s.frameCount(); ++f) {
    const SequenceFrame& frame = s.frameList[f];
    const Bitmap* b = frame.shadow.bitmap;
    const FrameViewLayout l = LayoutFrameCell(place, s, frame.cells[0], frame.cells[0].bitmap, frame.shadow, b);
    EXPECT_TRUE(l.hasShadow);
    std::vector<uint8_t> pairs;
    EXPECT_TRUE(b->decodePixels(&pairs));
    for (int y = 0; y < b->height; ++y) {
      for (int x = 0; x < b->width; ++x) {
        const uint8_t* p = &pairs[(static_cast<size_t>(y) * b->width + x) * 2];
        if (p[0] == 0) continue;
        const int dx = (frame.shadow.flags & 2) ? b->width - 1 - x : x;
        const int dy = (frame.shadow.flags & 4) ? b->height - 1 - y : y;
        drawn.insert({static_cast<int>(f) * 1000 + l.shadowRect.left + dx * 5, l.shadowRect.top + dy * 5, p[1]});
      }
    }
  }
  return drawn;
}

TEST(CropAllBitmaps, FrameShadowsStayWhereTheyWereDrawn) {
  // A 7 x 6 shadow whose visible 4 x 2 pixels sit 2 columns from the left, 1
  // from the right, 3 rows from the top and 1 from the bottom, used by four
  // frames with each combination of the mirror bits; Crop All and Crop
  // Transparency (the selected bitmaps) both cut it to 4 x 2.
  struct Command {
    const char* name;
    bool all;
  };
  for (const Command& command : {Command{"Crop All", true}, Command{"Crop Transparency", false}}) {
    SCOPED_TRACE(command.name);
    Collection col;
    Bitmap* body = AddBitmap(&col, "body", 4, 4, 9);
    std::vector<uint8_t> grey(7 * 6 * 2, 0);
    for (int y = 3; y < 5; ++y) {
      for (int x = 2; x < 6; ++x) {
        grey[(y * 7 + x) * 2] = 255;
        grey[(y * 7 + x) * 2 + 1] = static_cast<uint8_t>(10 * y + x);  // every pixel its own value
      }
    }
    Bitmap* shadow = col.addBitmap("shadow", kBitmapGrey, grey.data(), 7, 6, kIndexAlphaFormat, nullptr);
    Sequence* s = AddSequence(&col, "walk", 4, 1, {body, body, body, body});
    for (uint32_t f = 0; f < 4; ++f) {
      FrameCell& cell = s->cell(f, 0);
      cell.currentScale = 655360;
      cell.regX = 2;
      cell.regY = 3;
      FrameShadow& fs = s->frame(f).shadow;
      fs.bitmap = shadow;
      fs.bitmapIndex = 1;
      fs.flags = 1 | (f << 1);  // light; then h-mirror, v-mirror, both
      fs.x = static_cast<int32_t>(3 + f) << 16;
      fs.y = 2 << 16;
    }
    const auto before = DrawnShadows(*s);
    ASSERT_EQ(before.size(), 4u * 8u);
    if (command.all) {
      EXPECT_EQ(CropAllBitmaps(&col).cropped, 1);
    } else {
      EXPECT_EQ(col.cropBitmap(shadow), 7 * 6 - 4 * 2);
      EXPECT_EQ(col.cropBitmap(body), 0);
    }
    ASSERT_EQ(shadow->width, 4);
    ASSERT_EQ(shadow->height, 2);
    EXPECT_EQ(DrawnShadows(*s), before);
    // Only the cut at the left and top moves an origin, mirrored or not.
    for (uint32_t f = 0; f < 4; ++f) {
      EXPECT_EQ(s->frame(f).shadow.x, static_cast<int32_t>(1 + f) << 16) << f;
      EXPECT_EQ(s->frame(f).shadow.y, -65536) << f;
      EXPECT_EQ(s->cell(f, 0).regX, 2) << "the cells' bitmap is not cut";
    }
  }
}

TEST(AutoRenameBitmaps, NamesFollowTheSequenceShape) {
  struct Case {
    const char* what;
    uint32_t frames, views;
    uint32_t flags;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"one frame, one view", 1, 1, 0, {"Walk"}},
      {"eight frames", 8, 1, 0, {"Walk 00", "Walk 01", "Walk 02", "Walk 03", "Walk 04", "Walk 05", "Walk 06", "Walk 07"}},
      {"one frame, three views", 1, 3, 0, {"Walk 00", "Walk 01", "Walk 02"}},
      {"three frames, two views", 3, 2, 0, {"Walk 00~00", "Walk 00~01", "Walk 01~00", "Walk 01~01", "Walk 02~00", "Walk 02~01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Collection col;
    std::vector<Bitmap*> bitmaps;
    for (uint32_t i = 0; i < c.frames * c.views; ++i) bitmaps.push_back(AddBitmap(&col, "x", 1, 1, 3));
    AddSequence(&col, "Walk", c.frames, c.views, bitmaps);
    EXPECT_EQ(AutoRenameBitmaps(&col), static_cast<int>(c.names.size()));
    EXPECT_EQ(Names(col), c.names);
  }
}

TEST(AutoRenameBitmaps, FirstUseWinsAndShadowsAndUnusedBitmapsKeepTheirNames) {
  Collection col;
  Bitmap* shared = AddBitmap(&col, "shared", 1, 1, 3);
  Bitmap* own = AddBitmap(&col, "own", 1, 1, 3);
  Bitmap* shadow = AddBitmap(&col, "shadow", 1, 1, 3, 0, kBitmapGrey);
  AddBitmap(&col, "idle", 1, 1, 3);
  AddSequence(&col, "Run", 1, 1, {shared});
  Sequence* stand = AddSequence(&col, "Stand", 2, 1, {shared, own});
  stand->frame(0).shadow.bitmap = shadow;
  EXPECT_EQ(AutoRenameBitmaps(&col), 2);
  EXPECT_EQ(Names(col), (std::vector<std::string>{"Run", "Stand 01", "shadow", "idle"}));
  // Mirrored views store views / 2 + 1 of them.
  Collection mirrored;
  std::vector<Bitmap*> bitmaps;
  for (int i = 0; i < 4; ++i) bitmaps.push_back(AddBitmap(&mirrored, "x", 1, 1, 3));
  Sequence* s = AddSequence(&mirrored, "Fly", 1, 4, bitmaps);
  s->setFlags(kSequenceMirrored);
  EXPECT_EQ(AutoRenameBitmaps(&mirrored), 3);
  EXPECT_EQ(Names(mirrored), (std::vector<std::string>{"Fly 00", "Fly 01", "Fly 02", "x"}));
}

TEST(RuntimeSize, SumsExactAndPowerOfTwoTexels) {
  Collection col;
  AddBitmap(&col, "a", 100, 50, 3);
  AddBitmap(&col, "b", 256, 256, 3);
  const RuntimeSize s = ComputeRuntimeSize(col);
  EXPECT_EQ(RuntimeSizeReport(s),
            "Approximate texture cache consumption, by format:\n16 bit po2 => 0.14 MB\n16 bit npo2 => 0.13 MB\n"
            "32 bit po2 => 0.28 MB\n32 bit npo2 => 0.27 MB\n");
  EXPECT_EQ(RuntimeSizeReport(ComputeRuntimeSize(Collection())),
            "Approximate texture cache consumption, by format:\n16 bit po2 => 0.00 MB\n16 bit npo2 => 0.00 MB\n"
            "32 bit po2 => 0.00 MB\n32 bit npo2 => 0.00 MB\n");
}

#include "X256Fixture.h"

// The collection of the desktop test, read from its hand-made body: every
// bitmap but "unused" is in use, also after a crop and a save.
TEST(MarkAllBitmapUses, TheDesktopFixtureHasOneUnusedBitmap) {
  const Bytes body = x256fixture::CollectionBody(0x0A);
  Collection c;
  ASSERT_EQ(c.readBody(body.data(), body.size(), "Knight", 0x0A, true), CollectionError::kNone);
  ASSERT_EQ(c.bitmapCount(), 6u);
  auto usedFlags = [&c]() {
    MarkAllBitmapUses(&c);
    std::vector<uint32_t> used;
    for (uint32_t i = 0; i < c.bitmapCount(); ++i) used.push_back(c.bitmap(i)->used);
    return used;
  };
  const std::vector<uint32_t> expected = {1, 1, 1, 0, 1, 1};
  EXPECT_EQ(usedFlags(), expected);
  c.useHighResFrames(true);
  EXPECT_EQ(usedFlags(), expected);
  EXPECT_EQ(c.cropBitmap(c.bitmap(0)), 12 * 10 - 8 * 6);
  EXPECT_EQ(usedFlags(), expected);
  Bytes written;
  ASSERT_EQ(c.writeBody(&written), CollectionError::kNone);
  EXPECT_EQ(usedFlags(), expected);
}
