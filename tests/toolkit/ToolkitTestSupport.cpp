/*
 * Implements the shared toolkit fixture. SetUp installs a fresh platform table with a fake clock,
 * headless rendering, fixed frame metrics and the scripted pump, then starts the window system on
 * an 800x600 screen. ScriptedPump reaches the running test through the static current pointer, so
 * current must be set before any loop pumps. Every notification a ProbeWindow receives is appended
 * to g_log as "<name>:<what>".
 */
#include "ToolkitTestSupport.h"

#include <ostream>

void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace tk {

void CloseTopLevelWindows() {
  std::vector<Window*> windows;
  // Windows are collected first and closed afterwards, because closing one while walking the
  // sibling chain would break the walk.
  for (int i = 0; i < 2; ++i)
    if (Window* layer = GetLayer(i))
      for (Window* w = layer->firstChild(); w; w = w->nextSibling()) windows.push_back(w);
  for (Window* w : windows) w->close();
  // close() only defers deletion, so the deletions are run here.
  FlushDeferredDeletions();
}

std::vector<std::string> g_log;
// The clock starts at 100 s, not 0, and SetUp resets it to that.
double g_now = 100.0;
ToolkitTest* ToolkitTest::current = nullptr;

namespace {
void Log(const ProbeWindow* w, const std::string& what) { g_log.push_back(w->name() + ":" + what); }
std::string Hex(uint32_t v) {
  char b[16];
  // Formats as lowercase hex without a prefix, e.g. 0x30 gives "30".
  snprintf(b, sizeof b, "%x", v);
  return b;
}
}  // namespace

ProbeWindow::~ProbeWindow() {
  g_log.push_back(name() + ":deleted");
  // The hook runs after the ":deleted" entry, so it is logged before anything the hook does.
  if (onDestroy) onDestroy();
}
void ProbeWindow::onClose() { Log(this, "close"); }
void ProbeWindow::onMouseButton(Event* e) {
  Log(this, std::string(e->buttonPressed() ? "press" : "release") + std::to_string(e->button()));
  // Only presses trigger onPress, so a test can start a modal loop from a click without it
  // starting again on the release.
  if (e->buttonPressed() && onPress) onPress(this);
}
void ProbeWindow::onDoubleClick(Event*) { Log(this, "double"); }
void ProbeWindow::onMouseMove(Event* e) { Log(this, "move " + std::to_string(e->x()) + "," + std::to_string(e->y())); }
void ProbeWindow::onWheel(Event* e) {
  Log(this, "wheel " + std::to_string(e->wheelPrevious()) + "->" + std::to_string(e->wheelPosition()));
}
void ProbeWindow::onChar(Event* e) { Log(this, "char " + std::to_string(e->character())); }
int ProbeWindow::onKey(Event* e) {
  Log(this, "key " + std::to_string(e->keyCode()) + (e->isPress() ? " down" : " up") +
                (e->isRepeat() ? " repeat" : ""));
  // Returning 1 claims the key, and keyTaken selects that.
  return keyTaken ? 1 : 0;
}
void ProbeWindow::onMouseLeave(int, int) { Log(this, "leave"); }
void ProbeWindow::onFlagsChanged(uint32_t changed) {
  if (logFlags) Log(this, "flags " + Hex(changed));
  // The base class still runs, so logging does not change how flags are handled.
  Window::onFlagsChanged(changed);
}
void ProbeWindow::onFocusLost(Window*, FocusCause how) { Log(this, "lost " + std::to_string(static_cast<int>(how))); }
Window* ProbeWindow::onFocusGained(Window*, FocusCause how) {
  Log(this, "gained " + std::to_string(static_cast<int>(how)));
  // Returns focusAnswer, which is null by default.
  return focusAnswer;
}
void ProbeWindow::onMouseDrag(Point, Point c, CapturePhase phase) {
  Log(this, "drag " + std::to_string(static_cast<int>(phase)) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
}
int ProbeWindow::onDragDrop(Point p, DropPhase phase, DragDropData*) {
  Log(this, "dragdrop " + std::to_string(static_cast<int>(phase)) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  return acceptDrop;
}
int ProbeWindow::requestClose(CloseReason reason) {
  Log(this, "requestClose " + std::to_string(static_cast<int>(reason)));
  // A refusal returns 0 before the base class can close the window.
  if (refuseClose) return 0;
  return Window::requestClose(reason);
}
void ProbeWindow::draw() {
  if (logDraw) Log(this, "draw");
}
void ProbeWindow::drawFrame() {
  if (logDraw) Log(this, "drawFrame");
}

ProbePayload::~ProbePayload() { g_log.push_back("payload:deleted"); }

int ToolkitTest::ScriptedPump() {
  ToolkitTest* t = current;
  // Returns 0 once pumpCap calls are used up, which ends any loop driven by the pump, so a test
  // whose loop never quits stops after 200 pumps.
  if (!t || t->pumpCalls >= t->pumpCap) return 0;
  ++t->pumpCalls;
  if (!t->script.empty()) {
    std::function<void()> action = std::move(t->script.front());
    t->script.pop_front();
    // The action is popped before it runs, so it can push more script entries safely.
    action();
  } else if (t->idleAction) {
    t->idleAction();
  }
  // One step follows each action, so input posted by that action is handled before the next call.
  StepWindowSystem();
  return 1;
}

void ToolkitTest::SetUp() {
  // Set first, since later set-up steps may already pump.
  current = this;
  g_log.clear();
  g_now = 100.0;
  // Zero-initialises every hook, so entries other than getTime start null.
  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  SetToolkitPlatform(hooks);
  ResetToolkitCounters();
  SetHeadlessRendering(true);
  SetFrameMetrics(FrameMetrics{4, 1, Point{14, 14}});
  SetPartialRedraw(true);
  SetPumpFunction(ScriptedPump);
  SetQuitConfirmation(nullptr);
  InitWindowSystem();
  ResizeScreen(800, 600);
  // Marks the system as running without entering a loop, so tests drive it step by step.
  TheWindowSystem().running = true;
}

void ToolkitTest::TearDown() {
  // The system is shut down before the pump is cleared, so windows deleted during shutdown still
  // see this test's hooks.
  ShutdownWindowSystem();
  SetPumpFunction(nullptr);
  ResetToolkitPlatform();
  current = nullptr;
  g_log.clear();
}

// All three events are posted before the single step that handles them together.
void ToolkitTest::click(int x, int y, int button) {
  move(x, y);
  press(button);
  release(button);
  step();
}

}  // namespace tk
