// The collection editor on the headless window system: the new collection
// command, the colour-map and broken-body refusals, the tabs, the dirty
// rules, the optimise permission and the open-window rule, and bad image
// files given to the import commands.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../images/CollectionFixture.h"
#include "EditorTestSupport.h"
#include "../collectiondata/X256Fixture.h"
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
#include "collections/X256SequenceBrowser.h"
#include "collections/X256SequenceEdit.h"
#include "collections/X256SequenceFrameEdit.h"
#include "collections/X256SequenceFrameView.h"
#include "collectiondata/FrameViewGeometry.h"
#include "imageui/BitmapDDData.h"
#include "toolkit/GridWindow.h"
#include "toolkit/TextBox.h"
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
    RegisterTagEditors();
    RegisterCollectionEditors();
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

// Lost bitmaps open as boards of 66,608 bytes each, up to 64 MiB of boards
// in all whatever the size of the file.
TEST_F(X256EditTest, UnreadableBitmapsOpenAsBoardsUpTo64MiBOfThem) {
  // 11 lost bitmaps in a file of 3,872 bytes open, and save as boards.
  X256Edit* editor = open(UnreadableBitmapsBody(11), 6);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(editor->collection()->bitmapCount(), 11u);
  answers.push_back({0, "300"});  // an edit, so that Ctrl+S saves
  editor->bitmapBrowser()->uncropBitmaps({editor->collection()->bitmap(0)});
  ASSERT_TRUE(editor->isDirty());
  pressCtrlS();
  ASSERT_FALSE(editor->isDirty()) << "Ctrl+S saved";
  const fixture::Bytes saved = readFile(path);
  Collection back;
  ASSERT_EQ(back.readBody(saved.data() + 64, saved.size() - 64, "Knight", 6, true), CollectionError::kNone);
  ASSERT_EQ(back.bitmapCount(), 11u);
  EXPECT_EQ(back.unreadableBitmapCount(), 0u);
  EXPECT_EQ(back.bitmap(0)->width, 300);
  EXPECT_EQ(back.bitmap(10)->width, 256);
  editor->close();
  flush();
  boxes.clear();

  // 1024 lost bitmaps in a file padded to 2.2 MB: their boards would take
  // 68 MB.
  const fixture::Bytes body = UnreadableBitmapsBody(1024, 2200000);
  answers.push_back({0});
  answers.push_back({0});
  EXPECT_EQ(open(body, 6), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Error|'Knight': 1024 of its bitmaps cannot be read, and the boards that would replace them "
                       "would take more than 64 MB.|OK",
                       "Error|The tag could not be loaded.|OK"}));
  EXPECT_EQ(readFile(path).size(), 64u + body.size()) << "nothing on disk changes";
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

// A full disk (a file-size limit here): a bitmap and a plate that cannot be
// written keep the old files byte for byte, and the boxes name the files and
// the reason.
TEST_F(X256EditTest, ImageExportsThatCannotBeWrittenKeepTheOldFilesAndSayWhy) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  X256BitmapBrowser* page = editor->bitmapBrowser();
  Collection* c = editor->collection();
  const std::string bitmap = game + "bitmap.png", plate = game + "plate.png";
  fixture::WriteFile(bitmap, fixture::Text("old bitmap"));
  fixture::WriteFile(plate, fixture::Text("old plate"));
  answers.push_back({0});
  answers.push_back({0});
  script({bitmap + "\tfilter=1", plate + "\tfilter=1"});  // written before the limit
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {16, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  page->exportBitmaps({c->bitmap(0)}, 0);
  page->exportPlate({c->bitmap(0), c->bitmap(1)}, 0);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  const std::string reason = std::strerror(EFBIG);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Error|The image file could not be written:\n'" + bitmap + "': " + reason + "|OK",
                       "Error|The plate could not be written.\n'" + plate + "': " + reason + "|OK"}));
  EXPECT_EQ(readFile(bitmap), fixture::Text("old bitmap"));
  EXPECT_EQ(readFile(plate), fixture::Text("old plate"));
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

// ---- the sequence pages ------------------------------------------------------------------

TEST_F(X256EditTest, SequencesAreDuplicatedDeeplyAndNotDeletedWhileShown) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  X256SequenceBrowser* page = editor->sequenceBrowser();
  Collection* c = editor->collection();
  Sequence* walk = c->sequence(0);
  walk->setExtents(1, 2, 3, 4);
  page->selectItem(page->firstItem(), 0);
  page->runCommand(kSequenceDuplicate);
  ASSERT_EQ(c->sequenceCount(), 3u);
  Sequence* copy = c->sequence(1);
  EXPECT_STREQ(copy->name, "Walk copy");
  EXPECT_STREQ(c->sequence(2)->name, "Stand");
  EXPECT_EQ(page->selectedItem()->userData, copy) << "the copy is selected";
  ASSERT_EQ(copy->frameCount(), 3u);
  EXPECT_EQ(copy->cellBitmap(1, 0), walk->cellBitmap(1, 0)) << "bitmaps are shared";
  EXPECT_EQ(copy->frame(0).shadow.bitmap, walk->frame(0).shadow.bitmap);
  EXPECT_EQ(copy->extents[2], 3);
  copy->cell(0, 0).regX = 99;
  EXPECT_NE(walk->cell(0, 0).regX, 99) << "cells are the copy's own";
  EXPECT_TRUE(editor->isDirty());

  // A frame editor on the copy: its sequence editor's dimensions are locked,
  // and the copy cannot be deleted even after the sequence editor closed.
  X256SequenceEdit* sequenceEdit = page->openSequenceEditorFor(copy);
  EXPECT_TRUE(sequenceEdit->dimensionsEnabled());
  EXPECT_EQ(page->openSequenceEditorFor(copy), sequenceEdit) << "raised, not opened twice";
  page->openFrameEditor(copy, 0, 1);
  page->openFrameEditor(copy, 0, 1);
  ASSERT_EQ(page->openFrameEditorCount(), 1u);
  EXPECT_FALSE(sequenceEdit->dimensionsEnabled());
  EXPECT_EQ(editor->optimizeEdit()->allowed(), 0);
  sequenceEdit->close();
  flush();
  EXPECT_EQ(page->openSequenceEditorCount(), 0u);
  page->deselectAllExcept(nullptr);
  page->selectItem(page->findItemByUserData(copy, nullptr), 0);
  answers.push_back({0});
  page->deleteSelected();
  EXPECT_EQ(boxes.back(), "Error|The sequence \"Walk copy\" is currently open. Please close it before deleting.|OK");
  EXPECT_EQ(c->sequenceCount(), 3u);

  // Switching the frame editor to "Stand" unlocks the copy's new editor.
  sequenceEdit = page->openSequenceEditorFor(copy);
  EXPECT_FALSE(sequenceEdit->dimensionsEnabled()) << "locked when opened under a frame editor";
  X256SequenceFrameEdit* frameEdit = page->frameEditors()[0];
  frameEdit->switchSequence(2);
  EXPECT_EQ(frameEdit->sequence(), c->sequence(2));
  EXPECT_EQ(frameEdit->frame(), 0) << "frame 1 is lowered into the one-frame sequence";
  EXPECT_TRUE(sequenceEdit->dimensionsEnabled());
  frameEdit->close();
  sequenceEdit->close();
  flush();
  EXPECT_EQ(editor->optimizeEdit()->allowed(), 1);

  // Several rows: the question ends in "sequences".
  page->selectItem(page->findItemByUserData(copy, nullptr), 0);
  page->toggleItemSelection(page->findItemByUserData(c->sequence(2), nullptr));
  answers.push_back({0});
  page->deleteSelected();
  EXPECT_EQ(boxes.back(), "Confirm Delete|Are you sure you want to remove the selected sequences?|Delete,Cancel");
  ASSERT_EQ(c->sequenceCount(), 1u);
  EXPECT_STREQ(c->sequence(0)->name, "Walk");
}

TEST_F(X256EditTest, TheSequenceEditorsFieldsGridAndCellCommands) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  Collection* c = editor->collection();
  Sequence* walk = c->sequence(0);
  X256SequenceEdit* e = editor->sequenceBrowser()->openSequenceEditorFor(walk);
  EXPECT_STREQ(e->getText(), "Walk");
  ASSERT_EQ(e->grid()->columnCount(), 2);
  ASSERT_EQ(e->grid()->itemCount(), 6);
  EXPECT_STREQ(e->grid()->item(1)->label, "walk a");
  // Frames 0 is corrected to 1; then 4 frames by 8 views.
  e->framesField()->setContents("0");
  EXPECT_EQ(walk->frameCount(), 1u);
  int shown = 0;
  EXPECT_TRUE(e->framesField()->getInt(&shown));
  EXPECT_EQ(shown, 1);
  e->framesField()->setContents("4");
  e->viewsField()->setContents("8");
  EXPECT_EQ(walk->frameCount(), 4u);
  EXPECT_EQ(walk->viewCount(), 8u);
  EXPECT_EQ(e->grid()->columnCount(), 9);
  e->useMirroringBox()->setState(1, 0);
  EXPECT_EQ(walk->flags() & kSequenceMirrored, kSequenceMirrored);
  EXPECT_EQ(e->grid()->columnCount(), 6) << "Shadow and 0 to 180 degrees";
  EXPECT_EQ(e->grid()->itemCount(), 24);
  // Sound tags: four characters, empty is none.
  e->firstSoundField()->setContents("step");
  EXPECT_EQ(walk->header.firstSoundTag, MakeFourCC("step"));
  e->firstSoundField()->setContents("");
  EXPECT_EQ(walk->header.firstSoundTag, 0xFFFFFFFFu);
  // Two cells, one mirrored: the box shows checked and unchecking clears both.
  walk->cell(1, 0).flags = 0x1;
  e->refresh();
  e->grid()->selectIndex(1 * 6 + 1);
  e->grid()->selectIndex(1 * 6 + 2);
  e->updateChecks();
  EXPECT_EQ(e->horzMirrorBox()->state, 1);
  e->horzMirrorBox()->setState(0, 0);
  EXPECT_EQ(walk->cell(1, 0).flags & 1, 0u);
  EXPECT_EQ(walk->cell(1, 1).flags & 1, 0u);
  // Delete empties the selected cells; the bitmaps stay in the collection.
  walk->cell(1, 0).bitmap = c->bitmap(0);
  walk->cell(1, 0).bitmapIndex = 0;
  e->refresh();
  e->deleteSelected();
  EXPECT_EQ(walk->cellBitmap(1, 0), nullptr);
  EXPECT_EQ(walk->cell(1, 0).bitmapIndex, -1);
  EXPECT_STREQ(e->grid()->item(1 * 6 + 1)->label, "<no bitmap>");
  EXPECT_EQ(c->bitmapCount(), 6u);
  EXPECT_TRUE(editor->isDirty());
}

TEST_F(X256EditTest, SequenceImportsCheckTheirFilesAndPlatesRoundTrip) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  Collection* c = editor->collection();
  Sequence* s = c->addSequence("Run");
  s->setDimensions(3, 2);
  X256SequenceEdit* e = editor->sequenceBrowser()->openSequenceEditorFor(s);
  ASSERT_EQ(std::system(("cd '" + game + "' && for i in 1 2 3 4 5 6; do convert -size 3x2 xc:\"rgb($((40*i)),$((255-40*i)),$((20*i)))\" "
                         "PNG8:f$i.png; done && echo no > broken.png").c_str()),
            0);
  auto files = [&](int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) line += (i > 1 ? "\t" : "") + game + "f" + std::to_string(i) + ".png";
    return line;
  };
  // Five files for six cells.
  script({files(5)});
  answers.push_back({0});
  e->importBitmaps(true);
  EXPECT_EQ(boxes.back(), "Error|5 bitmaps were seleced, expected 6|OK");
  EXPECT_EQ(c->bitmapCount(), 6u);
  // A broken file among six adds nothing.
  script({files(5) + "\t" + game + "broken.png"});
  answers.push_back({0});
  e->importBitmaps(true);
  EXPECT_EQ(c->bitmapCount(), 6u);
  EXPECT_EQ(s->cellBitmap(0, 0), nullptr);
  // Alphas need every cell assigned, before any dialog.
  answers.push_back({0});
  e->importAlphas(true);
  EXPECT_EQ(boxes.back().substr(0, 46), "Error|In order to replace alphas, every bitmap");
  // Frames, then views: files 1 and 2 go to view 0.
  script({files(6)});
  e->importBitmaps(false);
  ASSERT_EQ(c->bitmapCount(), 12u);
  EXPECT_STREQ(s->cellBitmap(0, 0)->name, "f1");
  EXPECT_STREQ(s->cellBitmap(1, 0)->name, "f2");
  EXPECT_STREQ(s->cellBitmap(0, 1)->name, "f3");
  EXPECT_STREQ(s->cellBitmap(1, 2)->name, "f6");
  EXPECT_EQ(s->cell(1, 2).bitmapIndex, 11);

  // A plate with an empty cell goes out, comes back and goes out the same.
  Bitmap* second = s->cellBitmap(0, 1);
  s->cell(0, 1).bitmap = nullptr;
  s->cell(0, 1).bitmapIndex = -1;
  script({game + "plate.png\tfilter=1"});
  ASSERT_TRUE(e->exportPlate(false));
  script({game + "plate.png"});
  ASSERT_TRUE(e->importPlate());
  EXPECT_EQ(c->bitmapCount(), 17u) << "five non-empty plate cells";
  EXPECT_EQ(s->cellBitmap(0, 1), nullptr) << "the empty plate cell leaves its cell empty";
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(s->cellBitmap(1, 2)->decodePixels(&a));
  ASSERT_TRUE(c->bitmap(11)->decodePixels(&b));
  EXPECT_EQ(a, b);
  script({game + "plate2.png\tfilter=1"});
  ASSERT_TRUE(e->exportPlate(false));
  EXPECT_EQ(readFile(game + "plate.png"), readFile(game + "plate2.png"));
  // A plate of the wrong count: the message; no bitmap added, no cell changed.
  s->cell(0, 1).bitmap = second;
  Bitmap* before = s->cellBitmap(0, 0);
  s->setDimensions(3, 1);
  e->refresh();
  script({game + "plate.png"});
  answers.push_back({0});
  EXPECT_FALSE(e->importPlate());
  EXPECT_EQ(boxes.back(), "Error|Invalid number of images in plate. It must contain exactly 3 images.|OK");
  EXPECT_EQ(c->bitmapCount(), 17u);
  EXPECT_EQ(s->cellBitmap(0, 0), before);
  // Export of files: one per cell with a bitmap, named by frame and view.
  s->cell(0, 2).bitmap = nullptr;
  std::filesystem::create_directories(game + "out");
  script({game + "out/\toption0=1"});
  e->exportBitmaps(false);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(game + "out")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Frame #00, view #00.png", "Frame #00, view #01.png"}));
}

TEST_F(X256EditTest, TheFrameEditorStepsWrapsAndMoves) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  Collection* c = editor->collection();
  Sequence* walk = c->sequence(0);
  editor->sequenceBrowser()->openFrameEditor(walk, 0, 2);
  X256SequenceFrameEdit* f = editor->sequenceBrowser()->frameEditors()[0];
  const std::string degree(1, static_cast<char>(161));
  EXPECT_EQ(std::string(f->getText()), "Walk (Frame 2 @ 0" + degree + ")");
  const Point before = f->frameView()->regPointPosition();
  f->setFrame(3);
  EXPECT_EQ(f->frame(), 0) << "past the last frame: the first";
  EXPECT_EQ(f->frameView()->regPointPosition(), before) << "the registration point stays in place";
  f->setFrame(-1);
  EXPECT_EQ(f->frame(), 2);
  EXPECT_FALSE(editor->isDirty()) << "stepping changes nothing";
  // Moves: the bitmap against its registration point; the dirty mark.
  const int16_t regX = walk->cell(2, 0).regX;
  f->frameView()->moveBy(1, 0, kMoveBitmap);
  f->emitChanged();
  EXPECT_EQ(walk->cell(2, 0).regX, regX - 1);
  EXPECT_TRUE(editor->isDirty());
  // Dragging the left edge of the box 10 pixels out grows the radius by 5.
  const FrameViewLayout l = f->frameView()->layout();
  const int32_t radius = walk->header.radius;
  const int y = (l.boxTop + l.boxBottom) / 2;
  f->frameView()->pressAt(l.boxLeft, y);
  ASSERT_EQ(f->frameView()->dragKind(), kViewDragLeft);
  f->frameView()->dragTo(l.boxLeft - 10, y, CapturePhase::Move);
  EXPECT_EQ(walk->header.radius, radius + 5 * 65536);
  f->frameView()->dragTo(l.boxLeft - 10, y, CapturePhase::Release);
  // Animation: "<" and ">" do not react while it runs.
  f->toggleAnimation();
  EXPECT_TRUE(f->animating());
  EXPECT_FALSE(f->frameView()->isEnabled());
  f->toggleAnimation();
  EXPECT_TRUE(f->frameView()->isEnabled());
}

namespace {

// What the saved file holds for one cell: its own fields and its
// high-resolution ones.
struct SavedCell {
  int bitmap, regX, regY;
  int highBitmap, highRegX, highRegY;
  uint32_t flags;
};

SavedCell SavedCellOf(const fixture::Bytes& file, uint32_t frame) {
  Collection back;
  EXPECT_GT(file.size(), 64u);
  const CollectionError e = back.readBody(file.data() + 64, file.size() - 64, "Knight", 0x0A, true);
  EXPECT_EQ(e, CollectionError::kNone);
  if (e != CollectionError::kNone || back.sequenceCount() == 0) return {};
  const FrameCell& c = back.sequence(0)->cell(frame, 0);
  return {c.bitmap ? back.indexOfBitmap(c.bitmap) : -1, c.regX, c.regY, c.highResBitmapIndex, c.highResRegX,
          c.highResRegY, c.flags};
}

}  // namespace

// Walk's frame 1 in the high-res fixture: its own bitmap 2 at (-4, 21), its
// alternative bitmap 0 at (101, 201).
TEST_F(X256EditTest, EditsOfHighResolutionCellsAreSavedOnTheSideShown) {
  ASSERT_EQ(std::system(("cd '" + game + "' && for i in 1 2 3; do "
                         "convert -size 3x2 xc:\"rgb($((40*i)),$((255-40*i)),$((20*i)))\" PNG8:f$i.png; done")
                            .c_str()),
            0);
  enum Path { kDelete, kMovePoint, kDrop, kImport };
  struct Case {
    const char* what;
    Path path;
    bool shown;
    int bitmap, regX, regY;  // the edited side afterwards
  };
  // Bitmap 7 is the second of the three imported files.
  const Case cases[] = {
      {"delete, alternatives shown", kDelete, true, -1, 101, 201},
      {"delete, hidden", kDelete, false, -1, -4, 21},
      {"point moved, alternatives shown", kMovePoint, true, 0, 100, 201},
      {"point moved, hidden", kMovePoint, false, 2, -5, 21},
      {"bitmap dropped, alternatives shown", kDrop, true, 1, 101, 201},
      {"bitmap dropped, hidden", kDrop, false, 1, -4, 21},
      {"sequence import, alternatives shown", kImport, true, 7, 101, 201},
      {"sequence import, hidden", kImport, false, 7, -4, 21},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    X256Edit* editor = open(x256fixture::CollectionBody(0x0A, true), 0x0A);
    ASSERT_NE(editor, nullptr);
    Collection* c = editor->collection();
    Sequence* walk = c->sequence(0);
    X256SequenceEdit* e = editor->sequenceBrowser()->openSequenceEditorFor(walk);
    const int columns = e->grid()->columnCount();
    if (!k.shown) editor->toggleHighResFrames();
    ASSERT_EQ(walk->cellBitmap(1, 0), c->bitmap(k.shown ? 0 : 2));
    EXPECT_STREQ(e->grid()->item(1 * columns + 1)->label, k.shown ? "stand" : "walk b") << "the grid names it";
    switch (k.path) {
      case kDelete:
        e->grid()->selectIndex(1 * columns + 1);
        e->deleteSelected();
        break;
      case kMovePoint: {
        editor->sequenceBrowser()->openFrameEditor(walk, 0, 1);
        X256SequenceFrameEdit* f = editor->sequenceBrowser()->frameEditors()[0];
        f->frameView()->moveBy(1, 0, kMoveBitmap);
        f->emitChanged();
        f->close();
        break;
      }
      case kDrop: {
        // From the Bitmaps page onto the cell, as the grid receives it.
        BitmapDDData item(kDragColorBitmap, c, c->bitmap(1), nullptr, nullptr);
        const Rect r = e->grid()->clientRect();
        bool dropped = false;
        for (int y = r.top; y < r.bottom && !dropped; y += 2)
          for (int x = r.left; x < r.right && !dropped; x += 2)
            if (e->grid()->itemAtPoint(Point{x, y}) == 1 * columns + 1)
              dropped = e->grid()->onDragDrop(Point{x, y}, DropPhase::Drop, &item) == 1;
        ASSERT_TRUE(dropped);
        break;
      }
      case kImport:
        script({game + "f1.png\t" + game + "f2.png\t" + game + "f3.png"});
        e->importBitmaps(true);
        ASSERT_EQ(c->bitmapCount(), 9u);
        EXPECT_STREQ(c->bitmap(7)->name, "f2");
        break;
    }
    e->close();
    flush();
    ASSERT_TRUE(editor->isDirty());
    pressCtrlS();
    ASSERT_FALSE(editor->isDirty()) << "Ctrl+S saved";
    // What is shown is left as it was by the save.
    EXPECT_EQ(walk->cellBitmap(1, 0), k.bitmap < 0 ? nullptr : c->bitmap(static_cast<uint32_t>(k.bitmap)));
    const SavedCell saved = SavedCellOf(readFile(path), 1);
    const SavedCell own{2, -4, 21, 0, 101, 201, 0x20};
    EXPECT_EQ(saved.flags & 0x20, 0x20u);
    if (k.shown) {
      EXPECT_EQ(saved.highBitmap, k.bitmap);
      EXPECT_EQ(saved.highRegX, k.regX);
      EXPECT_EQ(saved.highRegY, k.regY);
      EXPECT_EQ(saved.bitmap, own.bitmap);
      EXPECT_EQ(saved.regX, own.regX);
      EXPECT_EQ(saved.regY, own.regY);
    } else {
      EXPECT_EQ(saved.bitmap, k.bitmap);
      EXPECT_EQ(saved.regX, k.regX);
      EXPECT_EQ(saved.regY, k.regY);
      EXPECT_EQ(saved.highBitmap, own.highBitmap);
      EXPECT_EQ(saved.highRegX, own.highRegX);
      EXPECT_EQ(saved.highRegY, own.highRegY);
    }
    editor->close();
    flush();
  }
}

namespace {

// A collection of one cell with a high-resolution pair: its own bitmap
// "low" (11 x 9) at (16, 53) and the alternative "high" (21 x 17, scale
// 5.0) at (40, 60), key point (7, 9), with the given mirror bits. The
// opaque pixels of "low" lie inside margins of 1, 2, 3 and 4 pixels (left,
// top, right, bottom), those of "high" inside 3, 1, 5 and 2.
fixture::Bytes HighResolutionPairBody(uint32_t mirror) {
  Collection c;
  auto add = [&c](const char* name, int w, int h, int left, int top, int right, int bottom) {
    std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2, 0);
    for (int y = top; y < h - bottom; ++y) {
      for (int x = left; x < w - right; ++x) {
        pairs[(static_cast<size_t>(y) * w + x) * 2] = 255;
        pairs[(static_cast<size_t>(y) * w + x) * 2 + 1] = 20;
      }
    }
    return c.addBitmap(name, kBitmapRle, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
  };
  Bitmap* low = add("low", 11, 9, 1, 2, 3, 4);
  add("high", 21, 17, 3, 1, 5, 2);
  FrameCell& cell = c.addSequence("Walk")->cell(0, 0);
  cell.flags = 0x20 | mirror;
  cell.bitmap = low;
  cell.regX = 16;
  cell.regY = 53;
  cell.keyX = 7;
  cell.keyY = 9;
  cell.highResBitmapIndex = 1;
  cell.highResRegX = 40;
  cell.highResRegY = 60;
  cell.highResScale = 0x50000;
  fixture::Bytes body;
  EXPECT_EQ(c.writeBody(&body), CollectionError::kNone);
  return body;
}

}  // namespace

// A canvas change moves the point of every cell side that uses the bitmap,
// the side hidden as well as the side shown, by the mirror rule; the key
// point moves only with the bitmap shown. After loading, the alternatives
// are shown (the cell's own side hidden); Ctrl+T shows the own side.
TEST_F(X256EditTest, CropAndUncropMoveTheHiddenSideOfAHighResolutionCell) {
  enum Command { kCropAll, kUncropHidden };
  struct Case {
    const char* what;
    Command command;
    bool ownHidden;
    uint32_t mirror;
    int ownX, ownY, highX, highY, keyX, keyY;  // saved afterwards
  };
  const Case cases[] = {
      {"Crop All, own side hidden", kCropAll, true, 0, 15, 51, 37, 59, 4, 8},
      {"Crop All, own side hidden, mirrored", kCropAll, true, 3, 13, 49, 35, 58, 2, 7},
      {"Crop All, high side hidden", kCropAll, false, 0, 15, 51, 37, 59, 6, 7},
      {"Crop All, high side hidden, mirrored", kCropAll, false, 3, 13, 49, 35, 58, 4, 5},
      {"Uncrop to 24, own side hidden", kUncropHidden, true, 0, 22, 60, 40, 60, 7, 9},
      {"Uncrop to 24, own side hidden, mirrored", kUncropHidden, true, 3, 23, 61, 40, 60, 7, 9},
      {"Uncrop to 24, high side hidden", kUncropHidden, false, 0, 16, 53, 41, 63, 7, 9},
      {"Uncrop to 24, high side hidden, mirrored", kUncropHidden, false, 3, 16, 53, 42, 64, 7, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    X256Edit* editor = open(HighResolutionPairBody(k.mirror), 0x0A);
    ASSERT_NE(editor, nullptr);
    Collection* c = editor->collection();
    ASSERT_EQ(c->sequence(0)->cellBitmap(0, 0), c->bitmap(1)) << "the alternative is shown after loading";
    if (!k.ownHidden) editor->toggleHighResFrames();
    if (k.command == kCropAll) {
      answers.push_back({0});  // the report
      editor->optimizeEdit()->onButton(kOptimizeCropAll);
      EXPECT_EQ(boxes.back(), "|2 bitmaps were cropped (253 pixels removed).|OK");
    } else {
      answers.push_back({0, "24"});
      editor->bitmapBrowser()->uncropBitmaps({c->bitmap(k.ownHidden ? 0 : 1)});
    }
    ASSERT_TRUE(editor->isDirty());
    pressCtrlS();
    ASSERT_FALSE(editor->isDirty()) << "Ctrl+S saved";

    const fixture::Bytes file = readFile(path);
    ASSERT_GT(file.size(), 64u);
    Collection back;
    ASSERT_EQ(back.readBody(file.data() + 64, file.size() - 64, "Knight", 0x0A, true), CollectionError::kNone);
    ASSERT_EQ(back.bitmapCount(), 2u);
    if (k.command == kCropAll) {
      EXPECT_EQ(back.bitmap(0)->width, 7);
      EXPECT_EQ(back.bitmap(0)->height, 3);
      EXPECT_EQ(back.bitmap(1)->width, 13);
      EXPECT_EQ(back.bitmap(1)->height, 14);
    } else {
      EXPECT_EQ(back.bitmap(k.ownHidden ? 0 : 1)->width, 24);
      EXPECT_EQ(back.bitmap(k.ownHidden ? 1 : 0)->width, k.ownHidden ? 21 : 11);
    }
    const FrameCell& cell = back.sequence(0)->cell(0, 0);
    EXPECT_EQ(cell.flags & 0x23, 0x20 | k.mirror);
    EXPECT_EQ(cell.bitmap, back.bitmap(0));
    EXPECT_EQ(cell.regX, k.ownX);
    EXPECT_EQ(cell.regY, k.ownY);
    EXPECT_EQ(cell.highResBitmapIndex, 1);
    EXPECT_EQ(cell.highResRegX, k.highX);
    EXPECT_EQ(cell.highResRegY, k.highY);
    EXPECT_EQ(cell.keyX, k.keyX);
    EXPECT_EQ(cell.keyY, k.keyY);
    editor->close();
    flush();
  }
}

// A refused sequence import leaves the collection as it was: no bitmaps
// left behind, the colour table as before, nothing to save.
TEST_F(X256EditTest, ARefusedSequenceImportChangesNothing) {
  const fixture::Bytes body = x256fixture::CollectionBody(0x0A);
  X256Edit* editor = open(body, 0x0A);
  ASSERT_NE(editor, nullptr);
  Collection* c = editor->collection();
  const ColorTable table = c->colorTable();
  // f1 holds a colour of the table (entry 40); f2 256 colours it lacks, so
  // it asks to replace the table; f3 a colour that neither table holds, so
  // it asks again.
  ASSERT_EQ(std::system(("cd '" + game + "' && convert -size 3x2 xc:'rgb(40,215,20)' PNG8:f1.png && "
                         "convert -size 256x1 gradient:'rgb(0,0,7)-rgb(255,0,7)' PNG8:f2.png && "
                         "convert -size 3x2 xc:'rgb(4,5,6)' PNG8:f3.png").c_str()),
            0);
  Sequence* walk = c->sequence(0);
  X256SequenceEdit* e = editor->sequenceBrowser()->openSequenceEditorFor(walk);
  // Part-way: f2 replaces the table, f3's question is cancelled.
  script({game + "f1.png\t" + game + "f2.png\t" + game + "f3.png"});
  answers.push_back({0});
  answers.push_back({1});
  e->importBitmaps(true);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].substr(0, 25), "Overwrite Palette?|The co");
  EXPECT_EQ(boxes[1].substr(0, 25), "Overwrite Palette?|The co");
  EXPECT_EQ(c->bitmapCount(), 6u);
  EXPECT_EQ(std::memcmp(c->colorTable().bytes(), table.bytes(), ColorTable::kBytes), 0) << "the table as before";
  EXPECT_STREQ(walk->cellBitmap(0, 0)->name, "walk a");
  // A plate of Walk's three cells refused by the one-cell Stand.
  script({game + "walk plate.png\tfilter=1"});
  ASSERT_TRUE(e->exportPlate(false));
  e->close();
  X256SequenceEdit* stand = editor->sequenceBrowser()->openSequenceEditorFor(c->sequence(1));
  script({game + "walk plate.png"});
  answers.push_back({0});
  EXPECT_FALSE(stand->importPlate());
  EXPECT_EQ(boxes.back(), "Error|Invalid number of images in plate. It must contain exactly 1 images.|OK");
  EXPECT_EQ(c->bitmapCount(), 6u);
  EXPECT_STREQ(c->sequence(1)->cellBitmap(0, 0)->name, "stand");
  stand->close();
  flush();
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(editor->bitmapBrowser()->rows().size(), 5u);
  // Saved now, the collection comes back byte for byte.
  ASSERT_TRUE(editor->saveChanges());
  const fixture::Bytes saved = readFile(path);
  ASSERT_GT(saved.size(), 64u);
  EXPECT_TRUE(fixture::Bytes(saved.begin() + 64, saved.end()) == body);
}

namespace {

// The names of the bitmaps, sequences and hue changes in collection order.
std::string CollectionOrder(const Collection& c) {
  std::string out;
  for (uint32_t i = 0; i < c.bitmapCount(); ++i) out += std::string(c.bitmap(i)->name) + ",";
  out += "|";
  for (uint32_t i = 0; i < c.sequenceCount(); ++i) out += std::string(c.sequence(i)->name) + ",";
  out += "|";
  for (uint32_t i = 0; i < c.hueChangeCount(); ++i) out += std::string(c.hueChange(i)->name) + ",";
  return out;
}

// Screen point in the middle of visible row k of a list.
Point RowPoint(const ListWindow* list, int k) {
  const Rect r = list->clientRect();
  const int header = list->headerShown() ? list->rowHeight() : 0;
  return Point{r.left + 20, r.top + header + k * list->rowHeight() + list->rowHeight() / 2};
}

}  // namespace

// The bitmap table, the sequence list and the hue list move a row only while
// it is dragged with the button held: a click on a row, a move with no button
// and a click elsewhere leave the order and the changed mark alone; a real
// drag still moves the row.
TEST_F(X256EditTest, OnlyADragWithTheButtonHeldReordersTheCollectionLists) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  Collection* c = editor->collection();
  struct Case {
    const char* what;
    unsigned tab;
    ListWindow* list;
  };
  const Case cases[] = {
      {"bitmap table", 0, editor->bitmapBrowser()->table()},
      {"sequence list", 2, editor->sequenceBrowser()},
      {"hue list", 3, editor->hueBrowser()},
  };
  const std::string before = CollectionOrder(*c);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    editor->tabs()->selectTab(k.tab);
    step();
    ASSERT_FALSE(k.list->isHiddenInTree());
    ASSERT_GT(k.list->rowHeight(), 0);
    const Point first = RowPoint(k.list, 0);
    ASSERT_EQ(k.list->itemAtPoint(first), k.list->firstItem());
    idle(1);
    click(first.x, first.y);
    move(first.x, first.y + 40);
    step();
    EXPECT_EQ(GetCaptureWindow(), nullptr);
    idle(1);
    click(first.x, RowPoint(k.list, 1).y);
    EXPECT_EQ(CollectionOrder(*c), before);
    EXPECT_FALSE(editor->isDirty());
  }
  // Pressed, moved and released: the first hue change goes below the second.
  const Point first = RowPoint(editor->hueBrowser(), 0);
  idle(1);
  move(first.x, first.y);
  press();
  step();
  move(first.x, RowPoint(editor->hueBrowser(), 2).y);
  step();
  move(first.x, RowPoint(editor->hueBrowser(), 2).y + 1);
  step();
  release();
  step();
  EXPECT_STREQ(c->hueChange(0)->name, "Team Blue");
  EXPECT_TRUE(editor->isDirty());
}

// Double-clicking a bitmap row opens its window; resizing that window and
// then moving over the table and clicking a row reorders nothing.
TEST_F(X256EditTest, ResizingABitmapWindowOpenedFromTheTableReordersNothing) {
  X256Edit* editor = open(x256fixture::CollectionBody(0x0A), 0x0A);
  ASSERT_NE(editor, nullptr);
  Collection* c = editor->collection();
  X256BitmapBrowser* page = editor->bitmapBrowser();
  ListWindow* table = page->table();
  step();
  const std::string before = CollectionOrder(*c);
  const Point first = RowPoint(table, 0);
  ASSERT_EQ(table->itemAtPoint(first), table->firstItem());
  idle(1);
  move(first.x, first.y);
  press();
  release();
  press();
  release();
  step();
  ASSERT_EQ(page->openWindows().size(), 1u) << "the double click opened the bitmap's window";
  BitmapWindow* window = page->openWindows()[0];
  // The bottom right corner of its frame, dragged 30 pixels further out.
  const Rect frame = window->frameRect();
  const Point corner = {frame.right - 2, frame.bottom - 2};
  const Point size = window->clientSize();
  move(corner.x, corner.y);
  step();
  press();
  step();
  move(corner.x + 30, corner.y + 30);
  step();
  release();
  step();
  EXPECT_EQ(window->clientSize(), (Point{size.x + 30, size.y + 30})) << "resized";
  // Back over the table, and a click on another row.
  window->moveTo(600, 400);
  move(first.x, first.y + 40);
  step();
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  idle(1);
  click(first.x, RowPoint(table, 2).y);
  EXPECT_EQ(CollectionOrder(*c), before);
  EXPECT_FALSE(editor->isDirty());
}
