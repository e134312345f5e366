// Modal loops, the main-loop step, quitting, screen resizes, closing all
// windows, and the frame pump.
#include "ToolkitTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/KeyCode.h"
#include "platform/NativeDialogs.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellLoop.h"

using namespace tk;

namespace {

class ModalLoop : public ToolkitTest {
 protected:
  ProbeWindow* outside = nullptr;
  ProbeWindow* dialog = nullptr;
  ProbeWindow* field = nullptr;  // focusable child of the dialog

  void SetUp() override {
    ToolkitTest::SetUp();
    outside = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "outside");
    outside->setBounds(0, 0, 200, 200);
    dialog = new ProbeWindow(kWinVisible | kWinTitleBar | kWinThickBorder, nullptr, "dialog");
    dialog->setBounds(300, 300, 200, 150);
    field = new ProbeWindow(kWinVisible | kWinFocusable, dialog, "field");
    field->setBounds(10, 10, 100, 20);
    TakeLog();
  }

  // Runs the dialog modally with the given flags while the script plays.
  intptr_t runDialog(uint32_t flags, int* cancelled = nullptr) { return dialog->runModal(flags, cancelled); }
};

int g_quitAsked = 0;
int g_quitAnswer = 1;
int CountingQuitCheck() {
  ++g_quitAsked;
  return g_quitAnswer;
}

TEST_F(ModalLoop, Flags5OutsideClicksBeepAndReachNobodyWhileTypingReachesTheDialog) {
  script.push_back([this] {
    move(100, 100);
    press();
    release();
    PostCharEvent('k', 1);
  });
  script.push_back([this] {
    move(320, 340);  // over the field: inside the dialog
    press();
    release();
  });
  script.push_back([this] { dialog->endModal(42); });
  int cancelled = -1;
  EXPECT_EQ(runDialog(5, &cancelled), 42);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(GetBeepCount(), 1);  // the press only, not the release
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:gained 0", "field:char 107", "field:move 320,340",
                                                 "field:press0", "field:release0"}));
  EXPECT_EQ(TopModalEntry().window, nullptr);
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
}

TEST_F(ModalLoop, Flag1SendsKeysToTheModalWindowWhenTheFocusIsOutside) {
  script.push_back([this] {
    outside->setFocus();
    PostCharEvent('q', 1);
  });
  script.push_back([this] { dialog->endModal(0); });
  runDialog(1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:gained 0", "field:lost 0", "outside:gained 0",
                                                 "dialog:char 113"}));
}

TEST_F(ModalLoop, Flag2SendsOutsideMouseEventsToTheModalWindowAsClientEvents) {
  script.push_back([this] {
    move(100, 100);
    press();
    release();
  });
  script.push_back([this] { dialog->endModal(0); });
  runDialog(2);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:gained 0", "dialog:move 100,100", "dialog:press0",
                                                 "dialog:release0"}));
  EXPECT_EQ(GetBeepCount(), 0);
}

TEST_F(ModalLoop, AfterEndModalOneStepDoesNothingThenStepsAreNormal) {
  outside->logDraw = true;
  dialog->endModal(0);  // nothing runs: the sentinel is never popped
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
  script.push_back([this] { dialog->endModal(5); });
  runDialog(0);
  // The loop ended inside the step that ran endModal: that step only
  // cleared the unwind flag.
  step();
  TakeLog();
  key(65);
  RequestFullRedraw();
  EXPECT_TRUE(step());
  // The focus stayed in the dialog's field; the key bubbles to the dialog.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:key 65 down", "dialog:key 65 down", "outside:draw"}));
}

TEST_F(ModalLoop, EndModalStepDrawsNothingAndHandlesNoEvent) {
  outside->logDraw = true;
  outside->setFocus();
  TakeLog();
  script.push_back([this] {
    RequestFullRedraw();
    key(65);
    dialog->endModal(1);
  });
  runDialog(0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"outside:lost 0", "field:gained 0"}));  // nothing drawn
  EXPECT_EQ(PendingEventCount(), 1);
  EXPECT_TRUE(step());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:key 65 down", "dialog:key 65 down", "outside:draw"}));
}

TEST_F(ModalLoop, QuitWithAMenuOpenEndsTheMenuThenAsksTheQuitCheck) {
  g_quitAsked = 0;
  g_quitAnswer = 0;  // refuse: keep running
  SetQuitConfirmation(CountingQuitCheck);
  ProbeWindow* menu = new ProbeWindow(kWinVisible, nullptr, "menu");
  menu->setBounds(0, 0, 100, 100);
  script.push_back([] { PostQuitEvent(); });
  int cancelled = -1;
  EXPECT_EQ(menu->runModal(11, &cancelled), 0);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(g_quitAsked, 0);  // the quit event is still queued
  step();                     // clears the unwind flag, nothing else
  EXPECT_EQ(g_quitAsked, 0);
  step();
  EXPECT_EQ(g_quitAsked, 1);
  EXPECT_TRUE(IsWindowSystemRunning());
  EXPECT_EQ(GetBeepCount(), 0);
}

TEST_F(ModalLoop, QuitUnwindsEveryFlag8LevelOnePerStep) {
  g_quitAsked = 0;
  g_quitAnswer = 1;
  SetQuitConfirmation(CountingQuitCheck);
  ProbeWindow* menu = new ProbeWindow(kWinVisible, nullptr, "menu");
  ProbeWindow* popup = new ProbeWindow(kWinVisible, nullptr, "popup");
  std::vector<std::string> order;
  script.push_back([&] {
    // Inside the menu loop: open the popup loop (flags 10).
    script.push_back([] { PostQuitEvent(); });
    int c = -1;
    popup->runModal(10, &c);
    order.push_back("popup " + std::to_string(c));
  });
  int cancelled = -1;
  menu->runModal(11, &cancelled);
  order.push_back("menu " + std::to_string(cancelled));
  EXPECT_EQ(order, (std::vector<std::string>{"popup 1", "menu 1"}));
  step();
  step();
  EXPECT_EQ(g_quitAsked, 1);
  EXPECT_FALSE(IsWindowSystemRunning());
}

TEST_F(ModalLoop, QuitWithAMessageBoxOpenOnlyBeeps) {
  g_quitAsked = 0;
  g_quitAnswer = 1;
  SetQuitConfirmation(CountingQuitCheck);
  script.push_back([] { PostQuitEvent(); });
  script.push_back([] {});
  script.push_back([this] { dialog->endModal(3); });
  EXPECT_EQ(runDialog(5), 3);
  EXPECT_EQ(GetBeepCount(), 1);
  EXPECT_EQ(g_quitAsked, 0);
  EXPECT_TRUE(IsWindowSystemRunning());
}

TEST_F(ModalLoop, EndingAModalLoopUnderACaptureRemovesTheFilterNotTheCapture) {
  script.push_back([this] {
    move(320, 340);
    press();  // no release: the drag goes on
  });
  script.push_back([this] {
    ASSERT_TRUE(field->captureMouse(ForwardDragToWindow));
    dialog->endModal(9);
  });
  EXPECT_EQ(runDialog(11), 9);
  ASSERT_EQ(TheWindowSystem().handlers.size(), 1u);
  EXPECT_EQ(TopEventHandler(), &CaptureHandler);
  // Input is alive: the capture gets the move and the release.
  TakeLog();
  move(330, 345);
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:drag 1 330,345", "field:drag 2 330,345"}));
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
}

TEST_F(ModalLoop, DeletingTheModalWindowEndsItsLoop) {
  script.push_back([this] { dialog->close(); });
  script.push_back([] {});
  EXPECT_EQ(runDialog(5), 0);
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
}

// Every guard on a window learns of its deletion, however many are nested
// and in whatever order they end; a window that survives keeps its guards.
TEST_F(ModalLoop, GuardsTellWhetherAWindowSurvivedTheLoop) {
  ProbeWindow* other = new ProbeWindow(kWinVisible, nullptr, "other");
  WindowGuard onOther(other);
  auto outer = std::make_unique<WindowGuard>(dialog);
  {
    WindowGuard inner(dialog);
    WindowGuard again(dialog);
    script.push_back([this] { dialog->close(); });
    script.push_back([] {});
    runDialog(5);
    EXPECT_FALSE(inner.alive());
    EXPECT_FALSE(again.alive());
  }
  EXPECT_FALSE(outer->alive());
  outer.reset();
  EXPECT_TRUE(onOther.alive());
  auto first = std::make_unique<WindowGuard>(other);
  WindowGuard second(other);
  auto third = std::make_unique<WindowGuard>(other);
  first.reset();  // ends out of order: the others stay linked
  EXPECT_TRUE(second.alive());
  other->close();
  FlushDeferredDeletions();
  EXPECT_FALSE(onOther.alive());
  EXPECT_FALSE(second.alive());
  EXPECT_FALSE(third->alive());
  EXPECT_FALSE(WindowGuard(nullptr).alive());
}

TEST_F(ModalLoop, RequestCloseOfAModalWindowEndsTheLoopWithZero) {
  script.push_back([this] {
    if (dialog->requestClose(CloseReason::ByUser)) dialog->close();
  });
  EXPECT_EQ(runDialog(5), 0);
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
}

TEST_F(ModalLoop, ResizeScreenIgnoresEmptySizesAndRefitsZoomedAndCentredWindows) {
  ResizeScreen(0, 600);
  EXPECT_EQ(GetScreenSize(), (Point{800, 600}));
  Window* zoomed = new Window(kTestResizableFrame, nullptr);
  zoomed->setBounds(10, 10, 100, 100);
  zoomed->zoom(StateChange::Set);
  Window* centred = new Window(kWinVisible | kWinRecentre, nullptr);
  centred->setBounds(0, 0, 100, 50);
  outside->bringToFront();
  Window* front = GetLayer(0)->firstChild();
  ResizeScreen(1000, 700);
  EXPECT_EQ(zoomed->frameRect(), (Rect{0, 0, 1000, 700}));
  EXPECT_EQ(centred->rect(), (Rect{450, 325, 550, 375}));
  EXPECT_EQ(GetLayer(0)->firstChild(), front);
  EXPECT_TRUE(TheWindowSystem().systemFlags & kSysFullRedraw);
  EXPECT_EQ(pumpCalls, 0);  // a resize never pumps
}

TEST_F(ModalLoop, CloseAllWindowsStopsAtTheFirstRefusal) {
  ProbeWindow* back = new ProbeWindow(kWinVisible, nullptr, "back");
  ProbeWindow* refusing = new ProbeWindow(kWinVisible, nullptr, "refusing");
  ProbeWindow* front = new ProbeWindow(kWinVisible, nullptr, "front");
  refusing->refuseClose = 1;
  Window* floating = new Window(kWinVisible | kWinFloating, nullptr);
  TakeLog();
  EXPECT_FALSE(CloseAllWindows());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"front:requestClose 0", "front:close", "refusing:requestClose 0"}));
  EXPECT_EQ(front->state(), kStateClosing);  // stays closed
  EXPECT_EQ(back->state(), kStateNormal);
  refusing->refuseClose = 0;
  EXPECT_TRUE(CloseAllWindows());
  std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "front:deleted"), 1);
  EXPECT_EQ(GetLayer(0)->childCount(), 0u);
  EXPECT_EQ(floating->parent(), GetLayer(1));  // layer1 is not asked
}

TEST_F(ModalLoop, RunEventLoopEndsWhenTheQuitIsAgreed) {
  g_quitAsked = 0;
  g_quitAnswer = 1;
  SetQuitConfirmation(CountingQuitCheck);
  script.push_back([] {});
  script.push_back([] {});
  script.push_back([] { PostQuitEvent(); });
  TheWindowSystem().running = false;
  RunEventLoop();
  EXPECT_EQ(g_quitAsked, 1);
  EXPECT_FALSE(IsWindowSystemRunning());
  EXPECT_LT(pumpCalls, pumpCap);
}

TEST_F(ModalLoop, AltF4AsksToQuit) {
  g_quitAsked = 0;
  g_quitAnswer = 0;
  SetQuitConfirmation(CountingQuitCheck);
  key(124);
  key(101);
  step();
  EXPECT_EQ(g_quitAsked, 0);
  step();
  EXPECT_EQ(g_quitAsked, 1);
  EXPECT_TRUE(IsWindowSystemRunning());
}

TEST_F(ModalLoop, SuspendDropsInputAndResumes) {
  SuspendWindowSystem(true);
  EXPECT_TRUE(IsWindowSystemSuspended());
  PostKeyEvent(65, 1);
  EXPECT_EQ(PendingEventCount(), 0);
  SuspendWindowSystem(false);
  EXPECT_FALSE(IsWindowSystemSuspended());
  EXPECT_TRUE(IsWindowSystemRunning());
  EXPECT_EQ(pumpCalls, 4);
}

// A native dialog chosen with Return (a menu entry) opens on the press; the
// release comes while the dialog is up and is dropped. The key must not
// stay down: the next Return would be taken for an auto-repeat, which
// lists and grids ignore.
TEST_F(ModalLoop, AKeyReleasedWhileSuspendedIsUpAfterwards) {
  outside->setFocus();
  key(kKeyEnter, 1);
  key(kKeyShift, 1);
  step();
  SuspendWindowSystem(true);
  key(kKeyEnter, 0);
  key(kKeyShift, 0);
  SuspendWindowSystem(false);
  step();
  EXPECT_FALSE(IsKeyDown(kKeyEnter));
  EXPECT_FALSE(IsKeyDown(kKeyShift));
  EXPECT_EQ(GetModifiers(), 0);
  TakeLog();
  key(kKeyEnter, 1);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"outside:key 128 down"}));
}

// ---- the frame pump and quit check ------------------------------------------------------

int g_swaps = 0;
int g_polls = 0;

TEST_F(ModalLoop, RunIdleStepPacesPollsStepsAndPresents) {
  g_swaps = g_polls = 0;
  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  hooks.sleep = [](double s) { g_now += s; };
  hooks.pollEvents = [] {
    ++g_polls;
    PostKeyEvent(65, 1);
  };
  hooks.swapBuffers = [] { ++g_swaps; };
  SetToolkitPlatform(hooks);
  outside->setFocus();
  TakeLog();
  RequestFullRedraw();
  const double start = g_now;
  EXPECT_EQ(RunIdleStep(), 1);
  EXPECT_EQ(RunIdleStep(), 1);
  EXPECT_EQ(g_polls, 2);
  EXPECT_EQ(g_swaps, 1);  // only the first pass drew
  EXPECT_GE(g_now - start, 0.002 - 1e-9);  // the second pass waited its turn
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"outside:key 65 down", "outside:key 65 down repeat"}));
}

int g_question = 0;
TEST_F(ModalLoop, AskQuitClosesAllWindowsOnlyWhenTheAnswerIsQuit) {
  SetQuitQuestion([] { return g_question; });
  g_question = 1;  // Don't Quit
  EXPECT_EQ(AskQuit(), 0);
  EXPECT_EQ(outside->state(), kStateNormal);
  g_question = 0;
  outside->refuseClose = 1;
  EXPECT_EQ(AskQuit(), 0);
  outside->refuseClose = 0;
  EXPECT_EQ(AskQuit(), 1);
  EXPECT_EQ(GetLayer(0)->childCount(), 0u);
  SetQuitQuestion(nullptr);
}

}  // namespace

namespace {

TEST_F(ModalLoop, RefreshScreenDrawsAtOnceOnlyWhileSuspended) {
  g_swaps = 0;
  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  hooks.swapBuffers = [] { ++g_swaps; };
  SetToolkitPlatform(hooks);
  RenderFrame();
  RefreshScreen();  // running: the next step draws
  EXPECT_EQ(g_swaps, 0);
  EXPECT_TRUE(TheWindowSystem().systemFlags & kSysFullRedraw);
  TheWindowSystem().suspended = true;
  RefreshScreen();
  EXPECT_EQ(g_swaps, 1);
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysFullRedraw);
  TheWindowSystem().suspended = false;
}

}  // namespace

namespace {

// What happens to input outside the modal window, by the flags the program
// uses: 5 for message boxes and dialogs, 10 for the text popup, 11 for menus.
TEST_F(ModalLoop, OutsideInputByModalFlags) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> reached;  // input that reached a window
    int beeps;
  };
  const Case cases[] = {
      {5, {"dialog:char 107"}, 1},
      {10, {"dialog:move 100,100", "dialog:press0", "dialog:release0"}, 0},
      {11, {"dialog:char 107", "dialog:move 100,100", "dialog:press0", "dialog:release0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ResetToolkitCounters();
    g_now += 1;
    step();  // idle: the press below is not read after a slow frame
    script.push_back([this] {
      outside->setFocus();  // the focus window is outside the modal window
      PostCharEvent('k', 1);
      move(100, 100);        // over the outside window
      press();
      release();
    });
    script.push_back([this] { dialog->endModal(1); });
    TakeLog();
    EXPECT_EQ(runDialog(c.flags), 1);
    std::vector<std::string> reached;
    for (const std::string& entry : TakeLog()) {
      if (entry.find("gained") == std::string::npos && entry.find("lost") == std::string::npos &&
          entry.find("leave") == std::string::npos) {
        reached.push_back(entry);
      }
    }
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(GetBeepCount(), c.beeps);
    step();  // the step after endModal
  }
}

TEST_F(ModalLoop, KeysReachTheModalWindowsFocusedChildAndEndModalReturnsTheResult) {
  script.push_back([] { PostKeyEvent(65, 1); });
  script.push_back([this] { field->endModal(77); });  // any window may end the top level
  int cancelled = -1;
  EXPECT_EQ(runDialog(11, &cancelled), 77);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"field:gained 0", "field:key 65 down", "dialog:key 65 down"}));
}

// A quit asked while the overview is still arriving waits for it to settle,
// leaves it, then asks the quit check: it does not wait for the user.
TEST_F(ModalLoop, AQuitDuringTheOverviewAnimationLeavesItThenAsks) {
  g_quitAsked = 0;
  g_quitAnswer = 0;
  SetQuitConfirmation(CountingQuitCheck);
  idleAction = [] { g_now += 0.05; };
  PostKeyEvent(107, 1);  // F10
  step();
  ASSERT_TRUE(TheWindowSystem().systemFlags & kSysOverviewShown);
  ASSERT_FALSE(TheWindowSystem().systemFlags & kSysOverviewSettled);
  PostQuitEvent();
  step();
  EXPECT_EQ(g_quitAsked, 1);
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysOverviewShown);
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
  EXPECT_LT(pumpCalls, 40);
  EXPECT_EQ(GetBeepCount(), 0);
}

// Something else on the handler stack above the overview (here a modal
// level opened while it was shown): the overview still goes, then the quit
// only beeps, and nothing waits for the stack to empty.
TEST_F(ModalLoop, AQuitWithALevelAboveTheOverviewLeavesItAndBeeps) {
  g_quitAsked = 0;
  SetQuitConfirmation(CountingQuitCheck);
  idleAction = [] { g_now += 0.05; };
  PostKeyEvent(107, 1);  // F10
  step();
  ASSERT_TRUE(TheWindowSystem().systemFlags & kSysOverviewShown);
  TheWindowSystem().modalStack.push_back(ModalEntry{dialog, 5});
  PushEventHandler(ModalFilter);
  PostQuitEvent();
  step();
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysOverviewShown);
  EXPECT_EQ(g_quitAsked, 0);
  EXPECT_EQ(GetBeepCount(), 1);
  EXPECT_LT(pumpCalls, 40);
  EXPECT_TRUE(PopModalLevel());
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
}

TEST_F(ModalLoop, AskQuitAsksWithTheToolkitsOwnQuitBox) {
  std::vector<std::string> asked;
  int answer = 1;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    asked.push_back(r.title + " [" + r.buttons.at(0) + "|" + r.buttons.at(1) + "]");
    return answer;
  });
  SetQuitQuestion(nullptr);
  EXPECT_EQ(AskQuit(), 0);  // Don't Quit
  EXPECT_EQ(outside->state(), kStateNormal);
  answer = 0;
  EXPECT_EQ(AskQuit(), 1);
  EXPECT_EQ(GetLayer(0)->childCount(), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"Really Quit Varn? [Quit|Don't Quit]",
                                             "Really Quit Varn? [Quit|Don't Quit]"}));
  SetMessageBoxAnswerHook(nullptr);
}

}  // namespace

namespace {

// Before the main loop runs (or after an agreed quit) a step does nothing,
// so a modal loop could never be answered: it ends at once, cancelled.
TEST_F(ModalLoop, AModalLoopWhileNotRunningEndsAtOnceAsCancelled) {
  TheWindowSystem().running = false;
  pumpCap = 1 << 30;
  int cancelled = -1;
  EXPECT_EQ(runDialog(5, &cancelled), 0);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(pumpCalls, 0);
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
  EXPECT_TRUE(TheWindowSystem().handlers.empty());
  TheWindowSystem().running = true;
}

TEST_F(ModalLoop, ANativeDialogSuspendsTheWindowSystemWhileItIsUp) {
  const std::string path = testing::TempDir() + "modal_loop_dialog_script.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("#102030\n", f);
  std::fclose(f);
  const char* old = std::getenv("VARN_DIALOGS");
  const std::string saved = old ? old : "";
  setenv("VARN_DIALOGS", ("script:" + path).c_str(), 1);
  OsResetDialogScript();
  std::vector<bool> seen;  // the suspension state at each pump
  idleAction = [&] { seen.push_back(IsWindowSystemSuspended()); };
  uint8_t rgb[3] = {0, 0, 0};
  EXPECT_EQ(OsChooseColor(rgb), DialogResult::kOk);
  EXPECT_EQ(rgb[1], 0x20);
  EXPECT_NE(std::find(seen.begin(), seen.end(), true), seen.end());
  EXPECT_FALSE(IsWindowSystemSuspended());
  EXPECT_TRUE(IsWindowSystemRunning());
  if (old) setenv("VARN_DIALOGS", saved.c_str(), 1);
  else unsetenv("VARN_DIALOGS");
  OsResetDialogScript();
  std::remove(path.c_str());
}

}  // namespace
