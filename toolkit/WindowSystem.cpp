// The global state block, start-up and shut-down, the main loop and its
// step, suspension around native dialogs, quitting and closing all windows.
#include "toolkit/WindowSystem.h"

#include <algorithm>
#include <new>

#include "core/MemoryReserve.h"
#include "platform/NativeDialogs.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/Overview.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"

namespace {

WindowSystem g_ws;
// Metrics given by a test; otherwise they come from the skin painter.
bool g_metricsOverridden = false;
FrameMetrics g_metricsOverride = {};

}  // namespace

WindowSystem& TheWindowSystem() { return g_ws; }

void SetSkinPainter(SkinPainter* painter) {
  g_ws.skin = painter;
  g_ws.metrics = g_metricsOverridden ? g_metricsOverride : ReadSkinMetrics(painter);
}

void SetFrameMetrics(const FrameMetrics& m) {
  g_metricsOverridden = true;
  g_metricsOverride = m;
  g_ws.metrics = m;
}

void SetPumpFunction(int (*pump)()) { g_ws.pump = pump; }
void SetQuitConfirmation(int (*confirm)()) { g_ws.quitConfirmation = confirm; }
void SetPartialRedraw(bool on) { g_ws.partialRedraw = on; }

int RunPump() { return g_ws.pump ? g_ws.pump() : 0; }

// ---- start-up and shut-down ------------------------------------------------------------

namespace {
void SuspendForDialog(int suspend) { SuspendWindowSystem(suspend != 0); }
}  // namespace

int InitWindowSystem() {
  WindowSystem& s = g_ws;
  s.fieldOfView = 45.0f;
  s.nearPlane = 0.1f;
  s.farPlane = 10000.0f;
  s.modalStack.clear();
  s.modalStack.push_back(ModalEntry{nullptr, 0});
  s.root = new Window(kWinLayer | kWinVisible, nullptr);
  s.root->setText("root");
  s.layer1 = new Window(kWinLayer | kWinVisible, nullptr);
  s.layer1->setText("layer1");
  s.layer1->setParent(s.root);
  s.layer0 = new Window(kWinLayer | kWinVisible | kWinBackground, nullptr);
  s.layer0->setText("layer0");
  s.layer0->setParent(s.root);
  // Pumping from inside the platform's size callback would re-enter the
  // platform's event poll; a resize only asks for a full redraw.
  s.systemFlags &= ~kSysPumpAfterResize;
  s.focus = s.layer0;
  s.hover = s.layer0;
  s.intel = RenderIsIntelVendor();
  // A native dialog runs its own loop: the toolkit stops drawing while it is up.
  OsSetDialogSuspendHook(SuspendForDialog);
  ClearScreen();
  RequestFullRedraw();
  return 1;
}

void ShutdownWindowSystem() {
  WindowSystem& s = g_ws;
  OsSetDialogSuspendHook(nullptr);
  s.shuttingDown = true;
  EndCaptureOwnedBy(s.captureWindow);
  delete s.root;
  FlushDeferredDeletions();
  BitmapFont* font = s.defaultFont;
  SkinPainter* skin = s.skin;
  FrameMetrics metrics = s.metrics;
  int (*pump)() = s.pump;
  int (*confirm)() = s.quitConfirmation;
  bool partial = s.partialRedraw;
  s = WindowSystem();
  s.defaultFont = font;
  s.skin = skin;
  s.metrics = metrics;
  s.pump = pump;
  s.quitConfirmation = confirm;
  s.partialRedraw = partial;
}

// ---- deferred deletion --------------------------------------------------------------------

void FlushDeferredDeletions() {
  if (g_ws.deferred.empty()) return;
  // One entry at a time from the end: a destructor may remove other entries
  // (its closed descendants) while this runs.
  while (!g_ws.deferred.empty()) {
    Window* w = g_ws.deferred.back();
    g_ws.deferred.pop_back();
    delete w;
  }
  UpdateHover();
}

void ForgetDeferred(Window* w) {
  std::vector<Window*>& d = g_ws.deferred;
  d.erase(std::remove(d.begin(), d.end(), w), d.end());
}

// ---- handler stack and modal stack -------------------------------------------------------

void PushEventHandler(EventHandler h) { g_ws.handlers.push_back(h); }

bool RemoveEventHandler(EventHandler h) {
  std::vector<EventHandler>& st = g_ws.handlers;
  for (size_t i = st.size(); i-- > 0;) {
    if (st[i] == h) {
      st.erase(st.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

EventHandler TopEventHandler() { return g_ws.handlers.empty() ? nullptr : g_ws.handlers.back(); }

const ModalEntry& TopModalEntry() {
  static const ModalEntry kNone = {nullptr, 0};
  return g_ws.modalStack.empty() ? kNone : g_ws.modalStack.back();
}

bool PopModalLevel() {
  if (g_ws.modalStack.size() <= 1) return false;  // the sentinel stays
  RemoveEventHandler(ModalFilter);
  g_ws.modalStack.pop_back();
  ++g_ws.modalLevelsEnded;
  UpdateHover();
  return true;
}

void RemoveModalEntriesOf(Window* w) {
  std::vector<ModalEntry>& st = g_ws.modalStack;
  bool removed = false;
  for (size_t i = st.size(); i-- > 1;) {
    if (st[i].window == w) {
      st.erase(st.begin() + static_cast<std::ptrdiff_t>(i));
      RemoveEventHandler(ModalFilter);
      ++g_ws.modalLevelsEnded;
      removed = true;
    }
  }
  if (removed && !g_ws.shuttingDown) {
    g_ws.modalResult = 0;
    UpdateHover();
  }
}

// ---- screen size --------------------------------------------------------------------------

void ResizeScreen(int width, int height) {
  WindowSystem& s = g_ws;
  FlushDeferredDeletions();
  if (width <= 0 || height <= 0 || !s.root) return;
  s.screenWidth = width;
  s.screenHeight = height;
  Rect full = {0, 0, width, height};
  s.root->setRect(&full);
  s.layer1->setRect(&full);
  Rect desk = {0, s.menuBar ? s.menuBar->frameHeight() : 0, width, height};
  s.layer0->setRect(&desk);
  s.systemFlags |= kSysOverviewLayout;
  ClearScreen();
  RequestFullRedraw();
  // Called by the platform from inside its poll, where no box can be shown:
  // windows that run out of memory re-laying themselves out are told by the
  // next step.
  try {
    Window* front = s.layer0->firstChild();
    for (Window* layer : {s.layer0, s.layer1}) {
      for (Window* w = layer->firstChild(); w;) {
        Window* next = w->nextSibling();
        if (w->state() == kStateZoomed && (w->flags() & kWinSizingFrame) == kWinSizingFrame) {
          w->setBounds(0, 0, layer->clientWidth(), layer->clientHeight());
        }
        if (w->flags() & kWinRecentre) w->centerInParent();
        w = next;
      }
    }
    if (front && front->parent() == s.layer0) front->bringToFront();

    Event e = Event::screenResized(width, height);
    WalkPreOrder(
        s.root, [](Window* w, void* ev) { return w->handleEvent(w, kEventScreenResized, static_cast<Event*>(ev)); },
        &e);
  } catch (const std::bad_alloc&) {
    GiveBackMemoryReserve();
    s.outOfMemoryToTell = true;
  }
  // No pump here (see InitWindowSystem): the next step draws the new size.
}

// ---- main loop ------------------------------------------------------------------------------

void RunEventLoop() {
  WindowSystem& s = g_ws;
  const bool wasRunning = s.running;
  RunPump();
  // A quit agreed in that pass (a close request read as the loop begins)
  // ends the program: it must not be undone by the running flag set below.
  if (wasRunning && !s.running) return;
  RequestFullRedraw();
  s.running = true;
  s.suspended = false;
  s.skipNextStep = true;
  if (s.quitPending) {
    s.quitPending = false;
    PostQuitEvent();
  }
  RenderFrame();
  if (!RunPump()) return;
  while (s.running) {
    if (!RunPump()) break;
  }
}

namespace {
int CallOnFrame(Window* w, void*) {
  w->onFrame();
  return 0;
}
}  // namespace

bool StepWindowSystem() {
  WindowSystem& s = g_ws;
  s.stepStartTime = ToolkitTime();
  // Between two steps nothing of the last one is in hand: the reserve given
  // back at an out-of-memory is taken again once there is room for it.
  if (IsMemoryShort()) TakeMemoryReserve();
  if (s.skipNextStep) {
    s.skipNextStep = false;
    // A frame drawn outside the step that ran out of memory is not shown
    // either; the next step tells it.
    return !s.outOfMemoryToTell;
  }
  if (!s.running) return false;
  FlushDeferredDeletions();
  if (s.unwind) {
    const ModalEntry& top = TopModalEntry();
    if ((top.flags & kModalQuitEnds) && s.unwindCounter > 0) {
      --s.unwindCounter;
      s.modalResult = 0;
      s.cancelled = 1;
      PopModalLevel();
    } else {
      s.unwind = false;
    }
    return false;
  }
  // Every piece of the step fails alone when it runs out of memory (each
  // event, the frame calls, each window's drawing); this guard takes what
  // is left, such as hover tracking and the overview's layout.
  bool drawn = false;
  RunGuardingMemory([&] {
    DrainEvents();
    if (!s.running || s.unwind) return;
    RunGuardingMemory([&] { WalkPostOrder(s.root, CallOnFrame, nullptr); });
    StepOverview();
    drawn = RenderFrame();
  });
  if (s.outOfMemoryToTell && s.running) {
    // What ran out of memory outside the guards above (a drawing, the screen
    // resize) is told now (the box's loop needs the program running); a
    // frame whose drawing failed is not shown, and the next draws everything.
    s.outOfMemoryToTell = false;
    RequestFullRedraw();
    ReportOutOfMemory(s.focus);
    return false;
  }
  return drawn;
}

void SuspendWindowSystem(bool suspend) {
  WindowSystem& s = g_ws;
  RunPump();
  s.suspended = suspend;
  s.skipNextStep = true;
  RequestFullRedraw();
  s.running = !suspend;
  // Input was dropped while the dialog was open, releases too: a key still
  // down here (the Return that chose the command) would make its next press
  // look like an auto-repeat, which lists and grids ignore.
  if (!suspend) PostReleasesOfHeldKeys();
  RenderFrame();
  RunPump();
}

bool IsWindowSystemSuspended() { return g_ws.suspended; }
bool IsWindowSystemRunning() { return g_ws.running; }

namespace {
bool IsChildOf(const Window* parent, const Window* w) {
  for (Window* c = parent->firstChild(); c; c = c->nextSibling()) {
    if (c == w) return true;
  }
  return false;
}
}  // namespace

bool CloseAllWindows() {
  WindowSystem& s = g_ws;
  if (!s.layer0) return true;
  // Nested prompts may pump, flush and reorder the layer: walk a snapshot
  // and ask only windows that are still there and not closing.
  std::vector<Window*> snapshot;
  for (Window* w = s.layer0->firstChild(); w; w = w->nextSibling()) snapshot.push_back(w);
  for (Window* w : snapshot) {
    if (!IsChildOf(s.layer0, w) || w->state() == kStateClosing) continue;
    if (!w->requestClose(CloseReason::Quitting)) return false;
    if (IsChildOf(s.layer0, w) && w->state() != kStateClosing) w->close();
  }
  FlushDeferredDeletions();
  return true;
}
