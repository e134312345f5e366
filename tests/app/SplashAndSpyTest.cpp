// The splash and About window's timing and clicks on the toolkit's fake
// clock, and the Window Spy's tree, refresh and placement. Headless: the
// working folder holds no res/varn.bmp, so the splash has no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ToolkitTestSupport.h"
#include "app/VarnSplashScreen.h"
#include "app/WindowView.h"
#include "core/Prefs.h"
#include "platform/Platform.h"
#include "platform/PlatformTestHooks.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/ShellLoop.h"

using namespace tk;

namespace {

class Splash : public ToolkitTest {
 protected:
  // Each pass advances the clock by 0.1 s and records when the loop ran.
  void SetUp() override {
    ToolkitTest::SetUp();
    pumpCap = 5000;
    idleAction = [] { g_now += 0.1; };
  }
  static Event Press() { return Event::mouseButton(0, 1); }
};

TEST_F(Splash, StartupSplashHoldsThenFadesAndEndsAfterTwoAndAHalfSeconds) {
  const double start = g_now;
  bool sawHold = false, sawFade = false;
  int clicks = 0;
  script.push_back([&] {
    VarnSplashScreen* s = GetSplashScreen();
    sawHold = s->isVisible() && !s->fading;
    // Clicks do not shorten the splash.
    Event e = Press();
    s->onMouseButton(&e);
    ++clicks;
  });
  idleAction = [&] {
    g_now += 0.1;
    if (GetSplashScreen()->fading) sawFade = true;
  };
  ShowStartupSplash();
  const double lasted = g_now - start;
  VarnSplashScreen* s = GetSplashScreen();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(sawHold);
  EXPECT_TRUE(sawFade);
  EXPECT_FALSE(s->isVisible());
  EXPECT_FALSE(s->isModal(false));
  EXPECT_EQ(s->mode, VarnSplashScreen::kStartup);
  EXPECT_GE(lasted, 2.5 - 1e-6);
  EXPECT_LE(lasted, 2.5 + 0.35) << "ends within a few passes of 2.5 s";
  // Without the picture the splash is an empty window (nothing reported).
  EXPECT_EQ(s->pictureWidth, 0);
  EXPECT_EQ(s->clientWidth(), 0);
}

int g_quitQuestions = 0;

// A close request (the window manager's close button) while the splash is
// up ends it at once, and the quit question follows.
TEST_F(Splash, ACloseRequestEndsTheSplashAndTheQuitQuestionFollows) {
  g_quitQuestions = 0;
  SetQuitConfirmation([] {
    ++g_quitQuestions;
    return 0;  // "Don't Quit"
  });
  const double start = g_now;
  script.push_back([] { PostQuitEvent(); });
  ShowStartupSplash();
  VarnSplashScreen* s = GetSplashScreen();
  EXPECT_LT(g_now - start, 1.0) << "the splash ended at the request";
  EXPECT_FALSE(s->isVisible());
  EXPECT_FALSE(s->isModal(false));
  EXPECT_EQ(g_quitQuestions, 0) << "asked in the main loop, not under the splash";
  for (int i = 0; i < 3 && !g_quitQuestions; ++i) step();
  EXPECT_EQ(g_quitQuestions, 1);
  EXPECT_TRUE(IsWindowSystemRunning()) << "answered \"Don't Quit\"";
  SetQuitConfirmation(nullptr);
}

// The program's passes as the start runs them (the platform's poll, then the
// toolkit's step) on the fake clock; the window manager's close request is
// delivered by the poll of pass g_closeAt. Ends after 200 passes.
int g_passes = 0;
int g_closeAt = 0;
int PollAndStep() {
  if (++g_passes > 200) return 0;
  g_now += 0.1;
  if (g_passes == g_closeAt) {
    PlatformEvent close;
    close.type = PlatformEvent::kClose;
    OsInjectEvent(close);
  }
  OsPollEvents();
  StepWindowSystem();
  return 1;
}
bool g_askedUnderSplash = false;

// A close request while the program starts is kept and asked once the main
// loop runs: one sent while the game folder loads (read by the poll that
// input resumes with, when the toolkit does not run yet), and one read as the
// main loop begins (its "Quit" ends the program), also before the splash's
// loop, which that request ends.
TEST_F(Splash, ACloseRequestWhileTheProgramStartsIsAskedOnceTheMainLoopRuns) {
  struct Case {
    const char* what;
    int closeAt;
    bool splash;
  };
  const Case cases[] = {
      // Nothing polls while the game folder loads: the first poll, as input
      // resumes, reads the request before the toolkit runs.
      {"sent while the game folder loads", 1, false},
      {"sent while the game folder loads, with the splash", 1, true},
      {"read by the poll after input resumed", 2, false},
      {"read by the poll after input resumed, with the splash", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // As at start: the window is up, the toolkit not yet running.
    ShutdownWindowSystem();
    InitWindowSystem();
    ResizeScreen(800, 600);
    ASSERT_FALSE(IsWindowSystemRunning());
    SetPumpFunction(PollAndStep);
    OsSetCloseHandler(PostQuitEvent);
    g_quitQuestions = 0;
    g_askedUnderSplash = false;
    SetQuitConfirmation([] {
      ++g_quitQuestions;
      g_askedUnderSplash = GetSplashScreen()->isModal(false);
      return 1;  // "Quit"
    });
    g_passes = 0;
    g_closeAt = c.closeAt;
    SuspendWindowSystem(false);
    if (c.splash) ShowStartupSplash();
    RunEventLoop();
    EXPECT_EQ(g_quitQuestions, 1);
    EXPECT_FALSE(g_askedUnderSplash);
    EXPECT_FALSE(IsWindowSystemRunning()) << "the answer \"Quit\" ended the loop";
    EXPECT_LE(g_passes, 200) << "the loop ended by the quit";
  }
  OsSetCloseHandler(nullptr);
  SetQuitConfirmation(nullptr);
}

TEST_F(Splash, AboutWindowStaysTwoMinutesWithoutAClick) {
  const double start = g_now;
  idleAction = [] { g_now += 1.0; };
  ShowAboutWindow();
  const double lasted = g_now - start;
  EXPECT_GE(lasted, 121.0 - 1e-6);
  EXPECT_LE(lasted, 124.0);
  VarnSplashScreen* s = GetSplashScreen();
  EXPECT_STREQ(s->getText(), "About Varn");
  EXPECT_EQ(s->clientWidth(), VarnSplashScreen::kAboutTextWidth) << "text column only, without the picture";
  EXPECT_FALSE(s->testFlags(kWinCloseBox));
}

TEST_F(Splash, AboutWindowEndsAtOnceOnAClickAndIsReused) {
  VarnSplashScreen* first = GetSplashScreen();
  const double start = g_now;
  script.push_back([] {});
  script.push_back([] {
    Event e = Press();
    GetSplashScreen()->onMouseButton(&e);
  });
  ShowAboutWindow();
  EXPECT_LT(g_now - start, 1.0);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(GetSplashScreen(), first) << "one window for the whole run";
  // A release alone does not end it.
  script.push_back([] {
    Event e = Event::mouseButton(0, 0);
    GetSplashScreen()->onMouseButton(&e);
  });
  idleAction = [] { g_now += 10.0; };
  const double again = g_now;
  ShowAboutWindow();
  EXPECT_GE(g_now - again, 121.0 - 1e-6);
}

// ---- Window Spy ---------------------------------------------------------------------------

class Spy : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    GlobalPrefStore().clear();
  }
  void TearDown() override {
    GlobalPrefStore().clear();
    ToolkitTest::TearDown();
  }
  static const WindowRow* RowOf(const WindowView* spy, const Window* w) {
    for (const WindowRow* r : spy->rows) {
      if (r->window == w) return r;
    }
    return nullptr;
  }
  static ListItem* ItemOf(WindowView* spy, const Window* w) {
    const WindowRow* row = RowOf(spy, w);
    return row ? spy->list->findItemByUserData(row, nullptr) : nullptr;
  }
};

TEST_F(Spy, ListsTheWholeTreeWithTextsClassesAndAddresses) {
  ProbeWindow* named = new ProbeWindow(kWinVisible, nullptr, "Probe");
  ProbeWindow* unnamed = new ProbeWindow(kWinVisible, named, "");
  WindowView* spy = OpenWindowSpy();
  ASSERT_NE(spy, nullptr);
  EXPECT_STREQ(spy->getText(), "Window Spy");
  EXPECT_STREQ(spy->className(), "WindowView");
  const uint32_t frame = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinResizable |
                         kWinDarkBackground | kWinCloseBox | kWinZoomBox | kWinCollapseBox;
  EXPECT_EQ(spy->testFlags(0xFFFFFFFFu) & frame, frame);
  ASSERT_EQ(spy->list->columnCount(), 3);
  EXPECT_STREQ(spy->list->column(0)->title, "Text");
  EXPECT_STREQ(spy->list->column(1)->title, "Class");
  EXPECT_STREQ(spy->list->column(2)->title, "Address");

  const WindowRow* row = RowOf(spy, named);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->text, "Probe");
  EXPECT_STREQ(row->className, "ProbeWindow");
  char address[32];
  std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(named)));
  EXPECT_STREQ(row->address, address) << "the whole pointer";
  ASSERT_NE(RowOf(spy, unnamed), nullptr);
  EXPECT_STREQ(RowOf(spy, unnamed)->text, "(unnamed)");
  // The spy lists itself and its own list.
  ASSERT_NE(RowOf(spy, spy), nullptr);
  EXPECT_STREQ(RowOf(spy, spy)->text, "Window Spy");
  EXPECT_STREQ(RowOf(spy, spy)->className, "WindowView");
  ASSERT_NE(RowOf(spy, spy->list), nullptr);
  // Every window of the tree has exactly one row.
  int windows = 0;
  std::function<void(Window*)> count = [&](Window* w) {
    ++windows;
    for (Window* c = w->firstChild(); c; c = c->nextSibling()) count(c);
  };
  count(GetLayer(-1));
  EXPECT_EQ(static_cast<int>(spy->rows.size()), windows);

  // Nesting follows the tree; the root and layers are expanded, others not.
  ListItem* rootItem = ItemOf(spy, GetLayer(-1));
  ListItem* layer0 = ItemOf(spy, GetLayer(0));
  ListItem* namedItem = ItemOf(spy, named);
  ASSERT_TRUE(rootItem && layer0 && namedItem);
  EXPECT_EQ(layer0->parent, rootItem);
  EXPECT_EQ(namedItem->parent, layer0);
  EXPECT_EQ(ItemOf(spy, unnamed)->parent, namedItem);
  EXPECT_TRUE(layer0->flags & kItemExpanded);
  EXPECT_TRUE(rootItem->flags & kItemExpanded);
  EXPECT_TRUE(namedItem->flags & kItemExpandable);
  EXPECT_FALSE(namedItem->flags & kItemExpanded);
  EXPECT_FALSE(ItemOf(spy, unnamed)->flags & kItemExpandable);
  EXPECT_EQ(spy->list->formatCell(namedItem, 0), "Probe");
  EXPECT_EQ(spy->list->formatCell(namedItem, 1), "ProbeWindow");
  EXPECT_EQ(spy->list->formatCell(namedItem, 2), address);
}

TEST_F(Spy, OpeningTwiceRaisesTheSameSpyAndF5Refreshes) {
  WindowView* spy = OpenWindowSpy();
  ProbeWindow* later = new ProbeWindow(kWinVisible, nullptr, "Later");
  later->bringToFront();
  EXPECT_EQ(OpenWindowSpy(), spy);
  int spies = 0;
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling()) {
    if (std::string(w->className()) == "WindowView") ++spies;
  }
  EXPECT_EQ(spies, 1);
  EXPECT_EQ(RowOf(spy, later), nullptr) << "the list is not updated on its own";
  Event f5 = Event::key(102, 1);
  EXPECT_EQ(spy->onKey(&f5), 1);
  EXPECT_NE(RowOf(spy, later), nullptr);
  Event other = Event::key(103, 1);
  EXPECT_EQ(spy->onKey(&other), 0);
}

TEST_F(Spy, PlacementIsStoredOnCloseAndRestoredOnScreen) {
  WindowView* spy = OpenWindowSpy();
  const Rect first = spy->rect();
  // 512 wide, or just wide enough for every column.
  const ListColumn* address = spy->list->column(2);
  const int width = first.right - first.left;
  EXPECT_GE(width, 512);
  EXPECT_GE(spy->list->clientWidth(), address->x + address->width) << "every column shows";
  if (width > 512) {
    EXPECT_EQ(spy->list->clientWidth(), address->x + address->width);
  }
  EXPECT_EQ(first.bottom - first.top, 600) << "700, held inside the 600-pixel desktop";
  spy->setBounds(50, 40, 300, 200);
  spy->close();
  step();
  std::string stored;
  ASSERT_TRUE(GetPrefString("WindowSpyPlacement", &stored));
  EXPECT_EQ(stored, "0 50 40 350 240");
  WindowView* again = OpenWindowSpy();
  EXPECT_EQ(again->rect(), (Rect{50, 40, 350, 240}));
  again->close();
  step();
  // A placement past the screen's edge is moved back onto it.
  SetPrefString("WindowSpyPlacement", "0 700 500 1000 700");
  WindowView* moved = OpenWindowSpy();
  EXPECT_EQ(moved->rect(), (Rect{500, 400, 800, 600}));
}

// A new spy at a later cascade position (an editor took the first) stays
// inside the desktop, below the menu bar, and keeps its size.
TEST_F(Spy, ANewSpyAtALaterCascadePositionStaysOnTheDesktop) {
  ResizeScreen(1024, 768);
  Window* bar = new Window(kWinVisible | kWinFloating, nullptr);
  bar->setBounds(0, 0, 1024, 20);
  bar->setAsMenuBar();
  ASSERT_EQ(GetLayer(0)->frameRect(), (Rect{0, 20, 1024, 768}));
  NextCascadePosition();
  WindowView* spy = OpenWindowSpy();
  const Rect r = spy->rect();
  EXPECT_EQ(r.left, 112);
  EXPECT_EQ(r.bottom, 748) << "the bottom of the desktop";
  EXPECT_EQ(r.bottom - r.top, 700);
  EXPECT_EQ(spy->parent(), GetLayer(0));
}

}  // namespace
