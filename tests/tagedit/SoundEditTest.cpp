// The sound viewer: its list, its export commands and that it never writes
// the tag.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../core/ScriptedFolderChooser.h"
#include "EditorTestSupport.h"
#include "../tagdata/SoundFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "core/FileTypes.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/SoundEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/Button.h"
#include "toolkit/ListWindow.h"

namespace {

constexpr uint32_t kSoun = MakeFourCC("soun");
constexpr uint32_t kSoundId = MakeFourCC("howl");

// SetUp registers the built-in editors and writes one local sound tag holding two sounds: a mono
// one of 10 packets, and a stereo one of 4 packets at rate 44100 << 16 whose name starts with
// "../". Polling once indexes the tag so FindTag can return it.
class SoundEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    RegisterTagEditors();
    soundfixture::Sound mono;
    mono.name = "Howl Near";
    mono.packets = soundfixture::Flat(10, 128);
    soundfixture::Sound stereo;
    stereo.name = "../Howl Far";
    stereo.channels = 2;
    // This rate shows as 44100 Hz, so the stored rate carries the hertz in its upper 16 bits.
    stereo.rate = 44100u << 16;
    stereo.packets = soundfixture::Flat(4, -256);
    path = writeLocal("sounds", "Howl", kSoun, kSoundId, soundfixture::Body({mono, stereo}));
    PollLocalFolder(1);
    tag = FindTag(kSoun, kSoundId);
    ASSERT_NE(tag, nullptr);
  }
  std::string path;
  Tag* tag = nullptr;
};

TEST_F(SoundEditTest, OpensAsAViewerListingEverySound) {
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  ASSERT_STREQ(editor->className(), "SoundEdit");
  SoundEdit* sound = static_cast<SoundEdit*>(editor);
  const uint32_t style = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinResizable |
                         kWinBackground | kWinDarkBackground | kWinCloseBox | kWinZoomBox | kWinCollapseBox;
  // Only the low 16 flag bits are compared with the expected style.
  EXPECT_EQ(editor->flags() & 0xFFFFu, style);
  EXPECT_EQ(editor->frameWidth(), 544);
  EXPECT_EQ(editor->frameHeight(), 256);
  EXPECT_FALSE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Howl");
  ListWindow* list = sound->list();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 5);
  const char* titles[] = {"Name", "Duration", "Bit Depth", "Channels", "Sample Rate"};
  for (int c = 0; c < 5; ++c) EXPECT_STREQ(list->column(c)->title, titles[c]);
  ASSERT_EQ(list->visibleItemCount(), 2);
  std::vector<std::vector<std::string>> cells;
  for (const SoundListRow& row : sound->rows()) {
    ListItem* item = list->findItemByUserData(&row, nullptr);
    ASSERT_NE(item, nullptr);
    std::vector<std::string> line;
    for (int c = 0; c < 5; ++c) line.push_back(list->formatCell(item, c));
    cells.push_back(line);
  }
  // Names are shown as stored, "../" included; only the exported file names change it.
  EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{{"Howl Near", "00:00", "16", "1 (mono)", "22050 Hz"},
                                                          {"../Howl Far", "00:00", "16", "2 (stereo)", "44100 Hz"}}));
  // The buttons stand under the list.
  Button* selected = sound->exportSelectedButton();
  Button* all = sound->exportAllButton();
  EXPECT_STREQ(selected->getText(), "Export Selected");
  EXPECT_STREQ(all->getText(), "Export All");
  EXPECT_EQ(selected->position().x, 8);
  EXPECT_EQ(selected->position().y, editor->clientHeight() - 40);
  EXPECT_EQ(all->position().x, 8 + selected->frameWidth() + 8);
  // The list's height is the client height less 48, while the buttons stand 40 above the client's
  // bottom, and the second button follows the first after an 8-pixel gap.
  EXPECT_EQ(list->frameHeight(), editor->clientHeight() - 48);
}

TEST_F(SoundEditTest, SavingWritesNothingAndClosingAsksNothing) {
  fixture::Bytes before = readFile(path);
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Howl");
  // A viewer's save leaves the file's bytes, the folder's contents and the title unchanged.
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(listFolder(local + "sounds"), std::vector<std::string>{"Howl"});
  EXPECT_EQ(editor->tryClose(CloseReason::ByUser), 1);
  EXPECT_TRUE(boxes.empty());
  flush();
}

TEST_F(SoundEditTest, ABodyThatFailsToDecodeDoesNotOpen) {
  writeLocal("sounds", "Broken", kSoun, MakeFourCC("brok"), soundfixture::Body({}));
  PollLocalFolder(1);
  // Answers the error box with its only button.
  answers.push_back({0});
  EXPECT_EQ(OpenTagEditor(FindTag(kSoun, MakeFourCC("brok"))), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|The tag could not be loaded.|OK"});
  flush();
  // Removing the broken file and polling again takes it out of the index, which TearDown checks is
  // empty.
  std::filesystem::remove(local + "sounds/Broken");
  PollLocalFolder(1);
}

TEST_F(SoundEditTest, ExportsGoToTheChosenFolderAndExportSelectedNeedsASelection) {
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  SoundEdit* sound = static_cast<SoundEdit*>(editor);
  const std::string first = game + "first/", second = game + "second/";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  ScriptedFolderChooser chooser({first, second});

  sound->exportSelected();  // nothing selected: no folder is asked for
  EXPECT_TRUE(chooser.requests().empty());
  sound->exportAll();  // takes the first answer
  // The "../" in the second name becomes three underscores in the file name, so nothing is written
  // above the chosen folder.
  EXPECT_EQ(listFolder(first), (std::vector<std::string>{"Howl Near.wav", "___Howl Far.wav"}));
  // Each file is a 44-byte WAV header plus the sample data, so its size shows how much data was
  // written.
  EXPECT_EQ(std::filesystem::file_size(first + "Howl Near.wav"), 44u + 1280u);
  EXPECT_EQ(std::filesystem::file_size(first + "___Howl Far.wav"), 44u + 512u);

  // The stereo row is found by its row pointer; once selected, only that sound goes to the second
  // folder.
  ListItem* far = sound->list()->findItemByUserData(&sound->rows()[1], nullptr);
  sound->list()->selectItem(far, 0);
  sound->exportSelected();  // takes the second answer
  EXPECT_EQ(listFolder(second), std::vector<std::string>{"___Howl Far.wav"});
  EXPECT_EQ(listFolder(game), (std::vector<std::string>{"first", "local", "second"}))
      << "nothing written outside the chosen folders";
  // The program's sound chooser: its own title, its remembered folder.
  ASSERT_EQ(chooser.requests().size(), 2u);
  for (const ScriptedFolderChooser::Request& r : chooser.requests()) {
    EXPECT_EQ(r.title, "(null)");
    EXPECT_EQ(r.kind, kFileKindSound);
    EXPECT_EQ(r.start, "");
  }
}

// A file that cannot be written (a full disk: a file-size limit here) keeps
// its old bytes and is named in one box with the reason; the others are written.
TEST_F(SoundEditTest, AnExportThatCannotBeWrittenKeepsTheOldFileAndSaysWhy) {
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  SoundEdit* sound = static_cast<SoundEdit*>(editor);
  const std::string folder = game + "out/";
  std::filesystem::create_directories(folder);
  fixture::WriteFile(folder + "Howl Near.wav", fixture::Text("the old export"));
  ScriptedFolderChooser chooser({folder});
  answers.push_back({0});
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Ignoring SIGXFSZ makes a write past the size limit fail with EFBIG instead of ending the
  // process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {600, before.rlim_max};  // the far howl (556 bytes) fits, the near one (1324) does not
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  sound->exportAll();
  // The limit and the handler are put back before any check, so the checks below and later tests
  // run with the normal limit.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|Some sound files could not be written:\n'" + folder +
                                             "Howl Near.wav': " + std::strerror(EFBIG) + "|OK"});
  // The failed export leaves the earlier file's bytes as they were, while the far howl is written
  // in full.
  EXPECT_EQ(fixture::ReadFile(folder + "Howl Near.wav"), fixture::Text("the old export"));
  EXPECT_EQ(std::filesystem::file_size(folder + "___Howl Far.wav"), 44u + 512u);
  EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"Howl Near.wav", "___Howl Far.wav"}));
}

TEST(SoundEditText, DurationAndChannelTexts) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00"},       {59, "00:59"},       {61, "01:01"}, {3599, "59:59"},
               {3600, "01:00:00"}, {3661, "01:01:01"}, {-1, "--:--"}};
  // Hours appear only from 3600 seconds on: 3599 gives 59:59, and 3661 (one hour, one minute and
  // one second) gives 01:01:01; a negative count gives --:--.
  for (const Case& c : cases) EXPECT_EQ(SoundEdit::DurationText(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(SoundEdit::ChannelsText(1), "1 (mono)");
  EXPECT_EQ(SoundEdit::ChannelsText(2), "2 (stereo)");
  // Only 1 and 2 get a word; other counts are plain numbers.
  EXPECT_EQ(SoundEdit::ChannelsText(6), "6");
}

}  // namespace
