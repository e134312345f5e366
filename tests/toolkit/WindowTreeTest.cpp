// The window tree: construction and attachment, ordering, closing with
// deferred deletion, destruction scrubbing global references, searches and
// flag notifications.
#include "ToolkitTestSupport.h"

#include <algorithm>

using namespace tk;

namespace {

// Each test runs against the window system the ToolkitTest fixture sets up, and TearDown expects
// that system to still exist, which is why ShutdownDeletesEveryWindow starts it again before
// returning.
class WindowTree : public ToolkitTest {};

// A derived window whose own member is never set by its constructor.
class ZeroProbe : public Window {
 public:
  // Flags 0 and no parent put the window under layer 0, as the first case of
  // ConstructorAttachesByFlags shows.
  ZeroProbe() : Window(0, nullptr) {}
  int untouched[16];
  Window* untouchedPointer;
};

// The test expects members that no constructor sets to read as zero. It then closes and flushes
// the window so that it does not outlive the test.
TEST_F(WindowTree, WindowsComeFromZeroFilledStorage) {
  ZeroProbe* w = new ZeroProbe();
  for (int v : w->untouched) EXPECT_EQ(v, 0);
  EXPECT_EQ(w->untouchedPointer, nullptr);
  w->close();
  FlushDeferredDeletions();
}

TEST_F(WindowTree, ConstructorAttachesByFlags) {
  struct Case {
    uint32_t flags;
    Window* expectedParent;
    uint32_t expectedFlags;
  };
  // The constructor always adds 0x2 (kWinEnabled, per NewWindowIsEnabledAndHasItsMinimumFrame).
  // With no parent, kWinFloating places the window under layer 1, kWinLayer leaves it unattached,
  // and anything else places it under layer 0. For example, kWinVisible | kWinEnabled gives 0x3.
  const Case cases[] = {
      {0, GetLayer(0), 0x2},
      {kWinFloating, GetLayer(1), kWinFloating | 0x2},
      {kWinLayer, nullptr, kWinLayer | 0x2},
      {kWinVisible | kWinEnabled, GetLayer(0), 0x3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Window* w = new Window(c.flags, nullptr);
    EXPECT_EQ(w->parent(), c.expectedParent);
    EXPECT_EQ(w->flags(), c.expectedFlags);
    EXPECT_EQ(w->borderEdges(), 15u);
    // A new child goes in front, so it becomes the first child of its parent.
    if (c.expectedParent) {
      EXPECT_EQ(c.expectedParent->firstChild(), w);
    }
    // A direct delete detaches the window at once, with no deferred close.
    delete w;
  }
}

// The newest child is the first child (front) and the oldest is the last. bringToFront and
// sendToBack reorder the children without changing their count.
TEST_F(WindowTree, SecondChildIsInFrontAndInheritsNothingButTheFont) {
  Window* parent = new Window(kWinVisible, nullptr);
  Window* first = new Window(kWinVisible, parent);
  Window* second = new Window(kWinVisible, parent);
  EXPECT_EQ(parent->firstChild(), second);
  EXPECT_EQ(parent->lastChild(), first);
  EXPECT_EQ(second->nextSibling(), first);
  EXPECT_EQ(first->prevSibling(), second);
  EXPECT_EQ(parent->childCount(), 2u);
  first->bringToFront();
  EXPECT_EQ(parent->firstChild(), first);
  first->sendToBack();
  EXPECT_EQ(parent->lastChild(), first);
  EXPECT_EQ(parent->childCount(), 2u);
  delete parent;
}

// A focusable child becomes the active child of the parent it joins. Moving it clears the old
// parent's active child. After setParent(nullptr) the child is fully unlinked, so deleting a or b
// no longer reaches it and it needs its own delete.
TEST_F(WindowTree, SetParentMovesAndDetaches) {
  Window* a = new Window(kWinVisible, nullptr);
  Window* b = new Window(kWinVisible, nullptr);
  Window* child = new Window(kWinVisible | kWinFocusable, a);
  EXPECT_EQ(a->activeChild(), child);
  child->setParent(b);
  EXPECT_EQ(a->childCount(), 0u);
  EXPECT_EQ(a->activeChild(), nullptr);
  EXPECT_EQ(b->firstChild(), child);
  EXPECT_EQ(b->activeChild(), child);
  child->setParent(nullptr);
  EXPECT_EQ(b->childCount(), 0u);
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->nextSibling(), nullptr);
  delete child;
  delete a;
  delete b;
}

TEST_F(WindowTree, LayerWindowsAndTopLevelWalk) {
  // The root, GetLayer(-1), holds layer 1 in front of layer 0. Only indices -1 to 1 exist, so
  // GetLayer(2) returns null.
  EXPECT_EQ(GetLayer(-1)->firstChild(), GetLayer(1));
  EXPECT_EQ(GetLayer(-1)->lastChild(), GetLayer(0));
  EXPECT_EQ(GetLayer(2), nullptr);
  Window* top = new Window(kWinVisible, nullptr);
  Window* inner = new Window(kWinVisible, top);
  Window* leaf = new Window(kWinVisible, inner);
  // topLevelWindow walks up to the ancestor just below a layer. A window attached directly to a
  // layer returns itself.
  EXPECT_EQ(leaf->topLevelWindow(), top);
  EXPECT_EQ(top->topLevelWindow(), top);
  GetLayer(0)->bringToFront();  // layer windows never move
  EXPECT_EQ(GetLayer(-1)->firstChild(), GetLayer(1));
  delete top;
}

// A second close on an already closing window is ignored, so the window is queued and logs "close"
// only once. It keeps its parent until step() flushes the deferred list.
TEST_F(WindowTree, CloseTwiceQueuesOnceAndDeletesAtTheFlush) {
  ProbeWindow* w = new ProbeWindow(kWinVisible, nullptr, "w");
  w->close();
  w->close();
  EXPECT_EQ(TheWindowSystem().deferred.size(), 1u);
  EXPECT_EQ(w->state(), kStateClosing);
  EXPECT_EQ(w->parent(), GetLayer(0));  // still in the tree until the flush
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w:close", "w:deleted"}));
  EXPECT_TRUE(TheWindowSystem().deferred.empty());
}

// The flush takes the last closed window first, so b is deleted before a. The c that a's destroy
// hook closes mid-flush is deleted in that same flush rather than waiting for the next one.
TEST_F(WindowTree, WindowsClosedDuringAFlushGoInTheSameFlushLastClosedFirst) {
  ProbeWindow* a = new ProbeWindow(kWinVisible, nullptr, "a");
  ProbeWindow* b = new ProbeWindow(kWinVisible, nullptr, "b");
  ProbeWindow* c = new ProbeWindow(kWinVisible, nullptr, "c");
  a->onDestroy = [c] { c->close(); };
  a->close();
  b->close();
  TakeLog();
  FlushDeferredDeletions();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"b:deleted", "a:deleted", "c:close", "c:deleted"}));
}

TEST_F(WindowTree, ChildThenParentClosedInOneHandlerAreDeletedOnce) {
  ProbeWindow* parent = new ProbeWindow(kWinVisible, nullptr, "parent");
  ProbeWindow* child = new ProbeWindow(kWinVisible, parent, "child");
  ProbeWindow* grandchild = new ProbeWindow(kWinVisible, child, "grandchild");
  grandchild->close();
  child->close();
  parent->close();
  TakeLog();
  FlushDeferredDeletions();
  // Parent first (last closed); its destructor deletes the closed child and
  // grandchild, which leave the deferred list; nothing is deleted twice.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"parent:deleted", "child:deleted", "grandchild:deleted"}));
  // An empty list proves that the child and grandchild were removed from it when the parent's
  // destructor deleted them.
  EXPECT_TRUE(TheWindowSystem().deferred.empty());
}

// closeChildren detaches the children immediately (count 0). It closes them front to back ("two"
// is in front), and the flush then deletes them last closed first.
TEST_F(WindowTree, CloseChildrenDetachesAndQueuesEveryChild) {
  ProbeWindow* parent = new ProbeWindow(kWinVisible, nullptr, "parent");
  new ProbeWindow(kWinVisible, parent, "one");
  new ProbeWindow(kWinVisible, parent, "two");
  TakeLog();
  parent->closeChildren();
  EXPECT_EQ(parent->childCount(), 0u);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"two:close", "one:close"}));
  FlushDeferredDeletions();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"one:deleted", "two:deleted"}));
  delete parent;
}

// "hidden" is focusable but not visible, so it is passed over. The focus goes to "back", and the
// log shows that the focus hand-off happens after the derived destructor of "front" has run.
TEST_F(WindowTree, DeletingTheFrontWindowFocusesTheNextVisibleOneBehind) {
  ProbeWindow* back = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "back");
  ProbeWindow* hidden = new ProbeWindow(kWinFocusable, nullptr, "hidden");
  ProbeWindow* front = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "front");
  front->setFocus();
  ASSERT_EQ(TheWindowSystem().focus, front);
  TakeLog();
  delete front;
  EXPECT_EQ(GetLayer(0)->firstChild(), back);
  EXPECT_EQ(TheWindowSystem().focus, back);
  // The derived part is gone before the base hands the focus on.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"front:deleted", "back:gained 0"}));
  (void)hidden;
}

// Deleting b joins its neighbours: c, in front, now links directly to a.
TEST_F(WindowTree, DeletingAWindowFurtherBackKeepsTheOrder) {
  Window* a = new Window(kWinVisible, nullptr);
  Window* b = new Window(kWinVisible, nullptr);
  Window* c = new Window(kWinVisible, nullptr);
  delete b;
  EXPECT_EQ(GetLayer(0)->firstChild(), c);
  EXPECT_EQ(c->nextSibling(), a);
}

// Hiding the window that holds the focus takes it out of the front slot and gives the focus to the
// next visible window behind it.
TEST_F(WindowTree, HidingTheFrontWindowFocusesTheNextVisibleOne) {
  ProbeWindow* back = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "back");
  ProbeWindow* front = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "front");
  front->setFocus();
  front->setVisible(false);
  EXPECT_EQ(GetLayer(0)->firstChild(), back);
  EXPECT_EQ(TheWindowSystem().focus, back);
}

// Hiding a window that does not hold the keyboard (a pane of another
// window) hands nothing on: the focus stays where the user left it.
TEST_F(WindowTree, HidingAWindowWithoutTheFocusLeavesTheFocusWhereItIs) {
  ProbeWindow* other = new ProbeWindow(kWinFocusable, nullptr, "other");  // hidden
  ProbeWindow* list = new ProbeWindow(kWinVisible | kWinFocusable, other, "list");
  ProbeWindow* pane = new ProbeWindow(kWinVisible | kWinFocusable, other, "pane");
  ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "editor");
  editor->setFocus();
  // The pane and its hidden parent never held the focus, so the focus stays on the editor.
  pane->setVisible(false);
  EXPECT_EQ(TheWindowSystem().focus, editor);
  ProbeWindow* front = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "front");
  // A visible window that never took the focus hands nothing on when it is hidden.
  front->setVisible(false);
  EXPECT_EQ(TheWindowSystem().focus, editor);
  (void)list;
}

// The test makes a the target of every global reference: hover, focus, menu bar, drag with its
// capture, a modal stack entry, an event handler and a two-window tab ring. It then checks that
// deleting a scrubs each reference.
TEST_F(WindowTree, DestroyedWindowLeavesNoGlobalPointerBehind) {
  WindowSystem& s = TheWindowSystem();
  ProbeWindow* a = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "a");
  ProbeWindow* b = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "b");
  a->setBounds(0, 0, 100, 100);
  b->setBounds(200, 0, 300, 100);
  a->setTabNext(b);
  b->setTabNext(a);
  // Moving the pointer over a and stepping once makes a the hover window.
  move(50, 50);
  step();
  ASSERT_EQ(s.hover, a);
  a->setFocus();
  a->setAsMenuBar();
  // The drag owns the payload, so deleting a must delete the payload exactly once.
  ASSERT_TRUE(a->beginDragDrop(new ProbePayload(), nullptr));
  s.modalStack.push_back(ModalEntry{a, 5});
  PushEventHandler(ModalFilter);
  TakeLog();
  delete a;
  EXPECT_NE(s.focus, a);
  EXPECT_NE(s.hover, a);
  EXPECT_EQ(s.captureWindow, nullptr);
  EXPECT_EQ(s.menuBar, nullptr);
  EXPECT_EQ(s.modalStack.size(), 1u);
  EXPECT_TRUE(s.handlers.empty());
  // a and b formed a two-window tab ring, so removing a leaves b linked to itself in both
  // directions.
  EXPECT_EQ(b->nextTabWindow(), b);  // the neighbours are joined
  EXPECT_EQ(b->prevTabWindow(), b);
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "payload:deleted"), 1);
}

TEST_F(WindowTree, FindWindowByTextSkipsTheRoot) {
  // The search skips the root even though its text matches. Layer windows are found by their
  // texts, "layer0" and "layer1".
  EXPECT_EQ(FindWindowByText("root", "Window"), nullptr);
  EXPECT_EQ(FindWindowByText("layer0", "Window"), GetLayer(0));
  EXPECT_EQ(FindWindowByText("layer1", "Window"), GetLayer(1));
  ProbeWindow* p = new ProbeWindow(kWinVisible, nullptr, "editor");
  Window* untitled = new Window(kWinVisible, p);
  EXPECT_EQ(FindWindowByText("editor", "ProbeWindow"), p);
  // The class name must match exactly, so "Window" does not find a ProbeWindow. A null text finds
  // a window that has no text.
  EXPECT_EQ(FindWindowByText("editor", "Window"), nullptr);
  EXPECT_EQ(FindWindowByText(nullptr, "Window"), untitled);
  delete p;
}

TEST_F(WindowTree, FlagSettersReportExactlyTheChangedBits) {
  ProbeWindow* w = new ProbeWindow(kWinVisible, nullptr, "w");
  // With logFlags set, each setter logs the changed bits (old XOR new) in hex, and only when they
  // are nonzero. For example, clearing shadow | title bar logs only 8, because the title bar was
  // never set.
  w->logFlags = true;
  TakeLog();
  w->addFlags(kWinVisible);                 // no change
  w->addFlags(kWinShadow | kWinVisible);    // 0x8
  w->clearFlags(kWinShadow | kWinTitleBar); // 0x8
  w->setFlags(kWinVisible | kWinEnabled | kWinFocusable | kWinBackground);  // 0x8080
  w->setEnabled(true);                      // no change
  w->setEnabled(false);                     // 0x2
  w->setVisible(false);                     // 0x1
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w:flags 8", "w:flags 8", "w:flags 8080", "w:flags 2",
                                                 "w:flags 1"}));
  delete w;
}

TEST_F(WindowTree, NewWindowIsEnabledAndHasItsMinimumFrame) {
  Window* w = new Window(kWinVisible | kWinTitleBar | kWinThickBorder, nullptr);
  EXPECT_EQ(w->flags(), kWinVisible | kWinTitleBar | kWinThickBorder | kWinEnabled);
  // The frame starts at the origin with the minimum size that a title bar and thick border give.
  EXPECT_EQ(w->frameRect(), (Rect{0, 0, 8, 30}));
  delete w;
}

TEST_F(WindowTree, SetTextFTruncatesInsteadOfOverflowing) {
  Window* w = new Window(kWinVisible, nullptr);
  std::string longText(3000, 'x');
  // 3000 formatted characters are cut to 1023, and setText(nullptr) then makes getText() return
  // null rather than an empty string.
  w->setTextF("%s", longText.c_str());
  EXPECT_EQ(std::string(w->getText()).size(), 1023u);
  w->setText(nullptr);
  EXPECT_EQ(w->getText(), nullptr);
  delete w;
}

// Shutdown deletes every window, including children and windows in the floating layer. Deletion
// order is not fixed, so the log is sorted before the comparison. Afterwards the layers are gone
// until InitWindowSystem runs again.
TEST_F(WindowTree, ShutdownDeletesEveryWindow) {
  ProbeWindow* a = new ProbeWindow(kWinVisible, nullptr, "a");
  new ProbeWindow(kWinVisible, a, "a1");
  new ProbeWindow(kWinFloating | kWinVisible, nullptr, "float");
  TakeLog();
  ShutdownWindowSystem();
  std::vector<std::string> log = TakeLog();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"a1:deleted", "a:deleted", "float:deleted"}));
  EXPECT_EQ(GetLayer(0), nullptr);
  InitWindowSystem();  // for TearDown
}

}  // namespace

namespace {

// The has_slots base lets a signal record its connections to this object, and signalCount reports
// how many remain.
class FocusListener : public has_slots<void> {
 public:
  void onLost(FocusCause how) { seen.push_back(how); }
  std::vector<FocusCause> seen;
};

TEST_F(WindowTree, FocusLostIsEmittedBeforeOnFocusLostAndClosingDisconnects) {
  ProbeWindow* a = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "a");
  ProbeWindow* b = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "b");
  FocusListener listener;
  a->focusLost.connect(&listener, &FocusListener::onLost);
  a->setFocus();
  // a loses the focus to b with the Keyboard cause, which the slot receives as its argument.
  b->setFocus(FocusCause::Keyboard);
  EXPECT_EQ(listener.seen, (std::vector<FocusCause>{FocusCause::Keyboard}));
  EXPECT_EQ(listener.signalCount(), 1u);
  a->close();
  FlushDeferredDeletions();
  // Deleting a destroys its focusLost signal, which drops the listener's connection.
  EXPECT_EQ(listener.signalCount(), 0u);  // the signal went with the window
}

TEST_F(WindowTree, ClosingAWindowDisconnectsItAsAReceiver) {
  struct Receiver : ProbeWindow {
    using ProbeWindow::ProbeWindow;
    void onLost(FocusCause) { g_log.push_back("receiver:slot"); }
  };
  ProbeWindow* source = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "source");
  Receiver* receiver = new Receiver(kWinVisible | kWinFocusable, nullptr, "receiver");
  source->focusLost.connect(receiver, &Receiver::onLost);
  source->setFocus();
  // close() drops the connections for which this window is the receiver at once, even though the
  // window stays in the tree until the flush.
  receiver->close();  // still in the tree until the flush, but disconnected
  TakeLog();
  // These focus changes move the focus off source, so focusLost fires while the receiver still
  // exists. The receiver must not be called.
  GetLayer(0)->firstChild()->setFocus();
  Window* other = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "other");
  other->setFocus();
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "receiver:slot"), 0);
}

}  // namespace

namespace {

TEST_F(WindowTree, AHandlerClosingAChildAndThenItsParentDeletesEachOnce) {
  ProbeWindow* editor = new ProbeWindow(kWinVisible, nullptr, "editor");
  editor->setBounds(0, 0, 200, 200);
  ProbeWindow* button = new ProbeWindow(kWinVisible, editor, "button");
  button->setBounds(10, 10, 50, 20);
  // The press handler closes the button and then its parent within a single event.
  button->onPress = [editor](ProbeWindow* self) {
    self->close();
    editor->close();
  };
  move(20, 20);
  press();
  release();  // still queued when the flush runs: reaches nothing
  // The flush deletes the editor first (it was closed last), and the editor's destructor deletes
  // the button. The queued release reaches neither window, and hover falls back to layer 0.
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"editor:leave", "button:move 20,20", "button:press0",
                                                 "button:close", "editor:close", "editor:deleted",
                                                 "button:deleted"}));
  EXPECT_EQ(GetLayer(0)->childCount(), 0u);
  EXPECT_EQ(TheWindowSystem().hover, GetLayer(0));
}

}  // namespace

namespace {

TEST_F(WindowTree, SetParentRefusesTheWindowItselfAndItsDescendants) {
  Window* top = new Window(kWinVisible, nullptr);
  Window* mid = new Window(kWinVisible, top);
  Window* leaf = new Window(kWinVisible, mid);
  // setParent refuses a move onto the window itself or onto any of its descendants, because either
  // would form a cycle. All three calls leave the tree unchanged.
  top->setParent(leaf);
  top->setParent(top);
  mid->setParent(leaf);
  EXPECT_EQ(top->parent(), GetLayer(0));
  EXPECT_EQ(mid->parent(), top);
  EXPECT_EQ(leaf->parent(), mid);
  EXPECT_EQ(top->childCount(), 1u);
  // Moving to an ancestor is allowed, and leaf becomes the first child of top, in front of mid.
  leaf->setParent(top);  // moving up is fine
  EXPECT_EQ(leaf->parent(), top);
  EXPECT_EQ(top->firstChild(), leaf);
  delete top;
}

}  // namespace
