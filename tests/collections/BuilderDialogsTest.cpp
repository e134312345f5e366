// The two builder dialogs on the toolkit's headless set-up: their checks and
// messages in order, the preferences they keep, the questions before a
// collection is replaced, and that a refused or failed run leaves the tag
// files as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuilderTestSupport.h"
#include "ToolkitTestSupport.h"
#include "codexui/CodexGroupBox.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "collections/AutoCollectionDialog.h"
#include "collections/AutoUpResDialog.h"
#include "collectiondata/BuildCollection.h"
#include "collectiondata/SequenceSettings.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "images/CollectionRecords.h"
#include "toolkit/Button.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/TextBox.h"

using namespace tk;

namespace {

namespace fs = std::filesystem;


// Each test gets its own root under TempDir, named after the test. The root holds a local folder
// for written tags, a "Hop(1,1)" folder with one 8 x 8 render, and "nothing/Bad(2,1)", whose only
// PNG is text so that a build from it fails. Log lines and message boxes are recorded, and every
// box is answered with answer_.
class BuilderDialogs : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick convert is needed";
    root_ = testing::TempDir() + "/dialogs-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Removing the root first stops files from an earlier run turning a build into a replacement.
    fs::remove_all(root_);
    fs::create_directories(root_ + "local");
    fs::create_directories(root_ + "renders/Hop(1,1)");
    // The +antialias option keeps the rectangle's edges fully opaque.
    ASSERT_EQ(std::system(("convert -size 8x8 xc:none +antialias -fill 'rgb(200,40,40)' -draw 'rectangle 2,2 5,6' "
                           "PNG32:'" + root_ + "renders/Hop(1,1)/h.png'").c_str()),
              0);
    fs::create_directories(root_ + "nothing/Bad(2,1)");
    std::ofstream(root_ + "nothing/Bad(2,1)/x.png") << "not an image";
    // New tags are written under this folder, which is why HopperPath looks in local/collections.
    SetLocalFolder(root_ + "local/");
    previous_ = SetLogSink([this](int, const std::string& channel, const std::string& text) {
      logged_.push_back(channel + ": " + text);
    });
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& request) {
      boxes_.push_back(request.title + "/" + request.text);
      return answer_;
    });
  }
  // The box hook and the log sink are restored before the toolkit's own tear-down runs.
  void TearDown() override {
    SetMessageBoxAnswerHook(nullptr);
    SetLogSink(previous_);
    DropLocalSources();
    ClearLocalWatcher();
    ToolkitTest::TearDown();
  }
  // A collection "Hopper" 'Hopp' built from the renders.
  Tag* BuildHopper() {
    TagHeader header;
    Tag* tag = CreateTag(CollectionLayout::kGroup, MakeFourCC("Hopp"), "Hopper", &header, false);
    EXPECT_NE(tag, nullptr);
    // The zeros are the registration point. Because the tag is built into the local folder, the
    // high-res checks later refuse it.
    EXPECT_TRUE(BuildCollection(tag, &header, "Hopper", root_ + "renders", kViewsThenFrames, 0, 0, false));
    return tag;
  }
  std::string HopperPath() { return root_ + "local/collections/Hopper"; }

  std::string root_;
  std::vector<std::string> boxes_, logged_;
  int answer_ = 0;
  LogSink previous_;
};

// The checks run in the order folder, name, X, Y, and only the first failing one shows a box. Both
// 4096 and -4096 are accepted, while 4097 and -4097 are refused.
TEST_F(BuilderDialogs, StandardChecksComeInOrderWithTheirMessages) {
  struct Case {
    const char* folder;
    const char* name;
    const char* x;
    const char* y;
    const char* message;  // null: the checks pass
  };
  const std::string renders = root_ + "renders";
  const Case cases[] = {
      {"", "Hopper", "0", "0", "Specified folder not found."},
      {"/no/such/folder", "Hopper", "0", "0", "Specified folder not found."},
      {renders.c_str(), "", "0", "0", "The name field is invalid."},
      {renders.c_str(), "Hopper", "4097", "0", "The Reg Point X value is invalid."},
      {renders.c_str(), "Hopper", "0", "-4097", "The Reg Point Y value is invalid."},
      {renders.c_str(), "Hopper", "4096", "-4096", nullptr},
      {renders.c_str(), "Hopper", "", "", nullptr},  // empty fields count as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "|" + c.name + "|" + c.x + "|" + c.y);
    boxes_.clear();
    AutoCollectionDialog* dialog = new AutoCollectionDialog;
    dialog->folderField->setContents(c.folder);
    dialog->nameField->setContents(c.name);
    dialog->regXField->setContents(c.x);
    dialog->regYField->setContents(c.y);
    const bool accepted = dialog->accept();
    if (c.message) {
      EXPECT_FALSE(accepted);
      EXPECT_EQ(boxes_, (std::vector<std::string>{std::string("Error/") + c.message}));
    } else {
      EXPECT_TRUE(accepted);
      EXPECT_TRUE(boxes_.empty()) << boxes_[0];
      EXPECT_TRUE(fs::exists(HopperPath()));
    }
    dialog->close();
    step();
    // Removing Hopper after each case keeps the next accepted case from meeting the overwrite
    // question.
    DeleteTag(FindTag(CollectionLayout::kGroup, TagIdFromName("Hopper")));
  }
}

// Accepting stores each field under an "AutoCollectionDialog." preference, with check boxes as
// numbers, and a new dialog starts from those values. InvertAlphas is saved as 0 even though it is
// never touched.
TEST_F(BuilderDialogs, StandardFieldsAreKeptAndComeBack) {
  AutoCollectionDialog* dialog = new AutoCollectionDialog;
  EXPECT_STREQ(dialog->getText(), "Build Standard Collection");
  EXPECT_STREQ(dialog->className(), "DialogWindow");
  dialog->folderField->setContents((root_ + "renders").c_str());
  dialog->nameField->setContents("Keep Me");
  dialog->tagidField->setContents("ab");
  dialog->regXField->setContents("12");
  dialog->regYField->setContents("-7");
  dialog->framesThenViewsBox->setState(kButtonOn, 1);
  ASSERT_TRUE(dialog->accept());
  dialog->close();
  step();
  int32_t value = 0;
  std::string text;
  EXPECT_TRUE(GetPrefString("AutoCollectionDialog.Name", &text) && text == "Keep Me");
  EXPECT_TRUE(GetPrefString("AutoCollectionDialog.Tagid", &text) && text == "ab");
  EXPECT_TRUE(GetPrefString("AutoCollectionDialog.RegX", &text) && text == "12");
  EXPECT_TRUE(GetPrefInt("AutoCollectionDialog.FramesThenViews", &value) && value == 1);
  EXPECT_TRUE(GetPrefInt("AutoCollectionDialog.InvertAlphas", &value) && value == 0);
  // The tag id "ab" names the new collection's tag.
  Tag* tag = FindTag(CollectionLayout::kGroup, ParseFourCC("ab"));
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(TagHasLocalFile(tag));

  AutoCollectionDialog* again = new AutoCollectionDialog;
  std::string name, y;
  again->nameField->getContents(&name);
  again->regYField->getContents(&y);
  EXPECT_EQ(name, "Keep Me");
  EXPECT_EQ(y, "-7");
  EXPECT_EQ(again->framesThenViewsBox->state, kButtonOn);
  again->close();
  step();
}

// The id question comes before the name question, and a decline stops at once. Agreeing to both
// over the "nothing" folder reaches a failed build. The old file stays byte for byte in every
// case.
TEST_F(BuilderDialogs, AReplacedCollectionSurvivesADeclineAndAFailedBuild) {
  Tag* tag = BuildHopper();
  ASSERT_NE(tag, nullptr);
  const std::string before = ReadFileBytes(HopperPath());
  struct Case {
    const char* what;
    const char* folder;
    const char* tagid;
    int answer;  // 0 Overwrite, 1 Don't Overwrite
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"same id, declined", "renders", "Hopp", 1,
       {"Overwrite Tag?/Another collection with the same tagid exists in the local folder. Do you want to replace "
        "it?"}},
      {"same name, declined", "renders", "", 1,
       {"Overwrite Tag?/Another collection with the same name already exists in the local folder. Do you want to "
        "replace it?"}},
      {"same name and id, nothing to build", "nothing", "Hopp", 0,
       {"Overwrite Tag?/Another collection with the same tagid exists in the local folder. Do you want to replace "
        "it?",
        "Overwrite Tag?/Another collection with the same name already exists in the local folder. Do you want to "
        "replace it?",
        "Error/Failed to create the new collection."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    answer_ = c.answer;
    AutoCollectionDialog* dialog = new AutoCollectionDialog;
    dialog->folderField->setContents((root_ + c.folder).c_str());
    dialog->nameField->setContents("Hopper");
    dialog->tagidField->setContents(c.tagid);
    EXPECT_FALSE(dialog->accept());
    EXPECT_EQ(boxes_, c.boxes);
    // After every case, both the old collection's bytes and its tag's local file are checked.
    EXPECT_EQ(ReadFileBytes(HopperPath()), before);
    EXPECT_TRUE(TagHasLocalFile(FindTag(CollectionLayout::kGroup, MakeFourCC("Hopp"))));
    dialog->close();
    step();
  }
  // Agreed and built: the file is replaced in place under its id.
  boxes_.clear();
  answer_ = 0;
  // A different colour and rectangle make the rebuilt file's bytes differ from the saved ones.
  fs::create_directories(root_ + "renders/Hop(1,1)/");
  ASSERT_EQ(std::system(("convert -size 8x8 xc:none +antialias -fill 'rgb(20,40,200)' -draw 'rectangle 1,1 5,6' "
                         "PNG32:'" + root_ + "renders/Hop(1,1)/h.png'").c_str()),
            0);
  AutoCollectionDialog* dialog = new AutoCollectionDialog;
  dialog->folderField->setContents((root_ + "renders").c_str());
  dialog->nameField->setContents("Hopper");
  // An empty tag id with the same name replaces the file in place and keeps the same Tag object
  // under "Hopp".
  dialog->tagidField->setContents("");
  EXPECT_TRUE(dialog->accept());
  EXPECT_NE(ReadFileBytes(HopperPath()), before);
  EXPECT_EQ(FindTag(CollectionLayout::kGroup, MakeFourCC("Hopp")), tag);
  EXPECT_TRUE(TagHasLocalFile(tag));
  dialog->close();
  step();
}

// The checks run in the order collection, folder, scale, object scale, tolerance. Scale 0 and
// 32.5, object scale 0 and 33, and tolerance -1 are refused. With every field valid, a collection
// from the local folder is still refused, so Hopper's file never changes.
TEST_F(BuilderDialogs, HighResChecksComeInOrderWithTheirMessages) {
  Tag* tag = BuildHopper();
  ASSERT_NE(tag, nullptr);
  const std::string before = ReadFileBytes(HopperPath());
  struct Case {
    bool choose;
    const char* folder;
    const char* scale;
    const char* objectScale;
    const char* tolerance;
    const char* message;
  };
  const std::string renders = root_ + "renders";
  const Case cases[] = {
      {false, renders.c_str(), "2", "1", "0.05", "You must choose a collection."},
      {true, "/no/such/folder", "2", "1", "0.05", "Specified folder not found."},
      {true, renders.c_str(), "0", "1", "0.05", "Invalid scale."},
      {true, renders.c_str(), "32.5", "1", "0.05", "Invalid scale."},
      {true, renders.c_str(), "2", "0", "0.05", "Invalid object scale."},
      {true, renders.c_str(), "2", "33", "0.05", "Invalid object scale."},
      {true, renders.c_str(), "2", "1", "-1", "Invalid tolerance."},
      {true, renders.c_str(), "2", "1", "0.05", "Cannot Up-Res a collection from the local folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes_.clear();
    AutoUpResDialog* dialog = new AutoUpResDialog;
    EXPECT_STREQ(dialog->getText(), "Build High-Res Collection");
    // Cases with choose false leave the box empty, which makes the collection check the first to
    // fail.
    if (c.choose) dialog->collectionBox->selectTagId(static_cast<int32_t>(MakeFourCC("Hopp")));
    dialog->folderField->setContents(c.folder);
    dialog->scaleField->setContents(c.scale);
    dialog->objectScaleField->setContents(c.objectScale);
    dialog->toleranceField->setContents(c.tolerance);
    EXPECT_FALSE(dialog->accept());
    EXPECT_EQ(boxes_, (std::vector<std::string>{std::string("Error/") + c.message}));
    dialog->close();
    step();
  }
  EXPECT_EQ(ReadFileBytes(HopperPath()), before);
}

// The fields open at 2, 0.05 and 1. persist(true) saves them, with the collection stored as its
// tag id text and the preserve-alignment box stored under "AlignGlobally". A new dialog then
// selects the same tag again.
TEST_F(BuilderDialogs, HighResFieldsStartAtTheirNumbersAndComeBack) {
  Tag* tag = BuildHopper();
  ASSERT_NE(tag, nullptr);
  AutoUpResDialog* dialog = new AutoUpResDialog;
  float value = 0;
  EXPECT_TRUE(dialog->scaleField->getReal(&value) && value == 2.0f);
  EXPECT_TRUE(dialog->toleranceField->getReal(&value) && value == 0.05f);
  EXPECT_TRUE(dialog->objectScaleField->getReal(&value) && value == 1.0f);
  dialog->collectionBox->selectTagId(static_cast<int32_t>(MakeFourCC("Hopp")));
  dialog->scaleField->setContents("3");
  dialog->preserveAlignmentBox->setState(kButtonOn, 1);
  dialog->persist(true);
  dialog->close();
  step();
  std::string text;
  int32_t state = 0;
  EXPECT_TRUE(GetPrefString("AutoUpResDialog.Collection", &text) && text == "Hopp");
  EXPECT_TRUE(GetPrefString("AutoUpResDialog.Scale", &text) && text == "3");
  EXPECT_TRUE(GetPrefInt("AutoUpResDialog.AlignGlobally", &state) && state == 1);
  AutoUpResDialog* again = new AutoUpResDialog;
  EXPECT_EQ(again->collectionBox->selectedTag(), tag);
  EXPECT_TRUE(again->scaleField->getReal(&value) && value == 3.0f);
  again->close();
  step();
}

TEST_F(BuilderDialogs, CreateMakesOneFolderPerSequenceWhereTheUserChooses) {
  Tag* tag = BuildHopper();
  ASSERT_NE(tag, nullptr);
  // Clearing both preferences makes the new dialog start with no collection and no folder.
  SetPrefString("AutoUpResDialog.Collection", "");  // nothing chosen before
  SetPrefString("AutoUpResDialog.HighResPath", "");
  AutoUpResDialog* dialog = new AutoUpResDialog;
  dialog->createFolders();
  // With no collection chosen, createFolders only shows this error box.
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Error/You must pick a collection first."}));
  dialog->collectionBox->selectTagId(static_cast<int32_t>(MakeFourCC("Hopp")));
  const std::string answers = root_ + "answers.txt";
  // The answers file's one line names root_/high/ as the folder the chooser returns.
  std::ofstream(answers) << root_ << "high/\n";
  fs::create_directories(root_ + "high");
  const char* mode = std::getenv("VARN_DIALOGS");
  const std::string previous = mode ? mode : "";
  // Setting VARN_DIALOGS to "script:" plus the file's path makes the dialogs take their answers
  // from that file; the old value is put back right after.
  setenv("VARN_DIALOGS", ("script:" + answers).c_str(), 1);
  dialog->createFolders();
  if (mode) setenv("VARN_DIALOGS", previous.c_str(), 1);
  else unsetenv("VARN_DIALOGS");
  // The folders are made as the chosen folder, then the collection's name, then one folder per
  // sequence.
  EXPECT_TRUE(fs::is_directory(root_ + "high/Hopper/Hop"));
  std::string folder;
  dialog->folderField->getContents(&folder);
  EXPECT_EQ(folder, "");  // the field is not changed
  dialog->close();
  step();
}

}  // namespace
