// The window overview with a test clock: layout, the eased animation, the
// picker and leaving.
#include "ToolkitTestSupport.h"

#include <cmath>

#include "toolkit/Overview.h"

using namespace tk;

namespace {

class OverviewMode : public ToolkitTest {
 protected:
  ProbeWindow* w[3] = {};
  ProbeWindow* excluded = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    const char* names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      w[i] = new ProbeWindow(kWinVisible | kWinFocusable | kWinTitleBar | kWinThickBorder, nullptr, names[i]);
      w[i]->setBounds(20 + 50 * i, 20 + 40 * i, 300 + 100 * i, 200);
    }
    new ProbeWindow(kWinVisible, w[1], "inner");
    excluded = new ProbeWindow(kWinVisible | kWinNoOverview, nullptr, "excluded");
    excluded->setBounds(600, 500, 100, 50);
  }
  bool shown() const { return TheWindowSystem().systemFlags & kSysOverviewShown; }
  bool settled() const { return TheWindowSystem().systemFlags & kSysOverviewSettled; }
};

TEST_F(OverviewMode, EasingFollowsTheCurve) {
  struct Case {
    float d, p;
  };
  const Case cases[] = {{0, 0}, {0.5f, 0.25f}, {1, 1}, {2, 1}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_NEAR(OverviewEase(c.d), c.p, 1e-6);
  }
}

TEST_F(OverviewMode, F10ScalesEveryVisibleWindowIntoItsCell) {
  tap(kKeyF10);
  step();
  ASSERT_TRUE(shown());
  const Rect layer = GetLayer(0)->frameRect();
  for (ProbeWindow* win : w) {
    SCOPED_TRACE(win->name());
    const Rect& d = win->displayFrameRect();
    EXPECT_TRUE(win->renderFlags() & kRenderOverviewPlaced);
    EXPECT_LE(geom::Width(d), win->frameWidth());  // at most its real size
    EXPECT_LE(geom::Height(d), win->frameHeight());
    // Same shape, up to rounding.
    EXPECT_NEAR(double(geom::Width(d)) / geom::Height(d), double(win->frameWidth()) / win->frameHeight(), 0.05);
    EXPECT_TRUE(geom::Inside(d, layer));
  }
  // The three display frames do not overlap.
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(geom::Overlaps(w[i]->displayFrameRect(), w[j]->displayFrameRect()));
  }
  EXPECT_EQ(excluded->displayFrameRect(), excluded->frameRect());
  EXPECT_FALSE(excluded->renderFlags() & kRenderOverviewPlaced);
  // Descendants are scaled with their window.
  Window* inner = w[1]->firstChild();
  EXPECT_TRUE(geom::Inside(inner->displayFrameRect(), w[1]->displayFrameRect()));
  // The real frames never move.
  EXPECT_EQ(w[0]->rect(), (Rect{20, 20, 320, 220}));
}

TEST_F(OverviewMode, AnimationRunsForAQuarterSecondThenSettles) {
  tap(kKeyF10);
  step();
  EXPECT_FLOAT_EQ(TheWindowSystem().overviewProgress, 0.0f);
  EXPECT_FALSE(settled());
  g_now += 0.125;
  step();
  EXPECT_NEAR(TheWindowSystem().overviewProgress, 0.25f, 1e-3);
  g_now += 0.2;
  step();
  EXPECT_FLOAT_EQ(TheWindowSystem().overviewProgress, 1.0f);
  EXPECT_TRUE(settled());
  EXPECT_EQ(TheWindowSystem().hover, nullptr);  // no hover window while shown
}

TEST_F(OverviewMode, HoldingF10PastTheAnimationLeavesOnRelease) {
  key(kKeyF10, 1);
  step();
  g_now += 0.3;
  step();
  ASSERT_TRUE(settled());
  key(kKeyF10, 0);  // the release reaches the picker
  step();
  EXPECT_TRUE(TheWindowSystem().systemFlags & kSysOverviewLeaving);
  g_now += 0.125;
  step();
  EXPECT_NEAR(TheWindowSystem().overviewProgress, 0.75f, 1e-3);
  g_now += 0.2;
  step();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
  EXPECT_EQ(w[0]->displayFrameRect(), w[0]->frameRect());
}

TEST_F(OverviewMode, ClickingOutsideDoesNothingClickingAWindowRaisesAndFocusesIt) {
  tap(kKeyF10);
  step();
  g_now += 0.3;
  step();
  // A point outside every cell's window: the bottom-right corner region of
  // the excluded window is not a target either.
  TakeLog();
  click(799, 599);
  EXPECT_TRUE(settled());
  EXPECT_TRUE(TakeLog().empty());  // input is swallowed
  const Rect& d = w[0]->displayFrameRect();
  click((d.left + d.right) / 2, (d.top + d.bottom) / 2);
  EXPECT_EQ(GetLayer(0)->firstChild(), w[0]);
  EXPECT_EQ(TheWindowSystem().focus, w[0]);
  EXPECT_TRUE(TheWindowSystem().systemFlags & kSysOverviewLeaving);
}

TEST_F(OverviewMode, F10WhileStillEnteringDoesNothing) {
  tap(kKeyF10);
  step();
  tap(kKeyF10);  // still entering: nothing
  step();
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysOverviewLeaving);
}

TEST_F(OverviewMode, DrawingInterpolatesAndTreatsEveryWindowAsVisible) {
  for (ProbeWindow* win : w) win->logDraw = true;
  tap(kKeyF10);
  step();
  g_now += 0.3;
  TakeLog();
  step();
  const std::vector<std::string> log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "a:draw"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "b:draw"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "c:draw"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "a:drawFrame"), log.end());
}

TEST_F(OverviewMode, WindowsWithAnEmptyFrameGetNoInfiniteScale) {
  Window* empty = new Window(kWinVisible, nullptr);  // frame 0 x 0
  tap(kKeyF10);
  step();
  const Rect& d = empty->displayFrameRect();
  EXPECT_LE(geom::Width(d), 0);
  EXPECT_LT(std::abs(d.left), 10000);
}

}  // namespace

namespace {

int g_asked = 0;

TEST_F(OverviewMode, AQuitRequestLeavesTheOverviewFirst) {
  g_asked = 0;
  SetQuitConfirmation([] {
    ++g_asked;
    return 1;
  });
  tap(kKeyF10);
  step();
  g_now += 0.3;
  step();
  ASSERT_TRUE(settled());
  for (int i = 0; i < 10; ++i) script.push_back([] { g_now += 0.05; });
  PostQuitEvent();
  step();  // leaves the overview, pumping until the picker is gone, then asks
  EXPECT_FALSE(shown());
  EXPECT_EQ(g_asked, 1);
  EXPECT_FALSE(IsWindowSystemRunning());
}

}  // namespace

namespace {

TEST_F(OverviewMode, LayoutPlacesEachWindowCentredInItsMirroredCell) {
  // Layer0 is 800 x 600; three weights of 1 (back-most first: a, b, c) give
  // a column of width 533.3 holding a (top) and b (bottom), then c in the
  // remaining 266.7 x 600. Cells are mirrored in both directions, so a sits
  // at the bottom right, b at the top right and c on the left.
  ASSERT_EQ(GetLayer(0)->frameRect(), (Rect{0, 0, 800, 600}));
  tap(kKeyF10);
  step();
  struct Case {
    int index;
    Rect frame;
  };
  const Case cases[] = {
      {0, {383, 350, 683, 550}},  // 300 x 200 in a 533 x 300 cell at (266, 300): full size, centred
      {1, {333, 50, 733, 250}},   // 400 x 200 in a 533 x 300 cell at (266, 0)
      {2, {6, 249, 259, 350}},    // 500 x 200 scaled by 0.95 x 266.7 / 500 in a 266 x 600 cell at (0, 0)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(w[c.index]->displayFrameRect(), c.frame);
    EXPECT_TRUE(geom::Inside(w[c.index]->displayClientRect(), c.frame));
  }
}

}  // namespace

namespace {

int PassEverything(int, Event*) { return 0; }

TEST_F(OverviewMode, AnotherHandlerOnTheStackMakesF10DoNothing) {
  PushEventHandler(PassEverything);  // as a modal filter or a mouse capture would be
  tap(kKeyF10);
  step();
  EXPECT_FALSE(shown());
  RemoveEventHandler(PassEverything);
  tap(kKeyF10);
  step();
  EXPECT_TRUE(shown());
}

TEST_F(OverviewMode, AWindowOpenedWhileShownStaysAtItsRealPlace) {
  tap(kKeyF10);
  step();
  g_now += 0.3;
  step();
  ASSERT_TRUE(settled());
  ProbeWindow* late = new ProbeWindow(kWinVisible, nullptr, "late");
  late->setBounds(50, 60, 200, 100);
  step();
  EXPECT_EQ(late->displayFrameRect(), late->frameRect());
  EXPECT_FALSE(late->renderFlags() & kRenderOverviewPlaced);
  // A screen resize lays the overview out again, now with the new window.
  ResizeScreen(800, 600);
  step();
  EXPECT_TRUE(late->renderFlags() & kRenderOverviewPlaced);
  EXPECT_LT(geom::Width(late->displayFrameRect()), 200 + 1);
  EXPECT_NE(late->displayFrameRect(), late->frameRect());
}

}  // namespace
