// Shared set-up for toolkit tests: a headless window system on an 800x600
// screen with skin metrics B = 4, thin 1, title boxes 14x14; a fake clock;
// a scripted pump with an iteration cap; a recording window class; and
// helpers that push input through the event queue.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

// The function keys the tests press (F1..F15 are consecutive codes).
constexpr int kKeyF4 = kKeyF1 + 3, kKeyF10 = kKeyF1 + 9, kKeyF11 = kKeyF1 + 10;
// Styles of the test windows: a plain titled frame, a resizable one, and a
// resizable one with close, zoom and collapse boxes.
constexpr uint32_t kTestFrame = kWinVisible | kWinEnabled | kWinTitleBar | kWinThickBorder;
constexpr uint32_t kTestResizableFrame = kTestFrame | kWinResizable;
constexpr uint32_t kTestBoxedFrame = kTestResizableFrame | kWinCloseBox | kWinZoomBox | kWinCollapseBox;

void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const Point& p, std::ostream* os);

namespace tk {

// Everything the probe windows and hooks record, in order.
extern std::vector<std::string> g_log;
// Closes every top-level window of both layers and lets the deferred
// deletion run.
void CloseTopLevelWindows();

// Takes the log, leaving it empty.
inline std::vector<std::string> TakeLog() { return std::exchange(g_log, {}); }

// The fake clock (seconds).
extern double g_now;

// A window that records its notifications as "<text>:<what>".
class ProbeWindow : public Window {
 public:
  ProbeWindow(uint32_t flags, Window* parent, const char* text) : Window(flags, parent) { setText(text); }
  ~ProbeWindow() override;
  const char* className() const override { return "ProbeWindow"; }
  void onClose() override;
  void onMouseButton(Event* e) override;
  void onDoubleClick(Event* e) override;
  void onMouseMove(Event* e) override;
  void onWheel(Event* e) override;
  void onChar(Event* e) override;
  int onKey(Event* e) override;
  void onMouseLeave(int newPart, int oldPart) override;
  void onFlagsChanged(uint32_t changed) override;
  void onFocusLost(Window* newFocus, FocusCause how) override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;
  int onDragDrop(Point pos, DropPhase phase, DragDropData* data) override;
  int requestClose(CloseReason reason) override;
  void draw() override;
  void drawFrame() override;

  std::string name() const { return getText() ? getText() : "?"; }

  bool logFlags = false;
  bool logDraw = false;
  bool keyTaken = false;
  int acceptDrop = 0;
  int refuseClose = 0;
  Window* focusAnswer = nullptr;
  // Runs inside onMouseButton (a press), e.g. to start a modal loop.
  std::function<void(ProbeWindow*)> onPress;
  // Runs inside the destructor.
  std::function<void()> onDestroy;
};

// A payload that logs its destruction.
struct ProbePayload : Window::DragDropData {
  ~ProbePayload() override;
};

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One step of the main loop as the pump would run it.
  bool step() { return StepWindowSystem(); }
  // The program idles for `seconds` and then steps: input posted after it
  // is read by the next poll, not after a slow frame (which would let two
  // clicks seconds apart make a double click).
  void idle(double seconds) {
    g_now += seconds;
    step();
  }
  void move(int x, int y) { PostMouseMoveEvent(x, y); }
  void press(int button = 0) { PostMouseButtonEvent(button, 1); }
  void release(int button = 0) { PostMouseButtonEvent(button, 0); }
  // Move, press, release, and one step to drain them.
  void click(int x, int y, int button = 0);
  void key(int code, int action = 1) { PostKeyEvent(code, action); }
  // Press and release one step apart is not needed: both in one drain.
  void tap(int code) {
    key(code, 1);
    key(code, 0);
  }


 public:
  // Scripted pump: each call runs the next action (if any), then one step;
  // after `cap` calls it returns 0, which ends every loop.
  std::deque<std::function<void()>> script;
  int pumpCalls = 0;
  int pumpCap = 200;
  // Runs instead of a script action when the script is empty.
  std::function<void()> idleAction;

  static ToolkitTest* current;
  static int ScriptedPump();
};

}  // namespace tk
