/*
 * Draws a 360-pixel hue strip with the start, median and end markers of a HueChange, and lets the
 * user drag those markers. onMouseButton picks a marker at the press and captures the mouse.
 * onMouseDrag moves that marker through DragHueMarker and emits changed, and the release clears
 * the drag and requests a full redraw. dragMarker_ is 0 whenever no drag is in progress.
 */
#include "collections/ColorBar.h"

#include "collectiondata/HueUnits.h"
#include "images/CollectionRecords.h"
#include "images/ColorSpace.h"
#include "platform/CursorShape.h"
#include "toolkit/Event.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"

namespace {

constexpr uint32_t kMarkerColor = 0xFF181818;  // dark grey

void Column(int x0, int y0, int x1, int y1) { FillRect(Rect{x0, y0, x1, y1}); }

}  // namespace

ColorBar::ColorBar(HueChange* hueChange, uint32_t windowFlags, Window* parent)
    : Window(windowFlags, parent), hueChange_(hueChange) {}

ColorBar::~ColorBar() = default;

int ColorBar::clientX(Point screen) const {
  Point p = screen;
  screenToClientPoints(&p, 1);
  return p.x;
}

void ColorBar::draw() {
  beginDraw(1, false);
  const int h = clientHeight();
  for (int x = 0; x < 360; ++x) {
    // Each pixel column x maps to a hue byte x * 256 / 360, so x = 180 gives 128, at full
    // saturation and value.
    const uint8_t hsv[3] = {static_cast<uint8_t>(x * 256 / 360), 255, 255};
    uint8_t rgb[4] = {};
    HsvToRgb8(hsv, rgb);
    // rgb[2] goes into bits 16–23 and rgb[0] into the low byte, with the alpha byte set opaque.
    SetDrawColor(0xFF000000u | static_cast<uint32_t>(rgb[2]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[0]);
    Column(x, 0, x + 1, h);
  }
  SetDrawColor(kMarkerColor);
  const int s = HueDegrees(hueChange_->startHue), m = HueDegrees(hueChange_->medianHue),
            e = HueDegrees(hueChange_->endHue);
  Column(s, 0, s + 1, h);
  Column(m, 0, m + 1, h);
  Column(e, 0, e + 1, h);
  // The median also gets a 3-pixel-wide bar, inset 8 pixels from the top and the bottom.
  Column(m - 1, 8, m + 2, h - 8);
  // When start is past end, the range wraps through 0. For s = 300 and e = 60, the edges are drawn
  // over 0–60 and 300–360.
  if (s <= e) {
    Column(s, 0, e, 1);
    Column(s, h - 1, e, h);
  } else {
    Column(0, 0, e, 1);
    Column(s, 0, 360, 1);
    Column(0, h - 1, e, h);
    Column(s, h - 1, 360, h);
  }
  for (int i = 0; i < 4; ++i) {
    // Row i spans 7 - 2i pixels (7, 5, 3, 1), forming a small triangle under the start marker at
    // the top and above the end marker at the bottom.
    Column(s + i - 3, i, s - i + 4, i + 1);
    Column(e + i - 3, h - 1 - i, e - i + 4, h - i);
  }
  EndDraw();
}

void ColorBar::onMouseButton(Event* event) {
  if (!event->buttonPressed()) return;
  const int marker = PickHueMarker(*hueChange_, clientX(event->position()));
  if (marker == kHueMarkerNone) return;
  dragMarker_ = marker;
  captureMouse(ForwardDragToWindow);
}

void ColorBar::onMouseMove(Event* event) {
  const bool near = PickHueMarker(*hueChange_, clientX(event->position())) != kHueMarkerNone;
  setCursor(near ? kCursorResizeWE : kCursorArrow, true);
}

void ColorBar::onMouseLeave(int, int) { setCursor(kCursorArrow, true); }

void ColorBar::onMouseDrag(Point, Point current, CapturePhase phase) {
  if (phase == CapturePhase::Release) {
    RequestFullRedraw();
    // The drag ends on release whatever happened, so later moves edit nothing until a new press
    // picks a marker.
    dragMarker_ = 0;
    return;
  }
  if (dragMarker_ == 0) return;
  // A move that leaves the hue change unchanged emits nothing and does not repaint.
  if (!DragHueMarker(hueChange_, dragMarker_, clientX(current))) return;
  changed.emit(hueChange_);
  invalidate(false);
}
