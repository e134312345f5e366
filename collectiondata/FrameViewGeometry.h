// Where the frame view of the frame editor draws a cell and its markers,
// which move the held keys choose, and the moves themselves. Free of
// windows so that the geometry and the key table are tested headless.
#pragma once

#include <cstdint>

#include "core/Rect.h"

class Sequence;
struct Bitmap;
struct FrameCell;
struct FrameShadow;

// What a bitmap drag or an arrow key moves.
enum MoveMode : int32_t {
  kMoveNone = 0,
  kMoveKeypoint = 1,
  kMoveSequence = 2,
  kMoveView = 3,
  kMoveFrame = 4,
  kMoveBitmap = 5,
};

// The name shown in the view while the mode is held ("" for none).
const char* MoveModeName(MoveMode mode);

// The keys held at one poll.
struct HeldKeys {
  bool shift = false, ctrl = false, alt = false;
  bool f[5] = {};  // F1 to F5
};

// The mode the held keys choose: Shift with Ctrl and Alt choose sequence,
// view or frame (bitmap alone); without Shift the first held of F1 to F5.
MoveMode MoveModeForKeys(const HeldKeys& keys);

// The view's placement of the picture: client size, zoom, centring and pan.
struct FrameViewPlacement {
  int width = 0, height = 0;
  float zoom = 1.0f;
  int centreX = 0, centreY = 0;
  int panX = 0, panY = 0;
};

// Positions in client coordinates of one cell as the view shows it.
struct FrameViewLayout {
  int bitmapWidth = 0, bitmapHeight = 0;  // zoomed
  Point topLeft;                          // X0, Y0
  Point regPoint;                         // R
  Point keyPoint;                         // K, for hit tests and drags
  Point keyMarker;                        // where the key-point marker is drawn
  int boxLeft = 0, boxRight = 0, boxTop = 0, boxBottom = 0;
  bool hasShadow = false;
  Rect shadowRect;  // the shadow as drawn
};

// The layout of cell (frame's shadow and the sequence's box included);
// bitmap is the cell's, shadowBitmap the frame's shadow bitmap (or null).
FrameViewLayout LayoutFrameCell(const FrameViewPlacement& placement, const Sequence& sequence, const FrameCell& cell,
                                const Bitmap* bitmap, const FrameShadow& shadow, const Bitmap* shadowBitmap);

// Moves by (dx, dy) bitmap pixels what the mode says: the key point of the
// cell (frame, view), or the origin of every cell of the sequence, of the
// view, of the frame or of the cell alone (an origin moves against the
// bitmap: it decreases). Values stop at -32768 and 32767. False for a mode
// that moves nothing.
bool MoveFrameCells(Sequence* sequence, int frame, int view, int dx, int dy, MoveMode mode);

// Adds (dx, dy) to the cell's key point, stopping at the int16 limits.
void OffsetKeyPoint(FrameCell* cell, int dx, int dy);
