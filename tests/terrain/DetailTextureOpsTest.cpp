// The detail-texture editor's pixel operations on small buffers made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "terrain/DetailTextureOps.h"

namespace {

// w × h pixels of 3 bytes each, all the same colour.
std::vector<uint8_t> Uniform(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < p.size(); i += 3) {
    p[i] = r;
    p[i + 1] = g;
    p[i + 2] = b;
  }
  return p;
}

// Both sides must be positive powers of two, but not equal: 256 × 128 and 4096 × 2 pass, while 0,
// negative, 3 and 200 fail.
TEST(DetailTextureOps, PowersOfTwoAreTheOnlyAcceptedSides) {
  struct Case {
    int w, h;
    bool ok;
  } cases[] = {{1, 1, true},     {256, 128, true},  {4096, 2, true}, {200, 200, false},
               {0, 16, false},   {16, 0, false},    {-4, 4, false},  {3, 4, false}};
  for (const Case& c : cases) EXPECT_EQ(IsPowerOfTwoSize(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

TEST(DetailTextureOps, MeanCentringByChannelMovesEachMeanTo128) {
  std::vector<uint8_t> p = Uniform(8, 4, 10, 20, 30);
  // Each channel is shifted by 128 minus its own mean, so a flat (10, 20, 30) becomes flat grey
  // 128.
  MeanCenterChannels(p.data(), 8, 4);
  EXPECT_EQ(p, Uniform(8, 4, 128, 128, 128));

  // Red mean (0 + 255) / 2 = 127: 0 -> 1, 255 -> 256 clamps to 255.
  std::vector<uint8_t> two = {0, 100, 200, 255, 100, 40};
  // Green: mean 100, +28 makes both 128. Blue: mean (200 + 40) / 2 = 120, +8 gives 208 and 48.
  MeanCenterChannels(two.data(), 2, 1);
  EXPECT_EQ(two, (std::vector<uint8_t>{1, 128, 208, 255, 128, 48}));
}

TEST(DetailTextureOps, MeanCentringByBrightnessShiftsEveryChannelAlike) {
  // 256 pixels of grey 100: luma 100, a = (25600 / 255) / 1 = 100.
  std::vector<uint8_t> grey = Uniform(16, 16, 100, 100, 100);
  // The same shift is added to all three channels, so grey stays grey.
  MeanCenterBrightness(grey.data(), 16, 16);
  EXPECT_EQ(grey, Uniform(16, 16, 128, 128, 128));

  // Luma of (250, 10, 0): (19250 + 1510) >> 8 = 81.
  std::vector<uint8_t> one = Uniform(16, 16, 250, 10, 0);
  one[0] = 0;  // first pixel (0, 10, 0): luma (1510 >> 8) = 5
  MeanCenterBrightness(one.data(), 16, 16);
  // sum = 255 * 81 + 5 = 20660; a = (20660 / 255) / 1 = 81.
  EXPECT_EQ(one[0], 128 - 81);
  EXPECT_EQ(one[1], 10 - 81 + 128);
  // 250 − 81 + 128 = 297 is clamped to 255.
  EXPECT_EQ(one[3], 255);          // 250 - 81 = 169 >= 128
  EXPECT_EQ(one[5], 0 - 81 + 128);
}

TEST(DetailTextureOps, SmallTexturesAreBrightnessCentredWithoutDividingByZero) {
  // 4 pixels: no block of 256; a = (sum * 256 / 255) / pixels = 200 * 4 * 256 / 255 / 4 = 200.
  std::vector<uint8_t> p = Uniform(2, 2, 200, 200, 200);
  MeanCenterBrightness(p.data(), 2, 2);
  EXPECT_EQ(p, Uniform(2, 2, 128, 128, 128));
}

TEST(DetailTextureOps, TheHalfShiftTradesPixelsAcrossHalfTheSize) {
  // 4 x 2: pixel i holds (i, 0, 0).
  std::vector<uint8_t> p;
  for (int i = 0; i < 8; ++i) p.insert(p.end(), {uint8_t(i), 0, 0});
  // Pixel (x, y) trades places with ((x + w/2) mod w, (y + h/2) mod h), so with w = 4 and h = 2,
  // (0, 0) pairs with (2, 1).
  ShiftByHalf(p.data(), 4, 2);
  auto at = [&](int x, int y) { return p[(y * 4 + x) * 3]; };
  EXPECT_EQ(at(0, 0), 6);  // (0,0) <-> (2,1)
  EXPECT_EQ(at(2, 1), 0);
  EXPECT_EQ(at(3, 0), 5);  // (3,0) <-> (1,1)
  EXPECT_EQ(at(1, 1), 3);
  std::vector<uint8_t> expect;
  for (int v : {6, 7, 4, 5, 2, 3, 0, 1}) expect.insert(expect.end(), {uint8_t(v), 0, 0});
  EXPECT_EQ(p, expect);
  ShiftByHalf(p.data(), 4, 2);  // twice is the identity
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i * 3], i);

  std::vector<uint8_t> row = {1, 0, 0, 2, 0, 0};  // a 2 x 1 row swaps its halves
  ShiftByHalf(row.data(), 2, 1);
  EXPECT_EQ(row, (std::vector<uint8_t>{2, 0, 0, 1, 0, 0}));
  std::vector<uint8_t> single = {9, 8, 7};
  // A 1 × 1 image has zero halves, and its single pixel stays in place.
  ShiftByHalf(single.data(), 1, 1);
  EXPECT_EQ(single, (std::vector<uint8_t>{9, 8, 7}));
}

}  // namespace
