/*
 * Screen geometry and editing of frame cells in the frame view. MoveModeForKeys turns held keys
 * into a MoveMode. LayoutFrameCell places the scaled bitmap, its registration and key points, the
 * radius box and the shadow from the view's zoom, size and pan. MoveFrameCells applies a drag
 * delta, in the chosen mode, to one cell's key point or to the origins of one cell, a frame, a
 * view or the whole sequence.
 */
#include "collectiondata/FrameViewGeometry.h"

#include <algorithm>

#include "images/Bitmap.h"
#include "images/Sequence.h"

namespace {

int Trunc(double v) { return static_cast<int>(v); }

// Clamped to the int16 range, so repeated moves stop at the limit instead of wrapping.
int16_t ClampInt16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void MoveOrigin(FrameCell* cell, int dx, int dy) {
  cell->regX = ClampInt16(cell->regX - dx);
  cell->regY = ClampInt16(cell->regY - dy);
}

}  // namespace

const char* MoveModeName(MoveMode mode) {
  switch (mode) {
    case kMoveKeypoint: return "Move Keypoint";
    case kMoveSequence: return "Move Sequence";
    case kMoveView: return "Move View";
    case kMoveFrame: return "Move Frame";
    case kMoveBitmap: return "Move Bitmap";
    default: return "";
  }
}

// Shift picks the mode from Ctrl and Alt, so Shift+Ctrl gives View. Without Shift, the first held
// of f[0] to f[4] decides, and nothing held gives kMoveNone.
MoveMode MoveModeForKeys(const HeldKeys& keys) {
  if (keys.shift) {
    if (keys.ctrl && keys.alt) return kMoveSequence;
    if (keys.ctrl) return kMoveView;
    if (keys.alt) return kMoveFrame;
    return kMoveBitmap;
  }
  static const MoveMode kFunctionModes[5] = {kMoveKeypoint, kMoveBitmap, kMoveFrame, kMoveView, kMoveSequence};
  for (int i = 0; i < 5; ++i)
    if (keys.f[i]) return kFunctionModes[i];
  return kMoveNone;
}

FrameViewLayout LayoutFrameCell(const FrameViewPlacement& p, const Sequence& sequence, const FrameCell& cell,
                                const Bitmap* bitmap, const FrameShadow& shadow, const Bitmap* shadowBitmap) {
  FrameViewLayout out;
  const double z = p.zoom;
  // Every scaled length uses s; a currentScale of 655360 gives s = 1.
  const double s = cell.currentScale / 655360.0;
  if (bitmap) {
    out.bitmapWidth = Trunc(bitmap->width * s * z);
    out.bitmapHeight = Trunc(bitmap->height * s * z);
  }
  // Centres the bitmap in the view, then shifts it by the centre offset and the pan; integer
  // division rounds toward zero.
  const int x0 = (p.width - out.bitmapWidth) / 2 + p.centreX + p.panX;
  const int y0 = (p.height - out.bitmapHeight) / 2 + p.centreY + p.panY;
  out.topLeft = Point{x0, y0};
  out.regPoint = Point{x0 + Trunc(cell.regX * s * z), y0 + Trunc(cell.regY * s * z)};
  out.keyPoint = Point{x0 + Trunc(cell.keyX * s * z), y0 + Trunc(cell.keyY * s * z)};
  // The marker ignores the cell's scale, unlike keyPoint.
  out.keyMarker = Point{x0 + Trunc(cell.keyX * z), y0 + Trunc(cell.keyY * z)};
  // Integer division drops the fractional part of each header value.
  const int rad = sequence.header.radius / 65536;
  const int top = sequence.header.top / 65536;
  const int bot = sequence.header.bottom / 65536;
  out.boxLeft = x0 + Trunc((cell.regX * s - rad) * z);
  out.boxRight = x0 + Trunc((cell.regX * s + rad) * z);
  out.boxTop = y0 + Trunc((cell.regY * s - top) * z);
  out.boxBottom = y0 + Trunc((cell.regY * s - bot) * z);
  if (shadowBitmap) {
    out.hasShadow = true;
    const int sw = Trunc(shadowBitmap->width * 5 * z);
    const int sh = Trunc(shadowBitmap->height * 5 * z);
    const int sx = Trunc((shadow.x / 13107) * z);
    const int sy = Trunc((shadow.y / 13107) * z);
    // Shadow flag 2 places the box to the left of regPoint.x + sx, and flag 4 above regPoint.y +
    // sy; otherwise the box starts at regPoint - (sx, sy).
    const int left = (shadow.flags & 2) ? out.regPoint.x + sx - sw : out.regPoint.x - sx;
    const int topEdge = (shadow.flags & 4) ? out.regPoint.y + sy - sh : out.regPoint.y - sy;
    out.shadowRect = Rect{left, topEdge, left + sw, topEdge + sh};
  }
  return out;
}

void OffsetKeyPoint(FrameCell* cell, int dx, int dy) {
  cell->keyX = ClampInt16(cell->keyX + dx);
  cell->keyY = ClampInt16(cell->keyY + dy);
}

// Keypoint and Bitmap change one cell, Frame one frame's cells, View that view in the first
// frameCount frames, and Sequence every stored cell. Any other mode changes nothing and answers
// false.
bool MoveFrameCells(Sequence* sequence, int frame, int view, int dx, int dy, MoveMode mode) {
  const int frames = sequence->frameCount();
  switch (mode) {
    case kMoveKeypoint:
      OffsetKeyPoint(&sequence->cell(static_cast<uint32_t>(frame), static_cast<uint32_t>(view)), dx, dy);
      return true;
    case kMoveSequence:
      for (SequenceFrame& f : sequence->frameList)
        for (FrameCell& c : f.cells) MoveOrigin(&c, dx, dy);
      return true;
    case kMoveView:
      for (int f = 0; f < frames; ++f)
        MoveOrigin(&sequence->cell(static_cast<uint32_t>(f), static_cast<uint32_t>(view)), dx, dy);
      return true;
    case kMoveFrame:
      for (FrameCell& c : sequence->frame(static_cast<uint32_t>(frame)).cells) MoveOrigin(&c, dx, dy);
      return true;
    case kMoveBitmap:
      MoveOrigin(&sequence->cell(static_cast<uint32_t>(frame), static_cast<uint32_t>(view)), dx, dy);
      return true;
    default:
      return false;
  }
}
