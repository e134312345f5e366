// The collection editor driven in the real program Varn64 under X, as a
// person would use it: the collection (assembled from the body layout) is
// opened from the archive browser, every page is visited, bitmaps are
// renamed, cropped, reordered, exported and imported, a colour and a flag
// are changed, the optimise commands run, and the saved body is read back;
// an export that fails for 20 long paths shows its box whole in the window,
// one whose paths are taller than the window names its first failure, and a
// colour table's failure as deep keeps its reason, also once the window
// shrinks under its box.
// File and colour dialogs are answered from a script file that the test
// extends before each one; the toolkit's own message boxes are answered
// with keys, each sent once the box it answers is on the screen, or typed
// ahead (the crop's question and report). A screenshot of each state is kept in the build tree
// (shots/x256_desktop/). Every wait has a deadline.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../codex/TagFixture.h"
#include "X256DesktopDriver.h"
#include "../collectiondata/X256Fixture.h"
#include "images/Collection.h"

namespace {

using namespace x256desktop;

// Entries of a bitmap page's menu with one bitmap selected.
enum { kMenuRename = 0, kMenuSelected = 1, kMenuAll = 2, kMenuAddFiles = 3, kMenuAddPlate = 4 };
enum { kSubExport = 0, kSubExportPlate = 2, kSubCrop = 10 };

// The message box of a failed export, found in a screenshot of the
// 1024 x 768 window: a list of long paths wraps at the box's widest, so the
// box spans x 222 to 802, centred. Column kBoxSide runs through the margin
// right of its text, column 512 through its OK button; -1 where not found.
constexpr int kBoxSide = 780;
struct BoxPlace {
  int titleTop = -1, bottom = -1, okTop = -1, okBottom = -1;
};

// The blue of an active title bar and of the focused button's frame.
bool Blue(const uint8_t* p) { return p[2] >= 140 && p[2] >= p[0] + 80; }
// The face of a box (and of the desktop when nothing dims it).
bool Face(const uint8_t* p) { return p[0] == 57 && p[1] == 59 && p[2] == 64; }
// A modal box dims the rest of the window: the desktop's bottom right corner.
bool Dimmed(const Shot& s) {
  return !s.rgb.empty() && s.width == 1024 && s.height == 768 && !Face(s.at(1010, 760));
}

// The runs of blue down column x below the first title bar on it (22 pixels
// tall, broken by its title's letters): the focus frame of the button the
// column crosses shows its top and bottom edge. -1 without a title bar.
int BlueRunsBelowTitle(const Shot& s, int x) {
  int y = 0;
  while (y < s.height && !Blue(s.at(x, y))) ++y;
  if (y == s.height) return -1;
  int runs = 0;
  bool inRun = false;
  for (y += 24; y < s.height; ++y) {
    const bool blue = Blue(s.at(x, y));
    if (blue && !inRun) ++runs;
    inRun = blue;
  }
  return runs;
}
// The window's middle column runs between the two buttons of a question
// (its first one focused) and through the focused OK of a one-button box;
// behind a box everything is dimmed, no longer blue.
bool QuestionUp(const Shot& s) { return Dimmed(s) && BlueRunsBelowTitle(s, 512) == 0; }
bool OkBoxUp(const Shot& s) { return Dimmed(s) && BlueRunsBelowTitle(s, 512) == 2; }
bool NoBoxUp(const Shot& s) { return !s.rgb.empty() && !Dimmed(s); }

BoxPlace FindBox(const Shot& s) {
  BoxPlace b;
  if (s.rgb.empty()) return b;
  int y = 0;
  while (y < s.height && !Blue(s.at(kBoxSide, y))) ++y;
  if (y == s.height) return b;
  b.titleTop = y;
  while (y < s.height && Blue(s.at(kBoxSide, y))) ++y;
  const int titleEnd = y;
  while (y < s.height && !Face(s.at(kBoxSide, y))) ++y;
  while (y < s.height && Face(s.at(kBoxSide, y))) b.bottom = y++;
  for (y = titleEnd; y <= b.bottom; ++y) {
    if (!Blue(s.at(512, y))) continue;
    if (b.okTop < 0) b.okTop = y;
    b.okBottom = y;
  }
  return b;
}

TEST_F(X256Desktop, EveryPageAndCommandAsAPersonUsesThem) {
  const Bytes original = x256fixture::CollectionBody(0x0A);
  writeCollection(original, 0x0A);
  const Bytes originalFile = ReadFileBytes(tagPath);
  Shell("cp '" + tagPath + "' '" + dir + "/original.tag'");
  start();
  shot("browser");
  // Open it from the archive browser: expand "Collections", open "Knight".
  click(600, 500);
  open(540, 194);
  open(560, 210);
  // The editor opens below the menu bar.
  yShift = kMenuBar;
  shot("bitmaps-table");
  // Saved at once, nothing changed: the same bytes.
  key("ctrl+s");
  EXPECT_EQ(ReadFileBytes(tagPath), originalFile) << "saved without changes";

  // Every page.
  click(609, 128);
  shot("bitmaps-grid");
  click(609, 128);
  const char* pages[7] = {"bitmaps", "shadows", "sequences", "hue-changes", "color-table", "flags", "optimize"};
  for (int page = 1; page < 7; ++page) {
    click(kTabX[page], kTabY);
    shot(pages[page]);
  }
  click(kTabX[3], kTabY);
  open(kRowX, RowY(0) - 32);
  shot("hue-change-editor");

  // Crop "stand" (12 x 10 with a margin of 2) with two Returns typed ahead
  // and read in one poll: the first answers the question, the second closes
  // the report; neither reaches the table behind, where a Return would open
  // "stand" in a bitmap window and the crop would be refused.
  click(kTabX[0], kTabY);
  click(kRowX, RowY(0));
  menu(kRowX, RowY(0), kMenuSelected, kSubCrop);
  ASSERT_TRUE(QuestionUp(steadyShot("crop-question", QuestionUp))) << "no crop question";
  stroke("Return Return");
  const Shot cropped = steadyShot("cropped", NoBoxUp);
  ASSERT_TRUE(NoBoxUp(cropped)) << "a box is still up after the two Returns";
  EXPECT_TRUE(Blue(cropped.at(200, 107))) << "the editor is no longer the active window: a bitmap window opened";
  {
    const Bytes before = ReadFileBytes(tagPath);
    key("ctrl+s");
    ASSERT_TRUE(Changes(tagPath, before)) << "the cropped collection was not saved";
    const Bytes body = savedBody();
    Collection c;
    ASSERT_EQ(c.readBody(body.data(), body.size(), "Knight", 0x0A, true), CollectionError::kNone);
    EXPECT_STREQ(c.bitmap(0)->name, "stand");
    EXPECT_EQ((std::vector<int>{c.bitmap(0)->width, c.bitmap(0)->height}), (std::vector<int>{8, 6})) << "not cropped";
  }
  // Cropped again a key at a time, each box waited for: the question, then
  // the report (nothing was left to crop), then neither.
  click(kRowX, RowY(0));
  menu(kRowX, RowY(0), kMenuSelected, kSubCrop);
  ASSERT_TRUE(QuestionUp(steadyShot("crop-question-again", QuestionUp))) << "no crop question";
  confirm();
  ASSERT_TRUE(OkBoxUp(steadyShot("crop-report", OkBoxUp))) << "no crop report";
  confirm();
  ASSERT_TRUE(NoBoxUp(steadyShot("crop-report-closed", NoBoxUp))) << "the report is still up";

  // Colour-table entry 100 through the colour chooser.
  click(kTabX[4], kTabY);
  answer("#123456");
  // Select the cell, then Enter opens the chooser on it.
  click(69 + 11 + 22 * (100 % 25), 119 + 11 + 22 * (100 / 25));
  key("Return");
  shot("color-changed");
  // The "Textures" flag.
  click(kTabX[5], kTabY);
  click(95, 151);
  shot("flag-changed");

  // The five optimise commands, each answered.
  click(kTabX[6], kTabY);
  for (int button = 0; button < 5; ++button) {
    SCOPED_TRACE("optimise command " + std::to_string(button));
    click(180, 137 + 26 * button);
    const std::string name = "optimize-" + std::to_string(button);
    ASSERT_TRUE(OkBoxUp(steadyShot(name, OkBoxUp))) << "no report";
    confirm();
    ASSERT_TRUE(NoBoxUp(steadyShot(name + "-closed", NoBoxUp))) << "the report is still up";
  }

  // Rename the third bitmap in place, then drag the first below the last.
  click(kTabX[0], kTabY);
  shot("after-optimize");
  click(kRowX, RowY(2));
  menu(kRowX, RowY(2), kMenuRename);
  key("ctrl+a");
  type("Hero Step");
  key("Return");
  shot("renamed");
  drag(kRowX, RowY(0), kRowX, RowY(3) + 4);
  shot("reordered");

  // Export all bitmaps to PNG by numbering, and a plate; import them back.
  click(kRowX, RowY(0));
  answer(dir + "/out/\toption0=1\toption1=0");
  menu(kRowX, RowY(0), kMenuAll, kSubExport);
  answer(dir + "/out/plate.png\tfilter=1");
  menu(kRowX, RowY(0), kMenuAll, kSubExportPlate);
  shot("exported");
  for (const char* file : {"bitmap #0000.png", "bitmap #0001.png", "bitmap #0002.png", "plate.png"})
    EXPECT_TRUE(Appears(dir + "/out/" + file)) << file;
  click(kRowX, RowY(0));
  answer(dir + "/out/bitmap #0000.png\t" + dir + "/out/bitmap #0002.png");
  menu(kRowX, RowY(0), kMenuAddFiles);
  shot("imported-files");
  click(kRowX, RowY(0));
  answer(dir + "/out/plate.png");
  menu(kRowX, RowY(0), kMenuAddPlate);
  shot("imported-plate");
  const Bytes unsaved = ReadFileBytes(tagPath);
  key("ctrl+s");
  ASSERT_TRUE(Changes(tagPath, unsaved)) << "the collection was not saved";
  shot("saved");
  ASSERT_TRUE(running());
  const Bytes savedFile = ReadFileBytes(tagPath);

  // A bitmap window shows "Walk 00" at its own size; while it is open the
  // optimise commands refuse to run.
  open(kRowX, RowY(0));
  shot("bitmap-window");
  click(kTabX[6], kTabY);
  click(180, 137);
  ASSERT_TRUE(OkBoxUp(steadyShot("optimize-refused", OkBoxUp))) << "no refusal";
  confirm();
  ASSERT_TRUE(NoBoxUp(steadyShot("optimize-refused-closed", NoBoxUp))) << "the refusal is still up";
  EXPECT_EQ(ReadFileBytes(tagPath), savedFile);
  ASSERT_TRUE(running());

  // Twelve more bitmaps (not saved), then all 20 exported into a folder
  // with a long name where a folder stands at each file's path: every write
  // fails, and the failure box lists 20 paths of 150 characters, three rows
  // each, more than the 1024 x 768 window holds.
  click(kTabX[0], kTabY);
  std::string more;
  for (int i = 0; i < 12; ++i) {
    const std::string copy = dir + "/out/copy " + std::to_string(i) + ".png";
    ASSERT_EQ(Shell("cp '" + dir + "/out/bitmap #0000.png' '" + copy + "'"), 0);
    more += (i ? "\t" : "") + copy;
  }
  click(kRowX, RowY(0));
  answer(more);
  menu(kRowX, RowY(0), kMenuAddFiles);
  shot("twelve-more");
  std::string folder = dir + "/out/exports of every bitmap of the knight";
  while (folder.size() < 150) folder += " and more";
  folder.resize(150 - std::string("/bitmap #0000.png").size());
  std::vector<std::string> targets;
  for (int i = 0; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/bitmap #%04d.png", i);
    targets.push_back(folder + name);
    ASSERT_EQ(targets.back().size(), 150u);
    ASSERT_EQ(Shell("mkdir -p '" + targets.back() + "'"), 0);
  }
  // Exported twice: the box answered with Escape, then with a click on OK.
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Escape" : "a click on OK");
    click(kRowX, RowY(0));
    answer(folder + "/\toption0=1\toption1=0");
    menu(kRowX, RowY(0), kMenuAll, kSubExport);
    const std::string name = byEscape ? "failure-box" : "failure-box-again";
    const Shot box = steadyShot(name, [](const Shot& s) { return Dimmed(s); });
    ASSERT_TRUE(Dimmed(box)) << "no message box came up";
    const BoxPlace place = FindBox(box);
    EXPECT_GE(place.titleTop, kMenuBar) << "the box's title bar is below the menu bar";
    ASSERT_GT(place.bottom, place.titleTop) << "the box's body under its title bar";
    EXPECT_LT(place.bottom, box.height - 1) << "the box's bottom edge is in the window";
    ASSERT_GT(place.okTop, place.titleTop) << "OK (its focus frame) below the text";
    EXPECT_LT(place.okBottom, place.bottom) << "OK is inside the box";
    if (byEscape) key("Escape");
    else xdo("mousemove --window " + window + " 512 " + std::to_string((place.okTop + place.okBottom) / 2) + " click 1");
    EXPECT_FALSE(Dimmed(steadyShot(name + "-closed", [](const Shot& s) { return !Dimmed(s); })))
        << "the box is still up";
  }
  for (const std::string& target : targets) EXPECT_TRUE(fs::is_directory(target)) << target;

  // Once more into nested folders 3,500 characters deep: a path taller than
  // the window. The box names the first failure, its path shortened in the
  // middle (its file's name and reason shown), and counts the other 19.
  std::string deep = dir + "/out/deep";
  while (deep.size() < 3500) deep += "/a folder of the exports of every bitmap of the knight " + std::to_string(deep.size());
  std::vector<std::string> deepTargets;
  for (int i = 0; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/bitmap #%04d.png", i);
    deepTargets.push_back(deep + name);
    ASSERT_EQ(Shell("mkdir -p '" + deepTargets.back() + "'"), 0);
  }
  click(kRowX, RowY(0));
  answer(deep + "/\toption0=1\toption1=0");
  menu(kRowX, RowY(0), kMenuAll, kSubExport);
  const Shot deepBox = steadyShot("failure-box-deep-path", [](const Shot& s) { return Dimmed(s); });
  ASSERT_TRUE(Dimmed(deepBox)) << "no message box came up";
  const BoxPlace deepPlace = FindBox(deepBox);
  EXPECT_GE(deepPlace.titleTop, kMenuBar) << "the box's title bar is below the menu bar";
  EXPECT_LT(deepPlace.bottom, deepBox.height - 1) << "the box's bottom edge is in the window";
  EXPECT_GT(deepPlace.okTop - deepPlace.titleTop, deepBox.height / 2)
      << "the first failure's rows stand above OK (not the header and a count alone)";
  EXPECT_LT(deepPlace.okBottom, deepPlace.bottom) << "OK is inside the box";
  key("Escape");
  EXPECT_FALSE(Dimmed(steadyShot("failure-box-deep-path-closed", [](const Shot& s) { return !Dimmed(s); })))
      << "the box is still up";
  for (const std::string& target : deepTargets) EXPECT_TRUE(fs::is_directory(target)) << target.size();

  // The colour table saved where a folder of that name stands, as deep: its
  // box keeps "it is not a regular file". The window then shrinks to 480
  // rows while the box is up, and the box is fitted to it (OK on screen).
  ASSERT_EQ(Shell("mkdir -p '" + deep + "/knight.act'"), 0);
  click(kTabX[4], kTabY);
  answer(deep + "/knight.act");
  menu(200, 200, 0);
  const Shot colourBox = steadyShot("colour-table-box-deep-path", [](const Shot& s) { return Dimmed(s); });
  ASSERT_TRUE(Dimmed(colourBox)) << "no message box came up";
  EXPECT_GT(FindBox(colourBox).okTop, 0) << "OK below the text";
  xdo("windowsize " + window + " 1024 480");
  const Shot shrunk = steadyShot("colour-table-box-window-shrunk", [](const Shot& s) {
    const BoxPlace b = FindBox(s);
    return s.height == 480 && b.okTop > 0 && b.okBottom < b.bottom;
  });
  const BoxPlace small = FindBox(shrunk);
  ASSERT_EQ(shrunk.height, 480) << "the window did not shrink";
  EXPECT_GE(small.titleTop, kMenuBar) << "the box's title bar is below the menu bar";
  EXPECT_LT(small.bottom, shrunk.height - 1) << "the box's bottom edge is in the shrunk window";
  EXPECT_GT(small.okTop, small.titleTop) << "OK (its focus frame) below the text";
  EXPECT_LT(small.okBottom, small.bottom) << "OK is inside the box";
  xdo("windowsize " + window + " 1024 768");
  key("Escape");
  const Shot closed = steadyShot("colour-table-box-closed", [](const Shot& s) { return s.height == 768 && !Dimmed(s); });
  EXPECT_EQ(closed.height, 768) << "the window did not grow back";
  EXPECT_FALSE(Dimmed(closed)) << "the box is still up";
  EXPECT_TRUE(fs::is_directory(deep + "/knight.act"));

  // The saved body, read back with the collection reader.
  const Bytes body = savedBody();
  Collection c;
  ASSERT_EQ(c.readBody(body.data(), body.size(), "Knight", 0x0B, true), CollectionError::kNone);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < c.bitmapCount(); ++i) names.push_back(c.bitmap(i)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Walk 00", "Hero Step", "Stand", "shadow", "bitmap #0000", "bitmap #0002",
                                             "plate #0000", "plate #0001", "plate #0002"}));
  ASSERT_EQ(c.bitmapCount(), 9u);
  // The flag, the colour, the hue changes.
  EXPECT_EQ(fixture::GetU32(ReadFileBytes(tagPath), 52), 0x0Bu) << "the Textures flag in the tag header";
  const RgbColor& colour = c.colorTable().entries[100];
  EXPECT_EQ((std::vector<int>{colour.red, colour.green, colour.blue}), (std::vector<int>{0x12, 0x34, 0x56}));
  ASSERT_EQ(c.hueChangeCount(), 2u);
  EXPECT_STREQ(c.hueChange(1)->name, "Team Blue");
  // "stand", cropped to its 8 x 6 opaque pixels.
  Bitmap* stand = c.bitmap(2);
  EXPECT_EQ(stand->width, 8);
  EXPECT_EQ(stand->height, 6);
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(stand->decodePixels(&pixels));
  std::vector<uint8_t> opaque20;
  for (int i = 0; i < 48; ++i) opaque20.insert(opaque20.end(), {255, 20});
  EXPECT_EQ(pixels, opaque20);
  // The sequences follow the merged, reordered bitmaps.
  ASSERT_EQ(c.sequenceCount(), 2u);
  Sequence* walk = c.sequence(0);
  ASSERT_EQ(walk->frameCount(), 3u);
  EXPECT_EQ(walk->cellBitmap(0, 0), c.bitmap(0));
  EXPECT_EQ(walk->cellBitmap(1, 0), c.bitmap(1));
  EXPECT_EQ(walk->cellBitmap(2, 0), c.bitmap(1)) << "the copy of walk b was merged into it";
  EXPECT_EQ(walk->frame(0).shadow.bitmap, c.bitmap(3));
  EXPECT_EQ(c.sequence(1)->cellBitmap(0, 0), stand);
  // Exported and imported back: the indices come back, every visible pixel opaque.
  auto opaqueCopy = [](const Bitmap* b) {
    std::vector<uint8_t> v;
    EXPECT_TRUE(b->decodePixels(&v));
    for (size_t i = 0; i < v.size(); i += 2) v[i] = v[i] ? 255 : 0;
    return v;
  };
  auto decoded = [](const Bitmap* b) {
    std::vector<uint8_t> v;
    EXPECT_TRUE(b->decodePixels(&v));
    return v;
  };
  EXPECT_EQ(decoded(c.bitmap(4)), opaqueCopy(c.bitmap(0)));
  EXPECT_EQ(decoded(c.bitmap(5)), opaqueCopy(stand));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(decoded(c.bitmap(6 + static_cast<uint32_t>(i))), opaqueCopy(c.bitmap(static_cast<uint32_t>(i)))) << "plate cell " << i;
}

}  // namespace
