/*
 * Tests the shadow generator at three levels: ShadowValue's darkness from two inputs,
 * SampleShadowPlane's ray test against one opaque cut-out, and Collection::generateShadows, which
 * adds a grey bitmap for a frame and links it from that frame's shadow field. Most tests build a
 * ShadowScene, whose only drawn frame is 3, and call generateShadows on sequence 0, frame 3. They
 * then inspect the added bitmap's decoded (alpha, darkness) pairs or the collection's bitmap
 * count.
 */
#include "images/Shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "images/Collection.h"

namespace {

// A collection with one sequence "walk" of views x 4 frames; every cell of
// frame 3 shows an opaque w x h rectangle standing on its bottom centre.
struct ShadowScene {
  Collection c;
  Sequence* s;
  Bitmap* rect;

  // Every pixel pair is alpha 255 then index 9, so the whole rectangle is opaque. regX = w / 2 and
  // regY = h put the registration point at the bottom centre, e.g. (20, 80) for the default 40 x
  // 80.
  explicit ShadowScene(int views = 1, int w = 40, int h = 80) {
    std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < pairs.size(); i += 2) pairs[i] = 255, pairs[i + 1] = 9;
    rect = c.addBitmap("rect", 0, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
    s = c.addSequence("walk");
    // Only frame 3 of the four gets cells with a bitmap; frames 0 to 2 stay empty, which
    // FramesWithoutUsableCutOutsGetNoShadow relies on.
    s->setDimensions(static_cast<uint32_t>(views), 4);
    for (int v = 0; v < views; ++v) {
      FrameCell& cell = s->cell(3, static_cast<uint32_t>(v));
      cell.bitmap = rect;
      cell.regX = static_cast<int16_t>(w / 2);
      cell.regY = static_cast<int16_t>(h);
    }
  }
};

TEST(Shadow, DarknessFollowsLightAndDistance) {
  ShadowParameters p;
  struct Case {
    float an, bn;
    int value;
  } cases[] = {{0, 0, 204}, {0, 1, 51}, {1, 0, 0}, {0.5f, 0, 102}, {0, 0.5f, 114}, {2, 0, 0}};
  // The value halves with an (204 at 0, 102 at 0.5) and is 0 from 1 on, including 2. A bn of 1
  // leaves a quarter, 51.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.an << ", " << k.bn);
    EXPECT_EQ(ShadowValue(k.an, k.bn, p), k.value);
  }
  // A maxDarkness of 3 must clamp the result to the top of the byte range, 255.
  p.maxDarkness = 3;
  EXPECT_EQ(ShadowValue(0, 0, p), 255);
}

TEST(Shadow, ARayThroughAnOpaqueCutOutIsFullyCovered) {
  std::vector<uint8_t> pairs(4 * 4 * 2, 255);
  const ShadowSample sample{pairs.data(), 4, 4};
  const float dir[3] = {-0.5f, 0, 0.8660254f};  // sun towards -x, 60 degrees up
  float coverage, t;
  const float hit[3] = {0.5f, 0.5f, 0};
  // From hit (0.5, 0.5, 0) along dir, x falls by 0.5 per unit of t. The expected t of 1 is where x
  // reaches 0, and there the 4 x 4 opaque sample covers the ray fully.
  SampleShadowPlane(&coverage, &t, sample, -1, 2, 1, 0, 0, hit, dir);
  EXPECT_NEAR(t, 1.0f, 1e-5f);
  EXPECT_NEAR(coverage, 1.0f, 1e-5f);
  // Starting at x = -0.5, the ray moves further away from x = 0, so there is no hit: t and
  // coverage are both 0.
  const float behind[3] = {-0.5f, 0, 0};
  SampleShadowPlane(&coverage, &t, sample, -1, 2, 1, 0, 0, behind, dir);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(coverage, 0);
  // At y = 3 the ray still reaches the plane (t > 0) but passes beside the opaque pixels, so
  // coverage stays 0.
  const float beside[3] = {0.5f, 3, 0};
  SampleShadowPlane(&coverage, &t, sample, -1, 2, 1, 0, 0, beside, dir);
  EXPECT_GT(t, 0);
  EXPECT_EQ(coverage, 0);
  // A ray straight up never changes x, so t stays 0.
  const float up[3] = {0, 0, 1};
  SampleShadowPlane(&coverage, &t, sample, -1, 2, 1, 0, 0, hit, up);
  EXPECT_EQ(t, 0);
}

TEST(Shadow, AddsAGreyBitmapNamedAfterSequenceAndFrame) {
  ShadowScene scene;
  EXPECT_EQ(scene.c.generateShadows(0, 3, ShadowParameters()), 0);
  ASSERT_EQ(scene.c.bitmapCount(), 2u);
  Bitmap* shadow = scene.c.bitmap(1);
  // The name joins the sequence name and the frame number with '~'.
  EXPECT_STREQ(shadow->name, "walk~3");
  EXPECT_NE(shadow->flags & kBitmapGrey, 0);
  EXPECT_EQ(scene.s->frame(3).shadow.bitmap, shadow);

  std::vector<uint8_t> pairs;
  ASSERT_TRUE(shadow->decodePixels(&pairs));
  // Darkness in the index byte; alpha 255 exactly where it is not 0; the
  // crop keeps a non-zero pixel on every edge.
  int maxValue = 0;
  double sx = 0, sy = 0, sum = 0;
  bool leftEdge = false, topEdge = false;
  for (int y = 0; y < shadow->height; ++y) {
    for (int x = 0; x < shadow->width; ++x) {
      const uint8_t a = pairs[(y * shadow->width + x) * 2], v = pairs[(y * shadow->width + x) * 2 + 1];
      EXPECT_EQ(a, v ? 255 : 0);
      maxValue = std::max<int>(maxValue, v);
      sx += v * x, sy += v * y, sum += v;
      leftEdge |= x == 0 && v;
      topEdge |= y == 0 && v;
    }
  }
  EXPECT_TRUE(leftEdge);
  EXPECT_TRUE(topEdge);
  // The darkest pixel stays at or below 204, the value ShadowValue(0, 0) gives with default
  // parameters, yet above 150.
  EXPECT_LE(maxValue, 204);
  EXPECT_GT(maxValue, 150);
  // The sun stands towards -(cos 45, sin 45): the shadow's centroid lies on
  // the other side of the registration point (grid centre 64, 64).
  const int left = 63 + 2 - scene.s->frame(3).shadow.x / 65536;
  const int top = 63 + 2 - scene.s->frame(3).shadow.y / 65536;
  EXPECT_GT(left + sx / sum, 66);
  EXPECT_GT(top + sy / sum, 66);
  // Offsets from 64 that are equal in x and y, within 2, put the centroid on the diagonal away
  // from the sun.
  EXPECT_NEAR(left + sx / sum - 64, top + sy / sum - 64, 2.0);
}

TEST(Shadow, AnEarlierShadowBitmapStaysInTheCollection) {
  ShadowScene scene;
  scene.c.generateShadows(0, 3, ShadowParameters());
  // The second run adds a third bitmap and relinks the frame to it; the first shadow bitmap is not
  // removed.
  scene.c.generateShadows(0, 3, ShadowParameters());
  EXPECT_EQ(scene.c.bitmapCount(), 3u);
  EXPECT_EQ(scene.s->frame(3).shadow.bitmap, scene.c.bitmap(2));
}

TEST(Shadow, FramesWithoutUsableCutOutsGetNoShadow) {
  struct Case {
    const char* name;
    uint32_t frame;
    float elevation;
    int32_t scale;
  } cases[] = {
      {"views_without_bitmaps", 0, 35, 0x10000},
      {"sun_straight_above", 3, 90, 0x10000},
      {"scale_below_a_tenth", 3, 35, 0x1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ShadowScene scene;
    // Frame 0 has no cell bitmaps, elevation 90 puts the sun overhead, and 0x1000 is 1/16 of
    // 0x10000. In each case nothing is added and the frame keeps a null shadow.
    scene.s->header.scale = k.scale;
    ShadowParameters p;
    p.sunElevation = k.elevation;
    EXPECT_EQ(scene.c.generateShadows(0, k.frame, p), 0);
    EXPECT_EQ(scene.c.bitmapCount(), 1u);
    EXPECT_EQ(scene.s->frame(k.frame).shadow.bitmap, nullptr);
  }
}

TEST(Shadow, UsesTheCellsBitmapWhenItHasNoHighResolutionAlternative) {
  // A builder sets the bitmap pointer but leaves savedBitmapIndex 0, which
  // here is a fully transparent bitmap.
  ShadowScene scene;
  std::vector<uint8_t> clear(8 * 8 * 2, 0);
  scene.c.addBitmap("clear", 0, clear.data(), 8, 8, kIndexAlphaFormat, nullptr);
  // Moving "clear" to index 0 pushes rect to index 1, so a savedBitmapIndex of 0 would name the
  // transparent bitmap. A shadow wider than 4 shows that rect's cut-out was used instead.
  scene.c.moveBitmap(scene.c.bitmap(1), 0);
  ASSERT_EQ(scene.s->cell(3, 0).bitmap, scene.rect);
  scene.s->cell(3, 0).savedBitmapIndex = 0;
  scene.c.generateShadows(0, 3, ShadowParameters());
  ASSERT_NE(scene.s->frame(3).shadow.bitmap, nullptr);
  EXPECT_GT(scene.s->frame(3).shadow.bitmap->width, 4);
}

TEST(Shadow, EveryViewAddsItsCutOut) {
  // Three views of the same cut-out must give byte-identical shadow pixels to one view.
  ShadowScene one(1, 10, 60);
  ShadowScene three(3, 10, 60);
  one.c.generateShadows(0, 3, ShadowParameters());
  three.c.generateShadows(0, 3, ShadowParameters());
  ASSERT_NE(one.s->frame(3).shadow.bitmap, nullptr);
  ASSERT_NE(three.s->frame(3).shadow.bitmap, nullptr);
  std::vector<uint8_t> a, b;
  one.s->frame(3).shadow.bitmap->decodePixels(&a);
  three.s->frame(3).shadow.bitmap->decodePixels(&b);
  // The same cut-out three times blocks the same light: normalised, equal.
  EXPECT_EQ(a, b);
}

}  // namespace
