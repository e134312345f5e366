// Menus: box geometry, placement, scripted pop-up sessions, keyboard
// traversal and mnemonics, and the menu bar's modal flow.
#include "WidgetTestSupport.h"

#include "toolkit/Menu.h"

using namespace tk;

namespace {

// Logs the menu's signals with the entry's text.
class MenuProbe : public has_slots<> {
 public:
  // Both slots write to g_log with a fixed prefix, "activated " or "highlighted ", which signalLog
  // later filters on; a null entry is logged as "null" instead of being dereferenced.
  void activated(MenuItem* e) { g_log.push_back(std::string("activated ") + (e ? e->getText() : "null")); }
  void highlighted(MenuItem* e) { g_log.push_back(std::string("highlighted ") + (e ? e->getText() : "null")); }
};

// Each menu test starts over a full-screen focusable window that logs as "beneath", so a click
// that misses a menu has somewhere to land. The log is cleared after setup, so tests see only what
// their menus do.
class MenuTest : public WidgetTest {
 protected:
  MenuProbe probe;
  ProbeWindow* beneath = nullptr;

  void SetUp() override {
    WidgetTest::SetUp();
    beneath = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "beneath");
    beneath->setBounds(0, 0, 800, 600);
    // Drops the lines logged while the window was made, so the first TakeLog in a test holds only
    // menu activity.
    TakeLog();
  }
  // Ids count up from 10, so the first entry answers 10, the second 11 and the third 12; the tests
  // below rely on these ids. Both signals are wired to the probe.
  Menu* makePopup(const std::vector<const char*>& texts) {
    Menu* m = new Menu(false);
    int id = 10;
    // Every entry made here is enabled; tests that need a disabled entry add it afterwards with
    // false as the last argument.
    for (const char* t : texts) m->addItem(t, nullptr, id++, true);
    m->itemActivated.connect(&probe, &MenuProbe::activated);
    m->itemHighlighted.connect(&probe, &MenuProbe::highlighted);
    return m;
  }
  // Keys pressed and released in one pump step each.
  void keys(std::initializer_list<int> codes) {
    // Each key becomes its own scripted step, so n keys need n pump steps. k is captured by value
    // because the lambda outlives the loop.
    for (int k : codes) script.push_back([this, k] { tap(k); });
  }
  // Gives "none" when nothing is highlighted, so tests can compare strings without checking for
  // null first.
  std::string highlightedText(MenuItem* box) {
    return box->highlighted ? box->highlighted->getText() : "none";
  }
  // Takes the whole log but keeps only the probe's lines. rfind(prefix, 0) == 0 tests whether a
  // line starts with the prefix.
  std::vector<std::string> signalLog() {
    std::vector<std::string> out;
    for (const std::string& l : TakeLog())
      if (l.rfind("activated", 0) == 0 || l.rfind("highlighted", 0) == 0) out.push_back(l);
    return out;
  }
};

// Width is 6 px per character plus 36, with 64 as the least, and height is 8 for the border plus
// 16 per row. A separator row is 4 high, so Open, Save, separator and Quit give 8 + 16 + 16 + 4 +
// 16 = 60. Quit's rect starts at y 4 + 16 + 16 + 4 = 40 and ends at x 138 - 4 = 134.
TEST_F(MenuTest, VerticalBoxIsAsWideAsItsWidestEntryAndAsHighAsItsRows) {
  struct Case {
    std::vector<const char*> texts;
    int width, height;
  };
  // 6 px a character; rows lineHeight (12) + 4; border 4.
  const Case cases[] = {
      {{"ab"}, 64, 8 + 16},                              // 12 + 36 < 64
      {{"abcde"}, 66, 8 + 16},                           // 30 + 36
      {{"ab", "abcdefghijklmnopq"}, 138, 8 + 32},        // 102 + 36
  };
  // The trace names each case by its expected width, so a failure shows which case it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Menu* m = makePopup(c.texts);
    EXPECT_EQ(m->frameSize(), (Point{c.width, c.height}));
    m->close();
  }
  Menu* m = makePopup({"Open", "Save"});
  m->addSeparator(nullptr);
  m->addItem("Quit", nullptr, 99, true);
  // The separator's own text counts towards the width (17 characters).
  EXPECT_EQ(m->frameSize(), (Point{138, 8 + 16 + 16 + 4 + 16}));
  EXPECT_EQ(m->entryRect(static_cast<MenuItem*>(m->lastChild())), (Rect{4, 40, 134, 56}));
  // A pop-up is itself a MenuItem: it reports that class and carries the default text "Popup
  // Menu".
  EXPECT_STREQ(m->className(), "MenuItem");
  EXPECT_STREQ(m->getText(), "Popup Menu");
}

// The box goes below and right unless that leaves the 800 x 600 screen. At y 590 a 40-high box
// would reach 630, so it opens upwards from 590 - 40 = 550. At x 790 it opens leftwards from 790 -
// 64 = 726.
TEST_F(MenuTest, PopupOpensOnTheSideWithTheMostRoomFirstOnTies) {
  struct Case {
    Point at;
    Point origin;
  };
  // The menu is 64 x 40 on an 800 x 600 screen.
  const Case cases[] = {
      {{100, 100}, {100, 100}},  // below-right
      {{100, 590}, {100, 550}},  // above-right
      {{790, 100}, {726, 100}},  // below-left
      {{790, 590}, {726, 550}},  // above-left
      {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x * 1000 + c.at.y);
    Menu* m = makePopup({"Open", "Save"});
    Point seen = {};
    // The first step reads the position while the box is shown, and its Escape only highlights the
    // first entry. The Escape queued by keys then ends the pop-up.
    script.push_back([&] {
      seen = m->position();
      EXPECT_TRUE(m->isVisible());
      tap(kKeyEscape);
    });
    keys({kKeyEscape});
    // -1 means the pop-up ended without choosing an entry.
    EXPECT_EQ(m->popup(c.at), -1);
    EXPECT_EQ(seen, c.origin);
    EXPECT_FALSE(m->isVisible());
    m->close();
    // Drops any leftover steps and pumps once more, so the closed box is dealt with before the
    // next case opens a new one.
    script.clear();
    step();
  }
}

// On a fresh pop-up with nothing highlighted, the first Escape highlights "Open" and the second
// returns -1. Neither Escape emits a signal.
TEST_F(MenuTest, FirstEscapeOnlyHighlightsThenTheSecondEndsWithMinusOne) {
  Menu* m = makePopup({"Open", "Save"});
  script.push_back([&] { tap(kKeyEscape); });
  script.push_back([&] {
    EXPECT_EQ(highlightedText(m), "Open");
    tap(kKeyEscape);
  });
  EXPECT_EQ(m->popup(Point{100, 100}), -1);
  EXPECT_EQ(signalLog(), std::vector<std::string>{});
}

TEST_F(MenuTest, ArrowsAndEnterChooseAnEntryById) {
  Menu* m = makePopup({"Open", "Save", "Close"});
  m->addItem("Gone", nullptr, 50, false);
  // The arrow keys themselves log nothing. Only the final choice logs "highlighted Close", no
  // "activated" line follows, and the id comes back as popup's return value.
  keys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyUp, kKeyEnter});
  // Down: Open (rule of a fresh pop-up), Save, Close, wraps past the
  // disabled entry to Open; Up wraps back to Close.
  EXPECT_EQ(m->popup(Point{100, 100}), 12);
  EXPECT_EQ(signalLog(), (std::vector<std::string>{"highlighted Close"}));
}

// Rows are 16 high from y 104, so y 140 hits the disabled "Off" (136..152). That click neither
// ends the pop-up nor beeps. y 125 hits "Save" (120..136), and its id 11 is returned.
TEST_F(MenuTest, AClickOnAnEntryChoosesItAndAClickOnADisabledOneDoesNothing) {
  Menu* m = makePopup({"Open", "Save"});
  m->addItem("Off", nullptr, 70, false);
  // At (100, 100): rows at y 104, 120, 136.
  script.push_back([&] {
    move(120, 140);
    press();
    release();
  });
  script.push_back([&] {
    EXPECT_TRUE(m->isVisible());
    move(120, 125);
    press();
    release();
  });
  EXPECT_EQ(m->popup(Point{100, 100}), 11);
  EXPECT_EQ(GetBeepCount(), 0);
}

// (400, 400) is outside the box at (100, 100). The pop-up ends with -1 and the same press and
// release still reach the window beneath. The two extra steps let those events arrive before the
// log is read.
TEST_F(MenuTest, AClickOutsideEndsThePopupAndStillReachesTheWindowBeneath) {
  Menu* m = makePopup({"Open", "Save"});
  script.push_back([&] {
    move(400, 400);
    press();
    release();
  });
  script.push_back([] {});
  EXPECT_EQ(m->popup(Point{100, 100}), -1);
  step();
  step();
  const std::vector<std::string> log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "beneath:press0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "beneath:release0"), log.end());
  EXPECT_EQ(GetBeepCount(), 0);
}

// With no enabled entry there is nothing to highlight, yet Escape still ends the pop-up within two
// pump calls rather than leaving the loop waiting.
TEST_F(MenuTest, APopupWithoutAnyChoosableEntryStillEndsOnEscape) {
  Menu* m = new Menu(false);
  m->addItem("Nothing here", nullptr, 1, false);
  keys({kKeyEscape});
  EXPECT_EQ(m->popup(Point{100, 100}), -1);
  EXPECT_LE(pumpCalls, 2);
}

// The close happens from inside popup's own loop. popup still returns -1, and the modal stack
// shrinks back to its one base entry.
TEST_F(MenuTest, APopupClosedBySomeoneElseWhileItRunsReturnsMinusOne) {
  Menu* m = makePopup({"Open", "Save"});
  script.push_back([&] { m->close(); });  // deleted after this step, inside the loop
  script.push_back([] { g_log.push_back("still running"); });
  EXPECT_EQ(m->popup(Point{100, 100}), -1);
  step();
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
}

// Letter matching ignores case. The first 'c' highlights Copy, 'C' moves on to Cut, and the next
// 'c' wraps back to Copy. 'x' and '1' match nothing, so each beeps once (two beeps) and leaves
// Copy highlighted, which Enter then chooses (id 10).
TEST_F(MenuTest, TypingALetterTwiceCyclesAndAMissBeeps) {
  Menu* m = makePopup({"Copy", "Paste", "Cut"});
  std::vector<std::string> seen;
  for (int ch : {'c', 'C', 'c'}) {
    script.push_back([this, ch] { PostCharEvent(ch, 1); });
    script.push_back([&] { seen.push_back(highlightedText(m)); });
  }
  script.push_back([this] {
    PostCharEvent('x', 1);
    PostCharEvent('1', 1);
  });
  script.push_back([&] {
    EXPECT_EQ(GetBeepCount(), 2);
    seen.push_back(highlightedText(m));
    tap(kKeyEnter);
  });
  EXPECT_EQ(m->popup(Point{100, 100}), 10);
  EXPECT_EQ(seen, (std::vector<std::string>{"Copy", "Cut", "Copy", "Copy"}));
}

// The first case puts the submenu's left edge at 52, 8 px inside More's right edge at 60. At x 700
// that would reach 700 + 52 + 64 = 816 > 800, so the box opens leftwards and its right edge lands
// on More's left at 4. At y 560, 560 + 4 + 56 = 620 > 600, so it opens upwards with its bottom at
// 20.
TEST_F(MenuTest, SubmenusOpenToTheLeftAtTheRightEdgeAndUpwardAtTheBottom) {
  struct Case {
    const char* what;
    Point at;
    Point subOrigin;  // relative to the pop-up's frame
  };
  // Pop-up 64 x 40 (entries "More" with 3 sub-entries, "Last"); the
  // submenu box is 64 x 56; "More" spans x 4..60, y 4..20.
  const Case cases[] = {
      {"room everywhere: right and down", {100, 100}, {52, 4}},
      {"at the right edge: left and down", {700, 100}, {4 - 64, 4}},  // right = R + 8 - B
      {"at the bottom: right and up, bottom 16 below the entry's top", {100, 560}, {52, 20 - 56}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu* m = makePopup({"More", "Last"});
    MenuItem* more = static_cast<MenuItem*>(m->firstChild());
    // Giving More as the parent puts A, B and C in More's own box rather than in the pop-up. They
    // all share id 1.
    for (const char* t : {"A", "B", "C"}) m->addItem(t, more, 1, true);
    // Down highlights More, Right opens its box with A highlighted, and Left closes it again.
    script.push_back([&] { tap(kKeyDown); });
    script.push_back([&] { tap(kKeyRight); });
    script.push_back([&] {
      EXPECT_EQ(m->openItem, more);
      EXPECT_TRUE(more->isVisible());
      EXPECT_EQ(highlightedText(more), "A");
      EXPECT_EQ(more->position(), c.subOrigin);
      tap(kKeyLeft);
    });
    script.push_back([&] {
      // The box closes and its entry stays highlighted in the pop-up.
      EXPECT_EQ(m->openItem, nullptr);
      EXPECT_FALSE(more->isVisible());
      EXPECT_EQ(highlightedText(m), "More");
      tap(kKeyEscape);
    });
    keys({kKeyEscape});
    EXPECT_EQ(m->popup(c.at), -1);
    m->close();
    script.clear();
    step();
  }
}

// The bar has three entries, each with a submenu: File holds New and Open (ids 100, 101), Edit
// holds Undo, View holds Zoom. The bar is shown and installed as the menu bar, its signals go to
// the probe, and the log is cleared.
class MenuBarTest : public MenuTest {
 protected:
  Menu* bar = nullptr;
  MenuItem* file = nullptr;
  MenuItem* edit = nullptr;
  MenuItem* view = nullptr;

  void SetUp() override {
    MenuTest::SetUp();
    // true builds a bar, one row spanning the screen, whereas the pop-ups above pass false.
    bar = new Menu(true);
    file = bar->addItem("File", nullptr, 1, true);
    edit = bar->addItem("Edit", nullptr, 2, true);
    view = bar->addItem("View", nullptr, 3, true);
    bar->addItem("New", file, 100, true);
    bar->addItem("Open", file, 101, true);
    bar->addItem("Undo", edit, 200, true);
    bar->addItem("Zoom", view, 300, true);
    bar->setVisible(true);
    bar->setAsMenuBar();
    bar->itemActivated.connect(&probe, &MenuProbe::activated);
    bar->itemHighlighted.connect(&probe, &MenuProbe::highlighted);
    TakeLog();
  }
  // Bar entries: File x 4..40, Edit 40..76, View 76..112, y 4..20.
  void clickAt(int x, int y) {
    move(x, y);
    press();
    release();
  }
};

// 24 = 8 border + 12 line height + 4, and the bar takes the full 800 px screen width. Layer 0 then
// starts below it at y 24. Each four-letter entry is 36 wide.
TEST_F(MenuBarTest, TheBarSpansTheScreenOneRowHigh) {
  EXPECT_EQ(bar->frameSize(), (Point{800, 8 + 12 + 4}));
  EXPECT_EQ(bar->entryRect(edit), (Rect{40, 4, 76, 20}));
  EXPECT_EQ(TheWindowSystem().layer0->frameRect().top, 24);
}

// Clicking File makes the bar modal and opens File's box at (4, 20), under the entry and below the
// bar's row. Moving over Edit swaps the open box, and clicking Edit again closes it without
// "activated". Each entry appears twice in the log.
TEST_F(MenuBarTest, ClickOpensMoveSwitchesAndClickingTheOpenEntryClosesWithoutActivating) {
  script.push_back([&] {
    EXPECT_TRUE(bar->isModal(true));
    EXPECT_EQ(bar->openItem, file);
    EXPECT_EQ(file->position(), (Point{4, 20}));
    move(50, 10);
  });
  script.push_back([&] {
    EXPECT_EQ(bar->openItem, edit);
    EXPECT_FALSE(file->isVisible());
    clickAt(50, 10);
  });
  clickAt(10, 10);
  step();
  EXPECT_FALSE(bar->isModal(false));
  EXPECT_EQ(bar->openItem, nullptr);
  EXPECT_EQ(signalLog(), (std::vector<std::string>{"highlighted File", "highlighted File", "highlighted Edit",
                                                   "highlighted Edit"}));
}

// File's box starts at y 20, so after its 4 px border "New" spans 24..40 and "Open" 40..56. The
// click at y 45 picks Open, which emits itemActivated and leaves no box open.
TEST_F(MenuBarTest, ChoosingALeafInAnOpenSubmenuEmitsItemActivated) {
  // File's box sits at (4, 20): "Open" at screen y 40..56.
  script.push_back([&] { clickAt(20, 45); });
  clickAt(10, 10);
  step();
  const std::vector<std::string> log = signalLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "activated Open");
  EXPECT_EQ(bar->openItem, nullptr);
}

// The bar is closed from inside its own submenu loop, and the pointer is nulled so nothing later
// in the test touches it. The window system forgets the bar, the modal stack is back to one, and
// nothing is activated.
TEST_F(MenuBarTest, TheBarClosedWhileASubmenuRunsEndsItsLoopWithoutActivating) {
  script.push_back([&] {
    EXPECT_TRUE(bar->isModal(true));
    bar->close();
    bar = nullptr;
  });
  script.push_back([] { g_log.push_back("still running"); });
  clickAt(10, 10);
  step();
  EXPECT_EQ(TheWindowSystem().menuBar, nullptr);
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
  for (const std::string& l : signalLog()) EXPECT_EQ(l.rfind("activated", 0), std::string::npos) << l;
}

TEST_F(MenuBarTest, KeyboardTraversalWrapsAlongTheBar) {
  std::vector<std::string> opened;
  // Each record is "open entry/highlighted row", or "none/-" when no box is open.
  auto record = [&] {
    opened.push_back(std::string(bar->openItem ? bar->openItem->getText() : "none") + "/" +
                     (bar->openItem ? highlightedText(bar->openItem) : "-"));
  };
  script.push_back([&] { tap(kKeyDown); });  // already open: highlights "New"
  script.push_back(record);
  script.push_back([&] { tap(kKeyRight); });  // a leaf: the next bar entry opens
  script.push_back(record);
  script.push_back([&] { tap(kKeyRight); });
  script.push_back(record);
  script.push_back([&] { tap(kKeyRight); });  // wraps from View to File
  script.push_back(record);
  script.push_back([&] { tap(kKeyLeft); });   // back under the bar: the previous entry, wrapping
  script.push_back(record);
  script.push_back([&] { tap(kKeyEscape); });
  clickAt(10, 10);
  step();
  EXPECT_EQ(opened, (std::vector<std::string>{"File/New", "Edit/Undo", "View/Zoom", "File/New", "View/Zoom"}));
  EXPECT_FALSE(bar->isModal(false));
}

// A bar whose only entry has no submenu replaces the fixture's bar, which is hidden. Hovering
// without a press highlights Help, a click activates it at once, and moving away clears the
// highlight.
TEST_F(MenuBarTest, IdleHoverHighlightsAndALeafOnTheBarActivatesAtOnce) {
  Menu* flat = new Menu(true);
  flat->addItem("Help", nullptr, 9, true);
  flat->itemActivated.connect(&probe, &MenuProbe::activated);
  flat->setVisible(true);
  bar->setVisible(false);
  flat->setAsMenuBar();
  move(10, 10);
  step();
  EXPECT_EQ(highlightedText(flat), "Help");
  clickAt(10, 10);
  step();
  EXPECT_EQ(signalLog(), (std::vector<std::string>{"activated Help"}));
  move(300, 300);
  step();
  EXPECT_EQ(highlightedText(flat), "none");
}

// A quit request while File's box is open ends the bar's loop and closes the box without a beep.
TEST_F(MenuBarTest, AQuitRequestWhileASubmenuIsOpenEndsTheBarsLoop) {
  script.push_back([] { PostQuitEvent(); });
  clickAt(10, 10);
  EXPECT_FALSE(bar->isModal(false));
  EXPECT_EQ(bar->openItem, nullptr);
  EXPECT_EQ(GetBeepCount(), 0);
}

// look() describes only the pop-up's own rows: More, Off and the separator. "Sub" belongs to
// More's box, and lastChild is still Off. The text rect is inset 4 from the entry and 2 from the
// row. The 5 x 9 arrow sits 2 px from the right edge and is centred in the 16-high row (top 4 + 3
// = 7). The separator row starts at 4 + 16 + 16 = 36 and reaches one pixel beyond the entries on
// each side.
TEST_F(MenuTest, LookMarksTheHighlightGreyTextArrowsAndSeparators) {
  Menu* m = makePopup({"More", "Off"});
  MenuItem* more = static_cast<MenuItem*>(m->firstChild());
  m->addItem("Sub", more, 1, true);
  static_cast<MenuItem*>(m->lastChild())->setEnabled(false);
  m->addSeparator(nullptr);
  more->highlight();
  const std::vector<MenuEntryLook> k = m->look();
  ASSERT_EQ(k.size(), 3u);
  EXPECT_TRUE(k[0].highlighted);
  // The separator makes the box 138 wide: entries span x 4..134.
  EXPECT_EQ(k[0].textRect, (Rect{8, 6, 134, 18}));
  EXPECT_EQ(k[0].arrow, (Rect{134 - 2 - 5, 4 + (16 - 9) / 2, 134 - 2, 4 + (16 - 9) / 2 + 9}));
  EXPECT_TRUE(k[1].grey);
  EXPECT_TRUE(geom::IsEmpty(k[1].arrow));
  EXPECT_EQ(k[2].separator, (Rect{3, 36, 135, 40}));
  EXPECT_FALSE(k[2].highlighted);
}

}  // namespace

namespace {

// Rebuilds the "Window" entry's list each time it is named, as the
// application's root menu does.
class WindowList : public has_slots<> {
 public:
  // Only the watched entry is rebuilt. Each child is detached before it is closed, so firstChild
  // moves on to the next child even if close only schedules deletion.
  void named(MenuItem* e) {
    if (e != entry) return;
    while (Window* c = entry->firstChild()) {
      c->setParent(nullptr);
      c->close();
    }
    ++builds;
    // The n-th rebuild adds n entries, ids 500 upwards: one after the first rebuild, two after the
    // second, and so on.
    for (int i = 0; i < builds; ++i) bar->addItem(i == 0 ? "First" : "Another", entry, 500 + i, true);
  }
  Menu* bar = nullptr;
  MenuItem* entry = nullptr;
  int builds = 0;
};

// Each opening names View twice, so the first opening shows 2 entries and the second 4. The box's
// height must match the count at show time: 8 + 16 per row.
TEST_F(MenuBarTest, ItemHighlightedLetsTheOwnerRebuildASubmenuBeforeItOpens) {
  WindowList list;
  list.bar = bar;
  list.entry = view;
  bar->itemHighlighted.connect(&list, &WindowList::named);
  std::vector<uint32_t> counts;
  script.push_back([&] {
    counts.push_back(view->childCount());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->frameHeight(), 8 + 16 * static_cast<int>(view->childCount()));
    tap(kKeyEscape);
  });
  clickAt(80, 10);
  // The extra step and the flush finish the first session and delete the replaced entries. idle
  // then spaces the second click a second apart from the first.
  step();
  step();  // finishes the unwinding
  FlushDeferredDeletions();
  script.push_back([&] {
    counts.push_back(view->childCount());
    tap(kKeyEscape);
  });
  idle(1.0);
  TakeLog();
  clickAt(80, 10);
  step();
  // A click names the entry twice (activated, then opened): two rebuilds
  // per opening, the last one before the box is laid out and shown.
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 4}));
}

}  // namespace

namespace {

// After the resize the bar again spans the whole width, 1024, and keeps its 24 px height.
TEST_F(MenuBarTest, AScreenResizeLaysTheBarOutAgain) {
  ResizeScreen(1024, 768);
  EXPECT_EQ(bar->frameWidth(), 1024);
  EXPECT_EQ(bar->frameHeight(), 24);
}

}  // namespace
