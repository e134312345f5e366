// Hover tracking, tab rings, capture, drag and drop, relative mouse mode;
// and Window's capture members.
#include "toolkit/Focus.h"

#include <cstdarg>
#include <vector>

#include "platform/CursorShape.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

// The single window system state that every function in this file reads and changes.
WindowSystem& ws() { return TheWindowSystem(); }

// Front-to-back search: children (unless collapsed) before the window.
Window* HitSearch(Window* w, Point p, uint32_t* part) {
  // A hidden window hides its whole subtree. A collapsed window's children are skipped, but the
  // window itself can still be hit. The first child in sibling order that hits wins.
  if (!w->isVisible()) return nullptr;
  if (w->firstChild() && w->state() != kStateCollapsed) {
    for (Window* c = w->firstChild(); c; c = c->nextSibling()) {
      if (Window* hit = HitSearch(c, p, part)) return hit;
    }
  }
  if (w == ws().layer1 || w == ws().root) return nullptr;  // transparent to the mouse
  // A nonzero hit part means a hit and is passed out through part. Zero lets the caller go on to
  // the next sibling.
  uint32_t hp = w->hitTest(p);
  if (hp) {
    *part = hp;
    return w;
  }
  return nullptr;
}

int CursorForPart(const Window* w, uint32_t part) {
  // The mask comparison needs every bit of kWinSizingFrame, not just any one. Resize shapes also
  // need the normal state and a border part without kHitNoPart. For example, kHitRight |
  // kHitBottom gives the NW-SE diagonal.
  if ((w->flags() & kWinSizingFrame) == kWinSizingFrame && w->state() == kStateNormal && (part & kHitBorders) &&
      !(part & kHitNoPart)) {
    switch (part & kHitBorders) {
      case kHitLeft: case kHitRight: return kCursorResizeWE;
      case kHitTop: case kHitBottom: return kCursorResizeNS;
      case kHitLeft | kHitTop: case kHitRight | kHitBottom: return kCursorResizeNWSE;
      case kHitRight | kHitTop: case kHitLeft | kHitBottom: return kCursorResizeNESW;
      default: break;
    }
  }
  // Only the client area uses the window's own cursor. Title, other frame parts and borders of
  // windows that cannot be resized show the arrow.
  if (part == kHitClient) return w->cursor();
  return kCursorArrow;
}

Rect FeedbackAt(Point p) {
  // feedbackRect is measured around the origin in beginDragDrop, so offsetting it by p places the
  // drag image at the pointer.
  const Rect& f = ws().feedbackRect;
  return geom::Offset(f, p.x, p.y);
}

void InvalidateFeedback(Point a, Point b) {
  WindowSystem& s = ws();
  if (!s.feedbackPainter || !s.layer1) return;
  // One invalidation of the union erases the image at the old position and repaints it at the new
  // one. Nothing happens without a painter or layer1.
  Rect r = geom::Union(FeedbackAt(a), FeedbackAt(b));
  s.layer1->invalidateRect(&r, true);
}

// Leaves the capture points as they are, and neither pops CaptureHandler nor deletes the payload.
// Callers take those first.
void ClearCaptureState() {
  WindowSystem& s = ws();
  s.captureWindow = nullptr;
  s.tracker = nullptr;
  s.payload = nullptr;
  s.dragActive = false;
  s.lastDropAnswer = 0;
  s.feedbackPainter = nullptr;
}

}  // namespace

// ---- hover -------------------------------------------------------------------------------

void UpdateHover() {
  WindowSystem& s = ws();
  // Nothing is hit-tested before the root exists or while the system shuts down.
  if (!s.root || s.shuttingDown) return;
  Window* hover = nullptr;
  uint32_t part = 0;
  // While the overview is shown, no window hovers and the cursor stays the arrow.
  if (!(s.systemFlags & kSysOverviewShown)) {
    for (Window* c = s.root->firstChild(); c && !hover; c = c->nextSibling()) {
      hover = HitSearch(c, s.mouse, &part);
    }
  }
  Window* modal = TopModalEntry().window;
  // A window outside the top modal window never becomes the hover, so windows behind a modal get
  // neither mouse events nor cursors.
  if (hover && modal && !modal->isAncestorOf(hover)) {
    hover = nullptr;
    part = 0;
  }
  Window* old = s.hover;
  const uint32_t oldPart = s.hoverPart;
  // A leave is sent only when there was an old part and the window or the part changed. Leaving
  // the client area calls onMouseLeave; leaving a frame part calls onFrameMouseLeave.
  if (old && oldPart && (old != hover || oldPart != part)) {
    if (!modal || modal->isAncestorOf(old)) {
      // Leave notifications may change the tree; store the new hover first.
      s.hover = hover;
      s.hoverPart = part;
      if (oldPart == kHitClient) old->onMouseLeave(static_cast<int>(part), static_cast<int>(oldPart));
      else old->onFrameMouseLeave(static_cast<int>(part), static_cast<int>(oldPart));
    }
  }
  s.hover = hover;
  s.hoverPart = part;

  int shape = kCursorArrow;
  // While another window holds the capture, the hovered window cannot set its cursor.
  if (hover && !(s.captureWindow && s.captureWindow != hover) && !(s.systemFlags & kSysOverviewShown)) {
    shape = CursorForPart(hover, part);
  }
  // The hover itself is still stored during a drag; only the cursor update is skipped.
  if (s.dragActive) return;  // the drag shows its own drop cursor
  s.shownCursor = shape;
  ToolkitSetCursor(shape);
}

// ---- tab rings ---------------------------------------------------------------------------

void SetTabOrderArray(Window** windows, int count) {
  // Links a ring in array order, with the last entry linked back to the first. For 3 windows: 0→1,
  // 1→2, 2→0. The first gets keyboard focus.
  if (count < 1) return;
  for (int i = 0; i < count; ++i) windows[i]->setTabNext(windows[(i + 1) % count]);
  windows[0]->setFocus(FocusCause::Keyboard);
}

void SetTabOrder(Window* first, ...) {
  // The argument list must end with a null pointer; it stops the collecting loop.
  std::vector<Window*> list;
  va_list ap;
  va_start(ap, first);
  for (Window* w = first; w; w = va_arg(ap, Window*)) list.push_back(w);
  va_end(ap);
  if (!list.empty()) SetTabOrderArray(list.data(), static_cast<int>(list.size()));
}

// ---- capture -----------------------------------------------------------------------------

Window* GetCaptureWindow() { return ws().captureWindow; }

void ForwardDragToWindow(Window* w, Point start, Point current, CapturePhase phase) {
  w->onMouseDrag(start, current, phase);
}

void RegisterDragFeedback(int type, DragFeedbackPainterFn painter) {
  // One painter per payload type; a later registration for the same type replaces the earlier one.
  ws().feedbackPainters[type] = painter;
}

bool Window::captureMouse(CaptureTracker tracker) {
  WindowSystem& s = ws();
  // Refused while any capture lasts, this window's own included.
  if (s.captureWindow) return false;
  s.payload = nullptr;
  s.dragActive = false;
  s.captureWindow = this;
  s.tracker = tracker;
  // Start, current and previous all begin at the mouse position that the drain last read.
  s.captureStart = s.captureCurrent = s.capturePrevious = s.mouse;
  // The drain calls only the top handler, so from here on every event goes to CaptureHandler.
  PushEventHandler(CaptureHandler);
  // Recomputes the cursor now that a capture exists, so other windows under the mouse show the
  // arrow.
  UpdateHover();
  if (tracker) tracker(this, s.captureStart, s.captureCurrent, CapturePhase::Start);
  return true;
}

bool Window::beginDragDrop(DragDropData* payload, CaptureTracker tracker) {
  WindowSystem& s = ws();
  // The payload belongs to the toolkit from this call on. It is deleted on refusal, on release, or
  // in EndCaptureOwnedBy.
  if (s.captureWindow) {
    delete payload;  // refused: the payload is not kept by anyone
    return false;
  }
  s.captureWindow = this;
  s.tracker = tracker;
  s.captureStart = s.captureCurrent = s.capturePrevious = s.mouse;
  s.payload = payload;
  // A null payload makes this a plain capture with no drop handling.
  s.dragActive = payload != nullptr;
  s.lastDropAnswer = 0;
  s.feedbackPainter = nullptr;
  if (payload) {
    auto it = s.feedbackPainters.find(payload->type);
    if (it != s.feedbackPainters.end() && it->second) {
      s.feedbackPainter = it->second;
      Rect measured = {};
      // The painter is called once with an empty rect at the origin to measure the image extent.
      s.feedbackPainter(&measured, Point{0, 0}, payload);
      s.feedbackRect = measured;
      InvalidateFeedback(s.captureCurrent, s.captureCurrent);
    }
  }
  PushEventHandler(CaptureHandler);
  UpdateHover();
  if (tracker) tracker(this, s.captureStart, s.captureCurrent, CapturePhase::Start);
  return true;
}

// Capture, on top of the handler stack while it lasts:
//
//   state      | input                       | effect
//   -----------+-----------------------------+--------------------------------------------
//   none       | captureMouse / beginDrag    | capturing; tracker phase 0 (a second one is
//              |                             | refused, its payload deleted)
//   capturing  | move                        | tracker phase 1; in a drag the hover window
//              |                             | is asked (phase 1), cursor 7 accepted / 8 not
//   capturing  | release                     | drop (phase 0) if the last answer accepted;
//              |                             | none; tracker phase 2; payload deleted
//   capturing  | any other input             | swallowed
//   capturing  | capture window destroyed    | none; payload deleted; no tracker call
int CaptureHandler(int type, Event* e) {
  WindowSystem& s = ws();
  Window* w = s.captureWindow;
  if (!w) return 1;
  if (type == kEventMouseMove) {
    s.capturePrevious = s.captureCurrent;
    s.captureCurrent = e->position();
    // The tracker may end the capture, so it is checked again before the drag feedback.
    if (s.tracker) s.tracker(w, s.captureStart, s.captureCurrent, CapturePhase::Move);
    if (s.dragActive && s.captureWindow) {
      InvalidateFeedback(s.captureCurrent, s.capturePrevious);
      if (s.hover) {
        // s.hover is current because the drain ran UpdateHover for this move before calling the
        // handler. A nonzero answer means the drop is accepted.
        s.lastDropAnswer = s.hover->onDragDrop(s.captureCurrent, DropPhase::Over, s.payload);
        ToolkitSetCursor(s.lastDropAnswer ? kCursorDropAccepted : kCursorDropRefused);
      }
    }
    return 1;
  }
  if (type == kEventMouseButton && e->buttonReleased()) {
    const Point at = e->position();
    // The drop happens at the release position, and only if the last Over answer accepted it.
    if (s.dragActive && s.lastDropAnswer && s.hover) s.hover->onDragDrop(at, DropPhase::Drop, s.payload);
    // The drop may have ended the capture (its window went away).
    if (s.captureWindow != w) return 1;
    // Copied before ClearCaptureState so the tracker call and the delete still have them
    // afterwards.
    Window::CaptureTracker tracker = s.tracker;
    Window::DragDropData* payload = s.payload;
    const Point start = s.captureStart;
    const Point prev = s.captureCurrent;
    // The handler is removed before the tracker runs, so the tracker may start a new capture.
    RemoveEventHandler(CaptureHandler);
    s.captureWindow = nullptr;
    const bool hadFeedback = s.feedbackPainter != nullptr;
    if (hadFeedback) InvalidateFeedback(prev, at);
    ClearCaptureState();
    UpdateHover();
    if (tracker) tracker(w, start, at, CapturePhase::Release);
    delete payload;
    return 1;
  }
  return 1;  // everything else is swallowed while the capture lasts
}

// Ends a capture without any tracker call and without erasing drag feedback; only the payload is
// deleted.
void EndCaptureOwnedBy(Window* w) {
  WindowSystem& s = ws();
  if (!w || s.captureWindow != w) return;
  Window::DragDropData* payload = s.payload;
  RemoveEventHandler(CaptureHandler);
  ClearCaptureState();
  delete payload;
}

// ---- relative mouse mode -----------------------------------------------------------------

void SetRelativeMouseMode(bool on) {
  WindowSystem& s = ws();
  if (on == s.relativeMouse) return;
  const ToolkitPlatform& p = GetToolkitPlatform();
  if (on) {
    // The old position is saved for restoring. PostMouseMoveEvent then reports offsets from the
    // screen centre.
    s.savedMousePos = s.rawMouse;
    const int cx = s.screenWidth / 2, cy = s.screenHeight / 2;
    p.setMousePos(cx, cy);
    s.rawMouse = Point{cx, cy};
    p.showCursor(0);
    s.relativeMouse = true;
  } else {
    // Cleared first, so any move reported after the warp is read as an absolute position.
    s.relativeMouse = false;
    p.setMousePos(s.savedMousePos.x, s.savedMousePos.y);
    s.rawMouse = s.savedMousePos;
    if (s.running) {
      // The queued move lets the drain bring s.mouse and the hover window up to date with the
      // restored position.
      const Event e = Event::mouseMove(s.savedMousePos.x, s.savedMousePos.y);
      PostEvent(kEventMouseMove, &e);
    }
    p.showCursor(1);
  }
}
