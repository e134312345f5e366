// The event ring, its producers and drain, and the standard handlers.
#include "toolkit/EventQueue.h"

#include <algorithm>
#include <climits>
#include <new>

#include "core/Log.h"
#include "core/MemoryReserve.h"
#include "platform/KeyCode.h"
#include "toolkit/Focus.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Overview.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowGuard.h"
#include "toolkit/WindowSystem.h"

namespace {

// Function keys the base key handler takes (F1..F15 are consecutive).
constexpr int kKeyF2 = kKeyF1 + 1, kKeyF4 = kKeyF1 + 3, kKeyF10 = kKeyF1 + 9, kKeyF11 = kKeyF1 + 10,
              kKeyF12 = kKeyF1 + 11;
// Codes above this are dropped by the queue.
constexpr int kMaxKeyCode = 156;

// Seconds between the button events of a double click, and after one.
constexpr double kDoubleClickTime = 0.2;
constexpr double kDoubleClickRest = 0.3;

WindowSystem& ws() { return TheWindowSystem(); }

void Queue(const Event& e) {
  WindowSystem& s = ws();
  if (s.ringCount >= kEventRingSize) return;
  s.ring[s.ringWrite] = e;
  s.ringWrite = (s.ringWrite + 1) % kEventRingSize;
  ++s.ringCount;
}

bool KeyBit(int key) {
  if (key < 0 || key >= kKeyCount) return false;
  return (ws().keys[key / 32][1] >> (key % 32)) & 1u;
}

int BuildModifiers() {
  int m = 0;
  if (KeyBit(kKeyShift)) m |= kModShift;
  if (KeyBit(kKeyAlt)) m |= kModAlt;
  if (KeyBit(kKeyCtrl)) m |= kModCtrl | kModCtrlAlso;
  return m;
}

// The window under whose layer the focus sits (null when the focus is a layer).
Window* FocusTopLevel() {
  Window* f = ws().focus;
  if (!f || (f->flags() & kWinLayer)) return nullptr;
  Window* t = f->topLevelWindow();
  if (!t->parent() || !(t->parent()->flags() & kWinLayer)) return nullptr;
  return t;
}

void HandleQuitRequest() {
  WindowSystem& s = ws();
  if (s.systemFlags & kSysOverviewShown) {
    ToggleOverview();
    // Pump until the overview has gone (its picker leaves the handler
    // stack then). Waiting for an empty stack instead would never end if
    // anything else were on it; that case beeps below.
    while (s.systemFlags & kSysOverviewShown) {
      // An overview still arriving ignores the toggle; ask again once it
      // has settled, or the quit would wait for the user to leave it.
      const uint32_t f = s.systemFlags;
      if ((f & kSysOverviewSettled) && !(f & kSysOverviewLeaving)) ToggleOverview();
      if (!RunPump()) break;
    }
  }
  if (!s.handlers.empty()) {
    // A loop that a quit ends (the start-up splash, a menu) may have begun
    // after the request was queued: it ends now, and the request is kept
    // for the loop beneath.
    if (TopModalEntry().flags & kModalQuitEnds) {
      s.unwind = true;
      s.unwindCounter = INT_MAX;
      Queue(Event::quit());
      return;
    }
    ToolkitBeep();
    return;
  }
  if (!s.quitConfirmation || s.quitConfirmation()) s.running = false;
}

}  // namespace

// ---- producers -------------------------------------------------------------------------

void PostKeyEvent(int key, int action) {
  if (!ws().running || key > kMaxKeyCode || key < 0) return;
  switch (key) {
    case kKeyPadEnter: key = kKeyEnter; break;
    case kKeyLeftShift: case kKeyRightShift: key = kKeyShift; break;
    case kKeyLeftAlt: case kKeyRightAlt: key = kKeyAlt; break;
    case kKeyLeftCtrl: case kKeyRightCtrl: key = kKeyCtrl; break;
    case 121: case 122: key = 123; break;  // a pair without names of its own
    default: break;
  }
  Queue(Event::key(key, action));
}

void PostCharEvent(int ch, int action) {
  if (!ws().running || ch < 32 || ch > 255) return;
  Queue(Event::typedChar(ch, action));
}

void PostMouseButtonEvent(int button, int action) {
  WindowSystem& s = ws();
  if (!s.running || button < 0 || button > 2) return;
  // Buttons are read when the program polls, which a slow frame delays: a
  // press read now can have arrived as early as the start of the last step
  // (which follows the previous poll). Timed from then, two clicks read by
  // consecutive polls make a double click however long the frame between
  // them took, while clicks some frames apart still count by the clock.
  const double now = ToolkitTime();
  const double arrived = std::min(now, s.stepStartTime);
  const bool isDouble = action == 1 && button == s.lastButton && s.rawMouse.x == s.lastButtonPos.x &&
                        s.rawMouse.y == s.lastButtonPos.y && arrived - s.lastButtonTime < kDoubleClickTime &&
                        arrived - s.lastDoubleClickTime > kDoubleClickRest;
  if (isDouble) s.lastDoubleClickTime = now;
  Queue(Event::mouseButton(button, action, isDouble));
  s.lastButtonPos = s.rawMouse;
  s.lastButtonTime = now;
  s.lastButton = button;
}

void PostMouseMoveEvent(int x, int y) {
  WindowSystem& s = ws();
  if (!s.running) return;
  if (s.relativeMouse) {
    const int cx = s.screenWidth / 2, cy = s.screenHeight / 2;
    const int dx = x - cx, dy = y - cy;
    if (dx == 0 && dy == 0) return;  // the warp back to the centre
    GetToolkitPlatform().setMousePos(cx, cy);
    s.rawMouse = Point{cx, cy};
    Queue(Event::mouseMove(dx, dy));
    return;
  }
  s.rawMouse = Point{x, y};
  Queue(Event::mouseMove(x, y));
}

void PostWheelEvent(int position) {
  WindowSystem& s = ws();
  if (!s.running) return;
  Queue(Event::wheel(s.mouse.x, s.mouse.y, s.wheel, position));
}

void PostHorizontalWheelEvent(int position) {
  WindowSystem& s = ws();
  if (!s.running) return;
  Queue(Event::wheel(s.mouse.x, s.mouse.y, s.hwheel, position, true));
}

int PostQuitEvent() {
  WindowSystem& s = ws();
  if (!s.running) {
    // Not around a native dialog: the program is still starting (the window
    // is up, the game folder loading), and the main loop asks once it runs.
    // (After an agreed quit nothing reads the flag.)
    if (!s.suspended && !s.shuttingDown) s.quitPending = true;
    return 0;
  }
  s.unwind = (TopModalEntry().flags & kModalQuitEnds) != 0;
  s.unwindCounter = INT_MAX;
  Queue(Event::quit());
  return 0;
}

void PostEvent(int type, const Event* data) {
  if (!ws().running || type < 0 || type > kEventWheel) return;
  Queue(Event::copyOf(type, data));
}

void PostReleasesOfHeldKeys() {
  if (!ws().running) return;
  for (int key = 0; key < kKeyCount; ++key)
    if (KeyBit(key)) Queue(Event::key(key, 0));
}

// ---- drain -------------------------------------------------------------------------------

void DrainEvents() {
  WindowSystem& s = ws();
  int n = s.ringCount;
  while (n-- > 0 && s.ringCount > 0) {
    Event e = s.ring[s.ringRead];
    s.ringRead = (s.ringRead + 1) % kEventRingSize;
    --s.ringCount;
    const int type = e.type();

    switch (type) {
      case kEventKey: {
        const int key = e.keyCode();
        if (key < 0 || key >= kKeyCount) break;
        const bool pressed = e.isPress();
        if (KeyBit(key) == pressed) {
          e.addModifiers(kModRepeat);
        } else {
          for (auto& pair : s.keys) pair[0] = pair[1];
          if (pressed) s.keys[key / 32][1] |= 1u << (key % 32);
          else s.keys[key / 32][1] &= ~(1u << (key % 32));
          s.modifiers = BuildModifiers();
        }
        break;
      }
      case kEventMouseButton: {
        const int b = e.button();
        if (b >= 0 && b <= 2) {
          s.buttons[b][0] = s.buttons[b][1];
          s.buttons[b][1] = e.buttonPressed() ? 1 : 0;
        }
        break;
      }
      case kEventMouseMove:
        s.previousMouse = s.mouse;
        s.mouse = e.position();
        UpdateHover();
        break;
      case kEventWheel:
        if (e.isHorizontalWheel()) {
          s.previousHwheel = s.hwheel;
          s.hwheel = e.wheelPosition();
        } else {
          s.previousWheel = s.wheel;
          s.wheel = e.wheelPosition();
        }
        break;
      default:
        break;
    }

    if (type == kEventKey || type == kEventChar) {
      e.addModifiers(s.modifiers);
      if (type == kEventChar) {
        const int mapped = GetToolkitPlatform().mapTypedChar(e.character() & 0xFFFF, (s.modifiers & kModAlt) ? 1 : 0);
        // A character without a game byte is dropped, never typed as NUL.
        if ((mapped & 0xFF) == 0) continue;
        e.setCharacter(static_cast<int8_t>(static_cast<uint8_t>(mapped)));
      }
    } else if (type >= kEventMouseButton && type <= kEventWheel) {
      e.setHitPart(s.hoverPart);
      e.addModifiers(s.modifiers);
      e.setPosition(s.mouse);
    }

    // A command that runs out of memory fails alone: its allocations are
    // unwound, it says so, and every other window keeps its work.
    const uint32_t levelsEnded = s.modalLevelsEnded;
    RunGuardingMemory([&] {
      if (type == kEventQuit) {
        HandleQuitRequest();
      } else {
        EventHandler h = TopEventHandler();
        (h ? h : BaseEventHandler)(type, &e);
      }
    });
    if (!s.deferred.empty()) FlushDeferredDeletions();
    // This event ended a modal level (a box answered, a modal window closed,
    // or a loop its handler ran ended): what was typed ahead belongs to the
    // loop that runs next (often the next box of the same command), not to
    // the window behind, so the rest stays queued.
    if (s.modalLevelsEnded != levelsEnded) break;
  }
}

namespace {

// A window the keyboard can go back to: on screen and not about to go.
bool CanTakeKeyboardBack(const WindowGuard& guard, const Window* w) {
  if (!guard.alive() || w->isHiddenInTree()) return false;
  for (; w; w = w->parent())
    if (w->state() == kStateClosing) return false;
  return true;
}

}  // namespace

void ReportOutOfMemory(Window* userWindow) {
  GiveBackMemoryReserve();
  static bool reporting = false;
  if (reporting) return;
  Window* const failing = ws().focus;
  WindowGuard failingGuard(failing), userGuard(userWindow);
  LogToChannel(kLogError, "Varn", "a command ran out of memory and was stopped\n");
  struct Reporting {
    Reporting() { reporting = true; }
    ~Reporting() { reporting = false; }
  } scope;
  ShowMessageBox("Error", "There is not enough memory to complete the command.", "OK", nullptr);
  Window* back = CanTakeKeyboardBack(failingGuard, failing) ? failing
                 : CanTakeKeyboardBack(userGuard, userWindow) ? userWindow
                                                              : nullptr;
  if (!back) return;
  back->topLevelWindow()->bringToFront();
  if (ws().focus != back) back->setFocus();
}

Window* KeyboardFocus() { return ws().focus; }

bool IsKeyDown(int key) { return KeyBit(key); }
bool IsMouseButtonDown(int button) { return button >= 0 && button <= 2 && ws().buttons[button][1] != 0; }
int GetModifiers() { return ws().modifiers; }
Point GetMousePosition() { return ws().mouse; }
int PendingEventCount() { return ws().ringCount; }

// ---- handlers ----------------------------------------------------------------------------

int BaseEventHandler(int type, Event* e) {
  WindowSystem& s = ws();
  if (type == kEventKey || type == kEventChar) {
    if (type == kEventKey && BaseKeyHandler(e)) return 1;
    if (s.focus) s.focus->dispatchEvent(type, e);
    return 1;
  }
  if (type >= kEventMouseButton && type <= kEventWheel) {
    if (s.hover) s.hover->dispatchEvent(type, e);
    return 1;
  }
  return 0;
}

int ModalFilter(int type, Event* e) {
  WindowSystem& s = ws();
  Window* modal = TopModalEntry().window;
  const uint32_t flags = TopModalEntry().flags;
  if (type == kEventKey || type == kEventChar) {
    if (type == kEventKey && BaseKeyHandler(e)) return 1;
    if (s.focus && modal && modal->isAncestorOf(s.focus)) s.focus->dispatchEvent(type, e);
    else if (modal && (flags & kModalKeysToWindow)) modal->dispatchEvent(type, e);
    return 1;
  }
  if (type >= kEventMouseButton && type <= kEventWheel) {
    if (s.hover && modal && modal->isAncestorOf(s.hover)) {
      s.hover->dispatchEvent(type, e);
    } else if (modal && (flags & kModalMouseToWindow)) {
      e->setHitPart(kHitClient);
      modal->dispatchEvent(type, e);
    } else if (type == kEventMouseButton && e->buttonPressed()) {
      ToolkitBeep();
    }
    return 1;
  }
  return 0;
}

int BaseKeyHandler(Event* e) {
  WindowSystem& s = ws();
  if (!e->isPress()) return 0;  // every toolkit key acts on the press
  const int key = e->keyCode();
  const int mods = e->modifiers();
  if (key == kKeyF4 && (mods & kModAlt)) {
    PostQuitEvent();
    return 1;
  }
  if (key == kKeyF1 && (mods & kModCtrl)) {
    s.overlay = !s.overlay;
    RequestFullRedraw();
    return 0;
  }
  if (key == kKeyF2 && (mods & kModCtrl)) {
    s.dirtyDisplay = !s.dirtyDisplay;
    RequestFullRedraw();
    return 0;
  }
  if (key == kKeyF10) {
    if (s.handlers.empty()) ToggleOverview();
    return 1;
  }
  Window* top = FocusTopLevel();
  if (key == kKeyF11 && top) {
    for (Window* w = top->nextSibling(); w; w = w->nextSibling()) {
      if (w->isVisible()) {
        top->sendToBack();
        w->bringToFront();
        w->setFocus();
        break;
      }
    }
    return 1;
  }
  if (key == kKeyF12 && (mods & kModCtrl) && top) {
    top->setScreenshotRequest((mods & kModAlt) ? 2 : 1);
    return 0;
  }
  return 0;
}
