// The dialog editor in the real program under an X server, used as a person
// would: the dialog tag is opened from the archive browser, its controls are
// selected in the list and in the view, dragged with Ctrl, resized by an
// edge and a corner with Shift, moved with Ctrl+arrows, one is added with
// Ctrl+A and filled in through "Edit Control Data", one deleted, two
// reordered, the dialog's size changed through its prompt, and Ctrl+S saves.
// The saved body is read back with the body reader and compared byte for
// byte with the body the changes make.
//
// Keys and clicks are sent with xdotool; where things are on the screen is
// found from screenshots: the selected control is the only orange outline,
// which gives the view's origin, and the list's selected row is a blue band,
// which gives its rows. Screenshots of each state are kept in the build tree
// (shots/test_app_dialogedit). Every wait has a deadline.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../codex/TagFixture.h"
#include "../tagdata/DialogFixture.h"
#include "tagdata/DialogData.h"

namespace {

using dialogfixture::Control;
using fixture::Bytes;

// How long a wait for a state may last before the test fails: generous, for
// a busy machine; a passing test never waits it out.
constexpr double kDeadline = 120.0;

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Polls check() until it holds or kDeadline has passed.
template <class Check>
bool WaitFor(Check check) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadline);
  for (;;) {
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    Pause(0.1);
  }
}

// A screenshot as RGB rows.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  bool valid() const { return width > 0 && rgb.size() == size_t(width) * size_t(height) * 3; }
};

bool IsOrange(const uint8_t* p) { return p[0] >= 200 && p[1] >= 90 && p[1] <= 165 && p[2] <= 70; }
bool IsSelectionBlue(const uint8_t* p) { return p[2] >= 90 && p[0] <= 40 && p[1] <= 90; }

// The bounding box of the orange pixels (the selected control's outline and
// label), right and bottom exclusive; empty when there are none.
Rect OrangeBox(const Shot& s) {
  Rect r = {s.width, s.height, 0, 0};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (IsOrange(s.at(x, y))) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r.right > r.left ? r : Rect{};
}

std::string Str(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The dialog in the tag: version 1, 360 x 240, five controls.
std::vector<Control> StartControls() {
  return {{"butt", 1, 40, 30, 70, 130, "OK"},
          {"butt", 2, 40, 150, 70, 250, "Cancel"},
          {"stat", 3, 100, 30, 130, 330, "Welcome"},
          {"edit", 4, 160, 30, 190, 200, ""},
          {"bitm", 9, 200, 250, 230, 340, "logo"}};
}

class DialogEditDesktop : public ::testing::Test {
 protected:
  std::string dir, tagPath, shots = VARN_SHOTS_DIR;
  pid_t pid = 0;
  std::string window;
  Point origin = {};      // screen position of the dialog's point (0, 0)
  int rowTop = 0;         // top of the list's first control row
  int rowHeight = 0;
  int listX = 0;          // an x inside the list
  int shotCount = 0;

  void SetUp() override {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run-tests.sh has one)";
    // Under the test's own scratch folder (TMPDIR), so that runs beside it never share one.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varn-dialogedit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ASSERT_EQ(Shell("mkdir -p '" + dir + "/res' '" + dir + "/game/tags' '" + dir + "/game/plugins' '" + dir +
                  "/game/local/dialogs' '" + shots + "' && rm -f '" + shots + "'/*.png && cp '" VARN_RES_DIR
                  "/tessel.varnfont' '" VARN_RES_DIR "/texturepack' '" VARN_RES_DIR "/varn.bmp' '" VARN_RES_DIR
                  "/structures.xml' '" + dir + "/res/'"),
              0);
    std::ofstream(dir + "/res/prefs.txt")
        << "VyrmPath \"" << dir << "/game/\"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n";
    fixture::TagFields f;
    f.name = "Main Menu";
    f.group = fixture::FourCC("bina");
    f.tagId = fixture::FourCC("main");
    tagPath = dir + "/game/local/dialogs/Main Menu";
    ASSERT_TRUE(fixture::WriteFile(tagPath, fixture::CurrentTagFile(f, dialogfixture::Body(1, 0, 0, 240, 360,
                                                                                             StartControls()))));
  }

  void TearDown() override {
    if (dir.empty()) return;
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    Shell("rm -rf '" + dir + "'");
  }

  void start() {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string command = "cd '" + dir + "' && CI=1 VARN_DIALOGS=cancel ASAN_OPTIONS=detect_leaks=0 exec '" +
                                  std::string(VARN_PROGRAM) + "' >stdout.txt 2>stderr.txt";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Its own window: one of an earlier test can still be closing.
    std::string id =
        Output("timeout 60 xdotool search --sync --all --pid " + std::to_string(pid) + " --name '^Varn$' | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    ASSERT_FALSE(id.empty()) << "no window named Varn: " << ReadAll(dir + "/stderr.txt");
    window = id;
    // Its window exists before it has opened the archive browser and takes
    // input: wait until its log says it has reached its main loop.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(dir + "/varn_log.txt").find("\nEntering main loop...\n") != std::string::npos; }))
        << "the program never reached its main loop";
    settle();
  }

  // Waits until the program has handled what was sent to it and drawn once
  // more, however slowly it runs.
  void settle() {
    if (const char* tool = std::getenv("VARN_SETTLE_WINDOW"))
      Shell(std::string("'") + tool + "' " + window + " 60 2>/dev/null");
  }
  void xdo(const std::string& args) {
    ASSERT_EQ(Shell("timeout 10 xdotool " + args), 0) << args;
    settle();
  }
  void keys(const std::string& names) { xdo("key --window " + window + " --delay 40 " + names); }
  // Four characters at a time, each piece settled: the program's event queue
  // keeps 32 events between two reads, and a character can take five.
  void typeText(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += 4)
      xdo("type --window " + window + " --delay 60 '" + text.substr(i, 4) + "'");
  }
  void mouseTo(Point p) { xdo("mousemove --window " + window + " " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  void clickAt(Point p) {
    mouseTo(p);
    xdo("click --window " + window + " 1");
  }
  // Press at from with a modifier key held, move there in steps, release;
  // each step handled by the program before the next.
  void dragWith(const std::string& modifier, Point from, Point to) {
    const std::string w = " --window " + window + " ";
    auto xy = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    const Point mid = {(from.x + to.x) / 2, (from.y + to.y) / 2};
    xdo("mousemove" + w + xy(from));
    xdo("keydown" + w + modifier);
    xdo("mousedown" + w + "1");
    xdo("mousemove" + w + xy(mid));
    xdo("mousemove" + w + xy(to));
    xdo("mouseup" + w + "1");
    xdo("keyup" + w + modifier);
  }

  Shot shot(const std::string& name = "") {
    Shot s;
    const std::string png = dir + "/shot.png", raw = dir + "/shot.rgb";
    if (Shell("timeout 10 import -silent -window " + window + " '" + png + "' 2>/dev/null") != 0) return s;
    std::istringstream size(Output("identify -format '%w %h' '" + png + "'"));
    size >> s.width >> s.height;
    if (Shell("convert '" + png + "' -depth 8 'rgb:" + raw + "'") != 0) return Shot{};
    const std::string bytes = ReadAll(raw);
    s.rgb.assign(bytes.begin(), bytes.end());
    if (!name.empty()) {
      char file[64];
      std::snprintf(file, sizeof file, "%02d-%s.png", ++shotCount, name.c_str());
      Shell("cp '" + png + "' '" + shots + "/" + file + "'");
    }
    return s;
  }

  Point screen(Point dialog) const { return Point{origin.x + dialog.x, origin.y + dialog.y}; }
  Point rowCentre(int controlIndex) const {
    return Point{listX, rowTop + controlIndex * rowHeight + rowHeight / 2};
  }
  Point headerRowCentre(int row) const {  // rows above the controls: 0 version, 1 size, 2 position
    return Point{listX, rowTop - (11 - row) * rowHeight + rowHeight / 2};
  }

  // Waits until the selected control's orange outline covers the dialog
  // rectangle r (right and bottom exclusive), and keeps a screenshot.
  void expectSelected(const Rect& r, const std::string& name) {
    const Rect want = {origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
    Rect got;
    WaitFor([&] { return (got = OrangeBox(shot())) == want; });
    shot(name);
    EXPECT_EQ(Str(got), Str(want)) << "selected control after: " << name;
  }
};

TEST_F(DialogEditDesktop, EditsADialogTagWithMouseKeysAndDialogsAndSavesIt) {
  const std::string before = ReadAll(tagPath);
  ASSERT_NO_FATAL_FAILURE(start());
  shot("archive-browser");

  // Open it from the archive browser: a click in the tag tree, type-ahead
  // to the dialogs group, open it, down to the tag, Enter. The editor then
  // covers the desktop left of the browser.
  clickAt(Point{600, 400});
  typeText("D");
  keys("Right Down Return");
  const bool opened = WaitFor([&] {
    const Shot s = shot();
    return s.valid() && s.at(150, 300)[0] < 40 && s.at(150, 300)[2] < 40;
  });
  shot("editor-opened");
  ASSERT_TRUE(opened) << "the dialog editor did not open";

  // The list has the focus with its first help row selected: eight rows
  // down is the first control. Its orange outline places the dialog, and
  // the list's selected row its rows: each is read until it is there and
  // the same on two readings in a row, the program drawing once more in
  // between (the keys are handled, but what they did may be drawn a frame
  // later).
  keys("Down Down Down Down Down Down Down Down");
  Rect box;
  WaitFor([&] {
    settle();
    const Rect seen = box;
    box = OrangeBox(shot());
    return box.right != 0 && box == seen;
  });
  shot("first-control-selected-in-list");
  ASSERT_EQ(box.right - box.left, 100) << Str(box);
  ASSERT_EQ(box.bottom - box.top, 30) << Str(box);
  origin = Point{box.left - 30, box.top - 40};
  // The list's selected row is the blue band left of the view.
  {
    listX = origin.x - 150;
    ASSERT_GT(listX, 0);
    int top = -1, bottom = -1;
    WaitFor([&] {
      settle();
      const int seenTop = top, seenBottom = bottom;
      const Shot s = shot();
      top = bottom = -1;
      for (int y = origin.y - 16; s.valid() && y < s.height; ++y) {
        if (IsSelectionBlue(s.at(listX, y))) {
          if (top < 0) top = y;
          bottom = y;
        } else if (top >= 0) {
          break;
        }
      }
      return top >= 0 && top == seenTop && bottom == seenBottom;
    });
    ASSERT_GE(top, 0) << "no selected row in the list";
    rowTop = top;
    rowHeight = bottom - top + 1;
    ASSERT_GE(rowHeight, 10);
  }

  // Select the second control by clicking its row, the third in the view.
  clickAt(rowCentre(1));
  expectSelected(Rect{150, 40, 250, 70}, "second-control-clicked-in-list");
  clickAt(screen(Point{60, 115}));
  expectSelected(Rect{30, 100, 330, 130}, "third-control-clicked-in-view");

  // Ctrl+drag moves it; Shift on its right edge and on the fourth control's
  // bottom-left corner resizes.
  dragWith("ctrl", screen(Point{100, 115}), screen(Point{120, 125}));
  expectSelected(Rect{50, 110, 350, 140}, "moved-with-ctrl-drag");
  dragWith("shift", screen(Point{349, 125}), screen(Point{329, 125}));
  expectSelected(Rect{50, 110, 330, 140}, "resized-by-right-edge");
  dragWith("shift", screen(Point{31, 189}), screen(Point{21, 199}));
  expectSelected(Rect{20, 160, 200, 200}, "resized-by-bottom-left-corner");

  // Ctrl+arrows move the first control, selected in the view.
  clickAt(screen(Point{80, 55}));
  expectSelected(Rect{30, 40, 130, 70}, "first-control-clicked-in-view");
  keys("ctrl+Right ctrl+Right ctrl+Right ctrl+Down ctrl+Down");
  expectSelected(Rect{33, 42, 133, 72}, "moved-with-ctrl-arrows");

  // Ctrl+A under the mouse, filled in through the control dialog.
  mouseTo(screen(Point{300, 170}));
  keys("ctrl+a");
  shot("control-dialog-opened");
  typeText("12");
  keys("Tab Tab");
  typeText("chek");
  keys("Tab");
  typeText("Play");
  shot("control-dialog-filled");
  keys("Return");
  expectSelected(Rect{250, 145, 350, 195}, "control-added");

  // Delete the second control ("Cancel") from the list; move the bitmap,
  // now fourth, above the edit field.
  clickAt(rowCentre(1));
  expectSelected(Rect{150, 40, 250, 70}, "second-control-to-delete");
  keys("Delete");
  clickAt(rowCentre(3));
  expectSelected(Rect{250, 200, 340, 230}, "bitmap-selected-after-delete");
  keys("ctrl+minus");
  clickAt(rowCentre(2));
  expectSelected(Rect{250, 200, 340, 230}, "bitmap-moved-up");

  // The size prompt: its row, Enter, the new size typed over the old.
  clickAt(headerRowCentre(1));
  keys("Return");
  shot("size-prompt");
  typeText("400,260");
  keys("Return");
  clickAt(rowCentre(4));
  expectSelected(Rect{250, 145, 350, 195}, "after");

  // Ctrl+S writes the tag.
  keys("ctrl+s");
  std::string after = before;
  WaitFor([&] { return (after = ReadAll(tagPath)) != before; });
  shot("saved");
  ASSERT_NE(after, before) << "the tag was not saved";

  std::vector<Control> expected = StartControls();
  expected[0] = {"butt", 1, 42, 33, 72, 133, "OK"};
  expected[2] = {"stat", 3, 110, 50, 140, 330, "Welcome"};
  expected[3] = {"edit", 4, 160, 20, 200, 200, ""};
  expected.push_back({"chek", 12, 145, 250, 195, 350, "Play"});
  expected.erase(expected.begin() + 1);                  // "Cancel" deleted
  std::swap(expected[2], expected[3]);                   // the bitmap moved up
  const Bytes body = dialogfixture::Body(1, 0, 0, 260, 400, expected);

  // The reader sees every change...
  FILE* f = std::fopen(tagPath.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, 64, SEEK_SET), 0);
  DialogData data;
  const uint64_t read = ReadDialogBody(data, f);
  std::fclose(f);
  ASSERT_EQ(read, body.size());
  EXPECT_EQ(data.version, 1);
  EXPECT_EQ(Str(data.rect), Str(Rect{0, 0, 400, 260}));
  ASSERT_EQ(data.controls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Control& e = expected[i];
    EXPECT_EQ(data.controls[i].type, fixture::FourCC(e.type));
    EXPECT_EQ(data.controls[i].id, e.id);
    EXPECT_EQ(Str(data.controls[i].rect), Str(Rect{e.left, e.top, e.right, e.bottom}));
    EXPECT_EQ(data.controls[i].text, e.text);
  }
  // ...and every other byte is as it was.
  const Bytes file(after.begin(), after.end());
  ASSERT_GE(file.size(), 64u);
  EXPECT_EQ(Bytes(file.begin() + 64, file.end()), body);
  EXPECT_EQ(fixture::GetU32(file, 48), uint32_t(body.size()));
  EXPECT_EQ(fixture::GetU32(file, 36), fixture::FourCC("bina"));
  EXPECT_EQ(fixture::GetU32(file, 40), fixture::FourCC("main"));

  // Quit: the window's close request, then "Quit" in the quit box.
  Shell(std::string("timeout 10 '") + VARN_CLOSE_WINDOW + "' " + window);
  int status = 0;
  WaitFor([&] {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = 0;
      return true;
    }
    Shell("timeout 10 xdotool key --window " + window + " Return 2>/dev/null");
    return false;
  });
  ASSERT_EQ(pid, 0) << "Varn64 did not quit";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir + "/stderr.txt");
}

}  // namespace
