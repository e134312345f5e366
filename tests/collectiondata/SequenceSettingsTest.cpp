/*
 * Tests how script text made of "Key value" lines and parenthesised frame lists is applied to a
 * SequenceSettings. ApplySettings runs ApplySequenceScript on a copy of a starting value, so each
 * case can begin from chosen field values and check what the text changed. The cases cover every
 * known key, the initial values, transfer-mode names, RegPoint and number parsing, booleans, frame
 * lists, ignored lines, where the text ends, reading a file, and ScanIntPair's return count.
 */
#include "collectiondata/SequenceSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// settings is taken by value, so the caller's starting value is never changed. The size is passed,
// so the text is read only up to that length.
SequenceSettings ApplySettings(const std::string& text, SequenceSettings settings = SequenceSettings()) {
  ApplySequenceScript(text.data(), text.size(), settings);
  return settings;
}

// Packs four characters big-endian, with the first character in the top byte.
uint32_t Code(const char* c) {
  return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
         uint8_t(c[3]);
}

TEST(SequenceSettingsTest, EveryKeyOfTheStandardBuilderSetsItsField) {
  SequenceSettings s = ApplySettings(
      "RegPoint (12,-34)\n"
      "radius 7.5\r\n"
      "Top 1.25e2\n"
      "BOTTOM -3\n"
      "AlignIndividually yes\n"
      "Views 4\n"
      "Frames 6\n"
      "NoRotation T\n"
      "TicksPerFrame 5\n"
      "KeyFrame 3\n"
      "LoopFrame 2\n"
      "FirstSoundTag abcd\n"
      "KeySoundTag wxyzQ\n"
      "LastSoundTag 1234\n"
      "TransferPeriod 9\n"
      "TransferMode FadeIn\n"
      "GenerateShadows 1\n"
      "GenerateShadows.SunElevationAngle 60\n"
      "GenerateShadows.SunYawAngle 90.5\n"
      "GenerateShadows.MaxDarkness 0.25\n"
      "GenerateShadows.MaxFalloff 0.75\n"
      "BitmapOrder framesthenviews\n");
  EXPECT_EQ(s.regPoint[0], 12);
  EXPECT_EQ(s.regPoint[1], -34);
  EXPECT_FLOAT_EQ(s.radius, 7.5f);
  EXPECT_FLOAT_EQ(s.top, 125.0f);
  EXPECT_FLOAT_EQ(s.bottom, -3.0f);
  EXPECT_EQ(s.alignIndividually, 1);
  EXPECT_EQ(s.views, 4u);
  EXPECT_EQ(s.frames, 6u);
  EXPECT_EQ(s.noRotation, 1);
  EXPECT_EQ(s.ticksPerFrame, 5);
  EXPECT_EQ(s.keyFrame, 3);
  EXPECT_EQ(s.loopFrame, 2);
  EXPECT_EQ(s.firstSoundTag, Code("abcd"));
  EXPECT_EQ(s.keySoundTag, Code("wxyz"));
  EXPECT_EQ(s.lastSoundTag, Code("1234"));
  EXPECT_EQ(s.transferPeriod, 9);
  EXPECT_EQ(s.transferMode, 2);
  EXPECT_EQ(s.generateShadows, 1);
  EXPECT_FLOAT_EQ(s.shadowParameters.sunElevation, 60.0f);
  EXPECT_FLOAT_EQ(s.shadowParameters.sunYaw, 90.5f);
  EXPECT_FLOAT_EQ(s.shadowParameters.maxDarkness, 0.25f);
  EXPECT_FLOAT_EQ(s.shadowParameters.maxFalloff, 0.75f);
  // No line sets scale, so it keeps its initial 1.
  EXPECT_FLOAT_EQ(s.shadowParameters.scale, 1.0f);
  EXPECT_EQ(s.bitmapOrder, kFramesThenViews);
}

TEST(SequenceSettingsTest, InitialValues) {
  SequenceSettings s;
  EXPECT_EQ(s.ticksPerFrame, 2);
  EXPECT_EQ(s.firstSoundTag, 0xFFFFFFFFu);
  EXPECT_EQ(s.keySoundTag, 0xFFFFFFFFu);
  EXPECT_EQ(s.lastSoundTag, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(s.shadowParameters.sunElevation, 35.0f);
  EXPECT_FLOAT_EQ(s.shadowParameters.sunYaw, 45.0f);
  EXPECT_FLOAT_EQ(s.shadowParameters.maxDarkness, 0.8f);
  EXPECT_FLOAT_EQ(s.shadowParameters.maxFalloff, 0.5f);
  EXPECT_TRUE(s.frameList.empty());
}

TEST(SequenceSettingsTest, TransferModeNames) {
  const struct {
    const char* value;
    int32_t mode;
  } cases[] = {{"None", 0},      {"FadeOut", 1}, {"fadein", 2}, {"Appearing", 5}, {"DISAPPEARING", 6},
               {"cycle", 7},     {"Bounce", 0},  {"Cycle ", 0}, {"", 0}};
  for (const auto& c : cases) {
    SequenceSettings start;
    start.transferMode = 3;
    EXPECT_EQ(ApplySettings(std::string("TransferMode ") + c.value, start).transferMode, c.mode) << c.value;
  }
}

TEST(SequenceSettingsTest, RegPointIsClearedThenScanned) {
  const struct {
    const char* line;
    int32_t x, y;
  } cases[] = {{"RegPoint (12", 12, 0},         {"RegPoint 5,5", 0, 0},       {"RegPoint ( 3, 4)", 3, 4},
               {"RegPoint (3 ,4)", 3, 0},       {"RegPoint  (3,4)", 0, 0},    {"RegPoint (+7,-8)", 7, -8},
               {"RegPoint (99999999999,-99999999999)", 2147483647, -2147483647 - 1}};
  for (const auto& c : cases) {
    SequenceSettings start;
    start.regPoint[0] = 100;
    start.regPoint[1] = 200;
    SequenceSettings s = ApplySettings(c.line, start);
    EXPECT_EQ(s.regPoint[0], c.x) << c.line;
    EXPECT_EQ(s.regPoint[1], c.y) << c.line;
  }
}

TEST(SequenceSettingsTest, NumbersStopAtTheFirstOtherCharacter) {
  const struct {
    const char* value;
    int32_t integer;
    float real;
  } cases[] = {{"  42abc", 42, 42.0f}, {"-7", -7, -7.0f},     {"x9", 0, 0.0f},        {"", 0, 0.0f},
               {"3.75", 3, 3.75f},     {"0x10", 0, 0.0f},     {"inf", 0, 0.0f},       {"nan", 0, 0.0f},
               {"1e2", 1, 100.0f},     {"2e", 2, 2.0f},       {".5", 0, 0.5f},        {"+", 0, 0.0f},
               {"99999999999999", 2147483647, 1e14f}};
  for (const auto& c : cases) {
    SequenceSettings s = ApplySettings(std::string("TicksPerFrame ") + c.value + "\nRadius " + c.value);
    EXPECT_EQ(s.ticksPerFrame, c.integer) << c.value;
    EXPECT_FLOAT_EQ(s.radius, c.real) << c.value;
  }
}

TEST(SequenceSettingsTest, Booleans) {
  // Only a whole word from the yes list counts, in any case, so a trailing space, extra letters or
  // another number reads as false.
  const char* yes[] = {"1", "T", "t", "True", "TRUE", "Y", "y", "Yes", "yEs"};
  const char* no[] = {"0", "", "F", "Yess", "true ", "2", "on"};
  for (const char* v : yes) EXPECT_TRUE(ParseScriptBool(v)) << v;
  for (const char* v : no) EXPECT_FALSE(ParseScriptBool(v)) << v;
  EXPECT_FALSE(ParseScriptBool(nullptr));
  SequenceSettings start;
  start.noRotation = 1;
  EXPECT_EQ(ApplySettings("NoRotation no", start).noRotation, 0);
}

TEST(SequenceSettingsTest, FrameListsAppendZeroBasedEntries) {
  // Text entries are 1-based and stored 0-based: 0 and ~ become kEmptyFrame and '-' acts as a
  // separator, so -4 gives 3. The 5 after ')' is skipped, and the unclosed "(7" still adds 6.
  SequenceSettings s = ApplySettings("(1 1 2 ~ 3)\n  (0, 12,-4) 5\n(7");
  std::vector<int32_t> expected = {0, 0, 1, kEmptyFrame, 2, kEmptyFrame, 11, 3, 6};
  EXPECT_EQ(s.frameList, expected);
  // A sequence starts with the collection folder's entries.
  SequenceSettings more = ApplySettings("(2)", s);
  expected.push_back(1);
  EXPECT_EQ(more.frameList, expected);
  // A huge number does not overflow.
  EXPECT_EQ(ApplySettings("(99999999999999999999)").frameList, std::vector<int32_t>{2147483646});
}

TEST(SequenceSettingsTest, LinesWithoutBlankAndUnknownKeysAreIgnored) {
  // A bare "Views", a tab separator and the unknown keys are all skipped, and the trailing space
  // after 3 is accepted.
  SequenceSettings s = ApplySettings("Views\nFrames\t4\nAlignType BitmapsIndividually\nImageScale 2\nViews 3 \n\n\n");
  EXPECT_EQ(s.views, 3u);
  EXPECT_EQ(s.frames, 0u);
  EXPECT_EQ(s.alignIndividually, 0);
  // BitmapOrder with another value leaves the order as it was.
  SequenceSettings start;
  start.bitmapOrder = kFramesThenViews;
  EXPECT_EQ(ApplySettings("BitmapOrder sideways", start).bitmapOrder, kFramesThenViews);
  EXPECT_EQ(ApplySettings("BitmapOrder ViewsThenFrames", start).bitmapOrder, kViewsThenFrames);
}

TEST(SequenceSettingsTest, TextEndsAtZeroByteOrSize) {
  // The NUL byte ends the text, so the Frames line after it is never applied.
  std::string text("Views 3\n", 8);
  text += std::string(1, '\0');
  text += "Frames 9\n";
  SequenceSettings s = ApplySettings(text);
  EXPECT_EQ(s.views, 3u);
  EXPECT_EQ(s.frames, 0u);
  // Only the given bytes are read: "Views 12" cut after "Views 1".
  SequenceSettings cut;
  const char whole[] = "Views 12";
  // Only 7 bytes are given, so the value read is 1, not 12.
  ApplySequenceScript(whole, 7, cut);
  EXPECT_EQ(cut.views, 1u);
}

TEST(SequenceSettingsTest, ReadsAFileAndIgnoresAMissingOne) {
  std::string path = testing::TempDir() + "/settings-script.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("Views 8\r\nKeyFrame 4", f);
  std::fclose(f);
  SequenceSettings s;
  ReadSequenceScript(path, s);
  EXPECT_EQ(s.views, 8u);
  EXPECT_EQ(s.keyFrame, 4);
  SequenceSettings untouched = s;
  // A missing file leaves the settings as they were.
  ReadSequenceScript(testing::TempDir() + "/no-such-script.txt", s);
  EXPECT_EQ(s.views, untouched.views);
  EXPECT_EQ(s.keyFrame, untouched.keyFrame);
}

TEST(SequenceSettingsTest, ScanIntPairCountsWhatItRead) {
  int32_t a = -1, b = -1;
  // The return value counts the integers stored. The text must begin with '(', and a separator
  // other than ',' stops after the first number.
  EXPECT_EQ(ScanIntPair("(8,12)", 6, &a, &b), 2);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(ScanIntPair("(8;12)", 6, &a, &b), 1);
  EXPECT_EQ(ScanIntPair("8,12)", 5, &a, &b), 0);
  EXPECT_EQ(ScanIntPair("(", 1, &a, &b), 0);
  EXPECT_EQ(ScanIntPair("", 0, &a, &b), 0);
}

}  // namespace
