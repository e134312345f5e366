// Squarified treemap: divides a rectangle into cells whose areas follow
// the node weights, keeping cells close to square. The overview lays out
// one child of weight 1 per window.
#pragma once

#include <cstdint>

struct TreemapRect {
  float top;
  float left;
  float right;
  float bottom;
};

// Called once per node below the root, before the node's own children.
using TreemapCallback = void (*)(TreemapRect* rect, void* userData);

class TreemapNode {
 public:
  // A new empty root; free it with destroy().
  static TreemapNode* create();
  // Appends a child; the array grows to (capacity | 1) * 2.
  TreemapNode* addChild(float value, void* userData);
  // Frees the node and everything below it.
  void destroy();
  // Sums, sorts, scales to pixel areas and lays out into (0, 0, w, h).
  // A zero or negative size places nothing.
  void squarify(int width, int height, TreemapCallback callback);

  // The steps of squarify, callable alone.
  float sumValues();
  // Largest first; equal weights keep their order.
  void sortChildren();
  void scaleValues(float factor);
  void layout(TreemapRect* rect, TreemapCallback callback);

  float value() const { return value_; }
  const TreemapRect& rect() const { return rect_; }
  uint16_t count() const { return count_; }
  uint16_t capacity() const { return capacity_; }
  TreemapNode* child(int i) const { return children_[i]; }

 private:
  TreemapNode() = default;

  float value_ = 0;
  void* userData_ = nullptr;
  TreemapRect rect_ = {};
  uint16_t capacity_ = 0;
  uint16_t count_ = 0;
  TreemapNode** children_ = nullptr;
};
