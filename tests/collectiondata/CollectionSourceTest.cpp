// Scans of folders of rendered images made by ImageMagick.
#include "collectiondata/CollectionSource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/WorkingFolder.h"
#include "images/PixelFormat.h"

namespace {

// One message captured by the fixture's log sink, kept so tests can match level, channel and exact
// text.
struct LogLine {
  int level;
  std::string channel;
  std::string text;
};

// Gives each test its own empty folder under the gtest temp dir, named after the test, and records
// every log message into log_ while the test runs.
class CollectionSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every render helper shells out to ImageMagick's convert, so the fixture stops early when it
    // cannot be run.
    ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick convert is needed";
    // root_ ends with '/', so helpers append relative paths to it with no separator.
    root_ = testing::TempDir() + "/colsrc-" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // The folder is removed first so that a rerun of the same test starts from nothing.
    Run("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "'");
    // SetLogSink returns the sink it replaces; it is kept in previous_ and put back in TearDown.
    previous_ = SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      log_.push_back({level, channel, text});
    });
  }
  void TearDown() override { SetLogSink(previous_); }

  // A nonzero exit status fails the test and prints the command; as a gtest ASSERT in a helper, it
  // returns only from Run.
  static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  // count opaque 4 x 3 renders of red value first, first + 1, ... named
  // prefix01.png, prefix02.png, ... in folder (relative to the root).
  void Renders(const std::string& folder, int count, int first = 1, const std::string& prefix = "img") {
    Run("mkdir -p '" + root_ + folder + "'");
    std::string command = "convert -size 4x3";
    // Each xc: operand adds one solid frame; for example count 3 and first 5 give red values 5, 6
    // and 7.
    for (int i = 0; i < count; ++i) command += " xc:'rgb(" + std::to_string(first + i) + ",0,0)'";
    // +adjoin writes each frame to its own file, -scene 1 starts the %02d number at 01, and PNG24
    // writes 8-bit RGB with no alpha, which is why the renders are opaque.
    command += " +adjoin -scene 1 PNG24:'" + root_ + folder + "/" + prefix + "%02d.png'";
    Run(command);
  }
  // Creates any missing parent folders of path, then writes text as given.
  void Write(const std::string& path, const std::string& text) {
    std::string full = root_ + path;
    Run("mkdir -p \"$(dirname '" + full + "')\"");
    FILE* f = std::fopen(full.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // Scans the whole root_ with the log channel "scan", which is the only channel Logged accepts.
  bool Scan(bool reduce = false) { return ScanCollectionFolder(source_, "scan", root_, reduce, true); }
  // The match is exact, so an expected text must carry the same trailing newline, or lack it, as
  // the logged message.
  bool Logged(const std::string& text, int level) const {
    for (const LogLine& line : log_)
      if (line.text == text && line.level == level && line.channel == "scan") return true;
    return false;
  }
  // Joins all captured texts with '|' to print on a failed assertion.
  std::string AllLog() const {
    std::string all;
    for (const LogLine& line : log_) all += line.text + "|";
    return all;
  }
  // Red value of the top-left pixel of the image of a cell (RGBA, unreduced).
  static int Red(const CellSource& cell) { return cell.source ? cell.source->image.pixels[0] : -1; }
  // One red value per cell in cell order, with -1 for a cell that has no source image.
  std::vector<int> Reds(const SequenceSource& s) const {
    std::vector<int> reds;
    for (const CellSource& cell : s.cells) reds.push_back(Red(cell));
    return reds;
  }

  std::string root_;
  CollectionSource source_;
  std::vector<LogLine> log_;
  LogSink previous_;
};

// In the bitmaps/alphas layout, a sequence is a folder under bitmaps, and its masks come from the
// folder of the same name under alphas.
TEST_F(CollectionSourceTest, SharedBitmapsAndAlphasFolders) {
  Renders("bitmaps/Walk", 8, 1);
  Run("mkdir -p '" + root_ + "alphas/Walk'");
  // RGB masks: only their red channel counts.
  Run("convert -size 4x3 xc:white -fill black -draw 'point 0,0' " +
      std::string("xc:white xc:white xc:white xc:white xc:white xc:white xc:white +adjoin -scene 1 PNG24:'") + root_ +
      "alphas/Walk/a%02d.png'");
  Renders("bitmaps/Run", 8, 101);
  Renders("Ignored", 8, 201);  // a plain subfolder does not count in this layout
  ASSERT_TRUE(Scan());
  ASSERT_EQ(source_.sequences.size(), 2u);
  // Sequences come back sorted by name, so Run precedes Walk even though Walk was rendered first.
  EXPECT_EQ(source_.sequences[0].name, "Run");
  EXPECT_EQ(source_.sequences[1].name, "Walk");
  const SequenceSource& walk = source_.sequences[1];
  // No script.txt and no dimensions in the name, so eight images take the default of 8 views and
  // thus 1 frame.
  EXPECT_EQ(walk.views, 8u);
  EXPECT_EQ(walk.frames, 1u);
  // The first alpha image masks the first colour image's top-left pixel.
  ASSERT_NE(walk.cells[0].source, nullptr);
  // cropRect uses inclusive bounds: a 4 x 3 image with any opaque pixel in each edge row and
  // column keeps 0..3 by 0..2.
  EXPECT_EQ(walk.cells[0].cropRect.left, 0);
  EXPECT_EQ(walk.cells[0].cropRect.top, 0);
  EXPECT_EQ(walk.cells[0].cropRect.right, 3);
  EXPECT_EQ(walk.cells[0].cropRect.bottom, 2);
  const Image& first = walk.cells[0].source->image;
  EXPECT_EQ(first.format, kFormatRGBA);
  // Pixel 0 is masked out, and its colour bytes are zero as well as its alpha.
  EXPECT_EQ(first.pixels[0] | first.pixels[1] | first.pixels[2] | first.pixels[3], 0);
  // Bytes 4..7 are the second RGBA pixel: the red of render 1 with full alpha.
  EXPECT_EQ(first.pixels[4], 1);
  EXPECT_EQ(first.pixels[7], 255);
  EXPECT_TRUE(Logged("scanning sequence folder 'Run'\n", 0));
  EXPECT_TRUE(Logged("INFO: Sequence dimensions not specified for 'Walk'; Assuming the default of 8 views.\n", 0));
  // 8 Walk plus 8 Run renders, all distinct because their reds differ, while Ignored adds none.
  EXPECT_EQ(source_.loadedCount, 16u);
  EXPECT_EQ(source_.distinctCount, 16u);
  // The stored path is the file's base name, without folder or extension.
  EXPECT_EQ(source_.images[0]->path, "img01");
}

TEST_F(CollectionSourceTest, OneFolderPerSequenceInNaturalOrder) {
  Renders("seq10", 8, 1);
  // seq9 keeps its renders in a bitmaps subfolder, and the script beside them sets 4 views, so 8
  // images give 2 frames.
  Renders("seq9/bitmaps", 8, 11);
  Write("seq9/bitmaps/script.txt", "Views 4\n");
  Write("seq9/script.txt", "Views 2\n");  // not the colour folder's file: not read
  // The working folder and the folder stack depth are captured to show that the scan puts both
  // back.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  size_t depth = WorkingFolderDepth();
  ASSERT_TRUE(Scan());
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_EQ(std::string(before), std::string(after));
  EXPECT_EQ(WorkingFolderDepth(), depth);
  ASSERT_EQ(source_.sequences.size(), 2u);
  // Natural order: seq9 sorts before seq10, though plain character order would put seq10 first.
  EXPECT_EQ(source_.sequences[0].name, "seq9");
  EXPECT_EQ(source_.sequences[0].views, 4u);
  EXPECT_EQ(source_.sequences[0].frames, 2u);
  EXPECT_EQ(source_.sequences[1].name, "seq10");
}

TEST_F(CollectionSourceTest, AFolderThatCannotBeEnteredLeavesTheWorkingFolderStackAsItWas) {
  // The stack's bottom entry exists, as after any earlier dialog.
  PushCurrentFolder();
  PopFolder();
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const size_t depth = WorkingFolderDepth();
  // The folder does not exist, so the scan reports failure.
  EXPECT_FALSE(ScanCollectionFolder(source_, "scan", root_ + "missing/", false, false));
  EXPECT_EQ(WorkingFolderDepth(), depth);
  // A later dialog pushes and pops around itself and comes back here.
  PushCurrentFolder();
  PopFolder();
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_EQ(std::string(before), std::string(after));
  EXPECT_EQ(WorkingFolderDepth(), depth);
}

TEST_F(CollectionSourceTest, DimensionsFromNameSettingsOrDefault) {
  // Dimensions in the name: 2 views and 3 frames, stripped from the sequence name.
  Renders("Walk(2,3)", 6, 1);
  // The space before the parenthesis stays in the name, and 6 images at 2 views make 3 frames, not
  // the named 5.
  Renders("Trot (2,5)", 6, 11);
  Renders("Framed", 6, 21);
  // Only Frames is set, so 6 images give 2 views.
  Write("Framed/script.txt", "Frames 3\n");
  // 40 images with no dimensions take 8 views, giving 5 frames.
  Renders("Forty", 40, 31);
  // 41 images cannot be split into the default 8 views, so Odd is rejected.
  Renders("Odd", 41, 81);
  Renders("Indivisible", 6, 131);
  Write("Indivisible/script.txt", "Views 4\n");
  Renders("ByFrames", 6, 141);
  Write("ByFrames/script.txt", "Frames 4\n");
  Run("mkdir -p '" + root_ + "Empty' '" + root_ + "Vacant(2,3)' '" + root_ + "Unframed'");
  Write("Unframed/script.txt", "Frames 3\n");
  ASSERT_TRUE(Scan());
  // Only Forty, Framed, Trot and Walk survive, and they come back in that sorted order.
  ASSERT_EQ(source_.sequences.size(), 4u) << AllLog();
  const SequenceSource& framed = source_.sequences[1];
  EXPECT_EQ(framed.name, "Framed");
  EXPECT_EQ(framed.views, 2u);
  EXPECT_EQ(framed.frames, 3u);
  const SequenceSource& forty = source_.sequences[0];
  EXPECT_EQ(forty.name, "Forty");
  EXPECT_EQ(forty.views, 8u);
  EXPECT_EQ(forty.frames, 5u);
  EXPECT_EQ(forty.cells.size(), 40u);
  const SequenceSource& trot = source_.sequences[2];
  EXPECT_EQ(trot.name, "Trot ");
  EXPECT_EQ(trot.views, 2u);
  EXPECT_EQ(trot.frames, 3u);  // the views decide
  const SequenceSource& walk = source_.sequences[3];
  EXPECT_EQ(walk.name, "Walk");
  EXPECT_EQ(walk.views, 2u);
  EXPECT_EQ(walk.frames, 3u);
  EXPECT_TRUE(Logged("INFO: Sequence dimensions not specified for 'Forty'; Assuming the default of 8 views.\n", 0));
  EXPECT_TRUE(Logged("ERROR: the sequence folder 'Odd' had invalid dimensions, no dimensions in script.txt and no "
                     "dimensions in the name.\n",
                     1));
  // This message and the next are matched without a trailing newline, so they must be logged
  // without one.
  EXPECT_TRUE(Logged("ERROR: the sequence folder 'Indivisible' had #6 bitmaps which is not divisible by the view "
                     "count of #4",
                     1));
  EXPECT_TRUE(Logged("ERROR: the sequence folder 'ByFrames' had #6 bitmaps which is not divisible by the frame "
                     "count of #4",
                     1));
  // An empty folder without dimensions has none that can be used; with
  // dimensions, every count divides, but a sequence of nothing is not made.
  EXPECT_TRUE(Logged("ERROR: the sequence folder 'Empty' had invalid dimensions, no dimensions in script.txt and no "
                     "dimensions in the name.\n",
                     1));
  EXPECT_FALSE(Logged("ERROR: the sequence folder 'Empty' holds no bitmaps.\n", 1));
  EXPECT_TRUE(Logged("ERROR: the sequence folder 'Vacant(2,3)' holds no bitmaps.\n", 1));
  EXPECT_TRUE(Logged("ERROR: the sequence folder 'Unframed' holds no bitmaps.\n", 1));
}

// Both folders hold the same 16 renders at the default 8 views and 2 frames; only the bitmap order
// differs.
TEST_F(CollectionSourceTest, BitmapOrderDecidesWhichRenderFillsACell) {
  Renders("Views", 16, 1);
  Renders("Frames", 16, 1);
  Write("Frames/script.txt", "BitmapOrder FramesThenViews\n");
  ASSERT_TRUE(Scan());
  ASSERT_EQ(source_.sequences.size(), 2u);
  const SequenceSource& frames = source_.sequences[0];
  const SequenceSource& views = source_.sequences[1];
  ASSERT_EQ(frames.name, "Frames");
  // Cells are frame-major (frame times views plus view), while FramesThenViews reads files with
  // the frame varying fastest. For example, cell 1 is frame 0, view 1, so it takes file 1*2+0 = 2,
  // red 3, and cell 8 is frame 1, view 0, which takes file 1, red 2.
  std::vector<int> byFrames = {1, 3, 5, 7, 9, 11, 13, 15, 2, 4, 6, 8, 10, 12, 14, 16};
  std::vector<int> byViews = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(Reds(frames), byFrames);
  EXPECT_EQ(Reds(views), byViews);
  // Identical renders are stored once: the second sequence reuses them all.
  EXPECT_EQ(source_.loadedCount, 32u);
  EXPECT_EQ(source_.distinctCount, 16u);
  EXPECT_EQ(source_.images.size(), 16u);
  // Cell 1 of Frames and cell 2 of Views both show red 3 and share one stored image.
  EXPECT_EQ(frames.cells[1].imageIndex, views.cells[2].imageIndex);
}

TEST_F(CollectionSourceTest, FrameListSelectsSourceFrames) {
  Renders("Hop", 10, 1);
  // Two views and the list (1 1 2 ~ 3) give 5 frames. Source frame 3 is the highest named, so 3*2
  // = 6 of the 10 renders are used.
  Write("Hop/script.txt", "Views 2\n(1 1 2 ~ 3)\n");
  Renders("Short", 4, 21);
  // 4 renders at 2 views make 2 frames, but the list has 3 entries.
  Write("Short/script.txt", "Views 2\n(1 2 3)\n");
  Renders("Beyond", 6, 31);
  // 6 renders give 3 source frames, so 9 is out of range.
  Write("Beyond/script.txt", "Views 2\n(1 2 9)\n");
  Renders("Few", 6, 41);
  // The list has 2 entries, but 6 renders at 2 views make 3 frames.
  Write("Few/script.txt", "Views 2\n(1 ~)\n");
  ASSERT_TRUE(Scan());
  ASSERT_EQ(source_.sequences.size(), 1u) << AllLog();
  const SequenceSource& hop = source_.sequences[0];
  EXPECT_EQ(hop.frames, 5u);
  // Frames 0 and 1 both repeat source frame 0, frame 2 is source frame 1, frame 3 is empty (~),
  // and frame 4 is source frame 2.
  std::vector<int> reds = {1, 2, 1, 2, 3, 4, -1, -1, 5, 6};
  EXPECT_EQ(Reds(hop), reds);
  // An empty cell has image index 0 and a default imageRect.
  EXPECT_EQ(hop.cells[6].imageIndex, 0u);
  EXPECT_EQ(hop.cells[6].imageRect, ImageRect{});
  EXPECT_TRUE(Logged("WARNING: sequence folder 'Hop' contains 10 bitmaps, expected 6. Some bitmaps will not be used.\n",
                     1));
  EXPECT_TRUE(Logged("ERROR: script.txt in sequence folder 'Short' specifies 3 frames, expected 2\n", 1));
  EXPECT_TRUE(Logged("ERROR: script.txt in sequence folder 'Beyond' names source frame 9, but there are only 3\n", 1));
  EXPECT_TRUE(Logged("ERROR: script.txt in sequence folder 'Few' specifies 2 frames, expected 3\n", 1));
}

TEST_F(CollectionSourceTest, CollectionSettingsAreTheStartOfEverySequence) {
  // The collection folder's own script supplies a reg point, ticks and the frame list (1 2) to
  // every sequence.
  Write("script.txt", "RegPoint (10,20)\nTicksPerFrame 7\n(1 2)\n");
  Renders("A", 4, 1);
  Write("A/script.txt", "Views 2\n");
  Renders("B", 2, 11);
  Write("B/script.txt", "RegPoint (1,1)\nTicksPerFrame 3\n(2)\nViews 1\n");
  // The test clears invertAlphas itself before scanning.
  source_.settings.invertAlphas = 0;
  ASSERT_TRUE(Scan());
  // The collection's settings hold the values from the top-level script.
  EXPECT_EQ(source_.settings.regPoint[0], 10);
  EXPECT_EQ(source_.settings.regPoint[1], 20);
  ASSERT_EQ(source_.sequences.size(), 1u) << AllLog();  // B: list (1 2 2) of 3 entries for 2 frames
  const SequenceSource& a = source_.sequences[0];
  EXPECT_EQ(a.settings.ticksPerFrame, 7);
  EXPECT_EQ(a.settings.regPoint[0], 10);
  EXPECT_EQ(a.settings.regPoint[1], 20);
  // A has no list of its own, so it keeps the inherited one, converted to zero-based entries.
  EXPECT_EQ(a.settings.frameList, (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(Logged("ERROR: script.txt in sequence folder 'B' specifies 3 frames, expected 2\n", 1));
  EXPECT_EQ(source_.settings.ticksPerFrame, 7);  // a sequence's file never reaches the collection's settings
}

TEST_F(CollectionSourceTest, AlphaImagesBesideTheColourImages) {
  Run("mkdir -p '" + root_ + "Pair' '" + root_ + "Six'");
  // walk0001.alpha.png below is the mask for this file, matched by the base name before ".alpha".
  Run("convert -size 4x3 xc:'rgb(9,0,0)' PNG24:'" + root_ + "Pair/walk0001.png'");
  Run("convert -size 4x3 xc:'rgb(7,0,0)' PNG24:'" + root_ + "Pair/walk0002.png'");
  // Grey masks: a 2 x 1 opaque bar, then fully opaque.
  Run("convert -size 4x3 xc:black -fill white -draw 'rectangle 1,1 2,1' -define png:color-type=0 -depth 8 PNG:'" +
      root_ + "Pair/walk0001.alpha.png'");
  Run("convert -size 4x3 xc:white -define png:color-type=0 -depth 8 PNG:'" + root_ + "Pair/walk0002.alpha.png'");
  Write("Pair/script.txt", "Views 2\n");
  // A base name of six characters is not an alpha image.
  Run("convert -size 4x3 xc:'rgb(8,0,0)' PNG24:'" + root_ + "Six/.alpha.png'");
  Run("convert -size 4x3 xc:'rgb(6,0,0)' PNG24:'" + root_ + "Six/b.png'");
  Write("Six/script.txt", "Views 2\n");
  ASSERT_TRUE(Scan());
  ASSERT_EQ(source_.sequences.size(), 2u) << AllLog();
  const SequenceSource& pair = source_.sequences[0];
  ASSERT_EQ(pair.name, "Pair");
  ASSERT_EQ(pair.cells.size(), 2u);
  // The opaque bar covers x 1..2 on row 1, so the inclusive crop is (1,1,2,1) and the stored image
  // is 2 x 1.
  EXPECT_EQ(pair.cells[0].cropRect, (ImageRect{1, 1, 2, 1}));
  EXPECT_EQ(pair.cells[0].source->image.width, 2u);
  EXPECT_EQ(pair.cells[0].source->image.height, 1u);
  EXPECT_EQ(pair.cells[0].source->path, "walk0001");
  EXPECT_EQ(Red(pair.cells[0]), 9);
  EXPECT_EQ(pair.cells[1].cropRect, (ImageRect{0, 0, 3, 2}));
  EXPECT_EQ(Red(pair.cells[1]), 7);
  const SequenceSource& six = source_.sequences[1];
  ASSERT_EQ(six.cells.size(), 2u);
  // The order of the two cells is not fixed by this test, so the reds are sorted before comparing.
  std::vector<int> reds = Reds(six);
  std::sort(reds.begin(), reds.end());
  EXPECT_EQ(reds, (std::vector<int>{6, 8}));
  EXPECT_TRUE(six.cells[0].source->path == ".alpha" || six.cells[1].source->path == ".alpha");
}

// Crop gives one render with a square and one with a single opaque pixel. Blank is fully
// transparent, and Note holds a file that is not an image.
TEST_F(CollectionSourceTest, MaskingCroppingAndRefusals) {
  // A red square at (2,1)-(4,3) in an 8 x 6 transparent render.
  Run("mkdir -p '" + root_ + "Crop'");
  Run("convert -size 8x6 xc:none -fill 'rgb(200,10,10)' -draw 'rectangle 2,1 4,3' PNG32:'" + root_ +
      "Crop/a.png'");
  Run("convert -size 8x6 xc:none -fill 'rgb(1,2,3)' -draw 'point 0,0' PNG32:'" + root_ + "Crop/b.png'");
  Write("Crop/script.txt", "Views 2\n");
  Run("mkdir -p '" + root_ + "Blank'");
  Run("convert -size 8x6 xc:none PNG32:'" + root_ + "Blank/a.png'");
  Write("Blank/script.txt", "Views 1\n");
  Renders("Note", 2, 60);
  Write("Note/readme", "not an image\n");
  Write("Note/script.txt", "Views 3\n");
  // Same call as Scan() with reduce false.
  ASSERT_TRUE(ScanCollectionFolder(source_, "scan", root_, false, true));
  ASSERT_EQ(source_.sequences.size(), 1u) << AllLog();
  const SequenceSource& crop = source_.sequences[0];
  const CellSource& square = crop.cells[0];
  // imageRect gives the full 8 x 6 render size, while cropRect's right and bottom are the last
  // kept column and row.
  EXPECT_EQ(square.imageRect, (ImageRect{0, 0, 8, 6}));
  EXPECT_EQ(square.cropRect, (ImageRect{2, 1, 4, 3}));
  EXPECT_EQ(square.source->image.width, 3u);
  EXPECT_EQ(square.source->image.height, 3u);
  const CellSource& dot = crop.cells[1];
  // A single opaque pixel at the origin gives a crop of (0,0,0,0), and thus a 1 x 1 image.
  EXPECT_EQ(dot.cropRect, (ImageRect{0, 0, 0, 0}));
  EXPECT_EQ(dot.source->image.width, 1u);
  EXPECT_EQ(dot.source->image.height, 1u);
  EXPECT_TRUE(Logged("ERROR: bitmap '" + root_ + "Blank/a.png' is empty after cropping (missing alpha channel?)\n", 1));
  EXPECT_TRUE(Logged("ERROR: the color bitmap file '" + root_ + "Note/readme' could not be loaded.\n", 1));
  // Images merged before a sequence was given up stay.
  EXPECT_EQ(source_.images.size(), 4u);
  EXPECT_EQ(source_.loadedCount, 5u);
}

TEST_F(CollectionSourceTest, InvertAlphasOnAnOpaqueRenderLeavesNothing) {
  Renders("Solid", 1, 50);
  Write("Solid/script.txt", "Views 1\n");
  // Inverting the alpha of an opaque render makes every pixel transparent, so nothing is left
  // after cropping, no sequence remains and the scan reports failure.
  source_.settings.invertAlphas = 1;
  EXPECT_FALSE(Scan());
  EXPECT_TRUE(Logged("ERROR: bitmap '" + root_ + "Solid/img01.png' is empty after cropping (missing alpha channel?)\n",
                     1));
  EXPECT_EQ(source_.loadedCount, 1u);
  EXPECT_TRUE(source_.images.empty());
}

TEST_F(CollectionSourceTest, AlphaProblemsGiveUpTheSequence) {
  // Count has 2 colour images but 3 masks.
  Renders("bitmaps/Count", 2, 1);
  Renders("alphas/Count", 3, 1);
  Renders("bitmaps/Size", 1, 1);
  Run("mkdir -p '" + root_ + "alphas/Size'");
  // This mask is 5 x 3 against a 4 x 3 colour image.
  Run("convert -size 5x3 xc:white -depth 8 PNG24:'" + root_ + "alphas/Size/m.png'");
  Write("bitmaps/Size/script.txt", "Views 1\n");
  Renders("bitmaps/Colour", 1, 1);
  Run("mkdir -p '" + root_ + "alphas/Colour'");
  // A PNG8 palette file with red and blue is not 8-bit grayscale, which gives a warning rather
  // than an error.
  Run("convert -size 4x3 xc:red -fill blue -draw 'point 0,0' PNG8:'" + root_ + "alphas/Colour/m.png'");
  Write("bitmaps/Colour/script.txt", "Views 1\n");
  EXPECT_FALSE(Scan());
  EXPECT_TRUE(Logged("ERROR: found 3 alphas for sequence 'Count', expected 2\n", 1)) << AllLog();
  EXPECT_TRUE(Logged("ERROR: the alpha bitmap file '" + root_ +
                         "alphas/Size/m.png' had different dimensions than its color counterpart, '" + root_ +
                         "bitmaps/Size/img01.png'.\n",
                     1));
  EXPECT_TRUE(Logged("WARNING: the alpha bitmap file '" + root_ + "alphas/Colour/m.png' was not 8-bit grayscale.\n", 1))
      << AllLog();
}

TEST_F(CollectionSourceTest, ReductionGivesOneSharedPalette) {
  Run("mkdir -p '" + root_ + "Two'");
  // a.png is transparent except for red columns 0..2 and blue columns 3..4, and b.png is opaque
  // green.
  Run("convert -size 6x4 xc:none -fill 'rgb(250,20,20)' -draw 'rectangle 0,0 2,3' -fill 'rgb(20,20,250)' -draw "
      "'rectangle 3,0 4,3' PNG32:'" +
      root_ + "Two/a.png'");
  Run("convert -size 6x4 xc:'rgb(20,250,20)' PNG24:'" + root_ + "Two/b.png'");
  Write("Two/script.txt", "Views 2\n");
  // Passing true asks the scan to reduce the images to indexed colour.
  ASSERT_TRUE(Scan(true));
  ASSERT_EQ(source_.images.size(), 2u);
  const Image& a = source_.images[0]->image;
  const Image& b = source_.images[1]->image;
  EXPECT_EQ(a.format, kFormatIndexAlpha);
  EXPECT_EQ(b.format, kFormatIndexAlpha);
  ASSERT_NE(a.palette, nullptr);
  ASSERT_NE(b.palette, nullptr);
  // Both carry the same palette; the three colours map to three entries past
  // the two reserved ones.
  EXPECT_EQ(std::memcmp(a.palette, b.palette, 768), 0);
  // Column 5 of a.png is transparent, so cropping leaves 5 columns.
  ASSERT_EQ(a.width, 5u);
  EXPECT_EQ(a.pixels[0], 255);
  // Each pixel takes two bytes here. The first is 255 for these opaque pixels and the second is
  // the palette index, so pixel 3 (x = 3) holds the first blue index.
  uint8_t red = a.pixels[1], blue = a.pixels[3 * 2 + 1], green = b.pixels[1];
  EXPECT_GE(red, 2);
  EXPECT_NE(red, blue);
  EXPECT_NE(red, green);
  EXPECT_EQ(a.palette->entries[red].red, 250);
  EXPECT_EQ(a.palette->entries[blue].blue, 250);
  EXPECT_EQ(a.palette->entries[green].green, 250);
}

}  // namespace
