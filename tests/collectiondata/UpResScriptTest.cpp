// The high-resolution builder's settings files, alpha-file names and the
// pixel work: classes and shaded pixels.
#include "collectiondata/UpResScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collectiondata/UpResJob.h"
#include "images/Image.h"

namespace {

// Runs the parser on a fresh UpResScriptValues, so each call shows what one text does from the
// defaults; the frame, hue and problem outputs stay null unless the test passes them.
UpResScriptValues ApplyUpRes(const std::string& text, std::vector<int32_t>* frames = nullptr,
                        std::vector<HueChange>* hues = nullptr, std::vector<std::string>* problems = nullptr) {
  UpResScriptValues values;
  ApplyUpResScript(text.data(), text.size(), frames, hues, values, problems);
  return values;
}

// The empty text gives the defaults: order 2, align 0, reverse 0, affects 1 and scale -1. Key
// names match without regard to case, and an unknown value leaves the default. "AlignIndividually
// no" undoes an earlier align type. Any ImageScale line, even one whose number is refused, sets
// affects-global-scale to 0.
TEST(UpResScript, KeysSetTheirValues) {
  struct Case {
    const char* text;
    int32_t order, align, reverse, affects;
    double scale;
  };
  const Case cases[] = {
      {"", 2, 0, 0, 1, -1.0},
      {"bitmaporder FramesThenViews", 1, 0, 0, 1, -1.0},
      {"BitmapOrder Sideways", 2, 0, 0, 1, -1.0},
      {"AlignType FramesIndividually", 2, 3, 0, 1, -1.0},
      {"AlignType Nowhere", 2, 0, 0, 1, -1.0},
      {"AlignType ViewsIndividually\nAlignIndividually yes", 2, 1, 0, 1, -1.0},
      {"AlignType ViewsIndividually\nAlignIndividually no", 2, 0, 0, 1, -1.0},
      {"ReverseViews T", 2, 0, 1, 1, -1.0},
      {"AffectsGlobalScale false", 2, 0, 0, 0, -1.0},
      {"ImageScale 2.5", 2, 0, 0, 0, 2.5},
      {"ImageScale 2.5x", 2, 0, 0, 0, -1.0},   // a character left over
      {"ImageScale  3e1", 2, 0, 0, 0, 30.0},
      {"ImageScale many", 2, 0, 0, 0, -1.0},
      {"Radius 5\nNoBlankHere", 2, 0, 0, 1, -1.0},  // keys of the other builder are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const UpResScriptValues v = ApplyUpRes(c.text);
    EXPECT_EQ(v.bitmapOrder, c.order);
    EXPECT_EQ(v.alignType, c.align);
    EXPECT_EQ(v.reverseViews, c.reverse);
    EXPECT_EQ(v.affectsGlobalScale, c.affects);
    EXPECT_DOUBLE_EQ(v.imageScale, c.scale);
  }
}

TEST(UpResScript, HueChangesAndFrameListsOnlyWhereTheyAreAskedFor) {
  const std::string text = "HueChange \"Red\" 350 0 10 20\n(1 ~ 2)\nHueChange 720 -90 30 100\nHueChange \"x\" 1 2\n";
  std::vector<int32_t> frames;
  std::vector<HueChange> hues;
  std::vector<std::string> problems;
  ApplyUpRes(text, &frames, &hues, &problems);
  // "(1 ~ 2)" becomes zero-based render indices with -1 for the "~": 1 -> 0, ~ -> -1, 2 -> 1.
  EXPECT_EQ(frames, (std::vector<int32_t>{0, -1, 1}));
  ASSERT_EQ(hues.size(), 2u);
  EXPECT_STREQ(hues[0].name, "Red");
  // Degrees map onto 65536 per turn. 350 x 65536 / 360 = 63715.56 is kept as 63715, and 10 degrees
  // gives 1820.44 -> 1820.
  EXPECT_EQ(hues[0].startHue, 63715);
  EXPECT_EQ(hues[0].medianHue, 0);
  EXPECT_EQ(hues[0].endHue, 1820);
  EXPECT_EQ(hues[0].minSaturation, 13108);
  // Whole turns wrap; 100 % and more is the full saturation.
  EXPECT_EQ(hues[1].name[0], 0);
  EXPECT_EQ(hues[1].startHue, 0);
  // A negative angle counts back from a full turn, so -90 degrees gives 65536 - 16384.
  EXPECT_EQ(hues[1].medianHue, 65536 - 16384);
  EXPECT_EQ(hues[1].minSaturation, 65535);
  // The line with two numbers is refused and described.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("HueChange \"x\" 1 2"), std::string::npos) << problems[0];

  std::vector<int32_t> none;
  ApplyUpRes(text, nullptr, nullptr, nullptr);
  // A text with no HueChange line leaves the given vector as it was, with both earlier entries, so
  // the vector is not cleared first.
  ApplyUpRes("(3 4)", nullptr, &hues, nullptr);
  EXPECT_EQ(hues.size(), 2u);
}

// A 100-character name keeps 63 characters, leaving room for the terminator of the 64-byte name.
TEST(UpResScript, LongHueNamesAreCut) {
  std::vector<HueChange> hues;
  ApplyUpRes("HueChange \"" + std::string(100, 'n') + "\" 1 2 3 4", nullptr, &hues);
  ASSERT_EQ(hues.size(), 1u);
  EXPECT_EQ(std::strlen(hues[0].name), 63u);
}

// The whole list is compared, so order and length are fixed. For "walk.01.png", ".alpha" goes
// before the last extension, then at the first dot, then the first form again. With no dot in the
// file name, as in "a.b/x", it is appended, and the first-dot form falls inside the folder name.
TEST(UpResAlphaFiles, CandidatesComeInTheirOrder) {
  EXPECT_EQ(AlphaFileCandidates("/r/walk.01.png"),
            (std::vector<std::string>{"/r/walk.01.alpha.png", "/r/walk.alpha.01.png", "/r/walk.01.alpha.png"}));
  EXPECT_EQ(AlphaFileCandidates("a.b/x"), (std::vector<std::string>{"a.b/x.alpha", "a.alpha.b/x"}));
}

// ---- pixels ----

Image Rgba(uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
  Image image;
  EXPECT_TRUE(image.allocate(w, h, kFormatRGBA, rgba.data()));
  return image;
}

// Each target pixel comes back as 8 bytes: a primary colour in bytes 0-3 and a secondary in bytes
// 4-7. Bit 0 of byte 2 marks the secondary as present. Bytes 3 and 7 hold a class in their top
// three bits and a share out of 31 in their low five.
std::vector<uint8_t> Shade(const Image& render, uint32_t w, uint32_t h, const std::vector<HueChange>& hues = {}) {
  std::vector<uint8_t> classes;
  ClassifyHues(render, hues, 1, &classes);
  Image target;
  EXPECT_TRUE(target.allocate(w, h, 8, nullptr));
  DownsampleToShaded(render, classes, &target);
  return std::vector<uint8_t>(target.pixels, target.pixels + w * h * 8);
}

TEST(UpResPixels, AUniformRenderShrinksToItsColour) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; ++i) px.insert(px.end(), {200, 101, 50, 255});
  const std::vector<uint8_t> out = Shade(Rgba(4, 4, px), 2, 2);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i * 8 + 0], 200);
    EXPECT_EQ(out[i * 8 + 1], 101);
    EXPECT_EQ(out[i * 8 + 2], 50);  // bit 0 cleared: no second colour
    EXPECT_EQ(out[i * 8 + 3], 31);  // (255 + 4) x 31 / 255
    EXPECT_EQ(out[i * 8 + 7], 0);
  }
}

TEST(UpResPixels, NearlyTransparentPixelsGiveNoColour) {
  const std::vector<uint8_t> px = {255, 255, 255, 7, 255, 255, 255, 7, 255, 255, 255, 7, 255, 255, 255, 7};
  const std::vector<uint8_t> out = Shade(Rgba(2, 2, px), 1, 1);
  // Alpha 7 in every source pixel leaves all 8 bytes of the single target pixel zero, the
  // secondary included.
  EXPECT_EQ(out, std::vector<uint8_t>(8, 0));
}

TEST(UpResPixels, TwoClassesGiveAPrimaryAndASecondaryColour) {
  // A 2 x 1 render into one pixel: a red pixel of the first hue change and
  // a grey one of none; equal weights, so the share is 1/2 (byte 7 = 32 -> 31).
  HueChange red;
  // Zeroing gives an empty name and zero for every field the test does not set.
  std::memset(&red, 0, sizeof red);
  // The range wraps through 0, running from 65000 past 65535 to 500, so pure red's hue 0 lies
  // inside it; the grey has no saturation and gets kClassNoHue.
  red.startHue = 65000;
  red.endHue = 500;
  red.minSaturation = 100;
  const Image render = Rgba(2, 1, {255, 0, 0, 255, 128, 128, 128, 255});
  std::vector<uint8_t> classes;
  ClassifyHues(render, {red}, 1, &classes);
  EXPECT_EQ(classes, (std::vector<uint8_t>{0, kClassNoHue}));
  const std::vector<uint8_t> out = Shade(render, 1, 1, {red});
  EXPECT_EQ(out[2] & 1, 1);  // a second colour is present
  const uint8_t hue1 = out[3] >> 5, hue2 = out[7] >> 5;
  EXPECT_EQ(out[3] & 31, 31);
  EXPECT_EQ(out[7] & 31, 31);
  // One of them is the hue change's red as (hue 0, value 255, saturation
  // 255), the other the grey as RGB.
  EXPECT_EQ(std::min(hue1, hue2), 0);
  EXPECT_EQ(std::max(hue1, hue2), 1);
  const uint8_t* redBytes = hue1 == 1 ? out.data() : out.data() + 4;
  const uint8_t* greyBytes = hue1 == 1 ? out.data() + 4 : out.data();
  EXPECT_EQ(redBytes[0], 0);
  EXPECT_EQ(redBytes[1], 255);
  // Bit 0 of byte 2 is the second-colour flag, so it is masked off before the saturation is
  // compared.
  EXPECT_EQ(redBytes[2] & 0xFE, 254);
  EXPECT_EQ(greyBytes[0], 128);
  EXPECT_EQ(greyBytes[1], 128);
}

TEST(UpResPixels, DarkPixelsLoseTheirHue) {
  HueChange all;
  std::memset(&all, 0, sizeof all);
  // Start 0 to end 65535 covers the whole circle and minimum saturation is 0, so only the value
  // byte decides the class.
  all.startHue = 0;
  all.endHue = 65535;
  // Value byte 3 fails the region check, 4 passes it.
  const Image render = Rgba(2, 1, {3, 0, 0, 255, 4, 0, 0, 255});
  std::vector<uint8_t> classes;
  ClassifyHues(render, {all}, 1, &classes);
  EXPECT_EQ(classes, (std::vector<uint8_t>{kClassNoHue, 0}));
}

TEST(UpResPixels, RoundingTakesHalvesUp) {
  // Halves go toward positive infinity, not away from zero, so -2.5 gives -2.
  EXPECT_EQ(RoundHalfUp(2.5), 3);
  EXPECT_EQ(RoundHalfUp(-2.5), -2);
  EXPECT_EQ(RoundHalfUp(2.49), 2);
}

}  // namespace
