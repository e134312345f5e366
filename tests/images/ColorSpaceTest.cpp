/*
 * Checks the colour conversions against fixed examples and properties. The byte forms RgbToHsv8
 * and HsvToRgb8 take three channel bytes and write four, and the fourth is 255 in every expected
 * row. The double forms RgbToHsv and HsvToRgb work on values in 0..1 and give hue as a fraction of
 * a turn. The last two tests check the double forms together, by a round trip and by hue wrapping.
 */
#include "images/ColorSpace.h"

#include <gtest/gtest.h>

#include <array>

TEST(ColorSpace, RgbToHsv8Examples) {
  struct Case {
    std::array<uint8_t, 3> rgb;
    std::array<uint8_t, 4> hsv;
  } cases[] = {
      {{255, 0, 0}, {0, 255, 255, 255}},     {{0, 255, 0}, {85, 255, 255, 255}},
      {{0, 0, 255}, {170, 255, 255, 255}},   {{128, 128, 128}, {0, 0, 128, 255}},
      {{0, 0, 0}, {0, 0, 0, 255}},           {{255, 0, 128}, {234, 255, 255, 255}},
      {{100, 50, 25}, {13, 191, 100, 255}},
  };
  for (const Case& c : cases) {
    // Labels a failure with the input colour; the int casts print the bytes as numbers rather than
    // as characters.
    SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]));
    std::array<uint8_t, 4> out{};
    RgbToHsv8(c.rgb.data(), out.data());
    EXPECT_EQ(out, c.hsv);
  }
}

TEST(ColorSpace, HsvToRgb8Examples) {
  struct Case {
    std::array<uint8_t, 3> hsv;
    std::array<uint8_t, 4> rgb;
  } cases[] = {
      {{0, 255, 255}, {255, 0, 0, 255}},
      {{0, 0, 255}, {255, 254, 254, 255}},  // saturation 0: two channels get 255 x v >> 8
      {{85, 255, 255}, {0, 255, 0, 255}},
      {{170, 255, 255}, {0, 0, 255, 255}},
      {{0, 0, 0}, {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.hsv[0]) << "," << int(c.hsv[1]) << "," << int(c.hsv[2]));
    std::array<uint8_t, 4> out{};
    HsvToRgb8(c.hsv.data(), out.data());
    EXPECT_EQ(out, c.rgb);
  }
}

TEST(ColorSpace, HsvToRgb8SectorsGiveMaxAndMinToTheDocumentedChannels) {
  // sector: channel with v, channel with the minimum (0 red, 1 green, 2 blue)
  const int maxOf[6] = {0, 1, 1, 2, 2, 0};
  const int minOf[6] = {2, 2, 0, 0, 1, 1};
  for (int h = 0; h < 256; ++h) {
    SCOPED_TRACE(h);
    // Multiplying by 0x60606 and keeping the top byte maps 0..255 onto sectors 0..5: h 255 gives
    // 5, and h 85 gives 1 because 85 × 0x60606 falls two short of 2^25.
    uint32_t sector = (static_cast<uint32_t>(h) * 0x60606u) >> 24;
    ASSERT_LT(sector, 6u);
    uint8_t hsv[3] = {static_cast<uint8_t>(h), 200, 250};
    uint8_t rgb[4];
    HsvToRgb8(hsv, rgb);
    EXPECT_EQ(rgb[maxOf[sector]], 250);
    // With s at 200 the minimum is v × (255 − s) >> 8, here 55 × 250 = 13750, which shifts down to
    // 53.
    EXPECT_EQ(rgb[minOf[sector]], (55 * 250) >> 8);
  }
}

TEST(ColorSpace, RgbToHsvExamples) {
  double h, s, v;
  // Red 1, green 0, blue 0.5 lies a twelfth of a turn short of red, so its hue is 11/12.
  RgbToHsv(1, 0, 0.5, &h, &s, &v);
  EXPECT_DOUBLE_EQ(h, 11.0 / 12.0);
  EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_DOUBLE_EQ(v, 1.0);
  RgbToHsv(0.5, 0.5, 0.5, &h, &s, &v);
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(v, 0.5);
  RgbToHsv(0, 0, 0, &h, &s, &v);
  EXPECT_EQ(s, 0.0);
}

TEST(ColorSpace, HsvRoundTripsThroughRgb) {
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; ++b) {
        double h, s, v, r2, g2, b2;
        // Eleven levels per channel give 1331 colours, greys and black included, and each must
        // come back within 1e-9.
        RgbToHsv(r / 10.0, g / 10.0, b / 10.0, &h, &s, &v);
        ASSERT_GE(h, 0.0);
        ASSERT_LT(h, 1.0);
        HsvToRgb(h, s, v, &r2, &g2, &b2);
        ASSERT_NEAR(r2, r / 10.0, 1e-9);
        ASSERT_NEAR(g2, g / 10.0, 1e-9);
        ASSERT_NEAR(b2, b / 10.0, 1e-9);
      }
}

TEST(ColorSpace, HsvToRgbWrapsHuesOutsideTheCircle) {
  double a[3], b[3];
  HsvToRgb(0.25, 1, 1, &a[0], &a[1], &a[2]);
  HsvToRgb(1.25, 1, 1, &b[0], &b[1], &b[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12);
  HsvToRgb(-0.75, 1, 1, &b[0], &b[1], &b[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12);
}
