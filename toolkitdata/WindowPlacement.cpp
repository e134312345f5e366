/*
 * Reads, writes and repositions window placements kept as five numbers. ParsePlacementText checks
 * and clamps the text into a WindowPlacement, and PlacementText writes it back in the same order.
 * KeepPlacementOnScreen shifts a rectangle one axis at a time through KeepInside and never changes
 * its size.
 */
#include "toolkitdata/WindowPlacement.h"

#include <algorithm>
#include <cstdio>

#include "core/StringUtil.h"

namespace {

constexpr long long kPlacementLimit = 1 << 20;

int32_t ClampCoordinate(long long v) {
  return static_cast<int32_t>(std::max(-kPlacementLimit, std::min(kPlacementLimit, v)));
}

// Moves [low, high] by the overshoot past limit, then up to 0; the length stays.
void KeepInside(int32_t* low, int32_t* high, int32_t limit) {
  int64_t lo = *low, hi = *high;
  const int64_t over = hi - limit;
  // For example, with limit 100, [90, 130] overshoots by 30 and becomes [60, 100]; a span longer
  // than the limit then starts at 0 and still passes it.
  if (over > 0) {
    lo -= over;
    hi -= over;
  }
  if (lo < 0) {
    hi -= lo;
    lo = 0;
  }
  *low = ClampCoordinate(lo);
  *high = ClampCoordinate(hi);
}

}  // namespace

bool ParsePlacementText(const std::string& text, WindowPlacement* out) {
  long long v[5];
  if (std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) return false;
  if (v[0] < kStateNormal || v[0] > kStateZoomed) return false;
  WindowPlacement p = {};
  p.state = static_cast<int32_t>(v[0]);
  p.rect.left = ClampCoordinate(v[1]);
  p.rect.top = ClampCoordinate(v[2]);
  p.rect.right = ClampCoordinate(v[3]);
  p.rect.bottom = ClampCoordinate(v[4]);
  // The check runs after clamping, so left 2^21 and right 2^22 both become 2^20 and pass as a zero
  // width.
  if (p.rect.right < p.rect.left || p.rect.bottom < p.rect.top) return false;
  *out = p;
  return true;
}

void KeepPlacementOnScreen(Rect* rect, int32_t width, int32_t height) {
  KeepInside(&rect->top, &rect->bottom, height);
  KeepInside(&rect->left, &rect->right, width);
}

std::string PlacementText(const WindowPlacement& p) {
  return FormatString("%d %d %d %d %d", p.state, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
}
