// The few rectangle helpers that the window code needs (inclusive
// containment, intersection, union) over the shared Rect and Point.
#pragma once

#include <cstdint>

#include "core/Rect.h"

namespace geom {

inline int Width(const Rect& r) { return r.right - r.left; }
inline int Height(const Rect& r) { return r.bottom - r.top; }
// Empty when it has no positive extent in either direction.
inline bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline Rect Offset(const Rect& r, int dx, int dy) {
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}
// Bounding box of both rectangles.
inline Rect Union(const Rect& a, const Rect& b) {
  return Rect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
inline bool Overlaps(const Rect& a, const Rect& b) { return !IsEmpty(Intersect(a, b)); }
// Inclusive at both ends, as the window hit tests are.
inline bool ContainsInclusive(const Rect& r, Point p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
// a lies entirely inside b.
inline bool Inside(const Rect& a, const Rect& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

}  // namespace geom
