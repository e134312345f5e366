// SplitterWindow: two panes side by side or one above the other, separated by
// a bar the user can drag. A pane can have a minimum size, or a fixed size
// (modes 1 and 2) that the mouse cannot change.
#pragma once

#include <cstdint>

#include "toolkit/Window.h"

// splitMode values.
enum SplitMode : int {
  kSplitFree = 0,        // the user drags the bar
  kSplitFirstFixed = 1,  // the first pane keeps its minimum size
  kSplitSecondFixed = 2, // the second pane keeps its minimum size
};

class SplitterWindow : public Window {
 public:
  // ---- construction ---------------------------------------------------------
  // Side by side, free, no panes, position 0; the window text is "SplitterWindow".
  SplitterWindow(uint32_t flags, Window* parent);
  ~SplitterWindow() override;

  // ---- panes and position -----------------------------------------------------
  // Sets pane 0 (left/top) or 1 (right/bottom) with its minimum extent. The
  // previous pane, when another window, is detached and returned: the caller
  // owns it again. The same window again only changes the minimum.
  Window* setPane(int index, Window* window, int minimum);
  // Clamps p and, when it differs, moves the bar and lays the panes out.
  void setPosition(int p);
  // Side by side, or one above the other when stacked.
  void setOrientation(bool stacked, SplitMode splitMode);
  // Position p clamped by the mode and both minima against the client extent.
  int clampPosition(int p) const;
  Window* pane(int index) const { return (index == 0 || index == 1) ? panes_[index] : nullptr; }
  int minSize(int index) const { return (index == 0 || index == 1) ? minSizes_[index] : 0; }
  int position() const { return splitPosition_; }
  bool stacked() const { return stacked_; }
  SplitMode splitMode() const { return splitMode_; }
  // The bar in client coordinates (the client area narrowed to the bar's
  // thickness at the position); empty unless both panes are set.
  Rect barRect() const;
  // Bar thickness: the skin's border width.
  static int barThickness();

  // ---- overridden operations ----------------------------------------------------
  const char* className() const override { return "SplitterWindow"; }
  void onResized() override;
  void draw() override;
  void onMouseButton(Event* event) override;
  void onMouseMove(Event* event) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;
  // A pane detached or deleted by someone else leaves its slot empty.
  void onChildRemoved(Window* child) override;

 private:
  void layout();
  // True when the mouse may move the bar and the client point is on it.
  bool overBar(Point client) const;

  bool stacked_ = false;
  SplitMode splitMode_ = kSplitFree;
  Window* panes_[2] = {};
  int32_t minSizes_[2] = {};
  int32_t splitPosition_ = 0;
  int32_t dragStartPosition_ = 0;
};
