/*
 * Converts entered saturation percentages to stored values, and hit-tests and drags the start, end
 * and median markers of a hue change's colour bar. Markers are compared in whole degrees from
 * HueDegrees, and drags are written back through HueValueOfDegrees. After a start or end drag,
 * ClampMedian pulls the median back into the range.
 */
#include "collectiondata/HueUnits.h"

#include <algorithm>
#include <cstdlib>

#include "images/CollectionRecords.h"

uint16_t SaturationOfPercent(int percent) {
  // From 100 on the result is exactly 65535. Below that, the +1 keeps the stored value above the
  // plain fraction: 0 percent stores 1, and 50 percent stores 3276750 / 100 + 1 = 32768.
  if (percent >= 100) return 65535;
  if (percent < 0) percent = 0;
  return static_cast<uint16_t>(percent * 65535 / 100 + 1);
}

int PickHueMarker(const HueChange& hue, int x) {
  // The tests run in the order start, end, median, so when markers lie within 3 pixels of each
  // other the earlier one is picked.
  if (std::abs(x - HueDegrees(hue.startHue)) < 3) return kHueMarkerStart;
  if (std::abs(x - HueDegrees(hue.endHue)) < 3) return kHueMarkerEnd;
  if (std::abs(x - HueDegrees(hue.medianHue)) < 3) return kHueMarkerMedian;
  return kHueMarkerNone;
}

namespace {

// After a start or end move: the median is kept inside the range; in a
// wrapping range a median in the excluded part snaps to the moved marker.
void ClampMedian(HueChange* hue, uint16_t moved) {
  const uint16_t s = hue->startHue, e = hue->endHue;
  // When s < e the range does not wrap and the median is clamped into it. When s >= e the range
  // wraps through 0, and the median changes only if it lies strictly between e and s.
  if (s < e) {
    hue->medianHue = std::clamp(hue->medianHue, s, e);
  } else if (hue->medianHue > e && hue->medianHue < s) {
    hue->medianHue = moved;
  }
}

}  // namespace

bool DragHueMarker(HueChange* hue, int marker, int x) {
  x = std::clamp(x, 0, 360);
  const uint16_t v = HueValueOfDegrees(x);
  switch (marker) {
    case kHueMarkerStart:
      hue->startHue = v;
      ClampMedian(hue, v);
      return true;
    case kHueMarkerEnd:
      hue->endHue = v;
      ClampMedian(hue, v);
      return true;
    case kHueMarkerMedian: {
      const int s = HueDegrees(hue->startHue), e = HueDegrees(hue->endHue);
      if (s <= e) {
        hue->medianHue = HueValueOfDegrees(std::clamp(x, s, e));
        return true;
      }
      // Start above end means the range wraps. For example, with start 300 and end 60, a drag to x
      // = 200 falls in the excluded part and leaves the median unchanged.
      if (x > e && x < s) return false;
      hue->medianHue = v;
      return true;
    }
    default:
      return false;
  }
}
