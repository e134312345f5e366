/*
 * Checks Bitmap::toImage. An index-alpha bitmap becomes either an image of the same (alpha, index)
 * pairs with the given palette attached, or an RGBA image whose colours come from that palette. A
 * shaded bitmap gives no image and leaves the pixels null.
 */
#include <gtest/gtest.h>

#include "images/Bitmap.h"
#include "images/ColorTable.h"
#include "images/Image.h"

namespace {

TEST(BitmapImage, DecodesIntoAnIndexAlphaImageWithThePalette) {
  Bitmap bitmap;
  // Alpha 136 is 8 × 17, a value the 4-bit alpha keeps exactly, so the pairs come back unchanged.
  const uint8_t pairs[] = {255, 3, 0, 0, 136, 4, 255, 5};
  bitmap.encodeIndexAlpha(pairs, 2, 2);
  ColorTable palette{};
  palette.entries[3] = {10, 20, 30};
  palette.entries[4] = {40, 50, 60};
  Image image;
  ASSERT_TRUE(bitmap.toImage(&image, kFormatIndexAlpha, &palette));
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.format, kFormatIndexAlpha);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 8), std::vector<uint8_t>(pairs, pairs + 8));
  ASSERT_NE(image.palette, nullptr);
  EXPECT_EQ(image.palette->entries[4].green, 50);

  Image rgba;
  ASSERT_TRUE(bitmap.toImage(&rgba, kFormatRGBA, &palette));
  // The transparent pixel gives all-zero RGBA rather than its palette colour.
  EXPECT_EQ(std::vector<uint8_t>(rgba.pixels, rgba.pixels + 8), std::vector<uint8_t>({10, 20, 30, 255, 0, 0, 0, 0}));
  EXPECT_EQ(rgba.pixels[8 + 3], 136);
}

TEST(BitmapImage, ShadedBitmapsHaveNoImage) {
  Bitmap bitmap;
  uint8_t pixel[8] = {1, 2, 4, 31, 0, 0, 0, 0};
  bitmap.encodeShaded(pixel, 1, 1);
  Image image;
  EXPECT_FALSE(bitmap.toImage(&image, kFormatIndexAlpha, nullptr));
  EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
