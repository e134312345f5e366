// The collection editor driven in the real program Varn64 under X, as a
// person would use it: the collection (assembled from the body layout) is
// opened from the archive browser, every page is visited, bitmaps are
// renamed, cropped, reordered, exported and imported, a colour and a flag
// are changed, the optimise commands run, and the saved body is read back.
// File and colour dialogs are answered from a script file that the test
// extends before each one; the toolkit's own message boxes are answered
// with keys. A screenshot of each state is kept in the build tree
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
  yShift = 28;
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

  // Crop "stand" (12 x 10 with a margin of 2).
  click(kTabX[0], kTabY);
  click(kRowX, RowY(0));
  menu(kRowX, RowY(0), kMenuSelected, kSubCrop);
  shot("crop-question");
  confirm();
  shot("crop-report");
  confirm();
  shot("cropped");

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
    click(180, 137 + 26 * button);
    shot("optimize-" + std::to_string(button));
    confirm();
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
  shot("optimize-refused");
  confirm();
  EXPECT_EQ(ReadFileBytes(tagPath), savedFile);
  ASSERT_TRUE(running());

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
