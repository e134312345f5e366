// The toolkit's single global state block and the main-loop functions:
// start-up, screen resize, the main loop, one step, suspension around native
// dialogs, quitting, closing all windows and shut-down.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "toolkit/Event.h"
#include "toolkit/Geometry.h"
#include "toolkit/ToolkitSkin.h"
#include "toolkit/Window.h"

// Returns nonzero when it took the event.
using EventHandler = int (*)(int type, Event* event);
// With measureOut set: store the feedback rectangle relative to a mouse
// point at (0, 0). With null: draw the feedback at pos (screen coordinates).
using DragFeedbackPainter = void (*)(Rect* measureOut, Point pos, Window::DragDropData* payload);

struct ModalEntry {
  Window* window;
  uint32_t flags;
};

// System flags.
enum SystemFlags : uint32_t {
  kSysFullRedraw = 1,
  kSysOverviewLayout = 2,
  kSysOverviewShown = 4,
  kSysOverviewLeaving = 8,
  kSysOverviewSettled = 0x10,
  kSysPumpAfterResize = 0x20,  // never set on this platform: see ResizeScreen
};

constexpr int kEventRingSize = 32;
constexpr int kMaxDirtyRects = 32;
constexpr int kKeyCount = 160;

struct WindowSystem {
  // ---- life ----
  bool running = false;
  bool suspended = false;
  // A close request came before the main loop ran (while the program
  // started): the main loop asks it once it runs.
  bool quitPending = false;
  bool skipNextStep = false;
  bool shuttingDown = false;
  Window* root = nullptr;
  Window* layer0 = nullptr;
  Window* layer1 = nullptr;
  Window* menuBar = nullptr;
  BitmapFont* defaultFont = nullptr;
  SkinPainter* skin = nullptr;
  FrameMetrics metrics = {};
  uint32_t systemFlags = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  int (*pump)() = nullptr;
  int (*quitConfirmation)() = nullptr;
  std::vector<Window*> deferred;  // windows closed and not yet deleted

  // ---- focus, hover, capture ----
  Window* focus = nullptr;
  Window* hover = nullptr;
  uint32_t hoverPart = 0;
  int shownCursor = 0;
  Window* captureWindow = nullptr;
  Window::CaptureTracker tracker = nullptr;
  Point captureStart = {};
  Point captureCurrent = {};
  Point capturePrevious = {};
  Window::DragDropData* payload = nullptr;
  bool dragActive = false;
  int lastDropAnswer = 0;
  Rect feedbackRect = {};
  DragFeedbackPainter feedbackPainter = nullptr;
  std::map<int, DragFeedbackPainter> feedbackPainters;
  bool relativeMouse = false;
  Point savedMousePos = {};

  // ---- modal loops ----
  std::vector<ModalEntry> modalStack;  // [0] is the sentinel {null, 0}
  intptr_t modalResult = 0;
  int cancelled = 0;
  bool unwind = false;
  int unwindCounter = 0;
  // Counts the modal levels ended so far: a drain stops after the event
  // whose handling ended one (see DrainEvents).
  uint32_t modalLevelsEnded = 0;

  // ---- input ----
  Event ring[kEventRingSize] = {};
  int ringCount = 0;
  int ringRead = 0;
  int ringWrite = 0;
  uint32_t keys[5][2] = {};  // [k / 32][0 previous, 1 current]
  int modifiers = 0;
  int buttons[3][2] = {};
  Point mouse = {};
  Point previousMouse = {};
  Point rawMouse = {};
  int wheel = 0;
  int previousWheel = 0;
  int hwheel = 0;
  int previousHwheel = 0;
  int lastButton = -1;
  double lastButtonTime = -1e9;
  Point lastButtonPos = {};
  double lastDoubleClickTime = -1e9;
  // When the last step began: input the platform delivers after it arrived
  // no earlier than this, however long the step took. Before the first
  // step, input is timed when it is read.
  double stepStartTime = 1e300;
  std::vector<EventHandler> handlers;

  // ---- drawing ----
  Rect dirty[kMaxDirtyRects] = {};
  int dirtyCount = 0;
  bool partialRedraw = false;
  Rect passRect = {};
  Window* dimmingWindow = nullptr;
  bool overlay = false;
  bool dirtyDisplay = false;
  // Work outside the step's guards ran out of memory (a drawing, the screen
  // resize the platform reports while it polls): the next step tells it.
  bool outOfMemoryToTell = false;
  int framesRendered = 0;
  float fieldOfView = 0;
  float nearPlane = 0;
  float farPlane = 0;
  bool intel = false;
  Rect currentScissor = {};
  Point cascadeOrigin = {};

  // ---- overview ----
  float overviewStart = 0;
  float overviewProgress = 0;
};

// The one state block.
WindowSystem& TheWindowSystem();

// ---- start-up and configuration ----------------------------------------------------
// Builds the tree and the state; call after SetDefaultFont / SetSkinPainter.
int InitWindowSystem();
// Deletes the whole tree and resets the state (hooks stay).
void ShutdownWindowSystem();
void SetPumpFunction(int (*pump)());
void SetQuitConfirmation(int (*confirm)());
void SetPartialRedraw(bool on);
// Test hook: metrics to use instead of the skin painter's.
void SetFrameMetrics(const FrameMetrics& m);

// ---- main loop ------------------------------------------------------------------------
// The platform's size callback. Requests a full redraw; never pumps.
void ResizeScreen(int width, int height);
void RunEventLoop();
// One step; true when a frame was drawn and must be presented.
bool StepWindowSystem();
void SuspendWindowSystem(bool suspend);
bool IsWindowSystemSuspended();
bool IsWindowSystemRunning();
// Asks each top-level window of layer0 (front to back) to close for quitting.
bool CloseAllWindows();
// Runs the registered pump once; 0 when there is none or it asked to stop.
int RunPump();

// ---- internals shared by the toolkit's parts ------------------------------------------
// Deletes closed windows, last closed first, then re-runs hover tracking.
void FlushDeferredDeletions();
// Removes a window from the deferred list (its destructor calls this).
void ForgetDeferred(Window* w);
// Pushes and removes event handlers. Removal is by identity, top-most first.
void PushEventHandler(EventHandler h);
bool RemoveEventHandler(EventHandler h);
EventHandler TopEventHandler();
// Top modal entry (the sentinel when no modal loop runs).
const ModalEntry& TopModalEntry();
// Pops the top modal level: its modal filter, then its entry (never the
// sentinel). Returns false when no level was there.
bool PopModalLevel();
Point GetScreenSize();
Rect GetScreenRect();
// Window cascade position for new editors.
Point NextCascadePosition();
// Removes every modal entry of a window and its filter (its destructor).
void RemoveModalEntriesOf(Window* w);
