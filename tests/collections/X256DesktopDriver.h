// Drives the real program Varn64 under X as a person would, for the desktop
// tests of the collection editor: a demo game folder with a collection tag
// the test assembles, the program started on it with scripted file dialogs,
// xdotool clicks, drags, keys and menus, screenshots of each state in the
// build tree, and the saved body read back. Every wait has a deadline.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../codex/TagFixture.h"
#include "../images/ByteBuilder.h"

namespace x256desktop {

namespace fs = std::filesystem;

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadFileText(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Waits until the program has handled the input sent to its window so far,
// however slowly it runs (settle_window, from the test's environment).
inline void Settle(const std::string& window) {
  if (const char* tool = std::getenv("VARN_SETTLE_WINDOW"))
    Shell(std::string("'") + tool + "' " + window + " 60 2>/dev/null");
}

inline void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How long a wait for a state may last before the test fails: generous, for a
// busy machine or an emulated program; a passing test never waits it out.
constexpr double kWaitSeconds = 120;

// Polls check() until it holds or kWaitSeconds have passed.
template <class Check>
bool WaitFor(Check check) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
  for (;;) {
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(100);
  }
}

// The state letter of a process (R, S, T for stopped, ...), or 0 when it is gone.
inline char ProcessState(pid_t process) {
  const std::string stat = ReadFileText("/proc/" + std::to_string(process) + "/stat");
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// Waits for a file the program writes (an export runs once its menu and
// dialog have closed) until it is there and its size has settled, so that it
// is not read half written.
inline bool Appears(const std::string& path) {
  std::error_code ec;
  uintmax_t last = 0;
  return WaitFor([&] {
    const uintmax_t size = fs::file_size(path, ec);
    const bool settled = !ec && size > 0 && size == last;
    last = ec ? 0 : size;
    return settled;
  });
}

// Waits until the file at path no longer holds the bytes before (a save has
// replaced it), then until its size has settled.
inline bool Changes(const std::string& path, const Bytes& before) {
  return WaitFor([&] { return ReadFileBytes(path) != before; }) && Appears(path);
}

// The pixels of a screenshot or an exported image, 8-bit RGB.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The pixels of a PNG, read by ImageMagick.
inline Shot ReadShot(const std::string& path) {
  Shot s;
  const std::string size = Capture("identify -format '%w %h' '" + path + "' 2>/dev/null");
  if (std::sscanf(size.c_str(), "%d %d", &s.width, &s.height) != 2) return s;
  s.rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
  FILE* p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (!p) return s;
  const size_t n = std::fread(s.rgb.data(), 1, s.rgb.size(), p);
  pclose(p);
  if (n != s.rgb.size()) s.rgb.clear();
  return s;
}

class X256Desktop : public ::testing::Test {
 protected:
  // The folder of this test's screenshots under the build tree.
  virtual const char* shotFolder() const { return "x256_desktop"; }
  std::string dir, game, tagPath, script, shots;
  pid_t pid = 0;
  // Added to every y of the clicks, drags and menus: the windows opened
  // below the menu bar stand this much lower than where a test placed them.
  int yShift = 0;
  std::string window;
  int shotNumber = 0;

  void SetUp() override {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    // Under the test's own scratch folder (TMPDIR), so that runs beside it never share one.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varn-x256-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    game = dir + "/game/";
    script = dir + "/dialogs.txt";
    shots = std::string(VARN_SHOTS_DIR) + "/" + shotFolder() + "/";
    Shell("rm -rf '" + shots + "' && mkdir -p '" + shots + "'");
    ASSERT_EQ(Shell("mkdir -p '" + dir + "/res' '" + dir + "/out' && cp '" VARN_RES_DIR "/tessel.varnfont' '" VARN_RES_DIR
                  "/texturepack' '" VARN_RES_DIR "/varn.bmp' '" VARN_RES_DIR "/structures.xml' '" + dir + "/res/'"),
              0);
    ASSERT_EQ(Shell(std::string("'") + VARN_CODEX_TOOL + "' make-demo '" + game + "' >/dev/null"), 0);
    std::ofstream(dir + "/res/prefs.txt") << "VyrmPath \"" << game
                                          << "\"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n";
    std::ofstream(script).close();
  }

  void TearDown() override {
    stop();
    if (!HasFailure()) Shell("rm -rf '" + dir + "'");
  }

  void writeCollection(const Bytes& body, uint32_t flags) {
    tagPath = fixture::WriteLocalTag(game + "local/collections", "Knight", fixture::FourCC(".256"),
                                     fixture::FourCC("knig"), std::string(body.begin(), body.end()), flags, 4);
    ASSERT_FALSE(tagPath.empty());
  }

  void start() {
    // The program writes its own process id (the shell execs it), so that
    // the test signals the program and not the timeout around it.
    const std::string cmd = "cd '" + dir + "' && (VARN_DIALOGS='script:" + script +
                            "' ASAN_OPTIONS=detect_leaks=0 timeout 600 sh -c 'echo $$ >pid.txt && exec \"$0\"' '"
                            VARN_PROGRAM "' >stdout.txt 2>stderr.txt &)";
    ASSERT_EQ(Shell(cmd), 0);
    ASSERT_TRUE(WaitFor([&] {
      std::ifstream(dir + "/pid.txt") >> pid;
      return pid > 0;
    })) << "the program never started";
    // Its own window: the program of an earlier test can still be ending.
    window = Capture("timeout 60 xdotool search --sync --all --pid " + std::to_string(pid) +
                     " --name '^Varn$' | head -1");
    ASSERT_FALSE(window.empty()) << "no window named Varn";
    // Its window exists before it has opened the archive browser and takes
    // input: wait until its log says it has reached its main loop.
    ASSERT_TRUE(WaitFor([&] {
      return ReadFileText(dir + "/varn_log.txt").find("\nEntering main loop...\n") != std::string::npos;
    })) << "the program never reached its main loop";
    Shell("timeout 10 xdotool windowactivate --sync " + window + " 2>/dev/null; timeout 10 xdotool windowfocus --sync " +
        window + " 2>/dev/null");
    Settle(window);
  }

  // Ends the program and waits until it has gone (its window with it).
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      if (!WaitFor([&] { return !running(); })) {
        kill(pid, SIGKILL);
        WaitFor([&] { return !running(); });
      }
      pid = 0;
    }
  }

  // A program that has ended but is not yet reaped is gone too.
  bool running() const {
    const char state = pid > 0 ? ProcessState(pid) : 0;
    return state != 0 && state != 'Z';
  }

  // xdotool on the program's window; positions are in the window.
  void xdo(const std::string& args) {
    ASSERT_EQ(Shell("timeout 20 xdotool " + args), 0) << args;
    Settle(window);
  }
  void key(const std::string& keys) { xdo("key --window " + window + " --delay 80 " + keys); }
  // xdotool while the program is stopped (SIGSTOP), so that it reads all
  // of the input in one poll however far apart a busy machine delivers the
  // events: what the program judges by its own clock between two events
  // (an arrow still down at the frame editor's next look, which moves it
  // again every 0.1 s; the time between the clicks of a double click) is
  // then what the test sent.
  void xdoStopped(const std::string& args) {
    ASSERT_TRUE(running()) << "the program has ended";
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    const bool stopped = WaitFor([&] { return ProcessState(pid) == 'T'; });
    const int sent = stopped ? Shell("timeout 20 xdotool " + args) : -1;
    kill(pid, SIGCONT);
    ASSERT_TRUE(stopped) << "the program did not stop";
    ASSERT_EQ(sent, 0) << args;
    Settle(window);
  }
  // Keys pressed and let go as one stroke (xdoStopped).
  void stroke(const std::string& keys) { xdoStopped("key --window " + window + " " + keys); }
  // Four characters at a time, each piece settled: the program's event queue
  // keeps 32 events between two reads, and a character can take five.
  void type(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += 4)
      xdo("type --window " + window + " --delay 60 '" + text.substr(i, 4) + "'");
  }
  // The program takes a press at the place and with the button of the last
  // button event, read within 0.2 s of it, for a double click. A click meant
  // as another single click at the same place therefore goes one pixel to
  // the right, which no test position depends on.
  int lastX = -1, lastY = -1, lastButton = -1;
  int apart(int x, int y, int button) {
    if (x == lastX && y == lastY && button == lastButton) ++x;
    lastX = x;
    lastY = y;
    lastButton = button;
    return x;
  }
  void click(int x, int y, int button = 1) {
    x = apart(x, y, button);
    xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y + yShift) + " click " +
        std::to_string(button));
  }
  // Opens the row or cell at (x, y) as a double click does: a click selects
  // it, Return activates it.
  void open(int x, int y) {
    click(x, y);
    key("Return");
  }
  // A double click: one command with the two clicks a millisecond apart,
  // read by one poll (xdoStopped).
  void doubleClick(int x, int y) {
    x = apart(x, y, 1);
    xdoStopped("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y + yShift) +
        " click --repeat 2 --delay 1 1");
  }
  void drag(int x0, int y0, int x1, int y1) {
    x0 = apart(x0, y0, 1);
    lastX = x1;
    lastY = y1;
    xdo("mousemove --window " + window + " " + std::to_string(x0) + " " + std::to_string(y0 + yShift) + " mousedown 1");
    for (int i = 1; i <= 6; ++i)
      xdo("mousemove --window " + window + " " + std::to_string(x0 + (x1 - x0) * i / 6) + " " +
          std::to_string(y0 + (y1 - y0) * i / 6 + yShift));
    xdo("mouseup 1");
  }
  // Right-clicks at (x, y) and picks entry top of the pop-up menu, or entry
  // sub of that entry's submenu, with the keys (the first key highlights
  // the first entry, Right opens a submenu at its first entry).
  void menu(int x, int y, int top, int sub = -1) {
    click(x, y, 3);
    std::string keys = "Down";
    for (int i = 0; i < top; ++i) keys += " Down";
    if (sub >= 0) {
      keys += " Right";
      for (int i = 0; i < sub; ++i) keys += " Down";
    }
    key(keys);
    shot("menu-" + std::to_string(top) + "-" + std::to_string(sub));
    key("Return");
  }
  // Answers a toolkit message box with its first (focused) button.
  void confirm() { key("Return"); }
  // Appends one answer for the next native dialog.
  void answer(const std::string& line) { std::ofstream(script, std::ios::app) << line << "\n"; }

  // Every input was settled before (xdo): the picture shows its result. A
  // capture that does not end (a display that stopped answering) is given up
  // after a minute instead of holding the test until its time-out.
  void shot(const std::string& name) {
    char number[16];  // room for any int
    std::snprintf(number, sizeof number, "%02d-", ++shotNumber);
    Shell("timeout 60 import -silent -window " + window + " '" + shots + number + name + ".png' 2>/dev/null");
  }

  // The window once it shows a state: read again across a settle until two
  // readings in a row agree and ready() holds for them. The last reading is
  // kept as the shot name.
  template <class Ready>
  Shot steadyShot(const std::string& name, Ready ready) {
    const std::string png = dir + "/steady.png";
    Shot last;
    bool first = true;
    WaitFor([&] {
      Settle(window);
      Shell("timeout 60 import -silent -window " + window + " '" + png + "' 2>/dev/null");
      Shot now = ReadShot(png);
      const bool steady = !first && !now.rgb.empty() && now.rgb == last.rgb && ready(now);
      first = false;
      last = std::move(now);
      return steady;
    });
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", ++shotNumber);
    Shell("cp '" + png + "' '" + shots + number + name + ".png'");
    return last;
  }

  Bytes savedBody() const {
    const Bytes file = ReadFileBytes(tagPath);
    return file.size() > 64 ? Bytes(file.begin() + 64, file.end()) : Bytes();
  }
};

// The menu bar's height: the windows opened below it stand this much lower.
constexpr int kMenuBar = 28;

// Window positions of the editor (it opens at 575 x 360 at the first
// cascade position) and of its parts.
constexpr int kTabY = 103;
constexpr int kTabX[7] = {106, 165, 233, 315, 394, 450, 500};
constexpr int kRowX = 100, kFirstRowY = 157, kRowStep = 16;
inline int RowY(int row) { return kFirstRowY + row * kRowStep; }

}  // namespace x256desktop
