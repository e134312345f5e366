#include "toolkit/TreemapNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>

TreemapNode* TreemapNode::create() { return new TreemapNode(); }

TreemapNode* TreemapNode::addChild(float value, void* userData) {
  if (count_ == capacity_) {
    const uint32_t grown = (static_cast<uint32_t>(capacity_) | 1u) * 2u;
    if (grown > 0xFFFF) return nullptr;  // the count is 16 bits
    void* p = std::realloc(children_, grown * sizeof(TreemapNode*));
    if (!p) throw std::bad_alloc();
    children_ = static_cast<TreemapNode**>(p);
    capacity_ = static_cast<uint16_t>(grown);
  }
  TreemapNode* c = new TreemapNode();
  c->value_ = value;
  c->userData_ = userData;
  children_[count_++] = c;
  return c;
}

void TreemapNode::destroy() {
  for (int i = 0; i < count_; ++i) children_[i]->destroy();
  std::free(children_);
  delete this;
}

float TreemapNode::sumValues() {
  if (count_ == 0) return value_;
  float sum = 0;
  for (int i = 0; i < count_; ++i) sum += children_[i]->sumValues();
  value_ = sum;
  return sum;
}

void TreemapNode::sortChildren() {
  // Largest first. Weights that differ by less than 1 may come in any order;
  // a plain comparison of the values is one such order and, unlike a
  // truncated difference, a strict weak ordering. The stable sort keeps
  // equal weights in the order they were added, so the overview's layout is
  // the same on every platform. A NaN weight sorts last.
  auto key = [](const TreemapNode* n) { return std::isnan(n->value_) ? -INFINITY : n->value_; };
  std::stable_sort(children_, children_ + count_,
                   [&key](const TreemapNode* a, const TreemapNode* b) { return key(a) > key(b); });
  for (int i = 0; i < count_; ++i) children_[i]->sortChildren();
}

void TreemapNode::scaleValues(float factor) {
  value_ *= factor;
  for (int i = 0; i < count_; ++i) children_[i]->scaleValues(factor);
}

void TreemapNode::squarify(int width, int height, TreemapCallback callback) {
  if (width <= 0 || height <= 0) return;
  sumValues();
  sortChildren();
  if (!(value_ > 0)) return;
  const float area = static_cast<float>(static_cast<int64_t>(width) * height);
  const float factor = area / value_;
  for (int i = 0; i < count_; ++i) children_[i]->scaleValues(factor);
  value_ = area;
  TreemapRect r = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  layout(&r, callback);
}

void TreemapNode::layout(TreemapRect* rect, TreemapCallback callback) {
  int i = 0;
  while (i < count_) {
    const float w = rect->right - rect->left;
    const float h = rect->bottom - rect->top;
    // A used-up rectangle takes no row: stop instead of looping.
    if (!(w > 0) || !(h > 0)) return;
    const bool column = w > h;
    float best = FLT_MAX;
    float sum = 0;
    int end = i;  // one past the last child of the row
    for (int j = i; j < count_; ++j) {
      const float s = sum + children_[j]->value_;
      const float v = children_[j]->value_;
      float ratio;
      if (column) {
        const float t = s / h;
        ratio = t / (v / t);
      } else {
        const float t = s / w;
        ratio = (v / t) / t;
      }
      const float score = ratio > 1 / ratio ? ratio : 1 / ratio;
      if (!(score < best) || score < 1) break;
      best = score;
      sum = s;
      end = j + 1;
    }
    if (end == i) {  // no candidate improved (degenerate weights): take one
      sum = children_[i]->value_;
      end = i + 1;
    }
    if (column) {
      const float s = sum / h;
      float top = rect->top;
      for (int k = i; k < end; ++k) {
        TreemapNode* c = children_[k];
        c->rect_ = TreemapRect{top, rect->left, rect->left + s, top + (s > 0 ? c->value_ / s : 0)};
        top = c->rect_.bottom;
        if (callback) callback(&c->rect_, c->userData_);
        TreemapRect copy = c->rect_;
        c->layout(&copy, callback);
      }
      rect->left += s;
    } else {
      const float s = sum / w;
      float left = rect->left;
      for (int k = i; k < end; ++k) {
        TreemapNode* c = children_[k];
        c->rect_ = TreemapRect{rect->top, left, left + (s > 0 ? c->value_ / s : 0), rect->top + s};
        left = c->rect_.right;
        if (callback) callback(&c->rect_, c->userData_);
        TreemapRect copy = c->rect_;
        c->layout(&copy, callback);
      }
      rect->top += s;
    }
    i = end;
  }
}
