#include "toolkit/SplitterWindow.h"

#include "platform/CursorShape.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/WindowSystem.h"

SplitterWindow::SplitterWindow(uint32_t flags, Window* parent) : Window(flags, parent) {
  setText("SplitterWindow");
}

SplitterWindow::~SplitterWindow() {
  // The panes are children: the Window teardown deletes them.
  panes_[0] = panes_[1] = nullptr;
}

int SplitterWindow::barThickness() { return TheWindowSystem().metrics.borderWidth; }

Window* SplitterWindow::setPane(int index, Window* window, int minimum) {
  if (index != 0 && index != 1) return nullptr;
  Window* previous = panes_[index];
  if (previous == window) {
    minSizes_[index] = minimum;
    layout();
    return nullptr;
  }
  // Detaching clears the slot through onChildRemoved.
  if (previous) previous->setParent(nullptr);
  panes_[index] = window;
  minSizes_[index] = minimum;
  if (window) window->setParent(this);
  layout();
  return previous;
}

void SplitterWindow::setPosition(int p) {
  const int c = clampPosition(p);
  if (c == splitPosition_) return;
  splitPosition_ = c;
  layout();
  invalidate(false);
}

void SplitterWindow::setOrientation(bool stacked, SplitMode splitMode) {
  stacked_ = stacked;
  splitMode_ = splitMode;
  layout();
  invalidate(false);
}

// Clamp table (E client extent, m the smaller minimum, hi = E - m1):
//   E - 2m < 0          -> E / 2, whatever the mode
//   mode 1              -> m0, or E - m when hi < m0
//   mode 2              -> hi, or E - m when hi < m0
//   mode 0, hi >= m0    -> p clamped to m0 .. hi
//   mode 0, hi < m0     -> p
// then 0 .. E (and never below 0 when the client area is negative).
int SplitterWindow::clampPosition(int p) const {
  const int e = stacked_ ? clientHeight() : clientWidth();
  const int m0 = minSizes_[0], m1 = minSizes_[1];
  const int m = m0 < m1 ? m0 : m1;
  if (static_cast<int64_t>(e) - 2 * static_cast<int64_t>(m) < 0) {
    p = e / 2;
  } else {
    const int hi = e - m1;
    if (splitMode_ == kSplitFirstFixed) {
      p = hi < m0 ? e - m : m0;
    } else if (splitMode_ == kSplitSecondFixed) {
      p = hi < m0 ? e - m : hi;
    } else if (hi >= m0) {
      p = p < m0 ? m0 : (p > hi ? hi : p);
    }
  }
  if (p > e) p = e;
  if (p < 0) p = 0;
  return p;
}

Rect SplitterWindow::barRect() const {
  if (!panes_[0] || !panes_[1]) return Rect{};
  const int t = barThickness();
  if (stacked_) return Rect{0, splitPosition_, clientWidth(), splitPosition_ + t};
  return Rect{splitPosition_, 0, splitPosition_ + t, clientHeight()};
}

void SplitterWindow::layout() {
  splitPosition_ = clampPosition(splitPosition_);
  Window* a = panes_[0];
  Window* b = panes_[1];
  if (!a && !b) return;
  if (!a || !b) {
    (a ? a : b)->fillParent();
    return;
  }
  const int w = clientWidth(), h = clientHeight(), t = barThickness(), p = splitPosition_;
  Rect first, second;
  if (stacked_) {
    first = Rect{0, 0, w, p};
    second = Rect{0, p + t, w, h};
  } else {
    first = Rect{0, 0, p, h};
    second = Rect{p + t, 0, w, h};
  }
  a->setRect(&first);
  b->setRect(&second);
}

void SplitterWindow::onResized() { layout(); }

void SplitterWindow::onChildRemoved(Window* child) {
  bool wasPane = false;
  for (Window*& pane : panes_) {
    if (pane == child) {
      pane = nullptr;
      wasPane = true;
    }
  }
  if (wasPane && !(renderFlags() & kRenderDestroying)) {
    layout();
    invalidate(false);
  }
}

void SplitterWindow::draw() {
  const Rect bar = barRect();
  SkinPainter* skin = GetSkinPainter();
  if (geom::IsEmpty(bar) || !skin || IsHeadlessRendering()) return;
  beginDraw(1, false);
  skin->drawBorder(&bar, stacked_ ? kBorderTop : kBorderLeft);
  EndDraw();
}

// Bar interaction (mode 0 with both panes only):
//
//   state    | input             | effect
//   ---------+-------------------+----------------------------------------------
//   idle     | move over the bar | cursor 1 (side by side) or 2 (stacked)
//   idle     | move elsewhere    | cursor 0
//   idle     | press on the bar  | dragging; the start position is remembered
//   dragging | move, release     | start position + mouse delta, clamped

bool SplitterWindow::overBar(Point client) const {
  if (splitMode_ != kSplitFree || !panes_[0] || !panes_[1]) return false;
  return geom::ContainsInclusive(barRect(), client);
}

void SplitterWindow::onMouseMove(Event* e) {
  if (splitMode_ != kSplitFree || !panes_[0] || !panes_[1]) return;
  Point p = e->position();
  screenToClientPoints(&p, 1);
  int shape = kCursorArrow;
  if (overBar(p)) shape = stacked_ ? kCursorResizeNS : kCursorResizeWE;
  if (shape != cursor()) setCursor(shape, true);
}

void SplitterWindow::onMouseButton(Event* e) {
  if (!e->buttonPressed()) return;
  Point p = e->position();
  screenToClientPoints(&p, 1);
  if (overBar(p)) captureMouse(ForwardDragToWindow);
}

void SplitterWindow::onMouseDrag(Point start, Point current, CapturePhase phase) {
  if (phase == CapturePhase::Start) dragStartPosition_ = splitPosition_;
  const int delta = stacked_ ? current.y - start.y : current.x - start.x;
  const int p = clampPosition(dragStartPosition_ + delta);
  if (p == splitPosition_) return;
  splitPosition_ = p;
  layout();
  invalidate(false);
}
