/*
 * Checks the cursor layer against fixed expectations: which cursor image each shape code shows,
 * that setting a cursor remembers the image actually shown, and what the drawn cursor bitmaps and
 * the window icon look like. The pixel checks read RGBA bytes directly: OpaquePixels counts alpha
 * bytes of 255, and Opaque looks up one pixel assuming a 32-pixel-wide bitmap. Drawn cursors are
 * checked by hot spot, by a few chosen pixels, and by comparing bitmaps with one another.
 */
#include <gtest/gtest.h>

#include "platform/CursorImages.h"
#include "platform/CursorShape.h"
#include "platform/WindowIcon.h"

namespace {

// Codes outside 1 to 13 (here -1, 0, 14 and 99) fall back to the arrow; two pairs of codes share
// an image, 8 and 9 the forbidden sign, 7 and 10 the open hand.
TEST(CursorShape, EveryCodeShowsTheImageOfItsMeaning) {
  struct Case {
    int code;
    CursorImage image;
  } const cases[] = {
      {-1, CursorImage::kArrow},        {0, CursorImage::kArrow},
      {1, CursorImage::kResizeWE},      {2, CursorImage::kResizeNS},
      {3, CursorImage::kResizeNWSE},    {4, CursorImage::kResizeNESW},
      {5, CursorImage::kIBeam},         {6, CursorImage::kCross},
      {7, CursorImage::kOpenHand},      {8, CursorImage::kForbidden},
      {9, CursorImage::kForbidden},     {10, CursorImage::kOpenHand},
      {11, CursorImage::kClosedHand},   {12, CursorImage::kOpenHandShaded},
      {13, CursorImage::kClosedHandShaded}, {14, CursorImage::kArrow},
      {99, CursorImage::kArrow},
  };
  for (const Case& c : cases) {
    // Tags any failure with the code so a mismatch names the case.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CursorImageForShape(c.code), c.image);
  }
}

// The remembered value is the mapped image, not the code: 99 is recorded as the arrow it falls
// back to.
TEST(CursorShape, OsSetCursorRemembersTheImageShown) {
  OsSetCursor(9);
  EXPECT_EQ(OsCurrentCursorImage(), CursorImage::kForbidden);
  OsSetCursor(99);
  EXPECT_EQ(OsCurrentCursorImage(), CursorImage::kArrow);
}

// Starting at byte 3 and stepping by 4 visits exactly the alpha byte of each RGBA pixel.
int OpaquePixels(const CursorBitmap& b) {
  int n = 0;
  for (size_t i = 3; i < b.rgba.size(); i += 4) n += b.rgba[i] == 255;
  return n;
}

// Pixel (x, y) has its alpha at ((y * 32 + x) * 4 + 3); for (11, 3) that is (96 + 11) * 4 + 3 =
// 431.
bool Opaque(const CursorBitmap& b, int x, int y) { return b.rgba[(y * 32 + x) * 4 + 3] == 255; }

// Walks every image below kCount, so adding an image changes the expected count of drawn ones.
TEST(CursorImages, DrawnCursorsAreTheSevenTheLibraryLacks) {
  int drawn = 0;
  for (int i = 0; i < static_cast<int>(CursorImage::kCount); ++i) drawn += IsDrawnCursor(CursorImage(i));
  EXPECT_EQ(drawn, 7);
  EXPECT_FALSE(IsDrawnCursor(CursorImage::kArrow));
  EXPECT_FALSE(IsDrawnCursor(CursorImage::kIBeam));
}

TEST(CursorImages, HandsHaveTheirHotSpotAtEightEight) {
  for (CursorImage img : {CursorImage::kOpenHand, CursorImage::kClosedHand, CursorImage::kOpenHandShaded,
                          CursorImage::kClosedHandShaded}) {
    SCOPED_TRACE(static_cast<int>(img));
    CursorBitmap b = DrawCursor(img);
    EXPECT_EQ(b.hotX, 8);
    EXPECT_EQ(b.hotY, 8);
    // More than 100 opaque pixels rules out a blank or nearly empty bitmap.
    EXPECT_GT(OpaquePixels(b), 100);
  }
}

TEST(CursorImages, OpenAndClosedHandsDifferAndTheOpenOneReachesHigher) {
  CursorBitmap open = DrawCursor(CursorImage::kOpenHand), closed = DrawCursor(CursorImage::kClosedHand);
  EXPECT_NE(open.rgba, closed.rgba);
  EXPECT_TRUE(Opaque(open, 11, 3));    // the middle finger stretched up
  EXPECT_FALSE(Opaque(closed, 11, 3)); // curled down
}

// Only the red byte is compared: a pixel counts where the plain hand is fully red and the shaded
// one is opaque but below 255 there.
TEST(CursorImages, ShadedHandsAreGreyWhereThePlainOnesAreWhite) {
  CursorBitmap plain = DrawCursor(CursorImage::kOpenHand), shaded = DrawCursor(CursorImage::kOpenHandShaded);
  int whiteOnly = 0;
  for (size_t i = 0; i < plain.rgba.size(); i += 4)
    if (plain.rgba[i] == 255 && shaded.rgba[i] < 255 && shaded.rgba[i + 3] == 255) ++whiteOnly;
  EXPECT_GT(whiteOnly, 20);
}

TEST(CursorImages, ForbiddenSignIsARedRingCentredOnItsHotSpot) {
  CursorBitmap b = DrawCursor(CursorImage::kForbidden);
  EXPECT_EQ(b.hotX, 16);
  EXPECT_EQ(b.hotY, 16);
  // Row 5, column 16 lies straight above the centre (16, 16); the blue byte is left unchecked.
  const uint8_t* ringTop = &b.rgba[(5 * 32 + 16) * 4];  // radius 10.5 above the centre
  EXPECT_EQ(ringTop[0], 220);
  EXPECT_EQ(ringTop[1], 30);
  EXPECT_EQ(ringTop[3], 255);
  EXPECT_TRUE(Opaque(b, 16, 16));   // the bar crosses the centre
  // (21, 11) is five pixels right of and above the centre, off the bar's line, so it must stay
  // clear.
  EXPECT_FALSE(Opaque(b, 21, 11));  // inside the ring, off the bar
}

// Each arrow is opaque at both ends of its own diagonal and clear at one end of the other, which
// tells the two apart.
TEST(CursorImages, DiagonalArrowsRunAlongTheirDiagonal) {
  CursorBitmap nwse = DrawCursor(CursorImage::kResizeNWSE), nesw = DrawCursor(CursorImage::kResizeNESW);
  EXPECT_TRUE(Opaque(nwse, 8, 8));
  EXPECT_TRUE(Opaque(nwse, 24, 24));
  EXPECT_FALSE(Opaque(nwse, 24, 8));
  EXPECT_TRUE(Opaque(nesw, 24, 8));
  EXPECT_TRUE(Opaque(nesw, 8, 24));
  EXPECT_FALSE(Opaque(nesw, 8, 8));
}

// A size of 48 gives 48 * 48 * 4 RGBA bytes; byte 3 is the alpha of the corner pixel, and size 0
// yields no bytes at all.
TEST(WindowIcon, IsOpaqueInsideAndClearInTheCorners) {
  std::vector<uint8_t> icon = DrawWindowIcon(48);
  ASSERT_EQ(icon.size(), 48u * 48u * 4u);
  EXPECT_EQ(icon[3], 0);                           // corner (0, 0)
  EXPECT_EQ(icon[(24 * 48 + 24) * 4 + 3], 255);    // centre
  EXPECT_TRUE(DrawWindowIcon(0).empty());
}

}  // namespace
