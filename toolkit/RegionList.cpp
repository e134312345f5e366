/*
 * Keeps the visible area as a list of disjoint rectangles. subtract intersects a rectangle with
 * each of them and reports the bounding box of the hits; with occlude, each hit rectangle is
 * replaced by its leftover strips. g_region is the single instance behind RegionSubtract and
 * RegionReset.
 */
#include "toolkit/RegionList.h"

#include <climits>

bool RegionList::subtract(const Rect& rect, Rect* visibleOut, bool occlude) {
  if (!initialised_) {
    initialised_ = true;
    rects_.clear();
    if (!geom::IsEmpty(rect)) rects_.push_back(rect);
    *visibleOut = Rect{0, 0, 0, 0};
    return true;
  }
  // An empty region returns false and leaves visibleOut unwritten.
  if (rects_.empty()) return false;
  Rect box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  bool any = false;
  std::vector<Rect> kept;
  pieces_.clear();
  for (const Rect& a : rects_) {
    const Rect i = geom::Intersect(rect, a);
    if (geom::IsEmpty(i)) {
      kept.push_back(a);
      continue;
    }
    any = true;
    box = geom::Union(box, i);
    // The leftovers are a full-width strip above, side strips at the hit's height, and a
    // full-width strip below. For example, {0,0,10,10} minus {5,5,20,20} leaves {0,0,10,5} and
    // {0,5,5,10}.
    if (a.top < i.top) pieces_.push_back(Rect{a.left, a.top, a.right, i.top});
    if (a.left < i.left) pieces_.push_back(Rect{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) pieces_.push_back(Rect{i.right, i.top, a.right, i.bottom});
    if (i.bottom < a.bottom) pieces_.push_back(Rect{a.left, i.bottom, a.right, a.bottom});
  }
  if (occlude && any) {
    kept.insert(kept.end(), pieces_.begin(), pieces_.end());
    rects_.swap(kept);
  }
  *visibleOut = box;
  return any;
}

void RegionList::reset() {
  rects_.clear();
  rects_.shrink_to_fit();
  pieces_.clear();
  initialised_ = false;
}

namespace {
RegionList g_region;
}

bool RegionSubtract(const Rect* rect, Rect* visibleOut, bool occlude) {
  return g_region.subtract(*rect, visibleOut, occlude);
}

void RegionReset() { g_region.reset(); }
