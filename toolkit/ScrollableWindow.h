// ScrollableWindow: a window with a vertical and a horizontal scroll bar over
// a virtual content size. It owns no content: a subclass says how large the
// content is, how much is in view and where the view stands (setScroll), and
// is told through onScrollX / onScrollY when the user moves the view. Units
// are the subclass's own (pixels, rows, lines).
#pragma once

#include <cstdint>

#include "toolkit/Window.h"

// The parts of the scroll bars, as scrollPartAt returns them.
enum ScrollPart : int {
  kScrollPartNone = 0,
  kScrollPartVThumb = 1,
  kScrollPartUp = 2,
  kScrollPartDown = 3,
  kScrollPartPageUp = 4,
  kScrollPartPageDown = 5,
  kScrollPartHThumb = 6,
  kScrollPartLeft = 7,
  kScrollPartRight = 8,
  kScrollPartPageLeft = 9,
  kScrollPartPageRight = 10,
  kScrollPartCorner = 11,
};

// Mask bits of setScroll: which arguments are used.
enum ScrollMask : uint32_t {
  kScrollContentHeight = 0x1,
  kScrollPosY = 0x2,
  kScrollViewHeight = 0x4,
  kScrollContentWidth = 0x8,
  kScrollPosX = 0x10,
  kScrollViewWidth = 0x20,
};

// Arrow length along the bar, and the shortest thumb.
constexpr int kScrollArrowLength = 14;
constexpr int kScrollMinThumb = 14;

// One element of a scroll bar drawing, in frame-relative pixels.
struct ScrollDrawItem {
  enum Kind { kBar, kThumb, kCornerBackground } kind;
  Rect rect;
  int horizontal;
  int firstPressed;   // bars: the up / left arrow is pressed
  int secondPressed;  // bars: the down / right arrow is pressed
  int enabled;        // bars: the content exceeds the view
  int pressed;        // thumbs
};

class ScrollableWindow : public Window {
 public:
  // ---- construction ---------------------------------------------------------
  ScrollableWindow(uint32_t flags, Window* parent);
  ~ScrollableWindow() override;

  // ---- scroll state -----------------------------------------------------------
  // The one setter: mask bits (ScrollMask) select the arguments used. Clamps
  // the positions, calls onScrollY / onScrollX (before the sizes are stored),
  // recomputes the thumbs and redraws.
  void setScroll(uint32_t mask, int contentHeight, int y, int viewHeight, int contentWidth, int x,
                 int viewWidth);
  void scrollToY(int y);
  void scrollByY(int d);
  void scrollPagesY(int n);
  void scrollToX(int x);
  void scrollByX(int d);
  void scrollPagesX(int n);
  // Positions and view sizes from a rectangle of the content (mask 0x36).
  void setVisibleRect(const Rect* rect);
  using Window::setVisibleRect;  // the compositing's visible area: another thing
  int scrollY() const { return scrollY_; }
  int viewHeight() const { return viewHeight_; }
  int contentHeight() const { return contentHeight_; }
  int scrollX() const { return scrollX_; }
  int viewWidth() const { return viewWidth_; }
  int contentWidth() const { return contentWidth_; }
  // Amount one arrow click moves; 1 at construction (no redraw).
  void setLineStep(int n) { lineStep_ = n; }
  // Makes the square between the bars a button; redraws on a change.
  void setCornerButton(bool on);

  // ---- bar geometry and state ----------------------------------------------------
  // The ScrollPart under a screen point.
  int scrollPartAt(Point screen) const;
  // Frame-relative thumbs; all zero when not shown.
  const Rect& verticalThumb() const { return verticalThumb_; }
  const Rect& horizontalThumb() const { return horizontalThumb_; }
  bool verticalThumbShown() const { return verticalThumbShown_; }
  bool horizontalThumbShown() const { return horizontalThumbShown_; }
  bool isTracking() const { return tracking_ != 0; }
  // Pressed looks of the arrows: 0 up, 1 down, 2 left, 3 right.
  bool arrowPressed(int arrow) const;
  // Bar thickness: the skin's scroll-bar width (14 without a skin painter).
  static int barThickness();
  // What drawFrame draws, in order.
  int buildScrollDrawList(ScrollDrawItem* out, int max) const;

  // ---- overridden operations ------------------------------------------------------
  const char* className() const override { return "ScrollableWindow"; }
  void clientRectForFrame(const Rect* frame, Rect* out) override;
  void onFrame() override;
  void drawFrame() override;
  void onFrameMouseButton(Event* event) override;
  void onFrameDoubleClick(Event* event) override;
  void onWheel(Event* event) override;
  void onFrameWheel(Event* event) override;

  // ---- new virtual operations ---------------------------------------------------------
  // The horizontal position changed to x.
  virtual void onScrollX(int /*x*/) {}
  // The vertical position changed to y.
  virtual void onScrollY(int /*y*/) {}
  // The corner button was pressed.
  virtual void onCornerButton() {}

 private:
  static void ScrollBarTracker(Window* w, Point start, Point current, CapturePhase phase);
  void trackScrollBar(Point start, Point current, CapturePhase phase);
  void scrollBarPress(Event* event);
  Rect localClient() const;
  void updateThumbs();
  void updateArrowLooks();

  int32_t contentHeight_ = 0;
  int32_t scrollY_ = 0;
  int32_t viewHeight_ = 0;
  int32_t contentWidth_ = 0;
  int32_t scrollX_ = 0;
  int32_t viewWidth_ = 0;
  Rect verticalThumb_ = {};
  Rect horizontalThumb_ = {};
  int32_t lineStep_ = 1;
  double lastRepeatTime_ = 0;
  int32_t tracking_ = 0;
  bool upArrowPressed_ = false;
  bool downArrowPressed_ = false;
  bool leftArrowPressed_ = false;
  bool rightArrowPressed_ = false;
  bool cornerButtonEnabled_ = false;
  bool verticalThumbShown_ = false;
  bool horizontalThumbShown_ = false;
};
