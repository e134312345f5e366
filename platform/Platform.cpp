// Common part of the platform layer: the handlers, the event queue that the
// backend's callbacks fill, the wheel sum, the close veto and the clock.
// Backends translate and queue; only OsPollEvents calls the handlers, after
// the backend has finished its own polling, so no handler ever runs inside a
// window-library callback.
#include "platform/Platform.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <thread>

#include "platform/Backend.h"
#include "platform/KeyCode.h"
#include "platform/PlatformTestHooks.h"

namespace {

struct Handlers {
  OsKeyHandler key = nullptr;
  OsMouseButtonHandler button = nullptr;
  OsCharHandler character = nullptr;
  OsMouseMoveHandler move = nullptr;
  OsWheelHandler wheel = nullptr;
  OsCloseHandler close = nullptr;
  OsRefreshHandler refresh = nullptr;
  OsResizeHandler resize = nullptr;
};

Handlers g_handlers;
std::deque<PlatformEvent> g_queue;
double g_wheelSum = 0.0;
int g_cursorCounter = 0;
bool g_inited = false;
int g_extensionQueries = 0;

using SteadyClock = std::chrono::steady_clock;
SteadyClock::time_point g_clockStart = SteadyClock::now();
bool g_manualClock = false;
double g_manualNow = 0.0;

int WheelPosition() { return static_cast<int>(std::floor(g_wheelSum)); }

void Dispatch(const PlatformEvent& e) {
  switch (e.type) {
    case PlatformEvent::kKey:
      if (g_handlers.key) g_handlers.key(e.a, e.b);
      break;
    case PlatformEvent::kChar:
      if (g_handlers.character) g_handlers.character(e.a, e.b);
      break;
    case PlatformEvent::kMouseButton:
      if (g_handlers.button && e.a >= kMouseLeft && e.a <= kMouseMiddle) g_handlers.button(e.a, e.b);
      break;
    case PlatformEvent::kMouseMove:
      if (g_handlers.move) g_handlers.move(e.a, e.b);
      break;
    case PlatformEvent::kWheel:
      g_wheelSum += e.delta;
      if (g_handlers.wheel) g_handlers.wheel(WheelPosition());
      break;
    case PlatformEvent::kClose:
      // Without a handler the window closes, as the library would do itself.
      if (!g_handlers.close || g_handlers.close() != 0) backend::CloseWindow();
      break;
    case PlatformEvent::kRefresh:
      if (g_handlers.refresh) g_handlers.refresh();
      break;
    case PlatformEvent::kResize:
      if (g_handlers.resize) g_handlers.resize(e.a, e.b);
      break;
  }
}

}  // namespace

void PlatformQueueEvent(const PlatformEvent& event) { g_queue.push_back(event); }

// ---- Start and stop -------------------------------------------------------

int OsInit() {
  // The key and button handlers are ours; the others belonged to the old
  // library state, which a new start discards as well.
  g_handlers = Handlers{};
  g_queue.clear();
  g_wheelSum = 0.0;
  g_cursorCounter = 0;
  g_clockStart = SteadyClock::now();
  g_inited = backend::Init();
  return g_inited ? 1 : 0;
}

int OsSetWindow(int width, int height, const char* title, int fullscreen, int vsync) {
  if (!g_inited) return 0;
  return backend::OpenWindow(width, height, title ? title : "", fullscreen != 0, vsync != 0) ? 1 : 0;
}

std::string OsWindowError() { return backend::LastError(); }

void OsTerminate() {
  if (g_inited) backend::Terminate();
  g_inited = false;
  g_handlers = Handlers{};
  g_queue.clear();
}

int OsWindowIsOpen() { return backend::WindowOpen() ? 1 : 0; }

const char* OsBackendName() { return backend::Name(); }

// ---- Handlers -------------------------------------------------------------

void OsSetKeyHandler(OsKeyHandler handler) { g_handlers.key = handler; }
void OsSetMouseButtonHandler(OsMouseButtonHandler handler) { g_handlers.button = handler; }
void OsSetCharHandler(OsCharHandler handler) { g_handlers.character = handler; }

void OsSetMouseMoveHandler(OsMouseMoveHandler handler) {
  g_handlers.move = handler;
  if (handler) {
    int x = 0, y = 0;
    backend::GetCursorPos(&x, &y);
    handler(x, y);
  }
}

void OsSetMouseWheelHandler(OsWheelHandler handler) {
  g_handlers.wheel = handler;
  if (handler) handler(WheelPosition());
}

void OsSetHorizontalWheelHandler(OsWheelHandler) {}

void OsSetCloseHandler(OsCloseHandler handler) { g_handlers.close = handler; }
void OsSetRefreshHandler(OsRefreshHandler handler) { g_handlers.refresh = handler; }

void OsSetResizeHandler(OsResizeHandler handler) {
  g_handlers.resize = handler;
  if (handler) {
    int w = 0, h = 0;
    backend::GetClientSize(&w, &h);
    handler(w, h);
  }
}

// ---- Services ---------------------------------------------------------------

void OsPollEvents() {
  if (g_inited) backend::PollEvents();
  // The clipboard we own is served from here: a program pasting our text or
  // picture waits until we answer.
  backend::PollDesktop();
  // Only the events queued so far: a handler that queues more (or a nested
  // poll from a modal loop) leaves them for the next round.
  size_t n = g_queue.size();
  while (n-- > 0 && !g_queue.empty()) {
    PlatformEvent e = g_queue.front();
    g_queue.pop_front();
    Dispatch(e);
  }
}

void OsSwapBuffers() {
  if (g_inited) backend::SwapBuffers();
}

double OsGetTime() {
  if (g_manualClock) return g_manualNow;
  return std::chrono::duration<double>(SteadyClock::now() - g_clockStart).count();
}

void OsSleep(double seconds) {
  if (!(seconds > 0)) return;
  if (g_manualClock) {
    g_manualNow += seconds;
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int OsExtensionSupported(const char* name) {
  ++g_extensionQueries;
  if (!name || !*name) return 0;
  for (const char* p = name; *p; ++p)
    if (*p == ' ') return 0;
  return backend::ExtensionSupported(name) ? 1 : 0;
}

void* OsGetProcAddress(const char* name) {
  if (!name || !*name) return nullptr;
  return backend::GetProcAddress(name);
}

uintptr_t OsGetNativeWindow() { return backend::NativeWindow(); }

void OsSetMousePos(int x, int y) { backend::SetMousePos(x, y); }

int OsShowCursor(int show) {
  g_cursorCounter += show ? 1 : -1;
  backend::SetCursorVisible(g_cursorCounter >= 0);
  return g_cursorCounter;
}

int OsGetWorkArea(int* x, int* y, int* width, int* height) {
  int v[4] = {0, 0, 0, 0};
  if (!backend::GetWorkArea(&v[0], &v[1], &v[2], &v[3])) return 0;
  if (x) *x = v[0];
  if (y) *y = v[1];
  if (width) *width = v[2];
  if (height) *height = v[3];
  return 1;
}

void OsMaximizeWindow() { backend::MaximizeWindow(); }

// ---- Test hooks -------------------------------------------------------------

void OsSetManualClock(bool on, double now) {
  if (on) {
    g_manualNow = now;
  } else if (g_manualClock) {
    // Resume the real clock from where the manual one stood.
    g_clockStart = SteadyClock::now() - std::chrono::duration_cast<SteadyClock::duration>(
                                            std::chrono::duration<double>(g_manualNow));
  }
  g_manualClock = on;
}

void OsAdvanceClock(double seconds) { g_manualNow += seconds; }

void OsInjectEvent(const PlatformEvent& event) { PlatformQueueEvent(event); }

bool OsReadShownCursor(int* width, int* height, int* hotX, int* hotY, std::vector<uint8_t>* rgba) {
  return g_inited && backend::ShownCursor(width, height, hotX, hotY, rgba);
}

void OsSendCloseRequest() {
  if (g_inited) backend::SendCloseRequest();
}

int OsExtensionQueryCount() { return g_extensionQueries; }
