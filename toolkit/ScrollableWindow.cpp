/*
 * Adds scroll bars to a window. setScroll clamps the position against the content and view sizes,
 * stores them and recomputes the thumbs, and every scroll helper funnels into it.
 * clientRectForFrame cuts the bar space from the client area, and scrollPartAt maps a point to a
 * bar part using the thumbs laid out by updateThumbs. A press captures the mouse: trackScrollBar
 * drags a thumb, while onFrame repeats arrow and page steps at fixed intervals. The shared g_track
 * record holds the press, so only one window tracks at a time. drawFrame paints a short draw list
 * through the skin, then draws the base frame.
 */
#include "toolkit/ScrollableWindow.h"

#include <cstdint>
#include <climits>

#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

// The one tracking record: only one mouse capture exists at a time.
struct ScrollTracking {
  // Part under the mouse at the Start phase; reset to 0 when tracking ends.
  int pressedPart;
  // Refreshed on every tracker phase and read by updateArrowLooks.
  int partUnderMouse;
  Rect verticalThumb;    // copies taken at the press
  Rect horizontalThumb;
};
ScrollTracking g_track;

// Repeat intervals, single-precision constants compared as doubles.
const double kPageRepeat = static_cast<double>(0.2f);
const double kArrowRepeat = static_cast<double>(0.0333333351f);

bool IsPagePart(int part) {
  return part == kScrollPartPageUp || part == kScrollPartPageDown || part == kScrollPartPageLeft ||
         part == kScrollPartPageRight;
}

// A 64-bit position sum brought back into int32.
int64_t Clamp64(int64_t v) { return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v); }

// Thumb length and offset along a track; false when no thumb is shown.
bool ThumbAlong(int track, int content, int view, int pos, int* length, int* offset) {
  const int64_t range = static_cast<int64_t>(content) - view;
  // No thumb is shown when the track is no longer than the minimum thumb or the content fits the
  // view.
  if (track <= kScrollMinThumb || range <= 0 || content <= 0) return false;
  // With a track of 100, content 1000, view 200 and position 400, the range is 800 and the length
  // is 100*200/1000 = 20 (if that meets kScrollMinThumb). The offset is then (100-20)*400/800 =
  // 40.
  int64_t len = static_cast<int64_t>(track) * (view > 0 ? view : 0) / content;
  if (len < kScrollMinThumb) len = kScrollMinThumb;
  if (len > track) len = track;
  *length = static_cast<int>(len);
  *offset = static_cast<int>((static_cast<int64_t>(track) - len) * pos / range);
  return true;
}

}  // namespace

ScrollableWindow::ScrollableWindow(uint32_t flags, Window* parent) : Window(flags, parent) {
  verticalThumb_ = Rect{};
  horizontalThumb_ = Rect{};
  lastRepeatTime_ = 0;
  cornerButtonEnabled_ = false;
  // An arrow step starts at one unit.
  lineStep_ = 1;
}

ScrollableWindow::~ScrollableWindow() = default;

int ScrollableWindow::barThickness() {
  SkinPainter* skin = GetSkinPainter();
  // Falls back to 14 when no skin painter is set.
  return skin ? skin->scrollBarWidth() : 14;
}

Rect ScrollableWindow::localClient() const {
  const Rect& f = frameRect();
  return geom::Offset(clientRect(), -f.left, -f.top);
}

bool ScrollableWindow::arrowPressed(int arrow) const {
  switch (arrow) {
    case 0: return upArrowPressed_;
    case 1: return downArrowPressed_;
    case 2: return leftArrowPressed_;
    case 3: return rightArrowPressed_;
    default: return false;
  }
}

// ==== [scroll state] ================================================================

void ScrollableWindow::setScroll(uint32_t mask, int contentHeight, int y, int viewHeight,
                                 int contentWidth, int x, int viewWidth) {
  // Each mask bit chooses the argument; a missing bit keeps the stored value, so unused arguments
  // may be anything.
  const int ch = (mask & kScrollContentHeight) ? contentHeight : contentHeight_;
  int vh = (mask & kScrollViewHeight) ? viewHeight : viewHeight_;
  const int cw = (mask & kScrollContentWidth) ? contentWidth : contentWidth_;
  int vw = (mask & kScrollViewWidth) ? viewWidth : viewWidth_;
  int ny = (mask & kScrollPosY) ? y : scrollY_;
  int nx = (mask & kScrollPosX) ? x : scrollX_;
  if (vh < 0) vh = 0;
  if (vw < 0) vw = 0;
  const int64_t maxY = static_cast<int64_t>(ch) - vh;
  const int64_t maxX = static_cast<int64_t>(cw) - vw;
  // The position is clamped to [0, max(0, content - view)]. With a content of 500 and a view of
  // 200, y = 450 becomes 300 and y = -5 becomes 0. A view larger than its content pins the
  // position to 0.
  ny = ny < 0 ? 0 : static_cast<int>(ny < maxY ? ny : (maxY > 0 ? maxY : 0));
  nx = nx < 0 ? 0 : static_cast<int>(nx < maxX ? nx : (maxX > 0 ? maxX : 0));

  // The subclass sees the new position together with the old sizes.
  const bool yChanged = ny != scrollY_;
  if (yChanged) {
    scrollY_ = ny;
    onScrollY(ny);
  }
  const bool xChanged = nx != scrollX_;
  if (xChanged) {
    scrollX_ = nx;
    onScrollX(nx);
  }
  const uint32_t sizeBits = kScrollContentHeight | kScrollViewHeight | kScrollContentWidth | kScrollViewWidth;
  // Without a position change or a size bit, nothing is stored, redrawn or recomputed.
  if (!yChanged && !xChanged && !(mask & sizeBits)) return;

  // Sizes are stored before updateThumbs, which reads all four, and clientRectForFrame decides bar
  // space from the stored view sizes.
  contentHeight_ = ch;
  viewHeight_ = vh;
  contentWidth_ = cw;
  viewWidth_ = vw;
  reapplyRect();
  updateThumbs();
  invalidateFrame(false);
}

void ScrollableWindow::updateThumbs() {
  const Rect c = localClient();
  const int t = barThickness();
  int length = 0, offset = 0;
  if (ThumbAlong(c.bottom - c.top - 2 * kScrollArrowLength, contentHeight_, viewHeight_, scrollY_, &length,
                 &offset)) {
    const int top = c.top + kScrollArrowLength + offset;
    verticalThumb_ = Rect{c.right, top, c.right + t, top + length};
    verticalThumbShown_ = true;
  } else {
    verticalThumb_ = Rect{};
    verticalThumbShown_ = false;
  }
  if (ThumbAlong(c.right - c.left - 2 * kScrollArrowLength, contentWidth_, viewWidth_, scrollX_, &length,
                 &offset)) {
    const int left = c.left + kScrollArrowLength + offset;
    horizontalThumb_ = Rect{left, c.bottom, left + length, c.bottom + t};
    horizontalThumbShown_ = true;
  } else {
    horizontalThumb_ = Rect{};
    horizontalThumbShown_ = false;
  }
}

// Only kScrollPosY is set, so the zero arguments are ignored.
void ScrollableWindow::scrollToY(int y) { setScroll(kScrollPosY, 0, y, 0, 0, 0, 0); }
void ScrollableWindow::scrollByY(int d) {
  scrollToY(static_cast<int>(Clamp64(static_cast<int64_t>(scrollY_) + d)));
}
void ScrollableWindow::scrollPagesY(int n) {
  // n pages move by n view heights, summed in 64 bits and brought into int32 before setScroll
  // clamps to the scroll range.
  scrollToY(static_cast<int>(Clamp64(static_cast<int64_t>(scrollY_) + static_cast<int64_t>(n) * viewHeight_)));
}
void ScrollableWindow::scrollToX(int x) { setScroll(kScrollPosX, 0, 0, 0, 0, x, 0); }
void ScrollableWindow::scrollByX(int d) {
  scrollToX(static_cast<int>(Clamp64(static_cast<int64_t>(scrollX_) + d)));
}
void ScrollableWindow::scrollPagesX(int n) {
  scrollToX(static_cast<int>(Clamp64(static_cast<int64_t>(scrollX_) + static_cast<int64_t>(n) * viewWidth_)));
}

void ScrollableWindow::setVisibleRect(const Rect* r) {
  // The rectangle gives both the position and the view size on each axis; content sizes stay as
  // stored.
  setScroll(kScrollPosY | kScrollViewHeight | kScrollPosX | kScrollViewWidth, 0, r->top, r->bottom - r->top, 0,
            r->left, r->right - r->left);
}

void ScrollableWindow::setCornerButton(bool on) {
  if (on == cornerButtonEnabled_) return;
  cornerButtonEnabled_ = on;
  invalidateFrame(false);
}

void ScrollableWindow::clientRectForFrame(const Rect* frame, Rect* out) {
  Window::clientRectForFrame(frame, out);
  const int t = barThickness();
  // Bar space is reserved whenever a view size is nonzero, even if the content fits and no thumb
  // is shown.
  if (viewHeight_ != 0) out->right -= t;
  if (viewWidth_ != 0) out->bottom -= t;
}

// ==== [hit test] =====================================================================

int ScrollableWindow::scrollPartAt(Point screen) const {
  // Converts to frame-local coordinates, in which localClient and the stored thumbs are kept.
  const int x = screen.x - frameRect().left, y = screen.y - frameRect().top;
  const Rect c = localClient();
  const int t = barThickness();
  const int a = kScrollArrowLength;
  // Bar tests include both ends, and the vertical bar is tested first. Given both view sizes, the
  // corner only gets points right of c.right and below c.bottom.
  if (viewHeight_ != 0 && x >= c.right && x <= c.right + t && y >= c.top && y <= c.bottom) {
    if (verticalThumbShown_) {
      if (y < verticalThumb_.top) return y < c.top + a ? kScrollPartUp : kScrollPartPageUp;
      if (y > verticalThumb_.bottom) return y > c.bottom - a ? kScrollPartDown : kScrollPartPageDown;
      return kScrollPartVThumb;
    }
    if (y < c.top + a) return kScrollPartUp;
    if (y > c.bottom - a) return kScrollPartDown;
    return kScrollPartNone;
  }
  if (viewWidth_ != 0 && x >= c.left && x <= c.right && y >= c.bottom && y <= c.bottom + t) {
    if (horizontalThumbShown_) {
      if (x < horizontalThumb_.left) return x < c.left + a ? kScrollPartLeft : kScrollPartPageLeft;
      if (x > horizontalThumb_.right) return x > c.right - a ? kScrollPartRight : kScrollPartPageRight;
      return kScrollPartHThumb;
    }
    if (x < c.left + a) return kScrollPartLeft;
    if (x > c.right - a) return kScrollPartRight;
    return kScrollPartNone;
  }
  if (viewHeight_ != 0 && viewWidth_ != 0 && cornerButtonEnabled_ && x >= c.right && x <= c.right + t &&
      y >= c.bottom && y <= c.bottom + t) {
    return kScrollPartCorner;
  }
  return kScrollPartNone;
}

// ==== [mouse] ==========================================================================
//
// Scroll-bar interaction (one capture at a time):
//
//   state     | input                                  | effect
//   ----------+----------------------------------------+-------------------------------------
//   idle      | press on the corner button             | onCornerButton
//   idle      | press on a bar part, content > view    | tracking; pressedPart = part there
//   idle      | press on a bar, content fits           | ignored
//   tracking  | frame, interval passed, same part      | arrow: +-lineStep; page: +-view
//   tracking  | frame, mouse off the pressed part      | nothing (the arrow shows released)
//   tracking  | move with the thumb pressed            | position follows the mouse
//   tracking  | release                                | idle

void ScrollableWindow::onFrameMouseButton(Event* e) {
  // Presses that hit no frame part go to the scroll bars; all others get Window's handling.
  if (e->hitPart() == kHitNoPart) {
    scrollBarPress(e);
  } else {
    Window::onFrameMouseButton(e);
  }
}

void ScrollableWindow::onFrameDoubleClick(Event* e) {
  if (e->hitPart() == kHitNoPart) {
    scrollBarPress(e);
  } else {
    Window::onFrameDoubleClick(e);
  }
}

void ScrollableWindow::scrollBarPress(Event* e) {
  if (!e->buttonPressed()) return;
  const Point p = e->position();
  const Rect& c = clientRect();
  // This uses the screen-space clientRect, like the event position. A press counts only beside a
  // bar whose content exceeds its view, so a corner press needs at least one scrollable axis.
  const bool onVertical = p.x >= c.right && static_cast<int64_t>(contentHeight_) - viewHeight_ > 0;
  const bool onHorizontal = p.y >= c.bottom && static_cast<int64_t>(contentWidth_) - viewWidth_ > 0;
  if (!onVertical && !onHorizontal) return;
  if (scrollPartAt(p) == kScrollPartCorner) {
    onCornerButton();
    return;
  }
  // The capture passes each phase to ScrollBarTracker, whose Start phase records the pressed part.
  captureMouse(ScrollBarTracker);
}

void ScrollableWindow::ScrollBarTracker(Window* w, Point start, Point current, CapturePhase phase) {
  static_cast<ScrollableWindow*>(w)->trackScrollBar(start, current, phase);
}

void ScrollableWindow::trackScrollBar(Point start, Point current, CapturePhase phase) {
  g_track.partUnderMouse = scrollPartAt(current);
  if (phase == CapturePhase::Start) {
    tracking_ = 1;
    g_track.pressedPart = g_track.partUnderMouse;
    // These copies fix the drag's origin, so the mapping stays relative to the thumb at the press
    // while the live thumb moves.
    g_track.verticalThumb = verticalThumb_;
    g_track.horizontalThumb = horizontalThumb_;
  } else if (phase == CapturePhase::Move) {
    const Rect c = localClient();
    if (g_track.pressedPart == kScrollPartVThumb) {
      const Rect& saved = g_track.verticalThumb;
      // A window shrunk during the drag can leave no range: nothing to map.
      const int64_t range = static_cast<int64_t>(c.bottom - c.top) - 2 * kScrollArrowLength -
                            (saved.bottom - saved.top);
      if (range > 0) {
        // The thumb's starting offset along the track plus the mouse movement, clamped to [0,
        // range], is scaled to the scroll range. For example, range 200, offset 50 and content
        // minus view of 800 give 50*800/200 = 200.
        int64_t offset = static_cast<int64_t>(saved.top) - (c.top + kScrollArrowLength) + current.y - start.y;
        offset = offset < 0 ? 0 : (offset > range ? range : offset);
        scrollToY(static_cast<int>(offset * (static_cast<int64_t>(contentHeight_) - viewHeight_) / range));
      }
    } else if (g_track.pressedPart == kScrollPartHThumb) {
      const Rect& saved = g_track.horizontalThumb;
      const int64_t range = static_cast<int64_t>(c.right - c.left) - 2 * kScrollArrowLength -
                            (saved.right - saved.left);
      if (range > 0) {
        int64_t offset = static_cast<int64_t>(saved.left) - (c.left + kScrollArrowLength) + current.x - start.x;
        offset = offset < 0 ? 0 : (offset > range ? range : offset);
        scrollToX(static_cast<int>(offset * (static_cast<int64_t>(contentWidth_) - viewWidth_) / range));
      }
    }
  } else {
    tracking_ = 0;
    g_track.pressedPart = 0;
    g_track.partUnderMouse = 0;
  }
  updateArrowLooks();
}

void ScrollableWindow::updateArrowLooks() {
  // An arrow looks pressed only while tracking and while the mouse stays over the part first
  // pressed.
  const int pressed = tracking_ ? g_track.pressedPart : 0;
  const int under = g_track.partUnderMouse;
  const bool up = pressed == kScrollPartUp && under == pressed;
  const bool down = pressed == kScrollPartDown && under == pressed;
  const bool left = pressed == kScrollPartLeft && under == pressed;
  const bool right = pressed == kScrollPartRight && under == pressed;
  if (up != upArrowPressed_ || down != downArrowPressed_ || left != leftArrowPressed_ ||
      right != rightArrowPressed_) {
    upArrowPressed_ = up;
    downArrowPressed_ = down;
    leftArrowPressed_ = left;
    rightArrowPressed_ = right;
    // Repaints only when one of the four looks changes.
    invalidateFrame(false);
  }
}

void ScrollableWindow::onFrame() {
  if (!tracking_) return;
  if (GetCaptureWindow() != this) {  // the capture ended without a release
    tracking_ = 0;
    updateArrowLooks();
    return;
  }
  const int part = g_track.pressedPart;
  // Steps come from frames, not from the tracker: page parts repeat every 0.2 s and arrows about
  // every 0.033 s.
  const double interval = IsPagePart(part) ? kPageRepeat : kArrowRepeat;
  const double now = ToolkitTime();
  if (now - lastRepeatTime_ < interval) return;
  // The time is stamped before the mouse check, so a return to the part still waits out the
  // interval.
  lastRepeatTime_ = now;
  if (scrollPartAt(GetMousePosition()) != part) return;
  // Thumb and corner parts fall to default; thumb drags move in trackScrollBar.
  switch (part) {
    case kScrollPartUp: scrollByY(-lineStep_); break;
    case kScrollPartDown: scrollByY(lineStep_); break;
    case kScrollPartPageUp: scrollPagesY(-1); break;
    case kScrollPartPageDown: scrollPagesY(1); break;
    case kScrollPartLeft: scrollByX(-lineStep_); break;
    case kScrollPartRight: scrollByX(lineStep_); break;
    case kScrollPartPageLeft: scrollPagesX(-1); break;
    case kScrollPartPageRight: scrollPagesX(1); break;
    default: break;
  }
}

void ScrollableWindow::onWheel(Event* e) {
  // Previous minus current position: a wheel moving from 10 to 13 gives -3 and scrolls back by 3.
  const int d = e->wheelPrevious() - e->wheelPosition();
  if (e->isHorizontalWheel()) {
    scrollByX(d);
  } else {
    scrollByY(d);
  }
}

void ScrollableWindow::onFrameWheel(Event* e) {
  if (e->hitPart() == kHitNoPart) onWheel(e);
}

// ==== [drawing] ========================================================================

int ScrollableWindow::buildScrollDrawList(ScrollDrawItem* out, int max) const {
  const Rect c = localClient();
  const int t = barThickness();
  int n = 0;
  // add counts every item but writes only the first max, so the returned count can exceed max.
  auto add = [&](const ScrollDrawItem& item) {
    if (n < max) out[n] = item;
    ++n;
  };
  const bool thumbPressedV = tracking_ && g_track.pressedPart == kScrollPartVThumb;
  const bool thumbPressedH = tracking_ && g_track.pressedPart == kScrollPartHThumb;
  if (viewHeight_ != 0) {
    add(ScrollDrawItem{ScrollDrawItem::kBar, Rect{c.right, c.top, c.right + t, c.bottom}, 0, upArrowPressed_,
                       downArrowPressed_, contentHeight_ > viewHeight_ ? 1 : 0, 0});
    if (verticalThumbShown_) {
      add(ScrollDrawItem{ScrollDrawItem::kThumb, verticalThumb_, 0, 0, 0, 1, thumbPressedV ? 1 : 0});
    }
  }
  if (viewWidth_ != 0) {
    add(ScrollDrawItem{ScrollDrawItem::kBar, Rect{c.left, c.bottom, c.right, c.bottom + t}, 1, leftArrowPressed_,
                       rightArrowPressed_, contentWidth_ > viewWidth_ ? 1 : 0, 0});
    if (horizontalThumbShown_) {
      add(ScrollDrawItem{ScrollDrawItem::kThumb, horizontalThumb_, 1, 0, 0, 1, thumbPressedH ? 1 : 0});
    }
  }
  if (viewHeight_ != 0 && viewWidth_ != 0) {
    const Rect corner = {c.right, c.bottom, c.right + t, c.bottom + t};
    if (cornerButtonEnabled_) {
      // An enabled corner button is drawn with the thumb look.
      add(ScrollDrawItem{ScrollDrawItem::kThumb, corner, 1, 0, 0, 1, 0});
    } else {
      add(ScrollDrawItem{ScrollDrawItem::kCornerBackground, corner, 0, 0, 0, 1, 0});
    }
  }
  return n;
}

void ScrollableWindow::drawFrame() {
  // Five is the most the list can hold: each bar with its thumb, plus the corner.
  ScrollDrawItem items[5];
  const int n = buildScrollDrawList(items, 5);
  SkinPainter* skin = GetSkinPainter();
  if (n > 0 && skin && !IsHeadlessRendering()) {
    beginDraw(0, false);
    for (int i = 0; i < n && i < 5; ++i) {
      const ScrollDrawItem& it = items[i];
      switch (it.kind) {
        case ScrollDrawItem::kBar:
          skin->drawScrollBar(&it.rect, it.horizontal, it.firstPressed, it.secondPressed, it.enabled);
          break;
        case ScrollDrawItem::kThumb: skin->drawScrollThumb(&it.rect, it.horizontal, it.pressed); break;
        case ScrollDrawItem::kCornerBackground: skin->drawBackground(&it.rect); break;
      }
    }
    EndDraw();
  }
  // The base frame (title bar, borders, shadow) is drawn after the scroll parts.
  Window::drawFrame();
}
