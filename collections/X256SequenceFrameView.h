// X256SequenceFrameView: the drawing and editing area of the frame editor.
// It shows the editor's current cell zoomed, with markers for its
// registration point and key point, the sequence's selection box, the
// frame's shadow, the bitmap's corner and the previous cell as a contrail.
// The mouse drags the key point, the box's edges, the shadow or (with a
// move mode held) the bitmap; the arrow keys move by one pixel or step
// through frames and views.
#pragma once

#include <cstdint>

#include "collectiondata/FrameViewGeometry.h"
#include "toolkit/ScrollableWindow.h"

class SequenceEditorHost;
class X256SequenceFrameEdit;

// Smallest client size of the view.
constexpr int kFrameViewMinimum = 294;

// What a drag in progress moves.
enum ViewDragKind : int32_t {
  kViewDragNone = 0,
  kViewDragShadow = 1,
  kViewDragMove = 2,
  kViewDragKeyPoint = 3,
  kViewDragLeft = 4,
  kViewDragRight = 5,
  kViewDragTop = 6,
  kViewDragBottom = 7,
};

class X256SequenceFrameView : public ScrollableWindow {
 public:
  X256SequenceFrameView(SequenceEditorHost* editor, X256SequenceFrameEdit* frameEdit, Window* parent);

  // The registration point of the current cell, client coordinates.
  Point regPointPosition() const;
  // Shifts the picture so that the current cell's registration point lands
  // where earlier was.
  void keepRegPoint(Point earlier);
  void relayout(bool recentre);
  // Reads the held keys: sets the move mode, then moves or steps by the
  // held arrows.
  void pollKeys();
  void moveBy(int dx, int dy, MoveMode mode);
  // 4 over an opaque pixel of the bitmap, 5 over the shadow, else 0.
  int partAt(int x, int y) const;
  // The layout of the current cell as drawn now.
  FrameViewLayout layout() const;
  // Records the bitmap's top-left and the client size.
  void recordBitmapPosition();
  void setMoveMode(MoveMode mode);
  // Starts, moves (phase 1) and ends (phase 2) a drag at client points.
  void pressAt(int x, int y);
  void dragTo(int x, int y, CapturePhase phase);
  int dragKind() const { return dragKind_; }

  int32_t background = 1;
  float zoom = 1.0f;
  int32_t showRegPoint = 1, showKeyPoint = 1, showSelectionBox = 1, showBitmap = 1, showShadow = 1,
          showContrail = 0, showOrigin = 0;

  void frameSizeForClient(Point* out, Point clientSize) override;
  void onFrame() override;
  void onResized() override;
  void draw() override;
  void drawBackground() override;
  int onKey(Event* event) override;
  void onMouseButton(Event* event) override;
  void onMouseMove(Event* event) override;
  void onMouseLeave(int newPart, int oldPart) override;
  void onFocusLost(Window* newFocus, FocusCause how) override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;

 protected:
  void onScrollX(int x) override;
  void onScrollY(int y) override;
  void onCornerButton() override { relayout(true); }

 private:
  FrameViewPlacement placement() const;
  Point toClient(Point screen) const;
  int hoverCursor(int x, int y) const;

  int32_t dragKind_ = kViewDragNone;
  int32_t dragAnchorX_ = 0, dragAnchorY_ = 0;
  int32_t panX_ = 0, panY_ = 0;
  int32_t centreX_ = 0, centreY_ = 0;
  bool relayoutBusy_ = false;
  int32_t savedOriginValid_ = 0;
  int32_t savedOriginX_ = 0, savedOriginY_ = 0;
  int32_t savedClientWidth_ = 0, savedClientHeight_ = 0;
  float scrollFractionX_ = -1.0f, scrollFractionY_ = -1.0f;
  double lastKeyPoll_ = 0.0;
  SequenceEditorHost* editor_ = nullptr;
  X256SequenceFrameEdit* frameEdit_ = nullptr;
  MoveMode moveMode_ = kMoveNone;
};

// Fills r in a view background style: 0 the skin's window background, 1 the
// same tinted dark, 2 the skin's menu background, others white.
void FillFrameViewBackground(const Rect& r, int style);
