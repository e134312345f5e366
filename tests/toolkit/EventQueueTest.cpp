// The event ring: double clicks, ring overflow, events posted during a
// drain, nested drains, key folding and auto-repeat, typed characters.
#include <new>

#include "ToolkitTestSupport.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellLoop.h"

using namespace tk;

namespace {

class EventQueue : public ToolkitTest {
 protected:
  ProbeWindow* target = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    target = new ProbeWindow(kWinVisible, nullptr, "t");
    target->setBounds(100, 100, 200, 200);
    move(150, 150);
    step();
    TakeLog();
  }
};

TEST_F(EventQueue, DoubleClickTable) {
  // Before each action, `idle` seconds pass in idle steps 10 ms apart, then
  // (when `busy`) one step whose frame takes that long; actions with neither
  // are read by the same poll as the one before.
  struct Action {
    double idle;
    double busy;
    int dx;  // mouse move before the action
    int button;
    int action;
  };
  struct Case {
    const char* what;
    std::vector<Action> actions;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"two presses 0.1 s apart",
       {{0, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}, {0.05, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:double", "t:release0"}},
      {"a third press right after the double click is a plain press",
       {{0, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}, {0.05, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}, {0.05, 0, 0, 0, 1},
        {0.05, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:double", "t:release0", "t:press0", "t:release0"}},
      {"a one-pixel move in between",
       {{0, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}, {0.05, 0, 1, 0, 1}, {0.05, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:move 151,150", "t:press0", "t:release0"}},
      {"too slow",
       {{0, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}, {0.25, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:press0", "t:release0"}},
      {"another button",
       {{0, 0, 0, 0, 1}, {0.05, 0, 0, 0, 0}, {0.05, 0, 0, 1, 1}, {0.05, 0, 0, 1, 0}},
       {"t:press0", "t:release0", "t:press1", "t:release1"}},
      // A loaded machine: the second click waited for a slow frame, but the
      // poll right after the first one read it.
      {"a slow frame between the polls of two quick clicks",
       {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 0.5, 0, 0, 1}, {0, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:double", "t:release0"}},
      {"slow frames between every button event",
       {{0, 0, 0, 0, 1}, {0, 0.5, 0, 0, 0}, {0, 0.5, 0, 0, 1}, {0, 0.5, 0, 0, 0}},
       {"t:press0", "t:release0", "t:double", "t:release0"}},
      {"0.3 s of idle polls, then a slow frame",
       {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {0.3, 0.5, 0, 0, 1}, {0, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:press0", "t:release0"}},
      {"a slow frame after a double click does not make the next click a double",
       {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {0.05, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 0.5, 0, 0, 1}, {0, 0, 0, 0, 0}},
       {"t:press0", "t:release0", "t:double", "t:release0", "t:press0", "t:release0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_now += 10;  // far from anything before
    step();
    int x = 150;
    for (const Action& a : c.actions) {
      for (int i = 0; i < static_cast<int>(a.idle * 100 + 0.5); ++i) {
        g_now += 0.01;
        step();
      }
      if (a.busy > 0) {
        step();
        g_now += a.busy;  // the frame that step began took this long
      }
      if (a.dx) move(x += a.dx, 150);
      PostMouseButtonEvent(a.button, a.action);
    }
    step();
    EXPECT_EQ(TakeLog(), c.expected);
  }
}

TEST_F(EventQueue, TheThirtyThirdEventIsLost) {
  for (int i = 0; i < 33; ++i) PostCharEvent('a', 1);
  EXPECT_EQ(PendingEventCount(), 32);
  target->addFlags(kWinFocusable);
  target->setFocus();
  TakeLog();
  step();
  EXPECT_EQ(TakeLog().size(), 32u);
  EXPECT_EQ(PendingEventCount(), 0);
}

TEST_F(EventQueue, EventsPostedDuringADrainWaitForTheNextStep) {
  target->onPress = [](ProbeWindow*) { PostWheelEvent(3); };
  press();
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:press0", "t:release0"}));
  EXPECT_EQ(PendingEventCount(), 1);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:wheel 0->3"}));
}

TEST_F(EventQueue, ANestedDrainFromAModalLoopDoesNotOverRead) {
  // The first press runs a modal loop; its steps drain the rest of the ring.
  // The outer drain then finds the ring empty and stops.
  ProbeWindow* box = new ProbeWindow(kWinVisible, nullptr, "box");
  box->setBounds(400, 400, 50, 50);
  target->bringToFront();
  int presses = 0;
  target->onPress = [&presses, box](ProbeWindow*) {
    if (++presses == 1) {
      ToolkitTest::current->script.push_back([] {});  // first nested step drains
      ToolkitTest::current->script.push_back([box] { box->endModal(7); });
      EXPECT_EQ(box->runModal(0, nullptr), 7);
    }
  };
  press();
  release();
  PostCharEvent('x', 1);
  PostWheelEvent(1);
  ASSERT_EQ(PendingEventCount(), 4);
  step();
  EXPECT_EQ(PendingEventCount(), 0);
  EXPECT_EQ(TheWindowSystem().ringCount, 0);
  // Under the modal loop (flags 0) the release and wheel over the target
  // are dropped; the char has no focus window inside the box and is dropped.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:press0"}));
  g_now += 1;
  step();  // an idle step a second later: the click is not read after a slow frame
  click(150, 150);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:move 150,150", "t:press0", "t:release0"}));
}

TEST_F(EventQueue, KeyFoldingAndAutoRepeat) {
  target->addFlags(kWinFocusable);
  target->setFocus();
  struct Case {
    int key;
    int action;
    std::string expected;  // "" when nothing reaches the window
  };
  const Case cases[] = {
      {115, 1, "t:key 117 down"},          // left Shift
      {116, 1, "t:key 117 down repeat"},   // right Shift while Shift is down
      {115, 0, "t:key 117 up"},
      {118, 1, "t:key 120 down"},          // Ctrl
      {119, 0, "t:key 120 up"},
      {124, 1, "t:key 126 down"},          // Alt
      {125, 0, "t:key 126 up"},
      {121, 1, "t:key 123 down"},
      {122, 0, "t:key 123 up"},
      {144, 1, "t:key 128 down"},          // keypad Enter is Enter
      {144, 0, "t:key 128 up"},
      {157, 1, ""},                        // beyond the last key code
      {65, 1, "t:key 65 down"},
      {65, 1, "t:key 65 down repeat"},     // held: the platform repeats the press
      {65, 0, "t:key 65 up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.action);
    TakeLog();
    key(c.key, c.action);
    step();
    std::vector<std::string> log = TakeLog();
    if (c.expected.empty()) {
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.expected});
    }
  }
  EXPECT_FALSE(IsKeyDown(65));
  EXPECT_FALSE(IsKeyDown(-1));
  EXPECT_FALSE(IsKeyDown(4000));
}

TEST_F(EventQueue, ModifiersFollowTheKeysAsDrained) {
  target->addFlags(kWinFocusable);
  target->setFocus();
  key(118, 1);
  key(115, 1);
  step();
  EXPECT_EQ(GetModifiers(), kModCtrl | kModCtrlAlso | kModShift);
  key(118, 0);
  step();
  EXPECT_EQ(GetModifiers(), kModShift);
}

TEST_F(EventQueue, TypedCharactersWithoutAGameByteAreDropped) {
  target->addFlags(kWinFocusable);
  target->setFocus();
  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  hooks.mapTypedChar = [](int code, int alt) {
    if (code == 0x61) return alt ? 0x8C : 0x61;
    if (code == 0xE9) return 0;
    return code < 256 ? code : 255;
  };
  SetToolkitPlatform(hooks);
  PostCharEvent(0x61, 1);
  PostCharEvent(0xE9, 1);   // maps to 0: never typed as NUL
  PostCharEvent(0x1F, 1);   // below 32: not queued
  PostCharEvent(0x100, 1);  // above 255: not queued
  key(124, 1);              // Alt
  PostCharEvent(0x61, 1);
  step();
  // 0x8C arrives as a signed byte.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:gained 0", "t:char 97", "t:key 126 down", "t:char -116"}));
}

TEST_F(EventQueue, WheelEventsCarryThePreviousAndNewPosition) {
  // The previous position is the one drained when the event was posted.
  PostWheelEvent(2);
  PostWheelEvent(5);
  step();
  PostWheelEvent(4);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:wheel 0->2", "t:wheel 0->5", "t:wheel 5->4"}));
}

TEST_F(EventQueue, MouseEventsCarryThePositionAtDispatch) {
  const Event e = Event::mouseButton(0, 1);
  PostEvent(kEventMouseButton, &e);  // posted with a zero position
  move(160, 170);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:press0", "t:move 160,170"}));
}

TEST_F(EventQueue, ProducersDropInputWhileNotRunning) {
  TheWindowSystem().running = false;
  PostKeyEvent(65, 1);
  PostCharEvent('a', 1);
  move(1, 1);
  press();
  PostWheelEvent(1);
  EXPECT_EQ(PendingEventCount(), 0);
}

}  // namespace

namespace {

TEST_F(EventQueue, TheBuiltInCharacterMapDropsUnmappedTypedCharacters) {
  target->addFlags(kWinFocusable);
  target->setFocus();
  TakeLog();
  PostCharEvent(0x61, 1);
  PostCharEvent(0xE9, 1);  // 'é' has no game byte
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:char 97"}));
}

}  // namespace

namespace {

// A command that runs out of memory (here a press whose handler cannot
// allocate) fails with a message; the loop, the other window and later
// events go on.
TEST_F(EventQueue, ACommandOutOfMemoryFailsWithAMessageAndTheLoopGoesOn) {
  ProbeWindow* other = new ProbeWindow(kWinVisible, nullptr, "other");
  other->setBounds(400, 100, 100, 100);
  other->setText("kept work");
  std::vector<std::string> boxes;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    boxes.push_back(r.title + ": " + r.text);
    return 0;
  });
  target->onPress = [](ProbeWindow*) { throw std::bad_alloc(); };
  press();
  release();
  step();
  SetMessageBoxAnswerHook(nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: There is not enough memory to complete the command."}));
  // The release after the failed press still arrived.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:press0", "t:release0"}));
  EXPECT_EQ(std::string(other->getText()), "kept work");
  EXPECT_EQ(other->parent(), target->parent());
}

}  // namespace

namespace {

class FailingFrameWindow : public Window {
 public:
  using Window::Window;
  void onFrame() override {
    ++frames;
    throw std::bad_alloc();
  }
  int frames = 0;
};

// A window whose drawing runs out of memory half-way (its drawing set-up
// still open) while `failing` is set.
class FailingDrawWindow : public Window {
 public:
  using Window::Window;
  void draw() override {
    ++draws;
    beginDraw(1, false);
    if (failing) throw std::bad_alloc();
    EndDraw();
  }
  int draws = 0;
  bool failing = true;
};

// A window that runs out of memory taking in a new screen size.
class FailingResizeWindow : public Window {
 public:
  using Window::Window;
  int handleEvent(Window* target, int type, Event* event) override {
    if (type == kEventScreenResized) throw std::bad_alloc();
    return Window::handleEvent(target, type, event);
  }
};

int g_failingIdleHooks = 0;
int g_presented = 0;

// The frame calls, the drawing and the idle hook run out of memory alone
// too: the user is told once (the box's own loop meets the same failure
// again without stacking a second box), and the loop goes on.
TEST_F(EventQueue, AFrameCallDrawingOrIdleHookOutOfMemoryIsToldOnceAndTheLoopGoesOn) {
  std::vector<std::string> boxes;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    boxes.push_back(r.title + ": " + r.text);
    step();  // as the box's modal loop would
    return 0;
  });
  const std::string told = "Error: There is not enough memory to complete the command.";
  auto* failing = new FailingFrameWindow(kWinVisible, nullptr);
  failing->setBounds(400, 100, 100, 100);
  step();
  EXPECT_EQ(failing->frames, 2) << "the step and the box's step";
  EXPECT_EQ(boxes, (std::vector<std::string>{told}));
  failing->close();
  step();
  step();
  EXPECT_EQ(boxes.size(), 1u);

  // A drawing: the frame is not shown, and the windows drawn after the
  // failing one (here one in front of it; the box in the program) still are.
  auto* drawing = new FailingDrawWindow(kWinVisible, nullptr);
  drawing->setBounds(400, 300, 100, 100);
  auto* front = new ProbeWindow(kWinVisible, nullptr, "front");
  front->setBounds(450, 350, 100, 100);
  front->logDraw = true;
  RequestFullRedraw();
  TakeLog();
  EXPECT_FALSE(step()) << "the frame that failed is not shown";
  EXPECT_EQ(drawing->draws, 2) << "the step and the box's step";
  EXPECT_EQ(boxes, (std::vector<std::string>{told, told}));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"front:draw", "front:draw"}));
  // Drawn again and failing again, it is not told again; the frame shows.
  RequestFullRedraw();
  EXPECT_TRUE(step());
  EXPECT_EQ(drawing->draws, 3);
  EXPECT_EQ(boxes.size(), 2u);
  // Once it has drawn whole, a new failure is told.
  drawing->failing = false;
  RequestFullRedraw();
  EXPECT_TRUE(step());
  drawing->failing = true;
  RequestFullRedraw();
  EXPECT_FALSE(step());
  EXPECT_EQ(boxes.size(), 3u);
  drawing->close();
  front->close();
  step();
  TakeLog();

  // The screen resize, which the platform reports from inside its poll,
  // where no box can be shown: the next step tells it.
  auto* resizing = new FailingResizeWindow(kWinVisible, nullptr);
  ResizeScreen(900, 700);
  EXPECT_EQ(GetScreenSize(), (Point{900, 700}));
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_FALSE(step());
  EXPECT_EQ(boxes.size(), 4u);
  resizing->close();
  step();

  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  hooks.sleep = [](double s) { g_now += s; };
  hooks.pollEvents = [] {};
  hooks.swapBuffers = [] {};
  SetToolkitPlatform(hooks);
  SetIdleHook([] {
    ++g_failingIdleHooks;
    throw std::bad_alloc();
  });
  g_failingIdleHooks = 0;
  EXPECT_EQ(RunIdleStep(), 1);
  SetIdleHook(nullptr);
  SetMessageBoxAnswerHook(nullptr);
  EXPECT_EQ(g_failingIdleHooks, 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{told, told, told, told, told}));
  // Later input still arrives.
  TakeLog();
  press();
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"t:press0", "t:release0"}));
}

}  // namespace

namespace {

// Around a native dialog frames are drawn outside the step (the dimmed
// frame, the platform's refresh while the dialog is open): one whose drawing
// runs out of memory is not shown either, and the first step after the
// dialog tells it.
TEST_F(EventQueue, AFrameDrawnAroundANativeDialogThatRunsOutOfMemoryIsNotShown) {
  std::vector<std::string> boxes;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return 0;
  });
  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  hooks.sleep = [](double s) { g_now += s; };
  hooks.pollEvents = [] {};
  hooks.swapBuffers = [] { ++g_presented; };
  SetToolkitPlatform(hooks);
  SetPumpFunction(RunIdleStep);
  auto* drawing = new FailingDrawWindow(kWinVisible, nullptr);
  drawing->setBounds(400, 300, 100, 100);
  drawing->failing = false;
  SuspendWindowSystem(true);
  g_presented = 0;
  drawing->failing = true;
  RefreshScreen();
  EXPECT_EQ(drawing->draws, 3) << "drawn before, dimmed, and at the refresh";
  EXPECT_EQ(g_presented, 0);
  SuspendWindowSystem(false);
  EXPECT_EQ(g_presented, 0);
  EXPECT_TRUE(boxes.empty());
  RunIdleStep();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(g_presented, 0);
  // The next frame is drawn whole again and shown, failing window aside.
  RunIdleStep();
  EXPECT_EQ(g_presented, 1);
  EXPECT_EQ(boxes.size(), 1u);
  SetMessageBoxAnswerHook(nullptr);
  SetPumpFunction(ScriptedPump);
}

}  // namespace
