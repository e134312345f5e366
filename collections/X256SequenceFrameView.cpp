/*
 * Shows the current cell of its X256SequenceFrameEdit with its shadow, a contrail of the reference
 * cell, the selection box and markers, all placed by LayoutFrameCell from the view's size, zoom,
 * centre and pan. The scroll area is five times the client in each direction; scrolling sets the
 * pan, and each pan or cell change re-records the bitmap's top-left so that relayout(false) after
 * a resize can restore it. While focused, held keys are polled at most every 0.1 s to pick a move
 * mode and either move cells or step through frames and views. A mouse press picks a drag kind,
 * and each drag step applies it to the key point, a box edge, the shadow or the cell position,
 * followed by emitChanged.
 */
#include "collections/X256SequenceFrameView.h"

#include <cmath>
#include <cstdlib>

#include "collections/SequenceEditorHost.h"
#include "collections/X256SequenceFrameEdit.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "imageui/BitmapDrawing.h"
#include "platform/CursorShape.h"
#include "platform/KeyCode.h"
#include "platform/Platform.h"
#include "toolkit/Event.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"

namespace {

constexpr uint32_t kRegPointColor = 0xFF00AA00;   // green (0, 170, 0)
constexpr uint32_t kKeyPointColor = 0xFF0000FF;   // red
constexpr uint32_t kOriginColor = 0xFFFF5555;     // blue (85, 85, 255)
constexpr uint32_t kBoxColor = 0x8000FFFF;        // yellow at alpha 128
constexpr uint32_t kMarkerFrame = 0xFF5A5A5A;     // grey (90, 90, 90)
constexpr uint32_t kModeTextColor = 0xFF00FFFF;   // yellow
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kHalfWhite = 0x80FFFFFF;

// Truncates toward zero, not down: -1.5 gives -1. Used for every pixel and zoom conversion here.
int Trunc(double v) { return static_cast<int>(v); }

// A 3 x 3 square ending just before (x, y), framed in grey with the corners open.
void DrawMarker(int x, int y, uint32_t color) {
  SetDrawColor(color);
  FillRect(Rect{x - 2, y - 2, x + 1, y + 1});
  SetDrawColor(kMarkerFrame);
  FillRect(Rect{x - 2, y - 3, x + 1, y - 2});
  FillRect(Rect{x - 2, y + 1, x + 1, y + 2});
  FillRect(Rect{x - 3, y - 2, x - 2, y + 1});
  FillRect(Rect{x + 1, y - 2, x + 2, y + 1});
}

}  // namespace

// Style 0 draws the skin background, 1 the disabled background, 2 the menu background; any other
// style, or no skin, fills white. The draw colour is left white afterwards.
void FillFrameViewBackground(const Rect& r, int style) {
  SkinPainter* skin = GetSkinPainter();
  if (skin && style == 0) {
    skin->drawBackground(&r);
  } else if (skin && style == 1) {
    skin->drawDisabledBackground(&r);
  } else if (skin && style == 2) {
    skin->drawMenuBackground(&r);
  } else {
    SetDrawColor(kOpaqueWhite);
    FillRect(r);
  }
  SetDrawColor(kOpaqueWhite);
}

X256SequenceFrameView::X256SequenceFrameView(SequenceEditorHost* editor, X256SequenceFrameEdit* frameEdit, Window* parent)
    : ScrollableWindow(kWinVisible | kWinEnabled | kWinFocusable, parent), editor_(editor), frameEdit_(frameEdit) {
  // Sets the scroll range and centre at the initial size; the frame edit calls relayout(true)
  // again after sizing its window.
  setCornerButton(true);
  relayout(true);
}

// Collects everything LayoutFrameCell needs from the view itself.
FrameViewPlacement X256SequenceFrameView::placement() const {
  FrameViewPlacement p;
  p.width = clientWidth();
  p.height = clientHeight();
  p.zoom = zoom;
  p.centreX = centreX_;
  p.centreY = centreY_;
  p.panX = panX_;
  p.panY = panY_;
  return p;
}

// Laid out anew on each call, since it depends on the frame edit's current cell and frame.
FrameViewLayout X256SequenceFrameView::layout() const {
  Sequence* sequence = frameEdit_->sequence();
  const FrameCell& cell = frameEdit_->currentCell();
  const SequenceFrame& frame = sequence->frame(static_cast<uint32_t>(frameEdit_->frame()));
  return LayoutFrameCell(placement(), *sequence, cell, cell.bitmap, frame.shadow, frame.shadow.bitmap);
}

// In client coordinates, under the current zoom and pan.
Point X256SequenceFrameView::regPointPosition() const { return layout().regPoint; }

Point X256SequenceFrameView::toClient(Point screen) const {
  screenToClientPoints(&screen, 1);
  return screen;
}

// The saved top-left and client size are what relayout(false) solves the centre from.
void X256SequenceFrameView::recordBitmapPosition() {
  const FrameViewLayout l = layout();
  savedOriginX_ = l.topLeft.x;
  savedOriginY_ = l.topLeft.y;
  savedClientWidth_ = clientWidth();
  savedClientHeight_ = clientHeight();
  savedOriginValid_ = 1;
}

// Example: the registration point was at (200, 150) and the new cell puts it at (180, 160), so the
// pan grows by (20, -10) and the point is drawn where it was.
void X256SequenceFrameView::keepRegPoint(Point earlier) {
  const Point r = regPointPosition();
  panX_ += earlier.x - r.x;
  panY_ += earlier.y - r.y;
  relayout(true);
  if (!relayoutBusy_) recordBitmapPosition();
}

// relayoutBusy_ stops onScroll and moveBy from recording a half-updated layout while the scroll
// settings change; one recording is made at the end. With w 200 the content is 1000 wide;
// recentring, or a negative fraction, starts the visible rect at (1000 - 200) / 2 = 400, while a
// saved fraction of 0.25 gives 250.
void X256SequenceFrameView::relayout(bool recentre) {
  relayoutBusy_ = true;
  reapplyRect();
  const int w = clientWidth(), h = clientHeight();
  setScroll(kScrollContentHeight | kScrollViewHeight | kScrollContentWidth | kScrollViewWidth, 5 * h, 0, h, 5 * w, 0,
            w);
  const int tx = (recentre || scrollFractionX_ < 0) ? (5 * w - w) / 2 : Trunc(5 * w * scrollFractionX_);
  const int ty = (recentre || scrollFractionY_ < 0) ? (5 * h - h) / 2 : Trunc(5 * h * scrollFractionY_);
  centreX_ = tx;
  centreY_ = ty;
  const Rect visible{tx, ty, tx + w, ty + h};
  setVisibleRect(&visible);
  // The centre is solved from the saved top-left: saved x 100, client grown from 200 to 300,
  // bitmap width 40 and pan 0 give 100 + 50 - 130 = 20.
  if (!recentre && savedOriginValid_) {
    const FrameViewLayout l = layout();
    centreX_ = savedOriginX_ + (w - savedClientWidth_) / 2 - (w - l.bitmapWidth) / 2 - panX_;
    centreY_ = savedOriginY_ + (h - savedClientHeight_) / 2 - (h - l.bitmapHeight) / 2 - panY_;
  }
  relayoutBusy_ = false;
  recordBitmapPosition();
}

void X256SequenceFrameView::onScrollX(int x) {
  // The pan is the negated scroll position. The fraction lets relayout(false) restore the scroll
  // in proportion: x 250 of 1000 gives 0.25; an empty content gives 0.
  panX_ = -x;
  const int content = 5 * clientWidth();
  scrollFractionX_ = content > 0 ? static_cast<float>(x) / static_cast<float>(content) : 0.0f;
  if (!relayoutBusy_) recordBitmapPosition();
  invalidate(false);
}

void X256SequenceFrameView::onScrollY(int y) {
  panY_ = -y;
  const int content = 5 * clientHeight();
  scrollFractionY_ = content > 0 ? static_cast<float>(y) / static_cast<float>(content) : 0.0f;
  if (!relayoutBusy_) recordBitmapPosition();
  invalidate(false);
}

void X256SequenceFrameView::frameSizeForClient(Point* out, Point clientSize) {
  *out = Point{clientSize.x + kFrameViewMinimum, clientSize.y + kFrameViewMinimum};
}

// A resize keeps the bitmap's placement instead of recentring.
void X256SequenceFrameView::onResized() { relayout(false); }

// Polled only while focused and at most every 0.1 s, so held arrows step about ten times a second;
// onKey restarts this timer.
void X256SequenceFrameView::onFrame() {
  if (hasFocus()) {
    const double now = OsGetTime();
    if (now - lastKeyPoll_ >= 0.1) {
      lastKeyPoll_ = now;
      pollKeys();
    }
  }
  ScrollableWindow::onFrame();
}

// ---- keys ---------------------------------------------------------------------------------

void X256SequenceFrameView::setMoveMode(MoveMode mode) {
  // Repaints only on a change, since the mode's name is drawn while focused.
  if (mode == moveMode_) return;
  moveMode_ = mode;
  invalidate(false);
}

// The move mode comes from the modifiers and F1 to F5 held. Opposite arrows cancel, so left and
// right together give dx 0. With a move mode the cells move and a change is signalled; without
// one, up and down step frames and left and right step views, both wrapped, and a diagonal does
// both.
void X256SequenceFrameView::pollKeys() {
  HeldKeys keys;
  keys.shift = IsKeyDown(kKeyShift);
  keys.ctrl = IsKeyDown(kKeyCtrl);
  keys.alt = IsKeyDown(kKeyAlt);
  for (int i = 0; i < 5; ++i) keys.f[i] = IsKeyDown(kKeyF1 + i);
  setMoveMode(MoveModeForKeys(keys));
  const int dx = (IsKeyDown(kKeyRight) ? 1 : 0) - (IsKeyDown(kKeyLeft) ? 1 : 0);
  const int dy = (IsKeyDown(kKeyDown) ? 1 : 0) - (IsKeyDown(kKeyUp) ? 1 : 0);
  if (dx == 0 && dy == 0) return;
  if (moveMode_ != kMoveNone) {
    moveBy(dx, dy, moveMode_);
    frameEdit_->emitChanged();
  } else {
    frameEdit_->setFrame(frameEdit_->frame() + dy);
    frameEdit_->setView(frameEdit_->view() + dx);
  }
  invalidate(false);
}

void X256SequenceFrameView::moveBy(int dx, int dy, MoveMode mode) {
  // A false result means nothing moved. Only modes from kMoveSequence up pan the view; dx 3 at
  // zoom 2 pans 6 px. The drag anchor moves with the pan, so the next drag step measures from the
  // moved bitmap.
  if (!MoveFrameCells(frameEdit_->sequence(), frameEdit_->frame(), frameEdit_->view(), dx, dy, mode)) return;
  if (mode < kMoveSequence) return;
  // The registration point stays on the screen; the bitmap moves against it.
  const int px = Trunc(dx * zoom), py = Trunc(dy * zoom);
  panX_ += px;
  panY_ += py;
  dragAnchorX_ += px;
  dragAnchorY_ += py;
  if (!relayoutBusy_) recordBitmapPosition();
}

// Repeats are ignored because polling covers held keys; a fresh press is handled at once and
// restarts the poll timer.
int X256SequenceFrameView::onKey(Event* event) {
  if (event->isRepeat()) return 0;
  lastKeyPoll_ = OsGetTime();
  pollKeys();
  if (IsHighResToggleKey(event)) editor_->toggleHighResFrames();
  return 0;
}

// ---- mouse ----------------------------------------------------------------------------------

int X256SequenceFrameView::partAt(int x, int y) const {
  const FrameViewLayout l = layout();
  const FrameCell& cell = frameEdit_->currentCell();
  if (showBitmap && cell.bitmap) {
    int px = Trunc((x - l.topLeft.x) / zoom), py = Trunc((y - l.topLeft.y) / zoom);
    if (cell.flags & 1) px = cell.bitmap->width - 1 - px;
    if (cell.flags & 2) py = cell.bitmap->height - 1 - py;
    if (x >= l.topLeft.x && y >= l.topLeft.y && px >= 0 && py >= 0 && px < cell.bitmap->width &&
        py < cell.bitmap->height && cell.bitmap->isVisibleAt(px, py))
      return 4;
  }
  if (showShadow && l.hasShadow && x >= l.shadowRect.left && x < l.shadowRect.right && y >= l.shadowRect.top &&
      y < l.shadowRect.bottom)
    return 5;
  return 0;
}

// Priority: the key point (within 2 px, only when enabled), then the box's left, right, top and
// bottom edges (within 2 px, also when disabled), then the shadow, then a move of the whole cell
// when bitmap and registration point are shown. A key-point drag anchors on the grab offset; the
// others anchor on the press position.
void X256SequenceFrameView::pressAt(int x, int y) {
  const FrameViewLayout l = layout();
  int kind = kViewDragNone;
  if (showKeyPoint && std::abs(x - l.keyPoint.x) < 3 && std::abs(y - l.keyPoint.y) < 3 && isEnabled()) {
    kind = kViewDragKeyPoint;
    dragAnchorX_ = x - l.keyPoint.x;
    dragAnchorY_ = y - l.keyPoint.y;
  }
  if (kind == kViewDragNone && showSelectionBox) {
    const bool rows = l.boxTop <= y && y <= l.boxBottom;
    const bool columns = l.boxLeft <= x && x <= l.boxRight;
    if (std::abs(x - l.boxLeft) < 3 && rows) kind = kViewDragLeft;
    else if (std::abs(x - l.boxRight) < 3 && rows) kind = kViewDragRight;
    else if (std::abs(y - l.boxTop) < 3 && columns) kind = kViewDragTop;
    else if (std::abs(y - l.boxBottom) < 3 && columns) kind = kViewDragBottom;
  }
  if (kind == kViewDragNone) {
    if (!isEnabled()) return;
    if (partAt(x, y) == 5) {
      kind = kViewDragShadow;
      setCursor(kCursorGrabShaded, true);
    } else if (showBitmap && showRegPoint) {
      kind = kViewDragMove;
      setCursor(kCursorGrab, true);
    } else {
      return;
    }
    dragAnchorX_ = x;
    dragAnchorY_ = y;
  }
  dragKind_ = kind;
}

void X256SequenceFrameView::onMouseButton(Event* event) {
  if (!event->buttonPressed()) return;
  // Focus comes first so key polling starts; the mouse is captured only when a drag kind was
  // chosen.
  setFocus();
  const Point p = toClient(event->position());
  pressAt(p.x, p.y);
  if (dragKind_ != kViewDragNone) captureMouse(ForwardDragToWindow);
}

void X256SequenceFrameView::dragTo(int x, int y, CapturePhase phase) {
  // A release restores the hover cursor for a move or shadow drag and ends the drag.
  if (phase == CapturePhase::Release) {
    if (dragKind_ == kViewDragMove) setCursor(kCursorDropAccepted2, true);
    else if (dragKind_ == kViewDragShadow) setCursor(kCursorHandShaded, true);
    dragKind_ = kViewDragNone;
    return;
  }
  Sequence* sequence = frameEdit_->sequence();
  SequenceHeader& h = sequence->header;
  const FrameViewLayout l = layout();
  int cursor = -1;
  switch (dragKind_) {
    case kViewDragShadow: {
      FrameShadow& shadow = sequence->frame(static_cast<uint32_t>(frameEdit_->frame())).shadow;
      // Only whole bitmap pixels are applied; the anchor advances by the applied part alone, so
      // the rest carries over. At zoom 2 a 5 px drag gives d 2, the anchor moves 4 px and 1 px
      // remains; the shadow's x drops by 2 * 13107.
      const int d = Trunc((x - dragAnchorX_) / zoom), e = Trunc((y - dragAnchorY_) / zoom);
      shadow.x -= d * 13107;
      shadow.y -= e * 13107;
      dragAnchorX_ += Trunc(d * zoom);
      dragAnchorY_ += Trunc(e * zoom);
      cursor = kCursorGrabShaded;
      break;
    }
    case kViewDragMove:
      // Only the modes from kMoveSequence to kMoveBitmap move anything by mouse; moveBy advances
      // the anchor itself.
      if (moveMode_ >= kMoveSequence && moveMode_ <= kMoveBitmap)
        moveBy(Trunc((x - dragAnchorX_) / zoom), Trunc((y - dragAnchorY_) / zoom), moveMode_);
      cursor = kCursorGrab;
      break;
    case kViewDragKeyPoint:
      // The offset is the distance from the current key point to the pointer minus the grab
      // offset, in bitmap pixels.
      OffsetKeyPoint(&frameEdit_->currentCell(), Trunc((x - dragAnchorX_ - l.keyPoint.x) / zoom),
                     Trunc((y - dragAnchorY_ - l.keyPoint.y) / zoom));
      cursor = kCursorCross;
      break;
    case kViewDragLeft:
    case kViewDragRight: {
      // Dragging an edge outward grows the radius by 0x8000 per bitmap pixel. When it goes
      // negative, it is mirrored and the drag kind swaps, so the opposite edge follows the pointer
      // from then on.
      const int distance = dragKind_ == kViewDragLeft ? l.boxLeft - x : x - l.boxRight;
      h.radius += Trunc(distance / zoom) * 0x8000;
      if (h.radius < 0) {
        h.radius = -h.radius;
        dragKind_ = dragKind_ == kViewDragLeft ? kViewDragRight : kViewDragLeft;
      }
      cursor = kCursorResizeWE;
      break;
    }
    case kViewDragTop:
    case kViewDragBottom: {
      // Each bitmap pixel is 0x10000, and top stays above bottom: a drag carrying one across the
      // other swaps the two and the drag kind, as with the radius.
      if (dragKind_ == kViewDragTop) h.top += Trunc((l.boxTop - y) / zoom) * 0x10000;
      else h.bottom += Trunc((l.boxBottom - y) / zoom) * 0x10000;
      if (h.top < h.bottom) {
        std::swap(h.top, h.bottom);
        dragKind_ = dragKind_ == kViewDragTop ? kViewDragBottom : kViewDragTop;
      }
      cursor = kCursorResizeNS;
      break;
    }
    default:
      break;
  }
  if (cursor >= 0) setCursor(cursor, false);
  frameEdit_->emitChanged();
  invalidate(false);
}

void X256SequenceFrameView::onMouseDrag(Point, Point current, CapturePhase phase) {
  const Point p = toClient(current);
  dragTo(p.x, p.y, phase);
}

// Follows pressAt's priorities so the cursor announces what a press would do; "<= 2" here is the
// same tolerance as "< 3" there.
int X256SequenceFrameView::hoverCursor(int x, int y) const {
  const FrameViewLayout l = layout();
  if (showKeyPoint && isEnabled() && std::abs(x - l.keyPoint.x) < 3 && std::abs(y - l.keyPoint.y) < 3)
    return kCursorCross;
  if (showSelectionBox) {
    if ((std::abs(x - l.boxLeft) <= 2 || std::abs(x - l.boxRight) <= 2) && l.boxTop <= y && y <= l.boxBottom)
      return kCursorResizeWE;
    if ((std::abs(y - l.boxTop) <= 2 || std::abs(y - l.boxBottom) <= 2) && l.boxLeft <= x && x <= l.boxRight)
      return kCursorResizeNS;
  }
  if (!isEnabled()) return kCursorArrow;
  if (partAt(x, y) == 5) return kCursorHandShaded;
  return showBitmap && showRegPoint ? kCursorDropAccepted2 : kCursorArrow;
}

void X256SequenceFrameView::onMouseMove(Event* event) {
  const Point p = toClient(event->position());
  setCursor(hoverCursor(p.x, p.y), true);
}

void X256SequenceFrameView::onMouseLeave(int, int) { setCursor(kCursorArrow, true); }

// Repaints because the focus highlight and move-mode text are drawn only while focused.
void X256SequenceFrameView::onFocusLost(Window*, FocusCause) { invalidate(false); }

Window* X256SequenceFrameView::onFocusGained(Window*, FocusCause) {
  invalidate(false);
  return nullptr;
}

// ---- drawing ------------------------------------------------------------------------------

void X256SequenceFrameView::drawBackground() {
  Window::drawBackground();
  if (IsHeadlessRendering()) return;
  beginDraw(1, false);
  FillFrameViewBackground(localClientRect(), background);
  EndDraw();
}

// Draws shadow, contrail, bitmap, selection box, registration marker, key marker and origin cross
// in that order, all only when the cell has a bitmap; the focus overlay follows.
void X256SequenceFrameView::draw() {
  if (IsHeadlessRendering()) return;
  beginDraw(1, false);
  const Collection* collection = frameEdit_->collection();
  const FrameCell& cell = frameEdit_->currentCell();
  const SequenceFrame& frame = frameEdit_->sequence()->frame(static_cast<uint32_t>(frameEdit_->frame()));
  const FrameViewLayout l = layout();
  if (cell.bitmap) {
    if (showShadow && l.hasShadow)
      DrawCollectionBitmap(*collection, frame.shadow.bitmap, static_cast<int>((frame.shadow.flags >> 1) & 3),
                           l.shadowRect.left, l.shadowRect.top, l.shadowRect.right - l.shadowRect.left,
                           l.shadowRect.bottom - l.shadowRect.top);
    const FrameCell& ref = frameEdit_->referenceCell();
    // Shown only when the reference is another cell, or the bitmap is hidden. It is offset by the
    // difference of the registration points and scaled by currentScale / 655360, so 655360 draws
    // it at the zoom alone.
    if (showContrail && ref.bitmap && (!showBitmap || &ref != &cell)) {
      const double rs = ref.currentScale / 655360.0;
      const int x = l.topLeft.x + Trunc((cell.regX - ref.regX) * zoom);
      const int y = l.topLeft.y + Trunc((cell.regY - ref.regY) * zoom);
      SetDrawColor(kHalfWhite);
      DrawCollectionBitmap(*collection, ref.bitmap, static_cast<int>(ref.flags & 3), x, y,
                           Trunc(ref.bitmap->width * zoom * rs), Trunc(ref.bitmap->height * zoom * rs));
      SetDrawColor(kOpaqueWhite);
    }
    if (showBitmap)
      DrawCollectionBitmap(*collection, cell.bitmap, static_cast<int>(cell.flags & 3), l.topLeft.x, l.topLeft.y,
                           l.bitmapWidth, l.bitmapHeight);
    if (showSelectionBox) {
      SetDrawColor(kBoxColor);
      Rect{l.boxLeft, l.boxTop, l.boxRight, l.boxBottom}.drawOutline(2, true);
    }
    if (showRegPoint) DrawMarker(l.regPoint.x, l.regPoint.y, kRegPointColor);
    if (showKeyPoint) DrawMarker(l.keyMarker.x, l.keyMarker.y, kKeyPointColor);
    if (showOrigin) {
      SetDrawColor(kOriginColor);
      // A 5 px cross centred on the top-left corner.
      FillRect(Rect{l.topLeft.x - 2, l.topLeft.y, l.topLeft.x + 3, l.topLeft.y + 1});
      FillRect(Rect{l.topLeft.x, l.topLeft.y - 2, l.topLeft.x + 1, l.topLeft.y + 3});
    }
    SetDrawColor(kOpaqueWhite);
  }
  if (hasFocus()) {
    Rect inset{4, 4, clientWidth() - 4, clientHeight() - 4};
    if (moveMode_ != kMoveNone) {
      const std::string text = FormatString("Mouse / Arrow Keys: %s", MoveModeName(moveMode_));
      // The text is drawn once in black 1 px down and right, then in yellow on top.
      Rect shadow{inset.left + 1, inset.top + 1, inset.right + 1, inset.bottom + 1};
      SetDrawColor(0xFF000000);
      drawText(&shadow, 0, text.c_str(), 0x106);
      SetDrawColor(kModeTextColor);
      drawText(&inset, 0, text.c_str(), 0x106);
      SetDrawColor(kOpaqueWhite);
    }
    if (SkinPainter* skin = GetSkinPainter()) {
      const Rect client = localClientRect();
      skin->drawHighlight(&client, 5);
    }
  }
  EndDraw();
}
