// The rules of the collection editor's pages that need no window: the
// bitmap table's texts, the encoding change, the uncrop size, the flags
// merge, the hue change units and colour-bar drags, and the file pairing of
// the bitmap file commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectiondata/BitmapFilePairing.h"
#include "collectiondata/HueUnits.h"
#include "collections/X256BitmapBrowser.h"
#include "collections/X256FlagsEdit.h"
#include "images/Collection.h"

// Each case sets only the flags and format of a default bitmap. The cases show an order of checks:
// format 8 gives "32 bit" even with flag 0x10 set, and flag 0x100 beside 0x10 gives "8+OL" rather
// than "16 bit", so an earlier rule shadows a later one.
TEST(BitmapTable, DepthTextFirstMatchWins) {
  struct Case {
    uint16_t flags, format;
    const char* text;
  };
  const Case cases[] = {
      {0x100 | 0x10, 2, "8+OL"}, {0x400, 2, "16+OL"}, {0x10, 2, "16 bit"},
      {0x04, 2, "8 bit"},        {0, 8, "32 bit"},    {0x10, 8, "32 bit"},
  };
  for (const Case& c : cases) {
    Bitmap b;
    b.flags = c.flags;
    b.bitmapFormat = c.format;
    // The streamed flags and format name the failing case in the report.
    EXPECT_STREQ(BitmapDepthText(b), c.text) << c.flags << " " << c.format;
  }
}

// The count is padded to three characters, so 0 shows as "  0" while 1234 simply widens the label;
// only a count of 1 takes the singular, and a second argument of 1 switches the noun from Bitmap
// to Shadow.
TEST(BitmapTable, CountLabelIsRightAlignedWithItsPlural) {
  EXPECT_EQ(BitmapCountText(0, 0), "  0 Bitmaps:");
  EXPECT_EQ(BitmapCountText(1, 0), "  1 Bitmap:");
  EXPECT_EQ(BitmapCountText(1, 1), "  1 Shadow:");
  EXPECT_EQ(BitmapCountText(12, 1), " 12 Shadows:");
  EXPECT_EQ(BitmapCountText(1234, 0), "1234 Bitmaps:");
}

TEST(BitmapTable, EncodingChangeKeepsThePixels) {
  Collection c;
  // A 4 x 3 bitmap with a transparent column and a half-transparent pixel.
  std::vector<uint8_t> pairs;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Pixel (x, y) gets alpha 0 in column 0, 128 at (2, 1) and 255 elsewhere, and the value 10 +
      // x + y, or 0 where fully transparent; so (3, 2) becomes alpha 255, value 15. Each pixel is
      // pushed as two bytes, alpha first.
      const uint8_t alpha = x == 0 ? 0 : (x == 2 && y == 1) ? 128 : 255;
      pairs.push_back(alpha);
      pairs.push_back(alpha ? static_cast<uint8_t>(10 + x + y) : 0);
    }
  }
  Bitmap* b = c.addBitmap("b", 0, pairs.data(), 4, 3, kIndexAlphaFormat, nullptr);
  std::vector<uint8_t> before;
  ASSERT_TRUE(b->decodePixels(&before));
  // Keeping the raw bytes lets the round trip be checked byte for byte, which is stricter than
  // comparing decoded pixels.
  const std::vector<uint8_t> rawData = b->data;
  // The return value counts the bitmaps whose encoding changed, so asking for the encoding a
  // bitmap already has yields 0; true asks for the run-length form, as the flag check below shows.
  EXPECT_EQ(ConvertBitmapEncoding({b}, false), 0);  // already raw
  EXPECT_EQ(ConvertBitmapEncoding({b}, true), 1);
  EXPECT_TRUE(b->flags & kBitmapRle);
  std::vector<uint8_t> after;
  ASSERT_TRUE(b->decodePixels(&after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(ConvertBitmapEncoding({b}, true), 0);
  EXPECT_EQ(ConvertBitmapEncoding({b}, false), 1);
  EXPECT_FALSE(b->flags & kBitmapRle);
  EXPECT_EQ(b->data, rawData);
}

TEST(BitmapTable, UncropSizeIsReadLikeADecimalNumber) {
  struct Case {
    const char* text;
    int size;
  };
  // Leading blanks and a sign are accepted and reading stops at the first non-digit, so " 12px"
  // gives 12; text with no digits gives 0, and -3 and 5000 come back unchanged from the parser.
  const Case cases[] = {{"64", 64}, {" 12px", 12}, {"+7", 7}, {"-3", -3}, {"abc", 0}, {"", 0}, {"5000", 5000}};
  for (const Case& c : cases) EXPECT_EQ(ParseUncropSize(c.text), c.size) << c.text;
}

TEST(FlagsPage, OnlyTheUsageBitsChange) {
  struct Case {
    uint32_t flags;
    bool boxes[6];
    uint32_t result;
  };
  // Box i stands for bit i of the low six bits and every other bit passes through: 0x46 with boxes
  // 0 to 2 ticked gains bit 0 and becomes 0x47, 0x3F with box 3 clear loses 0x08 and becomes 0x37,
  // and 0x106 with nothing ticked keeps only 0x100.
  const Case cases[] = {
      {0x46, {true, true, true, false, false, false}, 0x47},
      {0x3F, {true, true, true, false, true, true}, 0x37},
      {0x106, {false, false, false, false, false, false}, 0x100},
      {6, {false, true, true, false, false, false}, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeUsageBits(c.flags, c.boxes), c.result) << std::hex << c.flags;
}

TEST(HueUnits, DegreesAndPercentages) {
  // A full turn is 65536 units, so 0x5556 (21846) is 21846 * 360 / 65536, just over 120 degrees,
  // and shows as 120.
  EXPECT_EQ(HueDegrees(0x5556), 120);
  EXPECT_EQ(HueDegrees(0x8001), 180);
  EXPECT_EQ(HueDegrees(0xAAAB), 240);
  // 360 degrees would be 65536, which wraps to 0 in the 16-bit value; 90 degrees is a quarter
  // turn, 0x4000.
  EXPECT_EQ(HueValueOfDegrees(360), 0);
  EXPECT_EQ(HueValueOfDegrees(90), 0x4000);
  struct Case {
    int entered;
    uint16_t stored;
    int shown;
  };
  // Percentages outside 0 to 100 are clamped, and 0 percent is stored as 1 rather than 0; each
  // stored value shows back as the entered or clamped percentage, so 250 shows as 100 and -5 as 0.
  const Case cases[] = {{0, 1, 0}, {50, 32768, 50}, {100, 65535, 100}, {250, 65535, 100}, {-5, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SaturationOfPercent(c.entered), c.stored) << c.entered;
    EXPECT_EQ(SaturationPercent(SaturationOfPercent(c.entered)), c.shown) << c.entered;
  }
}

TEST(HueUnits, ColorBarDrags) {
  // Builds a change from three hues given in degrees, leaving every other field zeroed.
  auto hue = [](int s, int m, int e) {
    HueChange h = {};
    h.startHue = HueValueOfDegrees(s);
    h.medianHue = HueValueOfDegrees(m);
    h.endHue = HueValueOfDegrees(e);
    return h;
  };
  // Multiples of 45 degrees are exact fractions of 65536.
  HueChange h = hue(90, 180, 270);
  // The position is in degrees along the bar; 2 degrees from a marker still picks it, while 150,
  // which is 30 degrees from the median and 60 from the start, picks nothing.
  EXPECT_EQ(PickHueMarker(h, 92), kHueMarkerStart);
  EXPECT_EQ(PickHueMarker(h, 268), kHueMarkerEnd);
  EXPECT_EQ(PickHueMarker(h, 181), kHueMarkerMedian);
  EXPECT_EQ(PickHueMarker(h, 150), kHueMarkerNone);
  // The median follows the start into the range.
  EXPECT_TRUE(DragHueMarker(&h, kHueMarkerStart, 225));
  EXPECT_EQ(h.medianHue, HueValueOfDegrees(225));
  // Past the end the range wraps through 0; a median left in the excluded
  // arc snaps to the marker that moved, one inside the range stays.
  h = hue(90, 180, 270);
  // Start 315 with end 270 makes the range run from 315 through 0 up to 270, which still contains
  // 180.
  EXPECT_TRUE(DragHueMarker(&h, kHueMarkerStart, 315));
  EXPECT_EQ(h.startHue, HueValueOfDegrees(315));
  EXPECT_EQ(h.medianHue, HueValueOfDegrees(180));
  h = hue(180, 135, 270);
  // The median 135 lies before the start here; moving the end to 90 makes the range 180 through 0
  // to 90, whose excluded arc 90 to 180 holds the median, so it snaps to the end at 90.
  EXPECT_TRUE(DragHueMarker(&h, kHueMarkerEnd, 90));
  EXPECT_EQ(h.medianHue, HueValueOfDegrees(90));
  // The right end of the bar is 0 degrees.
  h = hue(90, 180, 270);
  // 400 degrees is not wrapped to 40 but stops at the bar's right end.
  EXPECT_TRUE(DragHueMarker(&h, kHueMarkerEnd, 400));
  EXPECT_EQ(h.endHue, 0);
  // A median drag is clamped into a normal range, and ignored in the
  // excluded arc of a wrapping one.
  h = hue(90, 180, 270);
  // 300 lies outside 90 to 270, so the median stops at the end, 270.
  EXPECT_TRUE(DragHueMarker(&h, kHueMarkerMedian, 300));
  EXPECT_EQ(h.medianHue, HueValueOfDegrees(270));
  // The range 270 through 0 to 90 excludes the arc from 90 to 270; a drag to 180 lands there,
  // returns false and leaves the median, while 45 lies inside and is taken.
  h = hue(270, 315, 90);
  EXPECT_FALSE(DragHueMarker(&h, kHueMarkerMedian, 180));
  EXPECT_EQ(h.medianHue, HueValueOfDegrees(315));
  EXPECT_TRUE(DragHueMarker(&h, kHueMarkerMedian, 45));
  EXPECT_EQ(h.medianHue, HueValueOfDegrees(45));
}

TEST(BitmapFilePairing, ExportNames) {
  struct Case {
    const char* name;
    int index;
    BitmapMappingMode mode;
    int kind, alpha;
    const char* file;
  };
  // By order the name is a kind word (bitmap, shadow, or alpha when the alpha argument is 1) and
  // the index padded to four digits; by name it is the bitmap name with " alpha" appended for the
  // alpha file. Each '.' and '/' becomes '_', so "../up/and away" turns into "___up_and away" with
  // the space kept.
  const Case cases[] = {
      {"walk", 0, kMapByOrder, 0, 0, "bitmap #0000"}, {"walk", 2, kMapByOrder, 0, 1, "alpha #0002"},
      {"walk", 17, kMapByOrder, 1, 0, "shadow #0017"}, {"walk", 0, kMapByName, 0, 0, "walk"},
      {"walk", 0, kMapByName, 0, 1, "walk alpha"},     {"../up/and away", 0, kMapByName, 0, 0, "___up_and away"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExportFileBaseName(c.name, c.index, c.mode, c.kind, c.alpha), c.file) << c.name;
  // Names are compared exactly, so "a" and "A" count as different.
  EXPECT_TRUE(HasDuplicateNames({"a", "b", "a"}));
  EXPECT_FALSE(HasDuplicateNames({"a", "A"}));
}

TEST(BitmapFilePairing, CountsOrderAndNames) {
  const std::vector<std::string> bitmaps = {"walk", "run", "idle"};
  struct Case {
    const char* what;
    std::vector<std::string> files;
    BitmapMappingMode mode;
    const char* suffix;
    std::vector<int> pairing;
    const char* error;
  };
  // Pairing entry i is the index of the file given to bitmap i. By order the file count must equal
  // the bitmap count, and both two and four files fail with the same message; by name a surplus
  // file such as "extra" is ignored, so walk, run and idle get files 2, 3 and 0. The suffix is
  // removed before matching, and matching is case-sensitive.
  const Case cases[] = {
      {"by order", {"x", "y", "z"}, kMapByOrder, "", {0, 1, 2}, ""},
      {"by order, two files", {"x", "y"}, kMapByOrder, "", {}, "2 bitmaps were selected, expected at least 3"},
      {"by order, four files", {"x", "y", "z", "w"}, kMapByOrder, "", {}, "4 bitmaps were selected, expected at least 3"},
      {"by name, four files", {"idle", "extra", "walk", "run"}, kMapByName, "", {2, 3, 0}, ""},
      {"by name, alpha", {"run alpha", "walk alpha", "idle alpha"}, kMapByName, " alpha", {1, 0, 2}, ""},
      {"by name, case differs", {"Walk", "run", "idle"}, kMapByName, "", {},
       "The following bitmaps were not matched by name: walk."},
      {"by name, too few", {"walk", "run"}, kMapByName, "", {}, "2 bitmaps were selected, expected at least 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> pairing;
    EXPECT_EQ(PairFilesWithBitmaps(c.files, bitmaps, c.mode, c.suffix, &pairing), c.error);
    // The pairing is checked only for cases expected to succeed.
    if (c.error[0] == 0) {
      EXPECT_EQ(pairing, c.pairing);
    }
  }
}

TEST(BitmapFilePairing, UnmatchedListStopsAtTwenty) {
  std::vector<std::string> bitmaps, files;
  std::string listed;
  // With 25 bitmaps and no file matching any of them, the message lists the first 20 names
  // separated by commas and counts the other 5 after the full stop; the pairing stays empty on
  // failure.
  for (int i = 0; i < 25; ++i) {
    bitmaps.push_back("b" + std::to_string(i));
    files.push_back("f" + std::to_string(i));
    if (i < 20) listed += (i ? ", b" : "b") + std::to_string(i);
  }
  std::vector<int> pairing;
  EXPECT_EQ(PairFilesWithBitmaps(files, bitmaps, kMapByName, "", &pairing),
            "The following bitmaps were not matched by name: " + listed + ".(5 more)");
  EXPECT_TRUE(pairing.empty());
}
