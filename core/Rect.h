// Integer rectangle and point of the window toolkit, in screen or client
// pixels. right and bottom are exclusive.
#pragma once

#include <cstdint>

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // Drawing in the current colour inside Window::beginDraw (defined by the
  // toolkit's renderer): one filled rectangle; four bars of that thickness
  // inside the rectangle (top, bottom, then left and right between them),
  // with shift first moved up and left by thickness / 2.
  void fill() const;
  void drawOutline(int thickness, bool shift) const;
};

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Point& a, const Point& b) { return !(a == b); }
inline bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
