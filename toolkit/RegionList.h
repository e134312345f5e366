// A list of disjoint screen rectangles that loses the parts covered by
// opaque windows: the visibility pass of the renderer.
#pragma once

#include <vector>

#include "toolkit/Geometry.h"

class RegionList {
 public:
  // The first call after reset initialises the region with rect (when not
  // empty), sets visibleOut to (0, 0, 0, 0) and returns true. Later calls
  // report the bounding box of the parts of rect inside the region and
  // whether there were any; with occlude those parts leave the region.
  bool subtract(const Rect& rect, Rect* visibleOut, bool occlude);
  // Frees the region and marks it not initialised.
  void reset();
  const std::vector<Rect>& rects() const { return rects_; }
  bool initialised() const { return initialised_; }

 private:
  std::vector<Rect> rects_;
  std::vector<Rect> pieces_;
  bool initialised_ = false;
};

// The renderer's region.
bool RegionSubtract(const Rect* rect, Rect* visibleOut, bool occlude);
void RegionReset();
