// Scroll state, thumb geometry, bar hit tests, thumb dragging, auto-repeat
// from the per-frame step, the wheel and the corner button, driven through
// the event queue with the fake clock.
#include "ToolkitTestSupport.h"

#include "toolkit/ScrollableWindow.h"

using namespace tk;

namespace {

// Records the scroll notifications with the sizes in force at the call.
class ProbeScroller : public ScrollableWindow {
 public:
  // Tests ScrollableWindow through a ProbeScroller that logs each onScrollY, onScrollX and
  // onCornerButton call into g_log. Each entry carries the content and view sizes stored at that
  // moment, which reveals whether notifications come before or after new sizes are stored. The
  // fixture creates a 200 x 200 scroller at (100, 100) and empties the log. Tests then either call
  // setScroll and the geometry queries directly, or post mouse presses, moves and wheel events and
  // run step(), advancing g_now to drive auto-repeat.
  ProbeScroller(uint32_t flags, Window* parent) : ScrollableWindow(flags, parent) {}
  void onScrollY(int y) override {
    g_log.push_back("scrollY " + std::to_string(y) + " content " + std::to_string(contentHeight()) + " view " +
                    std::to_string(viewHeight()));
  }
  void onScrollX(int x) override {
    g_log.push_back("scrollX " + std::to_string(x) + " content " + std::to_string(contentWidth()) + " view " +
                    std::to_string(viewWidth()));
  }
  void onCornerButton() override { g_log.push_back("corner"); }
};

class Scrollable : public ToolkitTest {
 protected:
  ProbeScroller* sw = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    sw = new ProbeScroller(kWinVisible, nullptr);
    sw->setBounds(100, 100, 200, 200);
    step();
    // Draining the log here keeps any notifications from creation out of each test's expectations.
    TakeLog();
  }
  // True when dirty rectangles are pending or a full redraw is flagged, which the tests read as a
  // redraw having been requested.
  bool redrawRequested() const {
    const WindowSystem& s = TheWindowSystem();
    return s.dirtyCount > 0 || (s.systemFlags & kSysFullRedraw);
  }
  // Screen point at a frame-relative position of the scroller.
  Point at(int fx, int fy) const { return Point{sw->frameRect().left + fx, sw->frameRect().top + fy}; }
  void moveTo(Point p) { move(p.x, p.y); }
};

// Each visible bar is 14 px wide and is taken out of the client area, so 200 - 14 = 186. A view
// size of 0 hides its bar even when the content size is left non-zero, as the third call shows.
TEST_F(Scrollable, AViewSizeOfZeroHidesTheBarAndGivesItsWidthBackToTheClientArea) {
  EXPECT_EQ(sw->clientSize(), (Point{200, 200}));
  sw->setScroll(kScrollContentHeight | kScrollViewHeight, 100, 0, 10, 0, 0, 0);
  EXPECT_EQ(sw->clientSize(), (Point{186, 200}));
  sw->setScroll(kScrollContentWidth | kScrollViewWidth, 0, 0, 0, 300, 0, 20);
  EXPECT_EQ(sw->clientSize(), (Point{186, 186}));
  sw->setScroll(kScrollViewHeight, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(sw->clientSize(), (Point{200, 186}));
  sw->setScroll(kScrollViewWidth, 0, 0, 0, 0, 0, -5);  // negative is taken as 0
  EXPECT_EQ(sw->clientSize(), (Point{200, 200}));
  EXPECT_EQ(sw->viewWidth(), 0);
}

// Cases run in order on one window, so a row that updates only positions keeps the sizes from the
// rows before it. For example, 'position only keeps sizes' sees content 100 and view 0 from
// 'negative view' and keeps 60. Positions are clamped to 0..content - view, e.g. 100 - 10 = 90 and
// 50 - 5 = 45 past the end. The last two rows show that huge values and INT32_MIN still clamp as
// expected.
TEST_F(Scrollable, SetScrollClampsPositionsAgainstTheNewSizes) {
  struct Case {
    const char* what;
    uint32_t mask;
    int ch, y, vh, cw, x, vw;
    int expectY, expectX;
  };
  const Case cases[] = {
      {"within range", 0x3F, 100, 30, 10, 50, 7, 5, 30, 7},
      {"below zero", 0x3F, 100, -4, 10, 50, -1, 5, 0, 0},
      {"past the end", 0x3F, 100, 95, 10, 50, 99, 5, 90, 45},
      {"content fits", 0x3F, 10, 5, 20, 5, 3, 9, 0, 0},
      {"negative view", 0x3F, 100, 200, -3, 0, 0, 0, 100, 0},
      {"position only keeps sizes", kScrollPosY, 0, 60, 0, 0, 0, 0, 60, 0},
      {"huge content", 0x3F, 2000000000, 1999999990, 100, 0, 0, 0, 1999999900, 0},
      {"both extremes", 0x3F, INT32_MAX, INT32_MAX, 0, INT32_MAX, INT32_MIN, 0, INT32_MAX, 0},
  };
  // Sets a known starting state before the first case.
  sw->setScroll(0x3F, 100, 0, 10, 0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sw->setScroll(c.mask, c.ch, c.y, c.vh, c.cw, c.x, c.vw);
    EXPECT_EQ(sw->scrollY(), c.expectY);
    EXPECT_EQ(sw->scrollX(), c.expectX);
  }
}

// Shrinking the content from 100 to 50 with view 10 clamps position 80 to 40. The log shows
// onScrollY is called while content 100 is still stored; only afterwards does contentHeight() read
// 50.
TEST_F(Scrollable, ShrinkingTheContentMovesThePositionBackBeforeTheNewSizeIsStored) {
  sw->setScroll(0x7, 100, 80, 10, 0, 0, 0);
  TakeLog();
  sw->setScroll(kScrollContentHeight, 50, 0, 0, 0, 0, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"scrollY 40 content 100 view 10"}));
  EXPECT_EQ(sw->scrollY(), 40);
  EXPECT_EQ(sw->contentHeight(), 50);
  // Both positions: y first, then x, each with the old sizes.
  sw->setScroll(0x3F, 100, 20, 10, 100, 30, 10);
  TakeLog();
  // The new limits are 15 - 10 = 5 and 12 - 10 = 2.
  sw->setScroll(0x3F, 15, 20, 10, 12, 30, 10);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"scrollY 5 content 100 view 10", "scrollX 2 content 100 view 10"}));
}

// A position-only call with the current value neither redraws nor notifies. A size bit redraws
// even when the size is unchanged, without notifying. A real move by scrollToY does both.
TEST_F(Scrollable, AnUnchangedPositionAloneDoesNothingButAnySizeBitRedraws) {
  sw->setScroll(0x7, 100, 20, 10, 0, 0, 0);
  step();
  TakeLog();
  ASSERT_FALSE(redrawRequested());
  sw->setScroll(kScrollPosY, 0, 20, 0, 0, 0, 0);
  EXPECT_FALSE(redrawRequested());
  EXPECT_TRUE(TakeLog().empty());
  sw->setScroll(kScrollContentHeight, 100, 0, 0, 0, 0, 0);  // same size, still redrawn
  EXPECT_TRUE(redrawRequested());
  EXPECT_TRUE(TakeLog().empty());
  // step() clears the pending redraw, as the assertion after the first step showed, so the
  // scrollToY check starts from none.
  step();
  sw->scrollToY(21);
  EXPECT_TRUE(redrawRequested());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"scrollY 21 content 100 view 10"}));
}

// Thumb length is track * view / content, at least 14 px, and its offset is (track - length) * pos
// / (content - view), counted from the 14-px up arrow. For 'middle' the track is 172, the length
// 172 * 200 / 400 = 86 and the offset 86 * 100 / 200 = 43, giving 57..143. A 14-px track cannot
// hold the minimum thumb, so none is shown; a 15-px track can.
TEST_F(Scrollable, ThumbGeometryFollowsTrackViewAndPosition) {
  struct Case {
    const char* what;
    int height;  // frame height (no horizontal bar)
    int content, view, pos;
    bool shown;
    Rect thumb;
  };
  // Client 186 x H; track = H - 28.
  const Case cases[] = {
      {"top", 200, 1000, 100, 0, true, Rect{186, 14, 200, 31}},
      {"bottom", 200, 1000, 100, 900, true, Rect{186, 169, 200, 186}},
      {"middle", 200, 400, 200, 100, true, Rect{186, 57, 200, 143}},
      {"minimum length", 200, 100000, 10, 0, true, Rect{186, 14, 200, 28}},
      {"minimum length at the end", 200, 100000, 10, 99990, true, Rect{186, 172, 200, 186}},
      {"content fits", 200, 50, 100, 0, false, Rect{}},
      {"track of 14 px", 42, 1000, 10, 0, false, Rect{}},
      {"track of 15 px", 43, 1000, 10, 0, true, Rect{186, 14, 200, 28}},
      {"pixel content beyond 32-bit products", 200, 2000000000, 1000, 1999999000, true, Rect{186, 172, 200, 186}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sw->setBounds(100, 100, 200, c.height);
    sw->setScroll(0x7, c.content, c.pos, c.view, 0, 0, 0);
    EXPECT_EQ(sw->verticalThumbShown(), c.shown);
    EXPECT_EQ(sw->verticalThumb(), c.thumb);
  }
  // The horizontal thumb runs along x below the client area.
  sw->setBounds(100, 100, 200, 200);
  // With no vertical bar the client is 200 wide, so the horizontal track is 172 and the thumb 17.
  // Its offset is 155 * 900 / 900 = 155 from x 14, giving 169..186.
  sw->setScroll(0x3F, 0, 0, 0, 1000, 900, 100);
  EXPECT_EQ(sw->horizontalThumb(), (Rect{169, 186, 186, 200}));
  EXPECT_FALSE(sw->verticalThumbShown());
}

// Bounds are inclusive on both sides. y 13 is still the up arrow, y 85 and y 100 are both on the
// thumb, and y 173..186 is the down arrow. The bar spans x 186 through 200, while x 201 is
// outside.
TEST_F(Scrollable, ScrollPartAtNamesEveryPartWithInclusiveBounds) {
  sw->setScroll(0x3F, 1000, 450, 100, 1000, 450, 100);
  sw->setCornerButton(true);
  // Client 186 x 186; track 158, thumbs 15 long at offset 143 * 450 / 900 = 71.
  ASSERT_EQ(sw->verticalThumb(), (Rect{186, 85, 200, 100}));
  ASSERT_EQ(sw->horizontalThumb(), (Rect{85, 186, 100, 200}));
  struct Case {
    int x, y, part;
  };
  const Case cases[] = {
      {190, 0, kScrollPartUp},          {190, 13, kScrollPartUp},       {190, 14, kScrollPartPageUp},
      {190, 84, kScrollPartPageUp},     {190, 85, kScrollPartVThumb},   {190, 100, kScrollPartVThumb},
      {190, 101, kScrollPartPageDown},  {190, 172, kScrollPartPageDown}, {190, 173, kScrollPartDown},
      {190, 186, kScrollPartDown},      {186, 50, kScrollPartPageUp},   {200, 50, kScrollPartPageUp},
      {0, 190, kScrollPartLeft},        {14, 190, kScrollPartPageLeft}, {90, 190, kScrollPartHThumb},
      {150, 190, kScrollPartPageRight}, {173, 190, kScrollPartRight},   {195, 195, kScrollPartCorner},
      {200, 200, kScrollPartCorner},    {50, 50, kScrollPartNone},      {201, 50, kScrollPartNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(sw->scrollPartAt(at(c.x, c.y)), c.part);
  }
  sw->setCornerButton(false);
  EXPECT_EQ(sw->scrollPartAt(at(195, 195)), kScrollPartNone);
  // Without a thumb only the arrows answer.
  sw->setBounds(100, 100, 200, 42);
  sw->setScroll(0x3F, 1000, 0, 10, 0, 0, 0);
  ASSERT_FALSE(sw->verticalThumbShown());
  EXPECT_EQ(sw->scrollPartAt(at(190, 13)), kScrollPartUp);
  EXPECT_EQ(sw->scrollPartAt(at(190, 14)), kScrollPartNone);
  EXPECT_EQ(sw->scrollPartAt(at(190, 28)), kScrollPartNone);
  EXPECT_EQ(sw->scrollPartAt(at(190, 29)), kScrollPartDown);
}

// Pressing the thumb starts tracking with capture, and each later move sets the position from the
// distance to the grab point at y 20.
TEST_F(Scrollable, DraggingAMinimumThumbFromEndToEndCoversTheWholeRange) {
  sw->setScroll(0x7, 100000, 0, 10, 0, 0, 0);
  ASSERT_EQ(sw->verticalThumb(), (Rect{186, 14, 200, 28}));
  moveTo(at(190, 20));
  press();
  step();
  EXPECT_TRUE(sw->isTracking());
  EXPECT_EQ(sw->scrollY(), 0);
  struct Stepping {
    int y, expectY;
  };
  // Range = 200 - 28 - 14 = 158 pixels for 99990 positions.
  const Stepping steps[] = {{21, 632}, {99, 49995}, {178, 99990}, {400, 99990}, {-50, 0}, {20, 0}};
  // y 21 is 1 px, and 99990 / 158 rounded down is 632. y 99 is 79 px, half the range, giving
  // 49995. y 178 is the full 158 px, and farther moves clamp at 99990 or 0.
  for (const Stepping& s : steps) {
    SCOPED_TRACE(s.y);
    moveTo(at(190, s.y));
    step();
    EXPECT_EQ(sw->scrollY(), s.expectY);
  }
  release();
  step();
  EXPECT_FALSE(sw->isTracking());
  EXPECT_EQ(GetCaptureWindow(), nullptr);
}

// The press lands at y 120, below the thumb at 14..31, so each repeat pages down by the view size
// of 100.
TEST_F(Scrollable, HoldingTheTrackPagesEveryFifthOfASecondUntilTheThumbReachesTheMouse) {
  sw->setScroll(0x7, 1000, 0, 100, 0, 0, 0);  // thumb 17 px, offset = 155 * y / 900
  moveTo(at(190, 120));
  press();
  step();  // the press; the first repeat comes with this step's frame
  std::vector<int> positions = {sw->scrollY()};
  for (int i = 0; i < 12; ++i) {
    g_now += 0.125;
    step();
    positions.push_back(sw->scrollY());
  }
  // One page per 0.2 s (every second step here); at y = 600 the thumb covers 14 + 103 = 117..134, so
  // the mouse is on the thumb and the paging stops.
  EXPECT_EQ(positions, (std::vector<int>{100, 100, 200, 200, 300, 300, 400, 400, 500, 500, 600, 600, 600}));
  // Paging has stopped but the button is still held, so tracking continues until release.
  EXPECT_TRUE(sw->isTracking());
  release();
  step();
}

// A held arrow scrolls one line step at the press and then at most once per 1/30 s: after 0.02 s
// nothing is added, after 0.04 s another 3. While the mouse is away, the arrow is shown released
// and does not repeat. Coming back resumes the repeat, and release ends it for good.
TEST_F(Scrollable, MovingOffAHeldArrowPausesTheRepeatAndShowsItReleased) {
  sw->setScroll(0x7, 1000, 0, 100, 0, 0, 0);
  sw->setLineStep(3);
  moveTo(at(190, 190));  // down arrow
  press();
  step();
  EXPECT_TRUE(sw->arrowPressed(1));
  EXPECT_EQ(sw->scrollY(), 3);
  g_now += 0.02;  // less than 1/30 s: no step
  step();
  EXPECT_EQ(sw->scrollY(), 3);
  g_now += 0.02;
  step();
  EXPECT_EQ(sw->scrollY(), 6);
  moveTo(at(50, 50));
  g_now += 0.05;
  step();
  EXPECT_FALSE(sw->arrowPressed(1));
  EXPECT_EQ(sw->scrollY(), 6);
  moveTo(at(190, 190));
  g_now += 0.05;
  step();
  EXPECT_TRUE(sw->arrowPressed(1));
  EXPECT_EQ(sw->scrollY(), 9);
  release();
  step();
  EXPECT_FALSE(sw->arrowPressed(1));
  g_now += 1;
  step();
  EXPECT_EQ(sw->scrollY(), 9);
}

// Content 50 fits the view of 100, so a press on the down arrow starts no tracking, takes no
// capture and never scrolls.
TEST_F(Scrollable, PressesOnABarWhoseContentFitsAreIgnored) {
  sw->setScroll(0x7, 50, 0, 100, 0, 0, 0);
  moveTo(at(190, 190));
  press();
  step();
  EXPECT_FALSE(sw->isTracking());
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  release();
  g_now += 1;
  step();
  EXPECT_EQ(sw->scrollY(), 0);
}

// With both contents within their views, a click on the corner logs nothing. Once content width
// 500 exceeds view 100, the same click calls onCornerButton without starting to track.
TEST_F(Scrollable, TheCornerButtonReactsOnlyWhenSomeContentExceedsItsView) {
  sw->setScroll(0x3F, 50, 0, 100, 50, 0, 100);
  sw->setCornerButton(true);
  moveTo(at(195, 195));
  press();
  release();
  step();
  EXPECT_TRUE(TakeLog().empty());
  sw->setScroll(kScrollContentWidth, 0, 0, 0, 500, 0, 0);
  press();
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"corner"}));
  EXPECT_FALSE(sw->isTracking());
}

// Each wheel notch moves one unit, whatever the line step of 10. So +2 notches scroll y from 500
// to 498, and -3 horizontal notches move x from 500 to 503.
TEST_F(Scrollable, TheWheelMovesByItsNotchesNotByLineSteps) {
  sw->setScroll(0x3F, 1000, 500, 100, 1000, 500, 100);
  sw->setLineStep(10);
  moveTo(at(50, 50));
  step();
  PostWheelEvent(2);  // up two notches from 0
  step();
  EXPECT_EQ(sw->scrollY(), 498);
  PostHorizontalWheelEvent(-3);
  step();
  EXPECT_EQ(sw->scrollX(), 503);
  moveTo(at(190, 50));  // over the vertical bar: the frame wheel does the same
  PostWheelEvent(1);
  step();
  EXPECT_EQ(sw->scrollY(), 499);
}

// Content height 1000 exceeds view 100, so the vertical bar is enabled and has a thumb. Width 50
// fits within 100, so the horizontal bar is drawn disabled without one, and the list holds four
// items.
TEST_F(Scrollable, TheDrawListHoldsBarsThumbsAndTheCorner) {
  sw->setScroll(0x3F, 1000, 0, 100, 50, 0, 100);
  ScrollDrawItem items[8];
  ASSERT_EQ(sw->buildScrollDrawList(items, 8), 4);
  EXPECT_EQ(items[0].kind, ScrollDrawItem::kBar);
  EXPECT_EQ(items[0].rect, (Rect{186, 0, 200, 186}));
  EXPECT_EQ(items[0].enabled, 1);
  EXPECT_EQ(items[1].kind, ScrollDrawItem::kThumb);
  EXPECT_EQ(items[2].kind, ScrollDrawItem::kBar);
  EXPECT_EQ(items[2].horizontal, 1);
  EXPECT_EQ(items[2].enabled, 0);  // content fits: drawn disabled, no thumb
  EXPECT_EQ(items[3].kind, ScrollDrawItem::kCornerBackground);
  sw->setCornerButton(true);
  moveTo(at(190, 20));  // on the thumb
  press();
  step();
  // With the thumb held and the corner button on, the count stays 4. The thumb is marked pressed,
  // and the corner is listed as a thumb item covering the 14 x 14 corner instead of as a
  // background.
  ASSERT_EQ(sw->buildScrollDrawList(items, 8), 4);
  EXPECT_EQ(items[1].pressed, 1);
  EXPECT_EQ(items[3].kind, ScrollDrawItem::kThumb);
  EXPECT_EQ(items[3].rect, (Rect{186, 186, 200, 200}));
  release();
  step();
}

// 10 - 14 gives -4 in each direction. With a negative client area no thumb is shown, and a press,
// drag and release on the bars leave the window not tracking.
TEST_F(Scrollable, ATinyWindowWithBothBarsHasANegativeClientAreaAndNoThumbs) {
  sw->setBounds(100, 100, 10, 10);
  sw->setScroll(0x3F, 1000, 500, 100, 1000, 500, 100);
  EXPECT_EQ(sw->clientSize(), (Point{-4, -4}));
  EXPECT_FALSE(sw->verticalThumbShown());
  EXPECT_FALSE(sw->horizontalThumbShown());
  moveTo(at(8, 5));
  press();
  step();
  moveTo(at(8, 50));
  g_now += 1;
  step();
  release();
  step();
  EXPECT_FALSE(sw->isTracking());
}

// close() during tracking ends the capture by the next step; the later release and one-second wait
// then run with the window gone.
TEST_F(Scrollable, DestroyingTheWindowWhileTrackingEndsTheCapture) {
  sw->setScroll(0x7, 1000, 0, 100, 0, 0, 0);
  moveTo(at(190, 190));
  press();
  step();
  ASSERT_EQ(GetCaptureWindow(), sw);
  sw->close();
  step();
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  release();
  g_now += 1;
  step();
}

}  // namespace
