// Focus, close shortcuts, tab rings, hover and cursors, mouse capture, drag
// and drop, and the toolkit's own keys.
#include "ToolkitTestSupport.h"

#include <algorithm>

#include "platform/CursorShape.h"

using namespace tk;

namespace {

// Adds nothing to ToolkitTest; the derived fixtures below build their own windows.
class FocusCapture : public ToolkitTest {};

// Both shortcuts are posted as Ctrl down, key down, key up, Ctrl up, and a single step drains
// them. The editor is found as the focused text box's enclosing window with a close box.
TEST_F(FocusCapture, CtrlWAndCtrlF4CloseTheEnclosingWindowWithACloseBox) {
  struct Case {
    const char* what;
    int key;
  };
  const Case cases[] = {{"Ctrl+W", 'W'}, {"Ctrl+F4", kKeyF4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinTitleBar | kWinCloseBox, nullptr, "editor");
    ProbeWindow* text = new ProbeWindow(kWinVisible | kWinFocusable, editor, "text");
    text->setFocus();
    TakeLog();
    key(kKeyLeftCtrl, 1);
    key(c.key, 1);
    key(c.key, 0);
    key(kKeyLeftCtrl, 0);
    step();
    // The editor is asked on the way down; the key still reaches the text box.
    const std::vector<std::string> log = TakeLog();
    // Search rather than compare the whole log, because focus and key entries surround the two
    // lines that matter.
    EXPECT_NE(std::find(log.begin(), log.end(), "editor:requestClose 1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "editor:deleted"), log.end());
  }
}

// The field is never focused by the test; the log only shows that Ctrl+W reaches it while the
// dialog's modal loop runs.
TEST_F(FocusCapture, CloseShortcutIsIgnoredUnderAModalDialogOfTheEditor) {
  ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinTitleBar | kWinCloseBox, nullptr, "editor");
  ProbeWindow* dialog = new ProbeWindow(kWinVisible, editor, "dialog");
  ProbeWindow* field = new ProbeWindow(kWinVisible | kWinFocusable, dialog, "field");
  (void)field;
  script.push_back([this] {
    key(kKeyLeftCtrl, 1);
    key('W', 1);
  });
  script.push_back([dialog] { dialog->endModal(0); });
  TakeLog();
  dialog->runModal(5, nullptr);
  const std::vector<std::string> log = TakeLog();
  // The key went down the editor's branch to the dialog's field...
  EXPECT_NE(std::find(log.begin(), log.end(), "field:key 87 down"), log.end());
  // ...and the editor, an ancestor of the modal dialog, was not asked.
  EXPECT_EQ(std::find(log.begin(), log.end(), "editor:requestClose 1"), log.end());
  // The editor's state is still kStateNormal, so the shortcut did not change it.
  EXPECT_EQ(editor->state(), kStateNormal);
  delete editor;
}

// Three focusable children of one form, linked a, b, c into a tab ring. focusName gives "?" when
// nothing is focused or the focus has no text.
class TabRing : public FocusCapture {
 protected:
  ProbeWindow* w[3] = {};
  void SetUp() override {
    FocusCapture::SetUp();
    ProbeWindow* form = new ProbeWindow(kWinVisible, nullptr, "form");
    const char* names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) w[i] = new ProbeWindow(kWinVisible | kWinFocusable, form, names[i]);
    SetTabOrder(w[0], w[1], w[2], nullptr);
    TakeLog();
  }
  std::string focusName() {
    Window* f = TheWindowSystem().focus;
    return f && f->getText() ? f->getText() : "?";
  }
};

// With b disabled, Tab goes a to c to a, and Shift+Tab goes a to c to a. Both directions skip b
// and wrap at the ends.
TEST_F(TabRing, TabAndShiftTabWalkTheRingSkippingDisabledWindows) {
  ASSERT_EQ(focusName(), "a");
  struct Case {
    bool shift;
    const char* expected;
  };
  w[1]->setEnabled(false);
  const Case cases[] = {{false, "c"}, {false, "a"}, {true, "c"}, {true, "a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.shift) key(kKeyLeftShift, 1);
    tap(kKeyTab);
    if (c.shift) key(kKeyLeftShift, 0);
    step();
    EXPECT_EQ(focusName(), c.expected);
  }
  w[1]->setEnabled(true);
  key(kKeyLeftShift, 1);
  tap(kKeyTab);  // Shift+Tab in the first window focuses the third
  key(kKeyLeftShift, 0);
  step();
  EXPECT_EQ(focusName(), "c");
  TakeLog();
  tap(kKeyTab);
  step();
  EXPECT_EQ(focusName(), "a");
  // The focus change is logged with reason 2 on both sides, and there are no other entries.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"c:lost 2", "a:gained 2"}));
}

// b cannot take the focus because it is disabled, and c because it is hidden. Both directions
// return nullptr and leave a focused.
TEST_F(TabRing, ARingWithNothingEligibleEndsWithoutMovingTheFocus) {
  w[1]->setEnabled(false);
  w[2]->setVisible(false);  // hiding hands the focus to the next sibling behind
  w[0]->setFocus();
  EXPECT_EQ(w[0]->focusNextInTabRing(false), nullptr);
  EXPECT_EQ(w[0]->focusNextInTabRing(true), nullptr);
  EXPECT_EQ(focusName(), "a");
}

// SetTabOrder is run again to start from intact links; then c's forward link is cut.
TEST_F(TabRing, ABrokenLinkFollowsTheChainToItsFarEnd) {
  SetTabOrder(w[0], w[1], w[2], nullptr);
  w[2]->setTabNext(nullptr);  // c has no next: forward from c wraps to the start
  w[0]->setFocus();
  w[2]->focusNextInTabRing(false);
  EXPECT_EQ(focusName(), "a");
}

// Setting the focus on a container returns nullptr and moves the focus down its activeChild chain
// to the leaf. A container with no children changes nothing.
TEST_F(FocusCapture, FocusingAContainerFocusesItsDeepestActiveChild) {
  ProbeWindow* outer = new ProbeWindow(kWinVisible, nullptr, "outer");
  ProbeWindow* inner = new ProbeWindow(kWinVisible | kWinFocusable, outer, "inner");
  ProbeWindow* leaf = new ProbeWindow(kWinVisible | kWinFocusable, inner, "leaf");
  ProbeWindow* empty = new ProbeWindow(kWinVisible, nullptr, "empty");
  TakeLog();
  EXPECT_EQ(outer->setFocus(), nullptr);
  EXPECT_EQ(TheWindowSystem().focus, leaf);
  EXPECT_EQ(outer->activeChild(), inner);
  EXPECT_EQ(inner->activeChild(), leaf);
  EXPECT_EQ(empty->setFocus(), nullptr);  // no active child: nothing happens
  EXPECT_EQ(TheWindowSystem().focus, leaf);
}

// b's focusAnswer decides each case. nullptr keeps the focus on b. FocusSwallowPress keeps it but
// eats the press, so only the release arrives. target takes the focus, yet b still gets the press
// and the release.
TEST_F(FocusCapture, OnFocusGainedAnswersKeepSwallowOrPassOn) {
  ProbeWindow* a = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "a");
  a->setBounds(0, 0, 100, 100);
  ProbeWindow* b = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "b");
  b->setBounds(200, 0, 100, 100);
  ProbeWindow* target = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "target");
  target->setBounds(400, 0, 100, 100);
  struct Case {
    const char* what;
    Window* answer;
    std::vector<std::string> expected;
    Window* focus;
  };
  const Case cases[] = {
      {"keep", nullptr, {"a:lost 1", "b:gained 1", "b:press0", "b:release0"}, b},
      {"swallow the press", FocusSwallowPress(), {"a:lost 1", "b:gained 1", "b:release0"}, b},
      {"pass on", target, {"a:lost 1", "b:gained 1", "a:lost 1", "target:gained 1", "b:press0", "b:release0"},
       target},
  };
  move(250, 50);
  step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->setFocus();
    b->focusAnswer = c.answer;
    // A second of idle steps separates each case's press from the one before.
    idle(1);
    TakeLog();
    press();
    release();
    step();
    EXPECT_EQ(TakeLog(), c.expected);
    EXPECT_EQ(TheWindowSystem().focus, c.focus);
    b->focusAnswer = nullptr;
  }
}

// The frame spans x 100..300 and y 100..250. Edge midpoints give the straight resize cursors and
// corners the diagonal ones. The centre shows the cursor set by setCursor; (150,115) and points
// outside the window show the arrow.
TEST_F(FocusCapture, CursorOverEachPartOfAResizableWindow) {
  Window* w = new Window(kTestBoxedFrame, nullptr);
  w->setBounds(100, 100, 200, 150);
  w->setCursor(kCursorText, false);
  struct Case {
    Point p;
    int cursor;
  };
  const Case cases[] = {
      {{100, 200}, kCursorResizeWE},   {{300, 200}, kCursorResizeWE},   {{200, 100}, kCursorResizeNS},
      {{200, 250}, kCursorResizeNS},   {{100, 100}, kCursorResizeNWSE}, {{300, 250}, kCursorResizeNWSE},
      {{300, 100}, kCursorResizeNESW}, {{100, 250}, kCursorResizeNESW}, {{200, 200}, kCursorText},
      {{150, 115}, kCursorArrow},      {{500, 500}, kCursorArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    move(c.p.x, c.p.y);
    step();
    EXPECT_EQ(GetLastCursorShape(), c.cursor);
  }
  // Once the window is zoomed, its left border at x = 0 shows the arrow instead of a resize
  // cursor.
  w->zoom(StateChange::Set);
  move(0, 300);  // the zoomed window's left border
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorArrow);
  delete w;
}

TEST_F(FocusCapture, HoverLeavesAreReported) {
  ProbeWindow* a = new ProbeWindow(kWinVisible, nullptr, "a");
  a->setBounds(0, 0, 100, 100);
  move(50, 50);
  step();
  TakeLog();
  move(500, 500);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a:leave"}));
  // After the pointer leaves every window, hover falls back to layer 0.
  EXPECT_EQ(TheWindowSystem().hover, GetLayer(0));
}

// Every test starts with the pointer over source, whose press begins a drag that carries a fresh
// ProbePayload.
class DragDrop : public FocusCapture {
 protected:
  ProbeWindow* source = nullptr;
  ProbeWindow* sink = nullptr;
  void SetUp() override {
    FocusCapture::SetUp();
    source = new ProbeWindow(kWinVisible, nullptr, "source");
    source->setBounds(0, 0, 100, 100);
    sink = new ProbeWindow(kWinVisible, nullptr, "sink");
    sink->setBounds(200, 0, 100, 100);
    source->onPress = [](ProbeWindow* w) { w->beginDragDrop(new ProbePayload(), ForwardDragToWindow); };
    move(50, 50);
    step();
    TakeLog();
  }
};

// The source logs drag 0, 1 and 2 at the press, the move and the release. A refusing sink sees
// only the dragdrop 1 query and no drop, the payload is deleted, and the capture ends.
TEST_F(DragDrop, RefusingTargetShowsTheForbiddenCursorAndGetsNoDrop) {
  sink->acceptDrop = 0;
  press();
  step();
  move(250, 50);
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorDropRefused);
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"source:press0", "source:drag 0 50,50", "source:leave",
                                                 "source:drag 1 250,50", "sink:dragdrop 1 250,50",
                                                 "source:drag 2 250,50",
                                                 "payload:deleted"}));
  EXPECT_EQ(GetCaptureWindow(), nullptr);
}

// An accepting sink gets dragdrop 0 after its query, before the source's drag 2 and the payload's
// deletion.
TEST_F(DragDrop, AcceptingTargetGetsTheDropThenThePayloadIsDeleted) {
  sink->acceptDrop = 1;
  press();
  step();
  move(250, 50);
  step();
  EXPECT_EQ(GetLastCursorShape(), kCursorDropAccepted);
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"source:press0", "source:drag 0 50,50", "source:leave",
                                                 "source:drag 1 250,50", "sink:dragdrop 1 250,50",
                                                 "sink:dragdrop 0 250,50",
                                                 "source:drag 2 250,50", "payload:deleted"}));
}

// During the drag, a key, a char, a wheel turn and a second button's press all vanish. Only the
// release ends the drag.
TEST_F(DragDrop, KeysCharsAndWheelAreSwallowedDuringADrag) {
  sink->addFlags(kWinFocusable);
  sink->setFocus();
  press();
  step();
  TakeLog();
  key(65);
  PostCharEvent('a', 1);
  PostWheelEvent(2);
  press(1);
  step();
  EXPECT_TRUE(TakeLog().empty());
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"source:drag 2 50,50", "payload:deleted"}));
}

// The refused beginDragDrop deletes the payload it was given at once. The live payload stays until
// the real release.
TEST_F(DragDrop, ASecondCaptureIsRefusedWithoutALeak) {
  press();
  step();
  TakeLog();
  EXPECT_FALSE(sink->captureMouse(ForwardDragToWindow));
  EXPECT_FALSE(sink->beginDragDrop(new ProbePayload(), ForwardDragToWindow));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"payload:deleted"}));  // the refused one, not the live one
  EXPECT_EQ(GetCaptureWindow(), source);
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"source:drag 2 50,50", "payload:deleted"}));
}

// The painter is called to measure and writes {-5,-5,5,5}. After a move, at least one dirty area
// is queued for it. RenderFrame first clears the start-up redraw, so that area comes from the
// move.
TEST_F(DragDrop, FeedbackPainterIsMeasuredAndItsAreaInvalidated) {
  RegisterDragFeedback(0, [](Rect* out, Point, Window::DragDropData*) {
    if (out) *out = Rect{-5, -5, 5, 5};
  });
  RenderFrame();  // consume the start-up full redraw
  press();
  step();
  EXPECT_EQ(TheWindowSystem().feedbackRect, (Rect{-5, -5, 5, 5}));
  move(60, 50);
  DrainEvents();
  ASSERT_GE(TheWindowSystem().dirtyCount, 1);
  release();
  step();
}

// With a single top-level window, F11 changes neither the order nor the focus. With two, the
// focused second goes to the back and only gets the focus.
TEST_F(FocusCapture, F11CyclesTopLevelWindowsOnlyWhenThereIsAnother) {
  ProbeWindow* only = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "only");
  only->setFocus();
  tap(kKeyF11);
  step();
  EXPECT_EQ(GetLayer(0)->firstChild(), only);
  EXPECT_EQ(TheWindowSystem().focus, only);
  ProbeWindow* second = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "second");
  second->setFocus();
  tap(kKeyF11);
  step();
  EXPECT_EQ(GetLayer(0)->firstChild(), only);
  EXPECT_EQ(GetLayer(0)->lastChild(), second);
  EXPECT_EQ(TheWindowSystem().focus, only);
}

// F10 is ignored inside the box's modal loop and while the box holds the capture. Releasing the
// button ends the capture, and after that F10 shows the overview.
TEST_F(FocusCapture, F10DoesNothingUnderAModalLoopOrACapture) {
  ProbeWindow* box = new ProbeWindow(kWinVisible, nullptr, "box");
  script.push_back([] { PostKeyEvent(kKeyF10, 1); });
  script.push_back([box] { box->endModal(0); });
  box->runModal(5, nullptr);
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysOverviewShown);
  ASSERT_TRUE(box->captureMouse(nullptr));
  tap(kKeyF10);
  step();
  EXPECT_FALSE(TheWindowSystem().systemFlags & kSysOverviewShown);
  move(0, 0);
  release();
  step();
  tap(kKeyF10);
  step();
  EXPECT_TRUE(TheWindowSystem().systemFlags & kSysOverviewShown);
}

// The held Ctrl is logged as 120, its folded code. Both function keys are still logged at w after
// toggling overlay and dirtyDisplay.
TEST_F(FocusCapture, CtrlF1AndCtrlF2ToggleTheDebugDisplaysAndPassTheKeyOn) {
  ProbeWindow* w = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "w");
  w->setFocus();
  TakeLog();
  key(kKeyLeftCtrl, 1);
  key(98, 1);
  key(99, 1);
  step();
  EXPECT_TRUE(TheWindowSystem().overlay);
  EXPECT_TRUE(TheWindowSystem().dirtyDisplay);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w:key 120 down", "w:key 98 down", "w:key 99 down"}));
  (void)kKeyLeftAlt;
}

// The request goes to top, the top-level ancestor of the focused inner window. Adding Alt makes it
// 2, and a drawn step clears it to 0.
TEST_F(FocusCapture, CtrlF12RequestsAScreenshotOfTheTopLevelWindow) {
  Window* top = new Window(kWinVisible, nullptr);
  ProbeWindow* inner = new ProbeWindow(kWinVisible | kWinFocusable, top, "inner");
  inner->setFocus();
  // Drained only: the next drawn frame takes the screenshot and clears it.
  key(kKeyLeftCtrl, 1);
  tap(109);
  DrainEvents();
  EXPECT_EQ(top->screenshotRequest(), 1);
  key(kKeyLeftAlt, 1);
  tap(109);
  DrainEvents();
  EXPECT_EQ(top->screenshotRequest(), 2);
  step();
  EXPECT_EQ(top->screenshotRequest(), 0);
}

TEST_F(FocusCapture, RelativeMouseModeReportsOffsetsFromTheCentre) {
  // The lambdas must be captureless to become platform hooks, so the state they touch is static.
  static std::vector<Point> warps;
  static int shown = 1;
  warps.clear();
  ToolkitPlatform hooks = {};
  hooks.getTime = [] { return g_now; };
  hooks.setMousePos = [](int x, int y) { warps.push_back(Point{x, y}); };
  hooks.showCursor = [](int s) { shown = s; };
  SetToolkitPlatform(hooks);
  move(10, 20);
  step();
  ProbeWindow* view = new ProbeWindow(kWinVisible, nullptr, "view");
  view->setBounds(0, 0, 800, 600);
  SetRelativeMouseMode(true);
  EXPECT_EQ(shown, 0);
  move(405, 297);
  step();
  SetRelativeMouseMode(false);
  step();
  EXPECT_EQ(shown, 1);
  // The cursor is warped to the centre when the mode starts and again after the move is read. When
  // the mode ends, it is put back where it was before.
  EXPECT_EQ(warps, (std::vector<Point>{{400, 300}, {400, 300}, {10, 20}}));
  EXPECT_EQ(GetMousePosition(), (Point{10, 20}));
}

}  // namespace

namespace {

// While its delegate editor holds the focus, list reports hasFocus. Pressing on list delivers the
// press and release there without taking the focus.
TEST_F(FocusCapture, APressOnAWindowWhoseDelegateHasTheFocusKeepsIt) {
  ProbeWindow* list = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "list");
  list->setBounds(0, 0, 200, 200);
  ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "editor");
  editor->setBounds(300, 0, 200, 200);
  list->setFocusDelegate(editor);
  editor->setFocus();
  EXPECT_TRUE(list->hasFocus());
  move(50, 50);
  step();
  TakeLog();
  press();
  release();
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"list:press0", "list:release0"}));
  EXPECT_EQ(TheWindowSystem().focus, editor);
}

}  // namespace

namespace {

// The first Ctrl+W closes the editor and deletes it during the drain. For second, which is closed
// but not yet deleted, a repeat Ctrl+W dispatched directly must not ask it again.
TEST_F(FocusCapture, AHeldCloseShortcutAsksTheWindowOnce) {
  ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinTitleBar | kWinCloseBox, nullptr, "editor");
  ProbeWindow* text = new ProbeWindow(kWinVisible | kWinFocusable, editor, "text");
  text->setFocus();
  editor->refuseClose = 0;
  TakeLog();
  key(kKeyLeftCtrl, 1);
  key('W', 1);
  DrainEvents();  // the flush after the event deletes the editor
  EXPECT_EQ(GetLayer(0)->childCount(), 0u);
  // A repeated press on a window that is closing but not yet deleted.
  ProbeWindow* second = new ProbeWindow(kWinVisible | kWinTitleBar | kWinCloseBox, nullptr, "second");
  ProbeWindow* field = new ProbeWindow(kWinVisible | kWinFocusable, second, "field");
  field->setFocus();
  second->close();
  TakeLog();
  Event e = Event::key('W', 1, kModCtrl | kModCtrlAlso | kModRepeat);
  field->dispatchEvent(kEventKey, &e);
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "second:requestClose 1"), 0);
  // Completes the pending deletion of second and its field.
  FlushDeferredDeletions();
}

// A window that names itself as the focus answer keeps the focus. Two windows that name each other
// stop on one of them, with the log kept under 80 entries.
TEST_F(FocusCapture, FocusPassedToItselfOrAroundInACircleStops) {
  ProbeWindow* a = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "a");
  ProbeWindow* b = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "b");
  ProbeWindow* c = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "c");
  c->setFocus();
  a->focusAnswer = a;  // passes the focus to itself: keeps it
  EXPECT_EQ(a->setFocus(), nullptr);
  EXPECT_EQ(TheWindowSystem().focus, a);
  c->setFocus();
  a->focusAnswer = b;  // a and b name each other
  b->focusAnswer = a;
  TakeLog();
  Window* r = a->setFocus();
  EXPECT_TRUE(r == a || r == b);
  Window* f = TheWindowSystem().focus;
  EXPECT_TRUE(f == a || f == b);
  EXPECT_LT(TakeLog().size(), 80u);  // a bounded number of hand-ons
}

}  // namespace
