// The collection editor on the headless window system: the new collection
// command, the colour-map and broken-body refusals, the tabs, the dirty
// rules, the optimise permission and the open-window rule, and bad image
// files given to the import commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "X256Fixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "collections/BitmapWindow.h"
#include "collections/X256BitmapBrowser.h"
#include "collections/X256Edit.h"
#include "collections/X256ColorTableEdit.h"
#include "collections/X256FlagsEdit.h"
#include "collections/X256HueBrowser.h"
#include "collections/X256HueEdit.h"
#include "collections/X256OptimizeEdit.h"
#include "images/Collection.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/Button.h"
#include "toolkit/TabWindow.h"

namespace {

constexpr uint32_t kGroup = MakeFourCC(".256");
constexpr uint32_t kId = MakeFourCC("knig");

class X256EditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    AddCollectionEditors();
    RegisterTagEditors();
  }
  void TearDown() override {
    setenv("VARN_DIALOGS", "cancel", 1);
    EditorTest::TearDown();
  }
  // Writes the collection tag with its flags in the header and opens it.
  X256Edit* open(const fixture::Bytes& body, uint32_t flags) {
    path = fixture::WriteLocalTag(local + "collections", "Knight", kGroup, kId, std::string(body.begin(), body.end()),
                                  flags, 4);
    PollLocalFolder(1);
    Tag* tag = FindTag(kGroup, kId);
    if (!tag) return nullptr;
    return dynamic_cast<X256Edit*>(OpenTagEditor(tag));
  }
  void script(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    // A new file each time: the script backend counts lines per file.
    const std::string file = game + "dialogs" + std::to_string(++scripts) + ".txt";
    fixture::WriteFile(file, fixture::Bytes(text.begin(), text.end()));
    setenv("VARN_DIALOGS", ("script:" + file).c_str(), 1);
  }
  std::string path;
  int scripts = 0;
};

TEST_F(X256EditTest, NewCollectionOpensADirtyEditorOfTheDefaultCollection) {
  answers.push_back({0, "Fresh"});
  X256Edit* editor = NewCollection();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(boxes.at(0).substr(0, 23), "Enter Name for Collecti");
  EXPECT_TRUE(editor->isDirty());
  EXPECT_EQ(editor->collection()->flags, 6u);
  // Tabs in order, the first shown.
  const char* titles[7] = {"Bitmaps", "Shadows", "Sequences", "Hue Changes", "Color Table", "Flags", "Optimize"};
  ASSERT_EQ(editor->tabs()->tabCount(), 7u);
  for (uint32_t i = 0; i < 7; ++i) EXPECT_STREQ(editor->tabs()->tab(i).page->getText(), titles[i]);
  EXPECT_EQ(editor->tabs()->selected(), 0);
  EXPECT_EQ(editor->frameWidth(), kX256EditWidth);
  EXPECT_EQ(editor->frameHeight(), kX256EditHeight);
  // Monsters and Projectiles checked.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(editor->flagsEdit()->box(i)->state, (i == 1 || i == 2) ? 1 : 0) << i;
  ASSERT_TRUE(editor->saveChanges());
  EXPECT_FALSE(editor->isDirty());
  const fixture::Bytes file = readFile(local + "collections/Fresh");
  ASSERT_GT(file.size(), 64u);
  Collection back;
  ASSERT_EQ(back.readBody(file.data() + 64, file.size() - 64, "Fresh", fixture::GetU32(file, 52), true),
            CollectionError::kNone);
  EXPECT_EQ(back.flags, 6u);
}

TEST_F(X256EditTest, AColourMapIsRefusedAndNoEditorStays) {
  answers.push_back({0});
  answers.push_back({0});
  EXPECT_EQ(open(x256fixture::CollectionBody(0x102), 0x102), nullptr);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            "Unsupported|The collection is a color map, which is currently not supported for editing.\nUse Quarrow "
            "instead.|Close");
  EXPECT_EQ(boxes[1], "Error|The tag could not be loaded.|OK");
  flush();
}

TEST_F(X256EditTest, ABodyThatDoesNotDecodeGivesTheLoadError) {
  fixture::Bytes body = x256fixture::CollectionBody(0x0A);
  body.resize(200);  // shorter than the collection header
  answers.push_back({0});
  EXPECT_EQ(open(body, 0x0A), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The tag could not be loaded.|OK"}));
  EXPECT_EQ(readFile(path).size(), 64u + 200u) << "nothing on disk changes";
  flush();
}

TEST_F(X256EditTest, PagesFilledCleanAndCtrlTNeverMarksDirty) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(editor->bitmapBrowser()->rows().size(), 5u);
  EXPECT_EQ(editor->shadowBrowser()->rows().size(), 1u);
  EXPECT_TRUE(editor->highResShown());
  editor->toggleHighResFrames();
  editor->toggleHighResFrames();
  EXPECT_FALSE(editor->isDirty());
  // A flag click marks it dirty and keeps the other bits.
  editor->flagsEdit()->box(0)->setState(1, 0);
  EXPECT_EQ(editor->collection()->flags, 0x0Bu);
  EXPECT_TRUE(editor->isDirty());
}

TEST_F(X256EditTest, OpenBitmapWindowsForbidTheOptimiseCommandsAndTheCrop) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  X256BitmapBrowser* page = editor->bitmapBrowser();
  Bitmap* stand = editor->collection()->bitmap(0);
  page->openBitmapWindow(stand);
  page->openBitmapWindow(stand);  // raised, not opened twice
  ASSERT_EQ(page->openWindows().size(), 1u);
  EXPECT_EQ(page->openWindows()[0]->clientWidth(), 250);
  EXPECT_EQ(editor->optimizeEdit()->allowed(), 0);
  answers.push_back({0});
  editor->optimizeEdit()->onButton(kOptimizeDeleteUnused);
  EXPECT_EQ(boxes.back(),
            "|Please close all bitmap, sequence and sequence edit windows before performing optimizations.|OK");
  EXPECT_EQ(editor->collection()->bitmapCount(), 6u);
  answers.push_back({0});  // "Crop"
  answers.push_back({0});  // the error
  page->cropBitmaps({stand}, "the selected");
  EXPECT_EQ(boxes.back(), "Error|The bitmap \"stand\" is currently open. Please close it before cropping.|OK");
  EXPECT_EQ(stand->width, 12);
  EXPECT_FALSE(editor->isDirty());
  page->openWindows()[0]->close();
  flush();
  EXPECT_EQ(editor->optimizeEdit()->allowed(), 1);
  answers.push_back({0});
  editor->optimizeEdit()->onButton(kOptimizeDeleteUnused);
  EXPECT_EQ(boxes.back(), "|1 unused bitmap was removed.|OK");
  EXPECT_EQ(editor->collection()->bitmapCount(), 5u);
  EXPECT_EQ(page->rows().size(), 4u) << "the page was rebuilt";
  EXPECT_TRUE(editor->isDirty());
}

TEST_F(X256EditTest, BadImageFilesChangeNothing) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  const fixture::Bytes before = readFile(path);
  // A truncated PNG and a text file named as one.
  ASSERT_EQ(std::system(("convert -size 4x4 xc:red PNG8:'" + game + "good.png' && head -c 60 '" + game +
                         "good.png' > '" + game + "cut.png' && echo hello > '" + game + "text.png'")
                            .c_str()),
            0);
  script({game + "good.png\t" + game + "cut.png"});
  answers.push_back({0});
  editor->bitmapBrowser()->addFromFiles();
  EXPECT_EQ(boxes.back().substr(0, 16), "Error|'cut.png':") << boxes.back();
  EXPECT_EQ(editor->collection()->bitmapCount(), 6u) << "the good file is not added either";
  script({game + "text.png"});
  answers.push_back({0});
  editor->bitmapBrowser()->addFromPlate();
  EXPECT_EQ(boxes.back(), "Error|'text.png': The file is not of the right format.|OK");
  // Replacing three bitmaps by order with two files is refused before loading.
  script({game + "good.png\t" + game + "cut.png\toption0=0"});
  answers.push_back({0});
  std::vector<Bitmap*> three = {editor->collection()->bitmap(0), editor->collection()->bitmap(1),
                                editor->collection()->bitmap(2)};
  editor->bitmapBrowser()->replaceBitmaps(three, 0);
  EXPECT_EQ(boxes.back(), "Error|2 bitmaps were selected, expected at least 3|OK");
  EXPECT_EQ(editor->collection()->bitmapCount(), 6u);
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(readFile(path), before);
}

TEST_F(X256EditTest, ColourTablesGoOutAndComeBackAsActFiles) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  // Saving writes all 256 entries (768 bytes).
  script({game + "saved.act"});
  editor->colorTableEdit()->runCommand(kColorTableSave);
  const fixture::Bytes saved = readFile(game + "saved.act");
  ASSERT_EQ(saved.size(), 768u);
  EXPECT_EQ(saved[3 * 7], 7);
  EXPECT_EQ(saved[3 * 7 + 1], 255 - 7);
  EXPECT_FALSE(editor->isDirty());
  // A file that states 16 colours: the rest of the table becomes black.
  fixture::Bytes act(772, 0);
  for (int i = 0; i < 16; ++i) act[3 * i] = 200, act[3 * i + 1] = static_cast<uint8_t>(i), act[3 * i + 2] = 9;
  act[768] = 0, act[769] = 16, act[770] = 0xFF, act[771] = 0xFF;
  fixture::WriteFile(game + "sixteen.act", act);
  script({game + "sixteen.act"});
  editor->colorTableEdit()->runCommand(kColorTableLoad);
  const ColorTable& t = editor->collection()->colorTable();
  EXPECT_EQ(t.entries[15].red, 200);
  EXPECT_EQ(t.entries[15].green, 15);
  EXPECT_EQ(t.entries[16].red, 0);
  EXPECT_EQ(t.entries[255].green, 0);
  EXPECT_TRUE(editor->isDirty());
  // A file too short to be a colour table leaves the table as it was.
  fixture::WriteFile(game + "short.act", fixture::Bytes(100, 1));
  script({game + "short.act"});
  answers.push_back({0});
  editor->colorTableEdit()->runCommand(kColorTableLoad);
  EXPECT_EQ(boxes.back().substr(0, 6), "Error|");
  EXPECT_EQ(editor->collection()->colorTable().entries[15].red, 200);
}

TEST_F(X256EditTest, HueChangesAreDuplicatedNextToTheirSourceAndNotDeletedWhileOpen) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  X256HueBrowser* page = editor->hueBrowser();
  Collection* c = editor->collection();
  page->selectItem(page->firstItem(), 0);
  page->runCommand(kHueDuplicate);
  ASSERT_EQ(c->hueChangeCount(), 3u);
  EXPECT_STREQ(c->hueChange(1)->name, "Team Red copy");
  EXPECT_EQ(c->hueChange(1)->startHue, c->hueChange(0)->startHue);
  EXPECT_STREQ(c->hueChange(2)->name, "Team Blue");
  EXPECT_TRUE(editor->isDirty());
  // Open the copy, then try to delete it.
  page->openHueEdit(page->findItemByUserData(c->hueChange(1), nullptr));
  ASSERT_EQ(page->openEditors().size(), 1u);
  page->deselectAllExcept(nullptr);
  page->selectItem(page->findItemByUserData(c->hueChange(1), nullptr), 0);
  answers.push_back({0});
  page->deleteSelected();
  EXPECT_EQ(boxes.back(), "Error|The hue change \"Team Red copy\" is currently open. Please close it before deleting.|OK");
  EXPECT_EQ(c->hueChangeCount(), 3u);
  page->openEditors()[0]->close();
  flush();
  EXPECT_TRUE(page->openEditors().empty());
  page->selectItem(page->findItemByUserData(c->hueChange(1), nullptr), 0);
  answers.push_back({0});
  page->deleteSelected();
  EXPECT_EQ(boxes.back(), "|Are you sure you want to remove the selected hue change?|Delete,Cancel");
  ASSERT_EQ(c->hueChangeCount(), 2u);
  EXPECT_STREQ(c->hueChange(1)->name, "Team Blue");
}

TEST_F(X256EditTest, BitmapsExportedByNameComeBackByName) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  X256BitmapBrowser* page = editor->bitmapBrowser();
  Collection* c = editor->collection();
  std::filesystem::create_directories(game + "out");
  // Two bitmaps named alike cannot be exported by name.
  std::strcpy(c->bitmap(1)->name, "twin");
  std::strcpy(c->bitmap(2)->name, "twin");
  script({game + "out/\toption0=1\toption1=1"});
  answers.push_back({0});
  page->exportBitmaps({c->bitmap(1), c->bitmap(2)}, 0);
  EXPECT_EQ(boxes.back(),
            "Error|Export by name is not possible because two or more of the selected bitmaps share the same name. "
            "Running the auto-rename function may be useful.|OK");
  EXPECT_TRUE(listFolder(game + "out").empty());
  std::strcpy(c->bitmap(2)->name, "walk b");
  // By name, as PNG; the mode is remembered for the import dialog.
  script({game + "out/\toption0=1\toption1=1"});
  page->exportBitmaps({c->bitmap(0), c->bitmap(1), c->bitmap(2)}, 0);
  EXPECT_EQ(listFolder(game + "out"), (std::vector<std::string>{"stand.png", "twin.png", "walk b.png"}));
  // Replaced by name from files given in another order, one of them extra.
  Bitmap* oldStand = c->bitmap(0);
  std::vector<uint8_t> standPixels;
  ASSERT_TRUE(oldStand->decodePixels(&standPixels));
  fixture::WriteFile(game + "out/extra.png", readFile(game + "out/stand.png"));
  script({game + "out/walk b.png\t" + game + "out/extra.png\t" + game + "out/stand.png\t" + game + "out/twin.png"});
  page->replaceBitmaps({c->bitmap(0), c->bitmap(1), c->bitmap(2)}, 0);
  EXPECT_NE(c->bitmap(0), oldStand) << "a new bitmap in the old one's place";
  EXPECT_STREQ(c->bitmap(0)->name, "stand");
  EXPECT_EQ(c->sequence(1)->cellBitmap(0, 0), c->bitmap(0)) << "the cell follows the replacement";
  std::vector<uint8_t> back;
  ASSERT_TRUE(c->bitmap(0)->decodePixels(&back));
  EXPECT_EQ(back, standPixels);
  EXPECT_EQ(c->bitmapCount(), 6u);
  EXPECT_TRUE(editor->isDirty());
}

TEST_F(X256EditTest, UncropTakesASizeFrom1To4096) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  Bitmap* b = editor->collection()->bitmap(0);
  for (const char* text : {"0", "5000", "abc"}) {
    answers.push_back({0, text});
    answers.push_back({0});
    editor->bitmapBrowser()->uncropBitmaps({b});
    EXPECT_EQ(boxes.back(), "Error|Invalid size for uncropping.|OK") << text;
  }
  answers.push_back({1, "20"});  // Cancel
  editor->bitmapBrowser()->uncropBitmaps({b});
  EXPECT_EQ(b->width, 12);
  EXPECT_FALSE(editor->isDirty());
  answers.push_back({0, "20"});
  editor->bitmapBrowser()->uncropBitmaps({b});
  EXPECT_EQ(b->width, 20);
  EXPECT_EQ(b->height, 20);
  EXPECT_TRUE(editor->isDirty());
}

TEST_F(X256EditTest, ShadowsComeFromGreyImages) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  // A 3 x 1 grey image: black, mid grey, white.
  ASSERT_EQ(std::system(("convert -size 1x1 xc:black xc:'gray(50%)' xc:white +append -depth 8 -type Grayscale '" +
                         game + "soft.png'")
                            .c_str()),
            0);
  script({game + "soft.png"});
  editor->shadowBrowser()->addFromFiles();
  Collection* c = editor->collection();
  ASSERT_EQ(c->bitmapCount(), 7u);
  Bitmap* shadow = c->bitmap(6);
  EXPECT_STREQ(shadow->name, "soft");
  EXPECT_TRUE(shadow->flags & kBitmapGrey);
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(shadow->decodePixels(&pixels));
  ASSERT_EQ(pixels.size(), 6u);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[2], 255);
  EXPECT_NEAR(pixels[3], 128, 1);
  EXPECT_EQ(pixels[5], 255);
  EXPECT_EQ(editor->shadowBrowser()->rows().size(), 2u);
  EXPECT_EQ(editor->bitmapBrowser()->rows().size(), 5u);
}

}  // namespace
