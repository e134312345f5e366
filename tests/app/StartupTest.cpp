// Runs the program Varn64 in a scratch folder, as a person would start it
// from its installation folder, and checks the log file, the exit code and
// the preferences written at the end. The program needs an X server: under
// one (the suite's) it uses it, without one it is started through xvfb-run.
// Fatal messages are cancelled at once (CI), and every run has a deadline,
// so a hanging program fails the test instead of waiting for a person.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ChildProcess.h"
#include "../LockedFile.h"

namespace {

const std::vector<std::string> kStartLines = {
    "In main",
    "OsSpecificInit Passed",
    "ReadPrefs Passed",
    "OsInit Passed",
    "OsSetWindow Passed",
    "VarnGL_Init Passed",
    "Window Adjustment OK",
    "DetermineSwapChainLength Passed",
    "Font loaded",
    "Window System Initialized",
    "XML Editors Initialized",
    "Codex Initialized",
    "Archive Browser Opened",
    "Entering main loop...",
    "Shutting down...",
    "Graceful shutdown complete",
};

std::vector<std::string> Prefix(size_t n) { return std::vector<std::string>(kStartLines.begin(), kStartLines.begin() + n); }

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Startup : public ::testing::Test {
 protected:
  std::string dir;   // the installation folder: res/ and the log
  std::string game;  // the game folder

  void SetUp() override {
    // Under the test's own scratch folder (TMPDIR), so that runs beside it never share one.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varn-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    game = dir + "/game/";
    ASSERT_EQ(Run("mkdir -p '" + dir + "/res' && cp '" VARN_RES_DIR "/tessel.varnfont' '" VARN_RES_DIR
                  "/texturepack' '" VARN_RES_DIR "/varn.bmp' '" VARN_RES_DIR "/structures.xml' '" +
                  dir + "/res/'"),
              0);
    ASSERT_EQ(Run(std::string("'") + VARN_CODEX_TOOL + "' make-demo '" + game + "' >/dev/null"), 0);
  }
  void TearDown() override { Run("rm -rf '" + dir + "'"); }

  static int Run(const std::string& command) { return std::system(command.c_str()); }

  void WritePrefs(const std::string& text) { std::ofstream(dir + "/res/prefs.txt") << text; }

  // Starts the program in dir, quitting itself after a number of passes
  // through the quit question; returns its exit code (-2 when it did not end
  // within the deadline or died of a signal).
  // A given environment (an env command's operands) replaces the X server
  // the program would use: one that does not exist, or none at all.
  int StartVarn(int quitAfterPasses = 10, const std::string& display = "") {
    const bool have = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::string wrap = have ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24 -r' ";
    if (!display.empty()) wrap = "env " + display + " ";
    // The GL driver unloaded at exit leaves allocations no library name
    // can be given to; leak checking is off for the program itself.
    const std::string cmd = "cd '" + dir + "' && CI=1 VARN_DIALOGS=cancel ASAN_OPTIONS=detect_leaks=0 VARN_TEST_QUIT_AFTER=" +
                            std::to_string(quitAfterPasses) + " timeout 120 " + wrap + "'" VARN_PROGRAM "' >'" +
                            dir + "/stdout.txt' 2>'" + dir + "/stderr.txt'";
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status)) return -2;
    const int code = WEXITSTATUS(status);
    return code == 124 ? -2 : code;
  }
  std::vector<std::string> Log() { return ReadLines(dir + "/varn_log.txt"); }
  std::string Stderr() { return ReadAll(dir + "/stderr.txt"); }
};

TEST_F(Startup, WritesEveryStageInOrderRunsTheLoopAndSavesThePreferences) {
  WritePrefs("VyrmPath \"" + game + "\"\nShowSplash 0\nOsWindowSizeX 800\nOsWindowSizeY 600\n");
  ASSERT_EQ(StartVarn(), 0) << Stderr();
  EXPECT_EQ(Log(), kStartLines);
  const std::string prefs = ReadAll(dir + "/res/prefs.txt");
  // The file's values replace the defaults; defaults the file lacked are added.
  EXPECT_NE(prefs.find("VyrmPath \"" + game + "\""), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("ShowSplash 0"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("UseFullscreen 0"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("UseVSync 1"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("OsWindowSizeX 800"), std::string::npos) << prefs;
  // The archive browser was open and was closed at shut-down: closing it
  // stores its placement, which is saved with the preferences.
  EXPECT_NE(prefs.find("ArchiveBrowserPlacement"), std::string::npos) << prefs;
}

TEST_F(Startup, ASplashShownOnceIsTurnedOffAndTheLogIsTruncatedEachRun) {
  // An old log must not survive the next start.
  std::ofstream(dir + "/varn_log.txt") << "old line\nanother\n";
  WritePrefs("VyrmPath \"" + game + "\"\nShowSplash 1\n");
  ASSERT_EQ(StartVarn(), 0) << Stderr();
  EXPECT_EQ(Log(), kStartLines);
  EXPECT_NE(ReadAll(dir + "/res/prefs.txt").find("ShowSplash 0"), std::string::npos);
}

// What saves and builds killed before their commit left in the plugins and
// local folders goes at the start, whatever pid its name holds; that of a
// write still under way (held locked by its writer) stays.
TEST_F(Startup, TheStaleTemporaryFilesOfThePluginsAndLocalFoldersGoAtTheStart) {
  const std::string stale = ".varn-save-" + std::to_string(getpid()) + "-1";
  const std::string live = ".varn-save-1-1";
  const std::vector<std::string> files = {"plugins/" + stale, "plugins/" + live, "local/text/" + stale};
  for (const std::string& file : files) ASSERT_EQ(Run("cp '" + game + "plugins/addon.vdat' '" + game + file + "'"), 0);
  LockedFile underWay(game + files[1]);
  ASSERT_TRUE(underWay.locked());
  WritePrefs("VyrmPath \"" + game + "\"\nShowSplash 0\n");
  ASSERT_EQ(StartVarn(), 0) << Stderr();
  EXPECT_EQ(Log(), kStartLines);
  EXPECT_NE(access((game + files[0]).c_str(), F_OK), 0) << files[0];
  EXPECT_EQ(access((game + files[1]).c_str(), F_OK), 0) << files[1];
  EXPECT_NE(access((game + files[2]).c_str(), F_OK), 0) << files[2];
}

TEST_F(Startup, WithoutPreferencesTheDefaultsAreWritten) {
  ASSERT_EQ(StartVarn(), 0) << Stderr();
  EXPECT_EQ(Log(), kStartLines);
  const std::string prefs = ReadAll(dir + "/res/prefs.txt");
  EXPECT_NE(prefs.find("VyrmPath \".\""), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("ShowSplash 0"), std::string::npos) << "the first start showed the splash" << prefs;
  // Even with no game there the archive browser opens (and so is closed).
  EXPECT_NE(prefs.find("ArchiveBrowserPlacement"), std::string::npos) << prefs;
}

TEST_F(Startup, AMissingFontEndsTheStartWithANonZeroCodeAndTheMessage) {
  WritePrefs("VyrmPath \"" + game + "\"\nShowSplash 0\n");
  ASSERT_EQ(Run("rm '" + dir + "/res/tessel.varnfont'"), 0);
  const int code = StartVarn();
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -2) << "it must end by itself";
  EXPECT_EQ(Log(), Prefix(8)) << "nothing after the swap-chain stage";
  EXPECT_NE(Stderr().find("The 'res' folder could not be found (improper installation?); quitting."),
            std::string::npos)
      << Stderr();
}

TEST_F(Startup, AnUnreadableFontIsReportedLikeAMissingOne) {
  WritePrefs("ShowSplash 0\n");
  std::ofstream(dir + "/res/tessel.varnfont") << "not a font";
  const int code = StartVarn();
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -2);
  EXPECT_EQ(Log(), Prefix(8));
}

TEST_F(Startup, AMissingTexturePackEndsTheStartWithANonZeroCode) {
  WritePrefs("VyrmPath \"" + game + "\"\nShowSplash 0\n");
  ASSERT_EQ(Run("rm '" + dir + "/res/texturepack'"), 0);
  const int code = StartVarn();
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -2);
  EXPECT_EQ(Log(), Prefix(9)) << "the font loaded, the skin did not";
  EXPECT_NE(Stderr().find("could not be loaded"), std::string::npos) << Stderr();
}

// The message gives the window system's own reason after its sentence.
TEST_F(Startup, AWindowThatCannotBeOpenedEndsTheStartWithANonZeroCodeAndSaysWhy) {
  struct Case {
    const char* environment;
    const char* reason;
  };
  const Case cases[] = {
      {"DISPLAY=:9753", "X11: Failed to open display :9753"},
      {"-u DISPLAY", "X11: The DISPLAY environment variable is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    WritePrefs("ShowSplash 0\n");
    const int code = StartVarn(10, c.environment);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -2);
    std::vector<std::string> expected = Prefix(4);
    expected.push_back("FATAL: OsSetWindow failed; quitting.");
    expected.push_back(c.reason);  // the log keeps the reason as well
    EXPECT_EQ(Log(), expected);
    EXPECT_NE(Stderr().find(std::string("Error: The window could not be opened; quitting.\n") + c.reason + "\n"),
              std::string::npos)
        << Stderr();
    // Nothing is saved on this path.
    EXPECT_EQ(ReadAll(dir + "/res/prefs.txt"), "ShowSplash 0\n");
  }
}

TEST_F(Startup, AnUnwritableLogEndsTheProgramWithTheFatalMessage) {
  WritePrefs("ShowSplash 0\n");
  // A folder where the log file should be cannot be opened for writing.
  ASSERT_EQ(Run("mkdir '" + dir + "/varn_log.txt'"), 0);
  const int code = StartVarn();
  EXPECT_EQ(code, 255) << "exit code -1";
  EXPECT_NE(Stderr().find("Couldn't open varn_log.txt for writing. Press OK to quit."), std::string::npos)
      << Stderr();
}

// A named pipe in place of a file read or written at start (nothing writes
// to it) must not stall the start: the preferences and the character map
// are optional, the font and the skin are missing files, the log is one that
// cannot be written.
TEST_F(Startup, ANamedPipeInPlaceOfAStartFileNeverStallsTheStart) {
  struct Case {
    const char* file;
    int code;       // the exit code
    size_t stages;  // log lines written
    const char* skipped = nullptr;  // the line of the definition scan that skips the pipe in res/
    const char* unread = nullptr;   // the preferences reader's own line, before "ReadPrefs Passed"
    const char* unsaved = nullptr;  // the line of the save at quit, which leaves a file it did not read
  };
  const Case cases[] = {
      {"res/prefs.txt", 0, kStartLines.size(),
       "[Definitions] the preferences file 'res/prefs.txt' was skipped: it is a named pipe.",
       "[Preferences] the preferences file 'res/prefs.txt' was not read: it is a named pipe.",
       "Couldn't write the preferences: 'res/prefs.txt' was not read at the start (it is a named pipe), so it is "
       "left as it was"},
      {"charmap", 0, kStartLines.size()},
      {"res/tessel.varnfont", 1, 8},
      {"res/texturepack", 255, 9},
      {"varn_log.txt", 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Run("rm -f '" + dir + "/varn_log.txt'");
    if (std::string(c.file) != "res/prefs.txt") WritePrefs("VyrmPath \"" + game + "\"\nShowSplash 0\n");
    const std::string pipe = dir + "/" + c.file;
    const std::string saved = dir + "/saved";
    ASSERT_EQ(Run("if [ -e '" + pipe + "' ]; then mv '" + pipe + "' '" + saved + "'; fi && mkfifo '" + pipe + "'"), 0);
    const int code = StartVarn();
    EXPECT_NE(code, -2) << "the start stalled on the pipe";
    EXPECT_EQ(code, c.code) << Stderr();
    if (std::string(c.file) == "varn_log.txt")  // still the pipe: not to be read
      EXPECT_NE(Stderr().find("Couldn't open varn_log.txt for writing."), std::string::npos) << Stderr();
    else if (c.skipped)
      EXPECT_EQ(Log(), [&] {
        std::vector<std::string> lines = Prefix(c.stages);
        lines.insert(lines.begin() + 10, c.skipped);  // before "XML Editors Initialized"
        if (c.unread) lines.insert(lines.begin() + 2, c.unread);
        if (c.unsaved) lines.insert(lines.end() - 1, c.unsaved);  // before "Graceful shutdown complete"
        return lines;
      }());
    else
      EXPECT_EQ(Log(), Prefix(c.stages));
    ASSERT_EQ(Run("rm -f '" + pipe + "' && if [ -e '" + saved + "' ]; then mv '" + saved + "' '" + pipe + "'; fi"), 0);
  }
}

}  // namespace
