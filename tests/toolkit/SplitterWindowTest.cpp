// Splitter: the clamp table, pane rectangles, dragging the bar through the
// event queue, fixed modes, and panes set, replaced or removed.
#include "ToolkitTestSupport.h"

#include "platform/CursorShape.h"
#include "toolkit/SplitterWindow.h"

using namespace tk;

namespace {

// Each test gets a 300 x 100 splitter at 100,100 and two parentless probe windows; step() runs
// pending events and TakeLog drops setup output.
class Splitter : public ToolkitTest {
 protected:
  SplitterWindow* sp = nullptr;
  ProbeWindow* left = nullptr;
  ProbeWindow* right = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    sp = new SplitterWindow(kWinVisible, nullptr);
    sp->setBounds(100, 100, 300, 100);
    left = new ProbeWindow(kWinVisible, nullptr, "left");
    right = new ProbeWindow(kWinVisible, nullptr, "right");
    step();
    TakeLog();
  }
};

TEST_F(Splitter, StartsSideBySideFreeAndEmptyWithItsNameAsText) {
  EXPECT_STREQ(sp->getText(), "SplitterWindow");
  EXPECT_STREQ(sp->className(), "SplitterWindow");
  EXPECT_FALSE(sp->stacked());
  EXPECT_EQ(sp->splitMode(), kSplitFree);
  EXPECT_EQ(sp->position(), 0);
  EXPECT_EQ(sp->pane(0), nullptr);
  EXPECT_EQ(SplitterWindow::barThickness(), 4);
  // These panes were never attached to the splitter, so the test closes them itself.
  left->close();
  right->close();
}

// With extent 300 and minima 100 and 50, a free position is held within 100..300-50=250. When the
// minima together exceed the extent, a free position is only clamped to 0..extent, while both
// fixed modes give 150. A fixed first pane yields its minimum, 128, whatever was asked.
TEST_F(Splitter, ClampingFollowsTheModeAndBothMinima) {
  struct Case {
    const char* what;
    SplitMode mode;
    int extent, m0, m1, p, expected;
  };
  const Case cases[] = {
      {"too small for both minima: the middle", kSplitFree, 100, 60, 60, 10, 50},
      {"too small, fixed mode too", kSplitFirstFixed, 101, 60, 70, 10, 50},
      {"free below the first minimum", kSplitFree, 300, 100, 50, 20, 100},
      {"free beyond the second minimum", kSplitFree, 300, 100, 50, 280, 250},
      {"free within", kSplitFree, 300, 100, 50, 180, 180},
      {"first fixed", kSplitFirstFixed, 300, 128, 0, 10, 128},
      {"second fixed", kSplitSecondFixed, 300, 10, 50, 10, 250},
      {"free, minima cannot both be met: unchanged", kSplitFree, 300, 200, 150, 170, 170},
      {"free, unmet minima: clamped to the extent", kSplitFree, 300, 200, 150, 400, 300},
      {"free, unmet minima: clamped to zero", kSplitFree, 300, 200, 150, -5, 0},
      {"first fixed, unmet minima", kSplitFirstFixed, 300, 200, 150, 10, 150},
      {"second fixed, unmet minima", kSplitSecondFixed, 300, 200, 150, 10, 150},
      {"negative client extent", kSplitFree, -10, 0, 0, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Side by side, the extent is the width; the stacked pass below repeats each case with the
    // height.
    sp->setOrientation(false, c.mode);
    sp->setBounds(100, 100, c.extent, 100);
    // A null window only records the slot's minimum.
    sp->setPane(0, nullptr, c.m0);
    sp->setPane(1, nullptr, c.m1);
    EXPECT_EQ(sp->clampPosition(c.p), c.expected);
    // Stacked measures the height.
    sp->setOrientation(true, c.mode);
    sp->setBounds(100, 100, 100, c.extent);
    EXPECT_EQ(sp->clampPosition(c.p), c.expected);
  }
  left->close();
  right->close();
}

TEST_F(Splitter, PanesAreLaidOutAroundTheBarInBothOrientations) {
  sp->setPane(0, left, 50);
  sp->setPane(1, right, 50);
  // The 4-pixel bar runs from 120 to 124 and the second pane starts at 124.
  sp->setPosition(120);
  EXPECT_EQ(left->parent(), sp);
  EXPECT_EQ(left->rect(), (Rect{0, 0, 120, 100}));
  EXPECT_EQ(right->rect(), (Rect{124, 0, 300, 100}));
  EXPECT_EQ(sp->barRect(), (Rect{120, 0, 124, 100}));
  sp->setOrientation(true, kSplitFree);  // 100 high: E - 2m = 0, 120 becomes 50
  EXPECT_EQ(sp->position(), 50);
  EXPECT_EQ(left->rect(), (Rect{0, 0, 300, 50}));
  EXPECT_EQ(right->rect(), (Rect{0, 54, 300, 100}));
  // A resize lays out again.
  sp->setBounds(100, 100, 300, 200);
  // At 200 high with both minima 50, positions stay within 50..150.
  sp->setPosition(30);
  EXPECT_EQ(sp->position(), 50);
  sp->setPosition(180);
  EXPECT_EQ(sp->position(), 150);
  EXPECT_EQ(right->rect(), (Rect{0, 154, 300, 200}));
}

// Pane minima of 50 on a 300 width allow 50..250; the bar sits at screen x 250..254, so x 252 is
// over it.
TEST_F(Splitter, DraggingStopsAtTheLimitsAndMovesBackFromWhereTheDragBegan) {
  sp->setPane(0, left, 50);
  sp->setPane(1, right, 50);
  sp->setPosition(150);
  move(100 + 152, 150);
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorResizeWE);
  press();
  step();
  ASSERT_EQ(GetCaptureWindow(), sp);
  struct Stepping {
    int x, expected;
  };
  // Each target is an offset from the press point, not from the previous step: +90 gives 150 + 90
  // = 240 even after +200 was clamped to 250, and -500 stops at 50.
  const Stepping steps[] = {{252 + 200, 250}, {252 + 90, 240}, {252 - 20, 130}, {252 - 500, 50}, {252, 150}};
  for (const Stepping& s : steps) {
    SCOPED_TRACE(s.x);
    move(s.x, 150);
    step();
    EXPECT_EQ(sp->position(), s.expected);
    EXPECT_EQ(left->rect().right, s.expected);
  }
  move(252 + 30, 150);
  release();
  step();
  EXPECT_EQ(sp->position(), 180);
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  // Over a pane the arrow comes back.
  move(100 + 50, 150);
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorArrow);
}

// A 300-high stacked splitter with its bar at 100..104 on screen y 200..204; press, move and
// release are queued before one step, and the drag still moves the bar by 40.
TEST_F(Splitter, StackedBarShowsTheUpDownCursor) {
  sp->setBounds(100, 100, 100, 300);
  sp->setOrientation(true, kSplitFree);
  sp->setPane(0, left, 10);
  sp->setPane(1, right, 10);
  sp->setPosition(100);
  move(150, 100 + 102);
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorResizeNS);
  press();
  move(150, 100 + 142);
  release();
  step();
  EXPECT_EQ(sp->position(), 140);
  EXPECT_EQ(right->rect(), (Rect{0, 144, 100, 300}));
}

// A fixed first pane keeps its 128-pixel minimum through a resize, ignores setPosition, and a
// press over the bar shows the arrow and does not take the capture.
TEST_F(Splitter, AFixedFirstPaneKeepsItsSizeOnResizeAndIgnoresTheMouse) {
  sp->setOrientation(false, kSplitFirstFixed);
  sp->setPane(0, left, 128);
  sp->setPane(1, right, 0);
  EXPECT_EQ(left->rect(), (Rect{0, 0, 128, 100}));
  sp->setBounds(100, 100, 500, 100);
  EXPECT_EQ(left->rect(), (Rect{0, 0, 128, 100}));
  EXPECT_EQ(right->rect(), (Rect{132, 0, 500, 100}));
  sp->setPosition(300);
  EXPECT_EQ(sp->position(), 128);
  move(100 + 129, 150);
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorArrow);
  press();
  step();
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  move(100 + 300, 150);
  release();
  step();
  EXPECT_EQ(sp->position(), 128);
}

// Removing a pane returns the detached window with no parent, the other pane fills the splitter
// and the bar rectangle is empty.
TEST_F(Splitter, RemovingAPaneLetsTheOtherFillAndReturnsTheDetachedWindow) {
  sp->setPane(0, left, 50);
  sp->setPane(1, right, 50);
  EXPECT_EQ(sp->setPane(1, nullptr, 0), right);
  EXPECT_EQ(right->parent(), nullptr);
  EXPECT_EQ(left->rect(), (Rect{0, 0, 300, 100}));
  EXPECT_TRUE(geom::IsEmpty(sp->barRect()));
  right->close();
  // The same window again only changes the minimum.
  EXPECT_EQ(sp->setPane(0, left, 77), nullptr);
  EXPECT_EQ(sp->pane(0), left);
  EXPECT_EQ(sp->minSize(0), 77);
  EXPECT_EQ(left->parent(), sp);
}

// A pane closed from outside empties its slot after the next step. The log, with leave events
// filtered out, shows the closed pane deleted first and the remaining pane deleted only when the
// splitter itself closes.
TEST_F(Splitter, APaneClosedBySomeoneElseLeavesItsSlotEmpty) {
  sp->setPane(0, left, 50);
  sp->setPane(1, right, 50);
  right->close();
  step();
  EXPECT_EQ(sp->pane(1), nullptr);
  EXPECT_EQ(left->rect(), (Rect{0, 0, 300, 100}));
  sp->setBounds(100, 100, 400, 120);  // lays out again without the deleted pane
  EXPECT_EQ(left->rect(), (Rect{0, 0, 400, 120}));
  sp->close();
  step();
  std::vector<std::string> lifetime;
  for (const std::string& e : TakeLog()) {
    if (e.find(":leave") == std::string::npos) lifetime.push_back(e);
  }
  EXPECT_EQ(lifetime, (std::vector<std::string>{"right:close", "right:deleted", "left:deleted"}));
}

}  // namespace
