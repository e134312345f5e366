// The handlers, the queue and its delivery, driven through the injection
// hook so that no window or display is needed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/KeyCode.h"
#include "platform/Platform.h"
#include "platform/PlatformTestHooks.h"

namespace {

// Each Record handler appends one line here; Take returns the lines and clears them.
std::vector<std::string> g_calls;

void RecordKey(int code, int action) { g_calls.push_back("key " + std::to_string(code) + " " + std::to_string(action)); }
void RecordButton(int b, int action) { g_calls.push_back("button " + std::to_string(b) + " " + std::to_string(action)); }
void RecordChar(int cp, int action) { g_calls.push_back("char " + std::to_string(cp) + " " + std::to_string(action)); }
void RecordMove(int x, int y) { g_calls.push_back("move " + std::to_string(x) + " " + std::to_string(y)); }
void RecordWheel(int pos) { g_calls.push_back("wheel " + std::to_string(pos)); }
void RecordResize(int w, int h) { g_calls.push_back("resize " + std::to_string(w) + " " + std::to_string(h)); }
void RecordRefresh() { g_calls.push_back("refresh"); }
// The close handler's answer: the tests expect 0 to keep the window open and 1 to close it.
int g_closeAnswer = 0;
int RecordClose() {
  g_calls.push_back("close");
  return g_closeAnswer;
}

// The meaning of a and b depends on the type: key or button plus action, or a codepoint. Wheel
// events carry their turn in delta.
PlatformEvent Ev(PlatformEvent::Type t, int a = 0, int b = 0, double delta = 0) {
  PlatformEvent e;
  e.type = t;
  e.a = a;
  e.b = b;
  e.delta = delta;
  return e;
}

std::vector<std::string> Take() { return std::exchange(g_calls, {}); }

class Dispatch : public ::testing::Test {
 protected:
  // OsInit may fail without a display; delivery of injected events does not need it.
  void SetUp() override {
    OsInit();
    // Cleared after OsInit, so anything OsInit itself reports is ignored.
    g_calls.clear();
    g_closeAnswer = 0;
  }
  void TearDown() override { OsTerminate(); }
};

// Injected events are only queued. Neither injecting nor OsSwapBuffers delivers them; OsPollEvents
// does, in injection order. The key table maps F15 to 112, 0xE9 is 233, and the right button is 1.
TEST_F(Dispatch, InjectedEventsReachTheHandlersOnlyInsidePollEvents) {
  OsSetKeyHandler(RecordKey);
  OsSetCharHandler(RecordChar);
  OsSetMouseButtonHandler(RecordButton);
  OsSetRefreshHandler(RecordRefresh);
  OsInjectEvent(Ev(PlatformEvent::kKey, kKeyF15, 1));
  OsInjectEvent(Ev(PlatformEvent::kChar, 0xE9, 1));
  OsInjectEvent(Ev(PlatformEvent::kMouseButton, kMouseRight, 1));
  OsInjectEvent(Ev(PlatformEvent::kRefresh));
  OsSwapBuffers();
  EXPECT_TRUE(Take().empty());
  OsPollEvents();
  EXPECT_EQ(Take(), (std::vector<std::string>{"key 112 1", "char 233 1", "button 1 1", "refresh"}));
}

// Events that find no handler at poll time are discarded, so handlers registered later see
// nothing.
TEST_F(Dispatch, InputWithoutAHandlerIsDroppedNotKept) {
  OsInjectEvent(Ev(PlatformEvent::kKey, 65, 1));
  OsInjectEvent(Ev(PlatformEvent::kMouseButton, 0, 1));
  OsPollEvents();
  OsSetKeyHandler(RecordKey);
  OsSetMouseButtonHandler(RecordButton);
  OsPollEvents();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Dispatch, ButtonsThreeAndHigherAreDropped) {
  OsSetMouseButtonHandler(RecordButton);
  // Only buttons 0, 1 and 2 reach the handler.
  for (int b : {0, 1, 2, 3, 4, 7}) OsInjectEvent(Ev(PlatformEvent::kMouseButton, b, 1));
  OsPollEvents();
  EXPECT_EQ(Take(), (std::vector<std::string>{"button 0 1", "button 1 1", "button 2 1"}));
}

TEST_F(Dispatch, OsInitClearsTheKeyAndButtonHandlers) {
  OsSetKeyHandler(RecordKey);
  OsSetMouseButtonHandler(RecordButton);
  // A terminate and re-init clears the handlers, so the events after it reach nobody.
  OsTerminate();
  OsInit();
  OsInjectEvent(Ev(PlatformEvent::kKey, 65, 1));
  OsInjectEvent(Ev(PlatformEvent::kMouseButton, 0, 1));
  OsPollEvents();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Dispatch, RegisteringTheWheelHandlerCallsItAtOnceWithTheSum) {
  OsSetMouseWheelHandler(RecordWheel);
  // The handler is called at once with the wheel position so far, which is 0 after init.
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel 0"}));
}

TEST_F(Dispatch, WheelReportsTheAccumulatedPositionNotTheDelta) {
  OsSetMouseWheelHandler(RecordWheel);
  Take();
  // Running sums are 1, 2, 1, -2, -1.5, -1, -0.75. They are reported as 1, 2, 1, -2, -2, -1, -1,
  // so -1.5 reports -2 and -0.75 reports -1.
  for (double d : {1.0, 1.0, -1.0, -3.0, 0.5, 0.5, 0.25}) OsInjectEvent(Ev(PlatformEvent::kWheel, 0, 0, d));
  OsPollEvents();
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel 1", "wheel 2", "wheel 1", "wheel -2", "wheel -2", "wheel -1",
                                               "wheel -1"}));
}

TEST_F(Dispatch, WheelTurnsWithoutAHandlerStillCount) {
  // The turn is added to the position even with no handler, so registering afterwards reports 2.
  OsInjectEvent(Ev(PlatformEvent::kWheel, 0, 0, 2.0));
  OsPollEvents();
  OsSetMouseWheelHandler(RecordWheel);
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel 2"}));
}

TEST_F(Dispatch, RegisteringMoveAndResizeHandlersCallsThemAtOnce) {
  OsSetMouseMoveHandler(RecordMove);
  OsSetResizeHandler(RecordResize);
  // Move is reported before resize. The values depend on the window, so only the prefixes are
  // checked; rfind with position 0 is a starts-with test.
  std::vector<std::string> calls = Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind("move ", 0), 0u);
  EXPECT_EQ(calls[1].rfind("resize ", 0), 0u);
}

TEST_F(Dispatch, RegisteringOtherHandlersCallsNothing) {
  OsSetKeyHandler(RecordKey);
  OsSetCharHandler(RecordChar);
  OsSetMouseButtonHandler(RecordButton);
  OsSetRefreshHandler(RecordRefresh);
  OsSetCloseHandler(RecordClose);
  OsSetHorizontalWheelHandler(RecordWheel);
  EXPECT_TRUE(Take().empty());
}

// A kWheel event moves only the vertical position.
TEST_F(Dispatch, HorizontalWheelHandlerIsNeverCalled) {
  OsSetHorizontalWheelHandler(RecordWheel);
  OsInjectEvent(Ev(PlatformEvent::kWheel, 0, 0, 1.0));
  OsPollEvents();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Dispatch, EventsQueuedByAHandlerWaitForTheNextPoll) {
  // A captureless lambda is needed to pass as a plain function pointer, so the counter is static
  // rather than captured.
  static int seen = 0;
  seen = 0;
  OsSetKeyHandler([](int, int) {
    if (++seen == 1) {
      PlatformEvent e;
      e.type = PlatformEvent::kKey;
      e.a = 66;
      e.b = 1;
      OsInjectEvent(e);
    }
  });
  OsInjectEvent(Ev(PlatformEvent::kKey, 65, 1));
  // The key injected inside the handler waits for the next poll: seen is 1 after this poll and 2
  // after the next.
  OsPollEvents();
  EXPECT_EQ(seen, 1);
  OsPollEvents();
  EXPECT_EQ(seen, 2);
}

TEST_F(Dispatch, CursorCounterFollowsShowAndHide) {
  // The counter starts at 0; hiding takes one off and showing adds one, and each call returns the
  // new count.
  EXPECT_EQ(OsShowCursor(0), -1);
  EXPECT_EQ(OsShowCursor(0), -2);
  EXPECT_EQ(OsShowCursor(1), -1);
  EXPECT_EQ(OsShowCursor(1), 0);
  EXPECT_EQ(OsShowCursor(1), 1);
}

TEST_F(Dispatch, ExtensionNamesThatAreEmptyOrHoldABlankAreNeverSupported) {
  int before = OsExtensionQueryCount();
  EXPECT_EQ(OsExtensionSupported(""), 0);
  EXPECT_EQ(OsExtensionSupported(nullptr), 0);
  EXPECT_EQ(OsExtensionSupported("GL_ARB_multitexture GL_ARB_texture_non_power_of_two"), 0);
  EXPECT_EQ(OsExtensionSupported(" "), 0);
  // Every call is counted, refused names included, so the count rises by 4.
  EXPECT_EQ(OsExtensionQueryCount() - before, 4);
}

// ---- Close veto -------------------------------------------------------------

TEST(CloseVeto, WindowStaysOpenWhileTheHandlerRefusesAndClosesWhenItAgrees) {
  // This test needs a real window, so it skips when OsInit fails.
  if (!OsInit()) GTEST_SKIP() << "no display";
  ASSERT_EQ(OsSetWindow(320, 240, "close veto", 0, 0), 1);
  g_calls.clear();
  OsSetCloseHandler(RecordClose);
  g_closeAnswer = 0;
  OsInjectEvent(Ev(PlatformEvent::kClose));
  // With the answer at 0, the handler is asked and the window stays open; with 1, it closes.
  OsPollEvents();
  EXPECT_EQ(Take(), (std::vector<std::string>{"close"}));
  EXPECT_EQ(OsWindowIsOpen(), 1);
  g_closeAnswer = 1;
  OsInjectEvent(Ev(PlatformEvent::kClose));
  OsPollEvents();
  EXPECT_EQ(Take(), (std::vector<std::string>{"close"}));
  EXPECT_EQ(OsWindowIsOpen(), 0);
  OsTerminate();
}

TEST(CloseVeto, TheDesktopsCloseRequestAsksTheHandlerFirst) {
  if (!OsInit()) GTEST_SKIP() << "no display";
  ASSERT_EQ(OsSetWindow(320, 240, "close request", 0, 0), 1);
  g_calls.clear();
  OsSetCloseHandler(RecordClose);
  // Polls up to 400 times, 5 ms apart, which is about two seconds, until the handler has been
  // called.
  auto pollUntilAsked = [] {
    for (int i = 0; i < 400 && g_calls.empty(); ++i) {
      OsPollEvents();
      OsSleep(0.005);
    }
  };
  g_closeAnswer = 0;
  // The request goes through the desktop's own event path, not through injection.
  OsSendCloseRequest();
  pollUntilAsked();
  EXPECT_EQ(Take(), (std::vector<std::string>{"close"}));
  // Refused: still open, and later polls neither close it nor ask again.
  for (int i = 0; i < 10; ++i) OsPollEvents();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(OsWindowIsOpen(), 1);
  g_closeAnswer = 1;
  OsSendCloseRequest();
  pollUntilAsked();
  EXPECT_EQ(Take(), (std::vector<std::string>{"close"}));
  EXPECT_EQ(OsWindowIsOpen(), 0);
  OsTerminate();
}

// ---- Clock ------------------------------------------------------------------

TEST(Clock, ManualClockStandsStillAndSleepAdvancesIt) {
  // The manual clock advances only through OsSleep and OsAdvanceClock: 10 + 0.001 + 0.25 = 10.251,
  // then + 1 = 11.251.
  OsSetManualClock(true, 10.0);
  EXPECT_DOUBLE_EQ(OsGetTime(), 10.0);
  OsSleep(0.001);
  OsSleep(0.25);
  EXPECT_DOUBLE_EQ(OsGetTime(), 10.251);
  OsAdvanceClock(1.0);
  EXPECT_DOUBLE_EQ(OsGetTime(), 11.251);
  // The real clock resumes from the manual time: it has moved on by no more
  // than the real time that passed since.
  const auto off = std::chrono::steady_clock::now();
  OsSetManualClock(false);
  double t = OsGetTime();
  const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - off).count();
  EXPECT_GE(t, 11.251);
  EXPECT_LE(t - 11.251, passed + 1e-6);
}

TEST(Clock, RealClockMovesForwardAcrossASleep) {
  double a = OsGetTime();
  OsSleep(0.002);
  double b = OsGetTime();
  EXPECT_GE(b - a, 0.002);
}

}  // namespace

namespace {

TEST(NoDisplay, WindowCannotBeOpenedAndNothingElseHappens) {
  // With DISPLAY and WAYLAND_DISPLAY unset, OsInit fails, and every later window call must report
  // 0.
  if (std::string(OsBackendName()) != "glfw") GTEST_SKIP() << "only the window library needs a display";
  const char* d = std::getenv("DISPLAY");
  std::string saved = d ? d : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(OsInit(), 0);
  EXPECT_EQ(OsSetWindow(1024, 768, "Varn", 0, 1), 0);
  EXPECT_EQ(OsWindowIsOpen(), 0);
  EXPECT_EQ(OsGetNativeWindow(), 0u);
  OsTerminate();
  if (d) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
