// Whole builds from folders of ImageMagick renders into a temporary local
// folder, read back through the Codex.
#include "collectiondata/BuildCollection.h"
#include "collections/AutoCollectionDialog.h"

#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codex/CodexIndex.h"
#include "collectiondata/SequenceSettings.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "core/Log.h"
#include "images/Collection.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

namespace fs = std::filesystem;

// Run and Write are shorthands over the BuilderTest helpers; Write places every text under
// renders/ in the test's root.
class BuildCollectionTest : public BuilderTest {
 protected:
  static void Run(const std::string& command) { Shell(command); }
  void Write(const std::string& path, const std::string& text) { WriteText("renders/" + path, text); }
};

// "Walk(2,2)" names the sequence and gives it 2 views x 2 frames. With kViewsThenFrames, renders
// w1 to w4 fill frame 0 view 0, frame 0 view 1, frame 1 view 0 and frame 1 view 1, in that order.
TEST_F(BuildCollectionTest, BuildsBitmapsSequencesAndCells) {
  const std::string walk = root_ + "renders/Walk(2,2)/";
  fs::create_directories(walk);
  // Four renders: a 3 x 2 square at (2,1) in an 8 x 6 frame, in four colours;
  // the last repeats the first.
  const char* colours[] = {"rgb(250,20,20)", "rgb(20,250,20)", "rgb(20,20,250)", "rgb(250,20,20)"};
  for (int i = 0; i < 4; ++i)
    Run("convert -size 8x6 xc:none -fill '" + std::string(colours[i]) + "' -draw 'rectangle 2,1 4,2' PNG32:'" + walk +
        "w" + std::to_string(i + 1) + ".png'");
  // The sequence's own script sets most header fields, while LoopFrame comes from the script one
  // level up.
  Write("Walk(2,2)/script.txt", "TicksPerFrame 5\nKeyFrame 1\nRadius 12.5\nTop -0.5\nNoRotation yes\n"
                                "TransferMode Cycle\nFirstSoundTag snd1\nRegPoint (99,99)\n");
  Write("script.txt", "LoopFrame 1\n");

  TagHeader header;
  Tag* tag = CreateTag(CollectionLayout::kGroup, 0x57616C6B, "Walker", &header, false);
  ASSERT_NE(tag, nullptr);
  // The log channel carries the build number read before the call, and the counter goes up by one
  // per build.
  const int build = BuildCollectionCount();
  // The 10 and 4 are the dialog's registration point, and the cells use it instead of the script's
  // RegPoint (99,99).
  ASSERT_TRUE(BuildCollection(tag, &header, "Walker", root_ + "renders", kViewsThenFrames, 10, 4, false));
  EXPECT_TRUE(boxes_.empty());
  const std::string channel = "BuildCollection " + std::to_string(build) + " (Walker)";
  EXPECT_TRUE(Logged(channel, "****************** Begin BuildCollection log for 'Walker' ******************\n"));
  EXPECT_TRUE(Logged(channel, "Writing collection data to disk..."));
  EXPECT_TRUE(Logged(channel, "ok.\n"));
  EXPECT_EQ(BuildCollectionCount(), build + 1);

  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  // Render w4 equals w1 pixel for pixel, so 4 renders give 3 bitmaps and two cells share one
  // bitmap.
  ASSERT_EQ(c->bitmapCount(), 3u);  // the repeated render is stored once
  EXPECT_STREQ(c->bitmap(0)->name, "w1");
  // The rectangle from 2,1 to 4,2 covers 3 x 2 pixels, and the bitmap is cropped to it out of the
  // 8 x 6 frame.
  EXPECT_EQ(c->bitmap(0)->width, 3);
  EXPECT_EQ(c->bitmap(0)->height, 2);
  ASSERT_EQ(c->sequenceCount(), 1u);
  const Sequence* s = c->sequence(0);
  EXPECT_STREQ(s->name, "Walk");
  EXPECT_EQ(s->viewCount(), 2);
  EXPECT_EQ(s->frameCount(), 2);
  EXPECT_EQ(s->header.ticksPerFrame, 5);
  EXPECT_EQ(s->header.keyFrame, 1);
  EXPECT_EQ(s->header.loopFrame, 1);
  EXPECT_EQ(s->header.transferMode, 7);
  EXPECT_EQ(s->header.firstSoundTag, 0x736E6431u);
  EXPECT_EQ(s->header.keySoundTag, 0xFFFFFFFFu);
  // Values are 16.16 fixed point: 12.5 becomes 12 x 65536 + 32768 and -0.5 becomes -32768. No
  // script line sets the bottom of -10 or the key sound tag 0xFFFFFFFF.
  EXPECT_EQ(s->header.radius, 12 * 65536 + 32768);
  EXPECT_EQ(s->header.top, -32768);
  EXPECT_EQ(s->header.bottom, -10 * 65536);
  EXPECT_NE(s->flags() & kSequenceNoRotation, 0u);
  // Frame 1 view 1 shows the first bitmap again; the points use the
  // dialog's (10, 4), not the sequence file's.
  EXPECT_EQ(s->cell(0, 0).bitmap, c->bitmap(0));
  EXPECT_EQ(s->cell(0, 1).bitmap, c->bitmap(1));
  EXPECT_EQ(s->cell(1, 0).bitmap, c->bitmap(2));
  EXPECT_EQ(s->cell(1, 1).bitmap, c->bitmap(0));
  // The point is shifted by the crop, giving 10 - 2 and 4 - 1, where 2 and 1 are the square's left
  // and top in the frame.
  EXPECT_EQ(s->cell(1, 1).regX, 10 - 2);
  EXPECT_EQ(s->cell(1, 1).regY, 4 - 1);
  // The bitmaps' colours are in the collection's table.
  const ColorTable& table = c->colorTable();
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(c->bitmap(1)->decodePixels(&pixels));
  // Decoded pixels come in (alpha, index) pairs, so byte 1 is the colour-table index of the green
  // render's first pixel.
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(table.entries[pixels[1]].green, 250);
  EXPECT_EQ(table.entries[pixels[1]].red, 20);
}

TEST_F(BuildCollectionTest, CollectionRegPointEmptyFramesAndShadows) {
  const std::string hop = root_ + "renders/Hop/";
  fs::create_directories(hop);
  for (int i = 0; i < 2; ++i)
    Run("convert -size 8x8 xc:none -fill 'rgb(" + std::to_string(100 + i) +
        ",40,40)' -draw 'rectangle 3,2 5,7' PNG32:'" + hop + "h" + std::to_string(i) + ".png'");
  // "Views 1" with "(1 ~)" makes frame 0 from the first render and frame 1 an empty entry; the
  // second render is left out of the list.
  Write("Hop/script.txt", "Views 1\n(1 ~)\nGenerateShadows yes\n");
  Write("script.txt", "RegPoint (10,20)\n");
  TagHeader header;
  Tag* tag = CreateTag(CollectionLayout::kGroup, 0x486F7070, "Hopper", &header, false);
  ASSERT_NE(tag, nullptr);
  // The dialog's point is (0, 0) here, and the cells take the top-level script's (10, 20) less the
  // crop offset (3, 2).
  ASSERT_TRUE(BuildCollection(tag, &header, "Hopper", root_ + "renders/", kViewsThenFrames, 0, 0, false));
  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  const Sequence* s = c->sequence(0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount(), 2);
  EXPECT_NE(s->cell(0, 0).bitmap, nullptr);
  EXPECT_EQ(s->cell(0, 0).regX, 10 - 3);
  EXPECT_EQ(s->cell(0, 0).regY, 20 - 2);
  EXPECT_EQ(s->cell(1, 0).bitmap, nullptr);  // the empty frame-list entry
  // The frame with a cell got its shadow bitmap "<sequence>~<frame>".
  ASSERT_NE(s->frameList[0].shadow.bitmap, nullptr);
  EXPECT_STREQ(s->frameList[0].shadow.bitmap->name, "Hop~0");
}

TEST_F(BuildCollectionTest, NoSequenceFailsWithAMessage) {
  TagHeader header;
  Tag* tag = CreateTag(CollectionLayout::kGroup, 0x4E6F6E65, "Nothing", &header, false);
  ASSERT_NE(tag, nullptr);
  const int build = BuildCollectionCount();
  // The renders folder holds no sequence, so the build fails and shows exactly one message box.
  EXPECT_FALSE(BuildCollection(tag, &header, "Nothing", root_ + "renders", kViewsThenFrames, 0, 0, false));
  const std::string channel = "BuildCollection " + std::to_string(build) + " (Nothing)";
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Error/Failed to create the new collection.");
  EXPECT_TRUE(Logged(channel, "****************** Begin BuildCollection log for 'Nothing' ******************\n"));
  bool elapsed = false;
  // The timing line is found by its ending alone, because the seconds it reports vary from run to
  // run.
  for (const auto& line : log_)
    elapsed |= line.channel == channel && line.text.size() > 10 && line.text.find("s elpased\n") != std::string::npos;
  EXPECT_TRUE(elapsed);
  EXPECT_FALSE(Logged(channel, "Writing collection data to disk..."));
  // The next build counts on.
  EXPECT_FALSE(BuildCollection(tag, &header, "Nothing", root_ + "renders", kViewsThenFrames, 0, 0, false));
  EXPECT_TRUE(Logged("BuildCollection " + std::to_string(build + 1) + " (Nothing)",
                     "****************** Begin BuildCollection log for 'Nothing' ******************\n"));
  // The caller deletes the tag of a failed build; nothing was written.
  EXPECT_FALSE(TagHasLocalFile(tag));
  DeleteTag(tag);  // false: there is no file to remove
  EXPECT_EQ(FindTag(CollectionLayout::kGroup, 0x4E6F6E65), nullptr);
}

// Conversion to 16.16 truncates toward zero, so -1.00001 x 65536 = -65536.66 gives -65536. Values
// outside the int32 range are held at its ends, and NaN maps to 0.
TEST(BuildCollectionFixed, ValuesTruncateTowardZeroAndHoldToRange) {
  EXPECT_EQ(ToFixed16(1.5f), 98304);
  EXPECT_EQ(ToFixed16(-1.00001f), -65536);
  EXPECT_EQ(ToFixed16(1e30f), 2147483647);
  EXPECT_EQ(ToFixed16(-1e30f), -2147483647 - 1);
  EXPECT_EQ(ToFixed16(std::nanf("")), 0);
}

}  // namespace
