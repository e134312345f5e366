// A window's frame state and normal rectangle, and the text the preferences
// keep them in: "state left top right bottom".
#pragma once

#include <cstdint>
#include <string>

#include "core/Rect.h"

enum WindowState : int32_t {
  kStateNormal = 0,
  kStateCollapsed = 1,
  kStateZoomed = 2,
  kStateClosing = 3,
};

struct WindowPlacement {
  int32_t state;
  Rect rect;  // relative to the parent's client area
};

// Reads the placement text. False when it holds fewer than five numbers, a
// state other than normal, collapsed or zoomed, or a frame of negative
// size. Coordinates are clamped to +-2^20, so that no later sum or
// difference of two of them can overflow an int.
bool ParsePlacementText(const std::string& text, WindowPlacement* out);
// Moves (never resizes) rect up and left until it fits a screen of
// width x height, and to 0 where it is larger.
void KeepPlacementOnScreen(Rect* rect, int32_t width, int32_t height);
// The text of a placement, "%d %d %d %d %d".
std::string PlacementText(const WindowPlacement& placement);
