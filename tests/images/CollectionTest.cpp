/*
 * Unit tests for the in-memory Collection and Sequence model. They cover the defaults of new
 * objects and the moving, replacing and deleting of bitmaps, with the renumbering of the cells and
 * shadows that show them. Colour-table setting and copying, sequence resizing, and mirrored-view
 * resolution with its extents are also covered. So are switching cells between their own and
 * high-resolution values, marking used bitmaps, nearest-palette lookup, and hue-change masks and
 * recolouring. Each test builds its own Collection, and AddPlain supplies plain bitmaps so the
 * index arithmetic stays easy to follow.
 */
#include "images/Collection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of a single pixel, enough for the 1 x 1 bitmaps the refusal test tries to add.
const uint8_t kOpaque[2] = {255, 1};

// Each pixel takes two bytes in kIndexAlphaFormat, so w * h * 2 bytes all set to 255; flags 0 and
// no bitmap to replace, so the bitmap is appended.
Bitmap* AddPlain(Collection* c, const char* name, int w = 1, int h = 1) {
  std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2, 255);
  return c->addBitmap(name, 0, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
}

TEST(Collection, ANewCollectionIsEmptyWithFlagsSixAndABlackTable) {
  Collection c;
  EXPECT_EQ(c.flags, 6u);
  EXPECT_EQ(c.headerWord, 0u);
  EXPECT_EQ(c.bitmapCount() + c.hueChangeCount() + c.sequenceCount(), 0u);
  for (const RgbColor& e : c.colorTable().entries) EXPECT_EQ(e.red | e.green | e.blue, 0);
  EXPECT_EQ(c.bitmap(0), nullptr);
  EXPECT_EQ(c.sequence(0), nullptr);
}

TEST(Collection, ANewSequenceHasOneCellWithTheDefaults) {
  Sequence s("walk");
  EXPECT_EQ(s.flags(), 2u);
  EXPECT_EQ(s.header.scale, 0x10000);
  EXPECT_EQ(s.header.firstSoundTag, 0xFFFFFFFFu);
  EXPECT_EQ(s.header.lastSoundTag, 0xFFFFFFFFu);
  EXPECT_EQ(s.header.radius, 20 << 16);
  EXPECT_EQ(s.header.bottom, -(10 << 16));
  EXPECT_EQ(s.header.top, 60 << 16);
  ASSERT_EQ(s.viewCount(), 1);
  ASSERT_EQ(s.frameCount(), 1);
  const FrameCell& cell = s.cell(0, 0);
  EXPECT_EQ(cell.bitmap, nullptr);
  // These are the same numbers as the integer parts of radius and top, and currentScale 0xA0000 is
  // 10.0 in 16.16.
  EXPECT_EQ(cell.regX, 20);
  EXPECT_EQ(cell.regY, 60);
  EXPECT_EQ(cell.currentScale, 0xA0000);
  EXPECT_EQ(cell.highResBitmapIndex, -1);
  EXPECT_EQ(s.frame(0).shadowIndex, 0xFFFF);
  EXPECT_EQ(s.frame(0).shadow.bitmap, nullptr);
}

TEST(Collection, MovesCountTheNewIndexBeforeRemoval) {
  struct Case {
    uint32_t from, to;
    int32_t result;
  } cases[] = {{2, 2, -1}, {2, 5, 4}, {2, 0, 0}, {2, 6, 5}, {2, 7, -1}, {0, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
    Collection c;
    for (int i = 0; i < 6; ++i) AddPlain(&c, std::to_string(i).c_str());
    Bitmap* b = c.bitmap(k.from);
    EXPECT_EQ(c.moveBitmap(b, k.to), k.result);
    // On failure the bitmap keeps its old index.
    EXPECT_EQ(c.indexOfBitmap(b), k.result < 0 ? static_cast<int32_t>(k.from) : k.result);
    EXPECT_EQ(c.bitmapCount(), 6u);
  }
  Collection c;
  Bitmap stranger;
  // A bitmap that is not in the collection cannot be moved.
  EXPECT_EQ(c.moveBitmap(&stranger, 0), -1);
  HueChange* a = c.addHueChange("a");
  c.addHueChange("b");
  // Hue changes follow the same rule: a at 0 moved to slot 2 of two ends at 1.
  EXPECT_EQ(c.moveHueChange(a, 2), 1);
  EXPECT_EQ(c.indexOfHueChange(a), 1);
  Sequence* s = c.addSequence("s");
  c.addSequence("t");
  EXPECT_EQ(c.moveSequence(s, 0), -1);
  EXPECT_EQ(c.moveSequence(s, 2), 1);
}

TEST(Collection, MovingABitmapRenumbersTheCellsShowingItAndTheStoredPositions) {
  Collection c;
  for (int i = 0; i < 4; ++i) AddPlain(&c, "b");
  Bitmap* moved = c.bitmap(1);
  Sequence* s = c.addSequence("s");
  // Two views and one frame; cell(0, 1) is view 1 of frame 0.
  s->setDimensions(2, 1);
  s->cell(0, 0).bitmap = moved;
  s->cell(0, 0).savedBitmapIndex = 1;
  s->cell(0, 1).bitmap = c.bitmap(3);
  s->cell(0, 1).bitmapIndex = 3;
  s->cell(0, 1).savedBitmapIndex = 3;
  s->cell(0, 1).flags = 0x20;
  s->cell(0, 1).highResBitmapIndex = 2;
  s->frame(0).shadow.bitmap = moved;
  // Bitmap 1 to slot 4 lands at 3. The cell and shadow showing it get bitmapIndex and
  // savedBitmapIndex 3. Bitmap 3 slides to 2, so cell (0, 1) gets savedBitmapIndex 2 but keeps
  // bitmapIndex 3, and its highResBitmapIndex 2 slides to 1.
  ASSERT_EQ(c.moveBitmap(moved, 4), 3);
  EXPECT_EQ(s->cell(0, 0).bitmapIndex, 3);
  EXPECT_EQ(s->frame(0).shadow.bitmapIndex, 3);
  EXPECT_EQ(s->cell(0, 0).savedBitmapIndex, 3);
  EXPECT_EQ(s->cell(0, 1).bitmapIndex, 3);  // indices of other bitmaps are left as they are
  EXPECT_EQ(s->cell(0, 1).savedBitmapIndex, 2);
  EXPECT_EQ(s->cell(0, 1).highResBitmapIndex, 1);
  EXPECT_EQ(c.bitmap(static_cast<uint32_t>(s->cell(0, 1).savedBitmapIndex)), s->cell(0, 1).bitmap);
}

TEST(Collection, SetColorTableZeroesTheEntriesNotGiven) {
  Collection c;
  std::vector<uint8_t> rgb(256 * 3, 200);
  // The first call sets all 256 entries; the second sets only 16 and zeroes the other 240.
  c.setColorTable(rgb.data(), 256);
  c.setColorTable(rgb.data(), 16);
  EXPECT_EQ(c.colorTable().entries[15].blue, 200);
  EXPECT_EQ(c.colorTable().entries[16].red, 0);
  EXPECT_EQ(c.colorTable().entries[255].green, 0);
  ColorTable copy;
  uint32_t count = 0;
  // The copy always reports 256 entries, even after only 16 were given.
  c.copyColorTable(&copy, &count);
  EXPECT_EQ(count, 256u);
  EXPECT_EQ(copy.entries[3].green, 200);
}

TEST(Collection, ReplacingABitmapKeepsItsPlaceAndRedirectsCellsAndShadows) {
  Collection c;
  AddPlain(&c, "a");
  Bitmap* old = AddPlain(&c, "b");
  AddPlain(&c, "c");
  Sequence* s = c.addSequence("s");
  s->cell(0, 0).bitmap = old;
  s->frame(0).shadow.bitmap = old;
  uint8_t pairs[4] = {255, 7, 0, 0};
  // Passing old makes this a replacement. The new bitmap takes old's index 1, the count stays 3,
  // and every cell and shadow showing old now shows it. kBitmapPadded is added to the given
  // kBitmapRle.
  Bitmap* made = c.addBitmap("new", kBitmapRle, pairs, 2, 1, kIndexAlphaFormat, old);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(c.indexOfBitmap(made), 1);
  EXPECT_EQ(c.bitmapCount(), 3u);
  EXPECT_EQ(s->cell(0, 0).bitmap, made);
  EXPECT_EQ(s->frame(0).shadow.bitmap, made);
  EXPECT_EQ(made->flags, kBitmapRle | kBitmapPadded);
  EXPECT_STREQ(made->name, "new");

  // Deleting sets the cell and shadow pointers that showed the bitmap to nullptr.
  c.deleteBitmap(made);
  EXPECT_EQ(c.bitmapCount(), 2u);
  EXPECT_EQ(s->cell(0, 0).bitmap, nullptr);
  EXPECT_EQ(s->frame(0).shadow.bitmap, nullptr);
}

TEST(Collection, AddBitmapRefusesSizesBeyondSixteenBits) {
  Collection c;
  // Refused in turn: width 40000, which does not fit 16 bits, width 0, format 3, and a replacement
  // for a bitmap that is not in the collection; nothing is appended.
  EXPECT_EQ(c.addBitmap("wide", 0, kOpaque, 40000, 1, kIndexAlphaFormat, nullptr), nullptr);
  EXPECT_EQ(c.addBitmap("none", 0, kOpaque, 0, 1, kIndexAlphaFormat, nullptr), nullptr);
  EXPECT_EQ(c.addBitmap("odd", 0, kOpaque, 1, 1, 3, nullptr), nullptr);
  Bitmap stranger;
  EXPECT_EQ(c.addBitmap("x", 0, kOpaque, 1, 1, kIndexAlphaFormat, &stranger), nullptr);
  EXPECT_EQ(c.bitmapCount(), 0u);
}

TEST(Collection, SetDimensionsKeepsOldCellsAndGivesNewOnesTheDefaults) {
  Sequence s("s");
  s.cell(0, 0).regX = 77;
  s.cell(0, 0).keyY = 5;
  s.setDimensions(3, 2);
  ASSERT_EQ(s.viewCount(), 3);
  ASSERT_EQ(s.frameCount(), 2);
  EXPECT_EQ(s.cell(0, 0).regX, 77);
  EXPECT_EQ(s.cell(0, 0).keyY, 5);
  for (uint32_t f = 0; f < 2; ++f) {
    for (uint32_t v = 0; v < 3; ++v) {
      if (f == 0 && v == 0) continue;
      SCOPED_TRACE(testing::Message() << f << "," << v);
      EXPECT_EQ(s.cell(f, v).regX, 20);
      EXPECT_EQ(s.cell(f, v).regY, 60);
      EXPECT_EQ(s.cell(f, v).highResBitmapIndex, -1);
      EXPECT_EQ(s.cell(f, v).currentScale, 0xA0000);
      // Each frame's viewIndex maps view position v to v.
      EXPECT_EQ(s.frame(f).viewIndex[v], v);
    }
  }
  EXPECT_EQ(s.frame(1).shadowIndex, 0xFFFF);
  // Shrinking to two views trims the cells of every frame and keeps cell (0, 0) as edited.
  s.setDimensions(2, 2);
  EXPECT_EQ(s.frame(0).cells.size(), 2u);
  EXPECT_EQ(s.frame(1).cells.size(), 2u);
  EXPECT_EQ(s.cell(0, 0).regX, 77);
}

TEST(Collection, MirroredViewsCopyTheirPartnerWithTheMirrorBitInvertedAndRegXFlipped) {
  Collection c;
  AddPlain(&c, "b0", 10, 4);
  AddPlain(&c, "b1", 30, 8);
  Sequence* s = c.addSequence("s");
  s->setDimensions(8, 1);
  s->setFlags(kSequenceMirrored | kSequenceNoRotation | kSequenceHasFrames);
  // Even views show b0 (width 10) and odd views b1 (width 30); regX is the view number and keyX is
  // 100 + v.
  for (uint32_t v = 0; v < 8; ++v) {
    FrameCell& cell = s->cell(0, v);
    cell.bitmapIndex = static_cast<int16_t>(v % 2);
    cell.bitmap = c.bitmap(v % 2);
    cell.regX = static_cast<int16_t>(v);
    cell.regY = 2;
    cell.keyX = static_cast<int16_t>(100 + v);
  }
  s->cell(0, 3).flags = 0x10;
  // With 8 views, view v above 4 copies view 8 - v and inverts mirror bit 1. View 5 takes view 3's
  // flags 0x10 as 0x11, its bitmap b1 and keyX 103, with regX = 30 - 3. Views 6 and 7 get 10 - 2
  // and 30 - 1. kSequenceNoRotation is cleared.
  c.resolveMirroredViews();
  EXPECT_EQ(s->flags(), kSequenceMirrored | kSequenceHasFrames);
  const FrameCell& v5 = s->cell(0, 5);
  EXPECT_EQ(v5.flags, 0x11u);
  EXPECT_EQ(v5.bitmap, c.bitmap(1));
  EXPECT_EQ(v5.regX, 30 - 3);
  EXPECT_EQ(v5.keyX, 103);
  EXPECT_EQ(s->cell(0, 6).regX, 10 - 2);
  EXPECT_EQ(s->cell(0, 7).regX, 30 - 1);
  EXPECT_EQ(s->cell(0, 4).regX, 4);  // view n / 2 has no partner
  // Extents: above 2, left max regX 29 (view 7), right max width - regX 29 (view 1), below 8 - 2.
  EXPECT_EQ(s->extents[0], 2);
  EXPECT_EQ(s->extents[1], 29);
  EXPECT_EQ(s->extents[2], 29);
  EXPECT_EQ(s->extents[3], 6);
  // Only views 0 to 4 (n / 2 + 1) are stored.
  EXPECT_EQ(s->storedViewCount(), 5);
}

TEST(Collection, MirroringSkipsCellsWhoseIndexNamesNoBitmap) {
  Collection c;
  Sequence* s = c.addSequence("s");
  s->setDimensions(5, 1);
  s->setFlags(kSequenceMirrored);
  // The collection has no bitmap 9, so view 4 copies view 1's regX 4 unflipped and still gets the
  // mirror bit.
  s->cell(0, 1).bitmapIndex = 9;
  s->cell(0, 1).regX = 4;
  c.resolveMirroredViews();
  EXPECT_EQ(s->cell(0, 4).regX, 4);
  EXPECT_EQ(s->cell(0, 4).flags, 1u);
}

TEST(Collection, HighResolutionCellsSwitchBackAndForth) {
  Collection c;
  AddPlain(&c, "own");
  AddPlain(&c, "high");
  Sequence* s = c.addSequence("s");
  FrameCell& cell = s->cell(0, 0);
  // Hidden, the cell shows its own values.
  cell.flags = 0x20;
  cell.bitmap = c.bitmap(0);
  cell.regX = 3;
  cell.regY = 4;
  cell.highResBitmapIndex = 1;
  cell.highResRegX = 30;
  cell.highResRegY = 40;
  cell.highResScale = 0x20000;
  // true swaps in the high-resolution bitmap, registration and scale, while ownBitmapOf still
  // reports bitmap 0. false restores the cell's own values and currentScale 0xA0000.
  c.useHighResFrames(true);
  EXPECT_EQ(cell.bitmap, c.bitmap(1));
  EXPECT_EQ(cell.regX, 30);
  EXPECT_EQ(cell.currentScale, 0x20000);
  EXPECT_EQ(c.ownBitmapOf(cell), c.bitmap(0));
  c.useHighResFrames(false);
  EXPECT_EQ(cell.bitmap, c.bitmap(0));
  EXPECT_EQ(cell.regY, 4);
  EXPECT_EQ(cell.currentScale, 0xA0000);
}

// An edit belongs to the side shown when it was made: switching back and
// forth keeps it there and leaves the other side as it was.
TEST(Collection, EditsStayWithTheSideThatShowedThem) {
  for (const bool editShown : {true, false}) {
    SCOPED_TRACE(editShown ? "edited while shown" : "edited while hidden");
    Collection c;
    AddPlain(&c, "own");
    AddPlain(&c, "high");
    AddPlain(&c, "new");
    Sequence* s = c.addSequence("s");
    FrameCell& cell = s->cell(0, 0);
    cell.flags = 0x20;
    cell.bitmap = c.bitmap(0);
    cell.regX = 3;
    cell.regY = 4;
    cell.highResBitmapIndex = 1;
    cell.highResRegX = 30;
    cell.highResRegY = 40;
    cell.highResScale = 0x20000;
    // Only the bitmap and regX are edited, so regY keeps showing the value of the side then shown:
    // 40 when high resolution is on, otherwise 4.
    c.useHighResFrames(editShown);
    cell.bitmap = c.bitmap(2);
    cell.regX = 7;
    c.useHighResFrames(!editShown);
    EXPECT_EQ(cell.bitmap, c.bitmap(editShown ? 0 : 1)) << "the other side as it was";
    EXPECT_EQ(cell.regX, editShown ? 3 : 30);
    c.useHighResFrames(editShown);
    EXPECT_EQ(cell.bitmap, c.bitmap(2)) << "the edit is back";
    EXPECT_EQ(cell.regX, 7);
    EXPECT_EQ(cell.regY, editShown ? 40 : 4);
  }
}

TEST(Collection, ShiftCellsShowingFollowsTheMirrorBits) {
  Collection c;
  Bitmap* b = AddPlain(&c, "b");
  Sequence* s = c.addSequence("s");
  s->setDimensions(3, 1);
  for (uint32_t v = 0; v < 3; ++v) {
    s->cell(0, v).bitmap = v < 2 ? b : nullptr;
    s->cell(0, v).regX = s->cell(0, v).regY = s->cell(0, v).keyX = s->cell(0, v).keyY = 10;
  }
  // Views 0 and 1 show b, and view 1 carries mirror bits 0x3. After the shift by 1, 2, 3, 4, view
  // 0 has regX 10 - 4 and keyY 10 - 1, and view 1 has regX 10 - 2 and keyY 10 - 3. View 2 shows
  // nothing and stays at 10.
  s->cell(0, 1).flags = 0x3;
  c.shiftCellsShowing(b, 1, 2, 3, 4);
  EXPECT_EQ(s->cell(0, 0).regX, 6);
  EXPECT_EQ(s->cell(0, 0).keyY, 9);
  EXPECT_EQ(s->cell(0, 1).regX, 8);
  EXPECT_EQ(s->cell(0, 1).keyY, 7);
  EXPECT_EQ(s->cell(0, 2).regX, 10);
}

TEST(Collection, MarkUsedBitmapsFindsCellsAndShadows) {
  Collection c;
  Bitmap* a = AddPlain(&c, "a");
  Bitmap* b = AddPlain(&c, "b");
  Bitmap* unused = AddPlain(&c, "c");
  // Presetting used shows that markUsedBitmaps clears it for a bitmap that no cell or shadow
  // shows.
  unused->used = 1;
  Sequence* s = c.addSequence("s");
  s->cell(0, 0).bitmap = a;
  s->frame(0).shadow.bitmap = b;
  c.markUsedBitmaps();
  EXPECT_EQ(a->used, 1u);
  EXPECT_EQ(b->used, 1u);
  EXPECT_EQ(unused->used, 0u);
}

TEST(Collection, NearestPaletteIndexPrefersExactThenFirstNearest) {
  ColorTable t{};
  t.entries[0] = {255, 255, 255};
  t.entries[3] = {250, 250, 250};
  t.entries[4] = {250, 250, 250};
  // From index 1, entry 0 is out of reach and no entry is exactly white. The tied greys 3 and 4
  // give the first of them, 3.
  EXPECT_EQ(NearestPaletteIndex(t, 1, 255, 0xFFFFFF), 3u);
  t.entries[200] = {255, 255, 255};
  // An exact match wins even when it lies later in the table.
  EXPECT_EQ(NearestPaletteIndex(t, 1, 255, 0xFFFFFF), 200u);
  // For black, entry 1 is the first black entry from index 1.
  EXPECT_EQ(NearestPaletteIndex(t, 1, 255, 0), 1u);
  EXPECT_EQ(NearestPaletteIndex(t, 9, 5, 0), 9u);
  EXPECT_EQ(NearestPaletteIndex(t, 0, 255, 0x0000FF), 1u);  // byte 0 is red: black entries tie, first wins
}

TEST(Collection, HueRangesWrapAndSaturationMustExceedTheMinimum) {
  Collection c;
  // Hues of about 315, 0, 45 and 50 degrees, and 0 degrees at half saturation.
  uint8_t rgb[] = {255, 0, 191, 255, 0, 0, 255, 191, 0, 255, 212, 0, 255, 127, 127};
  c.setColorTable(rgb, 5);
  HueChange* h = c.addHueChange("wrap");
  h->startHue = 0xE000;
  h->endHue = 0x2000;
  std::vector<HueChange> records;
  c.buildHueChangeRecords(&records);
  ASSERT_EQ(records.size(), 1u);
  // 0x17 is entries 0, 1, 2 and 4. The range 0xE000 to 0x2000 wraps through hue 0, and entry 3,
  // near 50 degrees, lies outside it.
  EXPECT_EQ(records[0].affectedMask[0], 0x17);
  EXPECT_EQ(records[0].affectedMask[1], 0);
  // An entry whose saturation equals the minimum is not affected.
  const uint16_t saturation = Color16{0xFF00, 0x7F00, 0x7F00, 0}.toHsv().green;
  // A minimum equal to entry 4's saturation drops bit 4 (0x07); one less brings it back (0x17).
  h->minSaturation = saturation;
  c.buildHueChangeRecords(&records);
  EXPECT_EQ(records[0].affectedMask[0], 0x07);
  h->minSaturation = static_cast<uint16_t>(saturation - 1);
  c.buildHueChangeRecords(&records);
  EXPECT_EQ(records[0].affectedMask[0], 0x17);
}

TEST(Collection, HueChangedColourTableRecoloursAffectedEntries) {
  Collection c;
  uint8_t rgb[] = {255, 0, 0, 0, 0, 255, 128, 0, 0};
  c.setColorTable(rgb, 3);
  HueChange* h = c.addHueChange("to green");
  h->startHue = 0xF000;
  h->endHue = 0x1000;
  h->medianHue = 0;
  h->replacementColor = {0, 0xFFFF, 0, 0};  // pure green: hue 1/3, full saturation and value
  ColorTable out;
  uint32_t count = 0;
  c.hueChangedColorTable(&out, &count);
  EXPECT_EQ(count, 256u);
  EXPECT_EQ(out.entries[0].red, 0xFF);  // mode 0: nothing applied
  // With mode 1 the change applies: full red becomes full green, and dark red becomes green near
  // 127, keeping its value.
  h->mode = 1;
  c.hueChangedColorTable(&out, &count);
  EXPECT_LE(out.entries[0].red, 1);
  EXPECT_GE(out.entries[0].green, 0xFE);
  EXPECT_EQ(out.entries[1].blue, 0xFF);  // blue lies outside the range
  EXPECT_LE(out.entries[2].red, 1);
  EXPECT_NEAR(out.entries[2].green, 127, 1);
}

TEST(Collection, Color16ToHsvKeepsTheFlags) {
  Color16 red = {0xFFFF, 0, 0, 1};
  Color16 hsv = red.toHsv();
  EXPECT_EQ(hsv.red, 0);
  EXPECT_EQ(hsv.green, 65535);
  EXPECT_EQ(hsv.blue, 65535);
  EXPECT_EQ(hsv.flags, 1);
  Color16 blue = Color16{0, 0, 0xFF00, 0}.toHsv();
  EXPECT_EQ(blue.red, 43690);  // 2/3 of the circle
}

}  // namespace
