// The dialog switch: cancel mode, CI, and the script mode with its answers
// passed through the contract. None of these may wait for anyone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/WorkingFolder.h"
#include "platform/Alerts.h"
#include "platform/NativeDialogs.h"
#include "tests/platform/DialogTestData.h"

namespace {

// Collects every value passed to the suspend hook, in call order; SetUp clears it so each test
// sees only its own dialogs.
std::vector<int> g_suspends;
void RecordSuspend(int s) { g_suspends.push_back(s); }

// Restores VARN_DIALOGS and CI after each test.
class DialogEnv : public ::testing::Test {
 protected:
  // The environment is saved before any test changes it, and the script state is reset so lines
  // left from an earlier test are never read.
  void SetUp() override {
    Save("VARN_DIALOGS", &dialogs_);
    Save("CI", &ci_);
    g_suspends.clear();
    OsSetDialogSuspendHook(RecordSuspend);
    OsResetDialogScript();
    // A desktop dialog shown by mistake closes by itself and is counted.
    OsSetNativeDialogTimeout(10.0);
  }
  // Undoes each thing SetUp set, in the same order, and deletes the script file only when one was
  // written.
  void TearDown() override {
    Restore("VARN_DIALOGS", dialogs_);
    Restore("CI", ci_);
    OsSetDialogSuspendHook(nullptr);
    OsResetDialogScript();
    OsSetNativeDialogTimeout(0);
    if (!script_.empty()) std::remove(script_.c_str());
  }
  // The file name carries the process id, and VARN_DIALOGS is set to "script:" followed by the
  // path, which switches dialogs to reading it.
  void UseScript(const std::string& text) {
    script_ = ::testing::TempDir() + "dialog_script_" + std::to_string(getpid()) + ".txt";
    std::ofstream(script_) << text;
    setenv("VARN_DIALOGS", ("script:" + script_).c_str(), 1);
  }
  std::string script_;

 private:
  // Keeps "unset" apart from "set to empty", so Restore can unset a variable instead of leaving it
  // as an empty string.
  struct Saved {
    bool set = false;
    std::string value;
  };
  static void Save(const char* name, Saved* s) {
    const char* v = std::getenv(name);
    s->set = v != nullptr;
    s->value = v ? v : "";
  }
  static void Restore(const char* name, const Saved& s) {
    if (s.set)
      setenv(name, s.value.c_str(), 1);
    else
      unsetenv(name);
  }
  Saved dialogs_, ci_;
};

// With CI set and no switch, every kind of dialog is cancelled and every value passed in (path,
// paths, index, colour) is left as it was.
TEST_F(DialogEnv, WithCiSetEveryDialogIsCancelledWithoutShowingOne) {
  unsetenv("VARN_DIALOGS");
  setenv("CI", "1", 1);
  const int shown = OsNativeDialogsShown();
  std::string path = "/tmp/keep.png";
  StringArray paths = FromVector({"kept"});
  int index = 2;
  uint8_t rgb[3] = {1, 2, 3};
  EXPECT_EQ(OsOpenFile("t", &kImageFilters, &index, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsOpenFiles("t", "/tmp/", &kImageFilters, &index, &paths, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsSaveFile("t", &kImageFilters, &index, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsChooseFolder("t", &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsChooseColor(rgb), DialogResult::kCancelled);
  OsFatalMessage("Error", "printed only");
  EXPECT_EQ(OsNativeDialogsShown(), shown);  // nothing was put up to wait for a person
  EXPECT_EQ(path, "/tmp/keep.png");
  EXPECT_EQ(ToVector(paths), std::vector<std::string>{"kept"});
  EXPECT_EQ(index, 2);
  EXPECT_EQ(rgb[2], 3);
}

// The switch alone is enough: CI is unset here, yet no dialog is shown even if a display exists.
TEST_F(DialogEnv, CancelModeWinsOverADisplay) {
  unsetenv("CI");
  setenv("VARN_DIALOGS", "cancel", 1);
  std::string path;
  const int shown = OsNativeDialogsShown();
  EXPECT_EQ(OsOpenFile("t", &kImageFilters, nullptr, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsNativeDialogsShown(), shown);  // nothing was put up to wait for a person
}

// Each dialog takes one line; tabs separate paths from key=value options. "/data/shot" with
// filter=1 is saved as "/data/shot.png"; filter=3 is valid on open as Any; the three paths come
// back in natural order; the folder gains a slash; "#FF8000" gives 255, 128, 0; "cancel" and
// "fail" give those results.
TEST_F(DialogEnv, ScriptAnswersOneLineADialogBracketedBySuspend) {
  UseScript(
      "/data/shot\tfilter=1\n"
      "/data/in.tiff\tfilter=3\n"
      "C:\\img\\b10.png\tC:\\img\\b9.png\tC:\\img\\a.png\n"
      "/data/folder\n"
      "#FF8000\n"
      "cancel\n"
      "fail\n");
  int index = 0;
  std::string path = "/data/old.bmp";
  ASSERT_EQ(OsSaveFile("Save", &kImageFilters, &index, &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(path, "/data/shot.png");
  EXPECT_EQ(index, 1);

  ASSERT_EQ(OsOpenFile("Open", &kImageFilters, &index, &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(path, "/data/in.tiff");
  EXPECT_EQ(index, 3);  // "Any"

  StringArray paths = FromVector({"replaced"});
  ASSERT_EQ(OsOpenFiles("Open", "C:\\img\\", &kImageFilters, &index, &paths, nullptr), DialogResult::kOk);
  // Linux names: a '\\' is kept as the user chose it.
  EXPECT_EQ(ToVector(paths), (std::vector<std::string>{"C:\\img\\a.png", "C:\\img\\b9.png", "C:\\img\\b10.png"}));

  ASSERT_EQ(OsChooseFolder("Folder", &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(path, "/data/folder/");

  uint8_t rgb[3] = {0, 0, 0};
  ASSERT_EQ(OsChooseColor(rgb), DialogResult::kOk);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 128);
  EXPECT_EQ(rgb[2], 0);

  path = "unchanged";
  EXPECT_EQ(OsOpenFile("Open", &kImageFilters, &index, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsOpenFile("Open", &kImageFilters, &index, &path, nullptr), DialogResult::kFailed);
  EXPECT_EQ(path, "unchanged");
  // The script has run out: every further dialog is cancelled.
  EXPECT_EQ(OsChooseColor(rgb), DialogResult::kCancelled);
  // Eight dialogs were asked for, each bracketed by 1 before and 0 after, giving sixteen entries;
  // even the call made after the script ran out is bracketed.
  EXPECT_EQ(g_suspends, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

// A scripted dialog must leave the process's current directory as it found it.
TEST_F(DialogEnv, WorkingFolderComesBackUnchanged) {
  UseScript("/data/a.png\n");
  char before[4096], after[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  size_t depth = WorkingFolderDepth();
  std::string path;
  ASSERT_EQ(OsOpenFile("Open", &kImageFilters, nullptr, &path, nullptr), DialogResult::kOk);
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  // The first push stores the bottom entry, which stays; nothing else does.
  EXPECT_LE(WorkingFolderDepth(), depth == 0 ? 1u : depth);
}

// Stored index 3 is Any, which a save dialog does not offer, so it falls back to 0; the first
// filter's ".bmp" is appended and 0 written back.
TEST_F(DialogEnv, SaveFallsBackToTheFirstFilterWhenTheStoredIndexIsAny) {
  UseScript("/data/shot\n");
  int index = 3;
  std::string path;
  ASSERT_EQ(OsSaveFile("Save", &kImageFilters, &index, &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(path, "/data/shot.bmp");
}

// option<N>=<choice> picks a choice of group N: option1=1 selects D, valued 40; option0=5 is
// beyond the group's two choices, so group 0 keeps 0.
TEST_F(DialogEnv, ScriptReadsOptionGroupChoicesBack) {
  UseScript("/data/out\toption1=1\toption0=5\n");
  OptionGroupList options;
  options.add("First:", 0, "A", 10, "B", 20, nullptr);
  options.add("Second:", 0, "C", 30, "D", 40, nullptr);
  std::string path;
  ASSERT_EQ(OsChooseFolder("Folder", &path, &options), DialogResult::kOk);
  EXPECT_EQ(options[0].selectedIndex, 0);  // 5 is not a choice: left alone
  EXPECT_EQ(options[1].selectedIndex, 1);
  EXPECT_EQ(options.selectedValue(1), 40);
}

// A script file that cannot be read fails every dialog instead of cancelling it, for file and
// colour dialogs alike.
TEST_F(DialogEnv, AMissingScriptFailsRatherThanCancels) {
  setenv("VARN_DIALOGS", "script:/nonexistent/varn/dialogs.txt", 1);
  std::string path;
  uint8_t rgb[3] = {};
  EXPECT_EQ(OsOpenFile("Open", nullptr, nullptr, &path, nullptr), DialogResult::kFailed);
  EXPECT_EQ(OsChooseColor(rgb), DialogResult::kFailed);
}

// The four lines have five hex digits, seven, a word, and non-hex digits; each fails and leaves
// the colour untouched.
TEST_F(DialogEnv, MalformedColourLinesFail) {
  UseScript("#12345\n#1234567\nred\n#GG0000\n");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    uint8_t rgb[3] = {9, 9, 9};
    EXPECT_EQ(OsChooseColor(rgb), DialogResult::kFailed);
    EXPECT_EQ(rgb[0], 9);
  }
}

// The first field is taken as the path even when it holds '=', and an option with a non-numeric
// value does not fail the dialog.
TEST_F(DialogEnv, PathsHoldingAnEqualsSignAreNotTakenForOptions) {
  UseScript("/data/a=b.png\tfilter=x\n");
  std::string path;
  ASSERT_EQ(OsOpenFile("Open", &kImageFilters, nullptr, &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(path, "/data/a=b.png");
}

}  // namespace

namespace {

// Run by CTest with DISPLAY emptied (test_platform_nodisplay): neither CI nor
// the switch is needed for the dialogs to give up at once.
TEST(NoDisplay, EveryDialogIsCancelledWithoutShowingOneWithoutCiOrTheSwitch) {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // Either an X or a Wayland display variable that is non-empty means a display is present.
  if ((d && *d) || (w && *w)) GTEST_SKIP() << "a display is there";
  // Both are cleared so that only the missing display can explain the cancellations.
  unsetenv("CI");
  unsetenv("VARN_DIALOGS");
  const int shown = OsNativeDialogsShown();
  std::string path = "/tmp/keep.png";
  StringArray paths;
  int index = 1;
  uint8_t rgb[3] = {1, 2, 3};
  EXPECT_EQ(OsOpenFile("t", &kImageFilters, &index, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsOpenFiles("t", "/tmp/", &kImageFilters, &index, &paths, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsSaveFile("t", &kImageFilters, &index, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsChooseFolder("t", &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(OsChooseColor(rgb), DialogResult::kCancelled);
  OsFatalMessage("Error", "printed only");
  EXPECT_EQ(OsNativeDialogsShown(), shown);  // nothing was put up to wait for a person
  EXPECT_EQ(path, "/tmp/keep.png");
  EXPECT_EQ(index, 1);
  // Leaves CI and the cancel switch set for whatever runs after it in this process, since no
  // fixture restores them here.
  setenv("CI", "1", 1);
  setenv("VARN_DIALOGS", "cancel", 1);
}

}  // namespace
