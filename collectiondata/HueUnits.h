// The units in which the hue change editor shows and takes the fields of a
// HueChange, and the rules of dragging the markers of its colour bar.
#pragma once

#include <cstdint>

struct HueChange;

// Whole degrees of a hue stored as a fraction of 65536 (truncated).
inline int HueDegrees(uint16_t value) { return static_cast<int>(value * 360u / 65536u); }
// The stored hue of whole degrees d (truncated; any whole number of turns
// wraps round, so 360 degrees gives 0).
inline uint16_t HueValueOfDegrees(int32_t degrees) {
  return static_cast<uint16_t>(static_cast<uint64_t>(int64_t{degrees} * 65536 / 360) & 0xFFFF);
}
// Percentage shown for a saturation stored as a fraction of 65535.
inline int SaturationPercent(uint16_t value) { return static_cast<int>(value * 100u / 65535u); }
// The saturation to store for an entered percentage: 65535 from 100 on,
// else v x 65535 / 100 + 1; a negative entry counts as 0.
uint16_t SaturationOfPercent(int percent);

// Colour-bar markers.
enum HueMarker : int { kHueMarkerNone = 0, kHueMarkerStart = 1, kHueMarkerMedian = 2, kHueMarkerEnd = 3 };

// The marker within 3 pixels of x (start, then end, then median), or none.
int PickHueMarker(const HueChange& hue, int x);
// Moves the marker to bar position x (clamped to 0..360) by the bar's
// rules; false when the move is ignored (a median inside the excluded part
// of a wrapping range).
bool DragHueMarker(HueChange* hue, int marker, int x);
