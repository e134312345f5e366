// The desktop's own dialogs under the virtual X server, answered by typing
// with xdotool. Each test lifts the cancel switch for itself and sets a
// deadline after which the dialog cancels, so nothing can hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Alerts.h"
#include "platform/NativeDialogs.h"
#include "tests/platform/DesktopPeer.h"
#include "tests/platform/DialogTestData.h"
#include "platform/Platform.h"

namespace {

// answer_dialog.sh gives up after this long, and a dialog is cancelled after
// it: generous, since a loaded machine can take a minute over one dialog. A
// cancel by the keys is told from one by the deadline by asking the platform
// layer, never by the time taken.
constexpr int kAnswerDeadline = 300;

// Runs answer_dialog.sh steps (each a quoted argument list; one starting
// with '!' is a shell command of its own) one after the other in the
// background, then creates doneFile; returns the process group.
pid_t AnswerLater(const std::vector<std::string>& steps, const std::string& doneFile) {
  std::string script = std::string(VARN_PLATFORM_TEST_DIR) + "/answer_dialog.sh";
  std::string chain = "export VARN_ANSWER_DEADLINE=" + std::to_string(kAnswerDeadline) + "; ";
  for (const std::string& step : steps)
    chain += (!step.empty() && step[0] == '!' ? step.substr(1) : script + " " + step) + "; ";
  chain += "touch '" + doneFile + "'";
  std::string cmd = "setsid sh -c \"" + chain + "\" >/dev/null 2>&1 & echo $!";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  int pid = 0;
  if (std::fscanf(p, "%d", &pid) != 1) pid = 0;
  pclose(p);
  return pid;
}

class DesktopDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    if (std::strcmp(OsBackendName(), "glfw") != 0) GTEST_SKIP() << "null backend";
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    SaveEnv("CI", &ci_);
    SaveEnv("VARN_DIALOGS", &dialogs_);
    unsetenv("CI");
    unsetenv("VARN_DIALOGS");
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);  // the chooser's settings stay in the process
    OsSetNativeDialogTimeout(kAnswerDeadline);
    folder_ = ::testing::TempDir() + "varn_dialogs_" + std::to_string(getpid()) + "/";
    mkdir(folder_.c_str(), 0700);
  }
  void TearDown() override {
    EndAnswerer();
    OsSetNativeDialogTimeout(0);
    RestoreEnv("CI", ci_);
    RestoreEnv("VARN_DIALOGS", dialogs_);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  void Touch(const std::string& name) { std::ofstream(folder_ + name) << "x"; }
  void Answer(const std::vector<std::string>& steps) {
    done_ = folder_ + ".answered";
    answerer_ = AnswerLater(steps, done_);
  }
  // Lets the answering script finish by itself (it stops once its window is
  // gone): killing it in the middle of a key press would leave that key held
  // down for the next test. Only a script stuck past its own deadline is
  // killed, and then the keys it may have held are let go.
  void EndAnswerer() {
    if (answerer_ <= 0) return;
    bool finished = false;
    const int polls = (kAnswerDeadline + 10) * 20;
    for (int i = 0; i < polls && !(finished = access(done_.c_str(), F_OK) == 0); ++i) usleep(50000);
    if (!finished) {
      kill(-answerer_, SIGKILL);
      std::system("xdotool keyup Escape Return Control_L Alt_L a s >/dev/null 2>&1");
    }
    answerer_ = 0;
  }
  std::string folder_;
  pid_t answerer_ = 0;
  std::string done_;

 private:
  struct Saved {
    bool set = false;
    std::string value;
  };
  static void SaveEnv(const char* n, Saved* s) {
    const char* v = std::getenv(n);
    s->set = v != nullptr;
    s->value = v ? v : "";
  }
  static void RestoreEnv(const char* n, const Saved& s) {
    if (s.set)
      setenv(n, s.value.c_str(), 1);
    else
      unsetenv(n);
  }
  Saved ci_, dialogs_;
};

TEST_F(DesktopDialog, OpenDialogReturnsThePathTypedIntoIt) {
  Touch("b10.png");
  Touch("b9.png");
  Answer({"'Varn open test' 'ctrl+l ctrl+a' '" + folder_ + "b9.png' Return"});
  int index = 1;
  std::string path = folder_;
  EXPECT_EQ(OsOpenFile("Varn open test", &kImageFilters, &index, &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(path, folder_ + "b9.png");
  EXPECT_EQ(index, 1);
}

TEST_F(DesktopDialog, OpenSeveralReturnsTheChosenFilesInNaturalOrder) {
  Touch("b10.png");
  Touch("b9.png");
  Touch("a.png");
  // Select all files of the folder listing, then open them.
  Answer({"'Varn open many' '' '' 'ctrl+a Return'"});
  StringArray paths;
  int index = 3;  // "Any"
  ASSERT_EQ(OsOpenFiles("Varn open many", folder_.c_str(), &kImageFilters, &index, &paths, nullptr),
            DialogResult::kOk);
  EXPECT_EQ(ToVector(paths), (std::vector<std::string>{folder_ + "a.png", folder_ + "b9.png", folder_ + "b10.png"}));
  EXPECT_EQ(index, 3);
}

TEST_F(DesktopDialog, SaveDialogAppendsTheChosenFiltersExtensionAndReadsOptionsBack) {
  Answer({"'Varn save test' '' '' Return"});
  int index = 1;
  std::string path = folder_ + "shot";
  OptionGroupList options;
  options.add("Mode:", 1, {{"A", 10}, {"B", 20}});
  options[0].selectedIndex = 0;  // the dialog shows the default and reads it back
  ASSERT_EQ(OsSaveFile("Varn save test", &kImageFilters, &index, &path, &options), DialogResult::kOk);
  EXPECT_EQ(path, folder_ + "shot.png");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(options[0].selectedIndex, 1);
  EXPECT_EQ(options.selectedValue(0), 20);
}

TEST_F(DesktopDialog, SaveDialogRefusesAReadOnlyFileAndStaysOpen) {
  Touch("locked.png");
  chmod((folder_ + "locked.png").c_str(), 0444);
  // Accept the read-only name (and its overwrite question), close the
  // warning, then cancel the dialog, which is still open.
  Answer({"--until 'Read-only file' 'Varn locked test' '' '' Return", "'Read-only file' '' '' Return",
          "'Varn locked test' '' '' Escape"});
  int index = 1;
  std::string path = folder_ + "locked.png";
  const int shown = OsNativeDialogsShown();
  EXPECT_EQ(OsSaveFile("Varn locked test", &kImageFilters, &index, &path, nullptr), DialogResult::kCancelled);
  EXPECT_EQ(path, folder_ + "locked.png");
  // The warning was shown (at least once) within the save dialog, and the
  // save dialog was cancelled by the keys, not by the deadline.
  EXPECT_GE(OsNativeDialogsShown(), shown + 2);
  EXPECT_FALSE(OsNativeDialogTimedOut());
}

TEST_F(DesktopDialog, FolderChooserReturnsTheTypedFolderEndingInASlash) {
  mkdir((folder_ + "sub").c_str(), 0700);
  Answer({"'Varn folder test' 'ctrl+l ctrl+a' '" + folder_ + "sub/' Return"});
  std::string path = folder_;
  ASSERT_EQ(OsChooseFolder("Varn folder test", &path, nullptr), DialogResult::kOk);
  EXPECT_EQ(path, folder_ + "sub/");
}

TEST_F(DesktopDialog, ColourChooserOpensOnTheGivenColourAndReturnsTheTypedOne) {
  // The editor opens with its colour entry focused and selected.
  Answer({"Color ctrl+a '#102030' 'Return alt+s'"});
  uint8_t rgb[3] = {0x33, 0x66, 0x99};
  ASSERT_EQ(OsChooseColor(rgb), DialogResult::kOk);
  EXPECT_EQ(rgb[0], 0x10);
  EXPECT_EQ(rgb[1], 0x20);
  EXPECT_EQ(rgb[2], 0x30);
}

// "X=.. Y=.. WIDTH=.. HEIGHT=.." of xdotool's getwindowgeometry --shell.
bool ReadGeometry(const std::string& text, int* x, int* y, int* w, int* h) {
  int found = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    found += std::sscanf(line.c_str(), "X=%d", x) + std::sscanf(line.c_str(), "Y=%d", y) +
             std::sscanf(line.c_str(), "WIDTH=%d", w) + std::sscanf(line.c_str(), "HEIGHT=%d", h);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return found == 4;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DesktopDialog, ColourChooserIsCentredOverTheProgramsWindow) {
  ASSERT_EQ(OsInit(), 1);
  ASSERT_EQ(OsSetWindow(1000, 800, "Varn centre test", 0, 0), 1);
  for (int i = 0; i < 20; ++i) {
    OsPollEvents();
    OsSleep(0.01);
  }
  const std::string dialogGeometry = folder_ + "dialog.txt", mainGeometry = folder_ + "main.txt";
  std::system(("timeout 10 xdotool getwindowgeometry --shell " + std::to_string(OsGetNativeWindow()) + " > '" +
               mainGeometry + "'")
                  .c_str());
  Answer({"!timeout 15 xdotool search --sync --onlyvisible --name '^Color' getwindowgeometry --shell > '" +
              dialogGeometry + "'",
          "Color '' '' Escape"});
  uint8_t rgb[3] = {1, 2, 3};
  EXPECT_EQ(OsChooseColor(rgb), DialogResult::kCancelled);
  EXPECT_EQ(rgb[0], 1);
  EndAnswerer();
  OsTerminate();
  int mx = 0, my = 0, mw = 0, mh = 0, dx = 0, dy = 0, dw = 0, dh = 0;
  ASSERT_TRUE(ReadGeometry(Slurp(mainGeometry), &mx, &my, &mw, &mh)) << Slurp(mainGeometry);
  ASSERT_TRUE(ReadGeometry(Slurp(dialogGeometry), &dx, &dy, &dw, &dh)) << Slurp(dialogGeometry);
  EXPECT_EQ(mw, 1000);
  // The screen's centre is (640, 512), the window's (500, 400) or so.
  EXPECT_NEAR(dx + dw / 2, mx + mw / 2, 30);
  EXPECT_NEAR(dy + dh / 2, my + mh / 2, 30);
}

TEST_F(DesktopDialog, CancelledDialogLeavesThePathAloneButReadsTheOptionsBack) {
  Answer({"'Varn cancel test' '' '' Escape"});
  std::string path = folder_ + "keep.bmp";
  int index = 2;
  OptionGroupList options;
  options.add("Depth:", 2, {{"8", 8}, {"24", 24}, {"32", 32}});
  options[0].selectedIndex = 0;
  const int shown = OsNativeDialogsShown();
  EXPECT_EQ(OsOpenFile("Varn cancel test", &kImageFilters, &index, &path, &options), DialogResult::kCancelled);
  EXPECT_EQ(OsNativeDialogsShown(), shown + 1);
  EXPECT_FALSE(OsNativeDialogTimedOut());  // cancelled by Escape
  EXPECT_EQ(path, folder_ + "keep.bmp");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(options[0].selectedIndex, 2);
}

TEST_F(DesktopDialog, FatalMessageShowsABoxThatOkCloses) {
  Answer({"Error '' '' Return"});
  const int shown = OsNativeDialogsShown();
  OsFatalMessage("Error", "The 'res' folder could not be found (improper installation?); quitting.");
  // Shown, and closed by the key rather than by the deadline.
  EXPECT_EQ(OsNativeDialogsShown(), shown + 1);
  EXPECT_FALSE(OsNativeDialogTimedOut());
}

}  // namespace
