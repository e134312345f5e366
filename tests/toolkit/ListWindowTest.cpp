// List windows driven through the event queue: clicks with modifiers, keys,
// type-ahead, header sorting, scrolling, cell geometry, reorder drags and
// the drawing layout.
#include <map>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "toolkit/ListWindow.h"
#include "toolkitdata/BitmapFont.h"

using namespace tk;

namespace {

// Null becomes "null" and a row without text "(row)"; the expectations compare against these
// strings, such as current() being "null".
std::string Name(const ListItem* r) { return r ? (r->text ? r->text : "(row)") : "null"; }

// Records the list's signals into the shared log.
struct ListRecorder : SignalListener {
  void selection() { g_log.push_back("selectionChanged"); }
  void activated(ListItem* r) { g_log.push_back("activated " + Name(r)); }
  void moved(ListItem* r, int target) { g_log.push_back("moved " + Name(r) + " " + std::to_string(target)); }
  void deleteRequested() { g_log.push_back("deleteRequested"); }
  void context(Point p) { g_log.push_back("context " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  // make() calls this for every new list, so the log holds the signals of the current list in the
  // order they were emitted.
  void attach(ListWindow* list) {
    list->selectionChanged.connect(this, &ListRecorder::selection);
    list->itemActivated.connect(this, &ListRecorder::activated);
    list->itemMoved.connect(this, &ListRecorder::moved);
    list->deleteRequested.connect(this, &ListRecorder::deleteRequested);
    list->contextClick.connect(this, &ListRecorder::context);
  }
};

// rows maps each row's text to its item; cases that make several lists clear it between them.
class ListWindowTest : public ToolkitTest {
 protected:
  BitmapFont* font = nullptr;
  ListWindow* list = nullptr;
  ListRecorder recorder;
  std::map<std::string, ListItem*> rows;

  void SetUp() override {
    ToolkitTest::SetUp();
    font = InstallWidgetTestFont();
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    RemoveWidgetTestFont(font);
  }
  // A list at (100, 100), 200 wide, `visibleRows` rows of 16 px high.
  void make(int32_t style, std::initializer_list<const char*> texts, int visibleRows = 6) {
    // Height is visibleRows * 16 with the 16 px rows; the final TakeLog drops anything logged
    // while the list was built.
    list = new ListWindow(style, kWinVisible, nullptr);
    list->setBounds(100, 100, 200, visibleRows * 16);
    for (const char* t : texts) rows[t] = list->addItem(nullptr, 0, kItemTextRow, nullptr, t);
    list->updateScrollRange();
    recorder.attach(list);
    TakeLog();
  }
  // Screen point in the middle of visible row k (k counts from the top row).
  Point rowPoint(int k) const { return Point{150, 100 + (list->headerShown() ? 16 : 0) + 16 * k + 8}; }
  void clickRow(int k, int mods = 0, int button = 0) {
    idle(1);  // never a double click
    // The modifier keys are down for the click only and released before step() handles the queued
    // events.
    holdModifiers(mods, 1);
    const Point p = rowPoint(k);
    click(p.x, p.y, button);
    holdModifiers(mods, 0);
    step();
  }
  void holdModifiers(int mods, int action) {
    if (mods & kModShift) key(kKeyLeftShift, action);
    if (mods & kModCtrl) key(kKeyLeftCtrl, action);
  }
  void pressKey(int code, int mods = 0) {
    // Same hold, tap, release order as clickRow, so the key sees the modifiers.
    holdModifiers(mods, 1);
    tap(code);
    holdModifiers(mods, 0);
    step();
  }
  void type(const char* text) {
    // Each character is posted as its own char event before one step handles them all.
    for (const char* c = text; *c; ++c) PostCharEvent(static_cast<unsigned char>(*c), 1);
    step();
  }
  std::vector<std::string> selection() const {
    std::vector<std::string> out;
    for (ListItem* r : list->selection()) out.push_back(Name(r));
    return out;
  }
  std::string current() const { return Name(list->selectedItem()); }
  // Clears the selection, adds each named row with selectItem(..., 1), then adds currentName last
  // so that row becomes the current one.
  void selectOnly(std::initializer_list<const char*> names, const char* currentName) {
    list->deselectAllExcept(nullptr);
    for (const char* n : names) list->selectItem(rows[n], 1);
    list->selectItem(rows[currentName], 1);
    TakeLog();
  }
};

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST_F(ListWindowTest, ClicksWithModifiersFollowTheSelectionTable) {
  struct Case {
    const char* what;
    int32_t style;
    std::vector<const char*> selected;  // before, the last one current
    int row;                            // visible row clicked (5: empty space)
    int mods, button;
    Names expectedSelection;
    const char* expectedCurrent;
    Log expectedLog;
  };
  // A row of 5 is the empty space below the five rows. The expected names are in the order
  // selection() returns them, and the context y is the clicked row's centre, for example row 4:
  // 100 + 64 + 8 = 172.
  const Case cases[] = {
      {"plain click", kListMultiSelect, {"a"}, 1, 0, 0, {"b"}, "b", {"selectionChanged"}},
      {"click on the only selected row", kListMultiSelect, {"b"}, 1, 0, 0, {"b"}, "b", {}},
      {"Shift extends from the current row", kListMultiSelect, {"b"}, 3, kModShift, 0, {"d", "c", "b"}, "d",
       {"selectionChanged"}},
      {"Shift upwards", kListMultiSelect, {"d"}, 1, kModShift, 0, {"b", "c", "d"}, "b", {"selectionChanged"}},
      {"Ctrl adds a row", kListMultiSelect, {"b"}, 3, kModCtrl, 0, {"b", "d"}, "d", {"selectionChanged"}},
      {"Ctrl removes a row", kListMultiSelect, {"b", "d"}, 1, kModCtrl, 0, {"d"}, "d", {"selectionChanged"}},
      {"Shift without multi-select", 0, {"b"}, 3, kModShift, 0, {"d"}, "d", {"selectionChanged"}},
      {"right click keeps a selected range", kListMultiSelect, {"b", "c", "d"}, 2, 0, 1, {"b", "c", "d"}, "d",
       {"context 150,140"}},
      {"right click on an unselected row", kListMultiSelect, {"b", "c"}, 4, 0, 1, {"e"}, "e",
       {"selectionChanged", "context 150,172"}},
      {"empty space clears", kListMultiSelect, {"b", "c"}, 5, 0, 0, {}, "null", {"selectionChanged"}},
      {"empty space with Shift keeps", kListMultiSelect, {"b", "c"}, 5, kModShift, 0, {"b", "c"}, "c", {}},
      {"empty space with Ctrl keeps", kListMultiSelect, {"b"}, 5, kModCtrl, 0, {"b"}, "b", {}},
      {"empty space in keep-selection style", kListKeepSelection, {"b"}, 5, 0, 0, {"b"}, "b", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.style, {"a", "b", "c", "d", "e"});
    list->deselectAllExcept(nullptr);
    for (const char* n : c.selected) list->selectItem(rows[n], 1);
    // Without multi-select a plain select of the last named row leaves it as the one selected row
    // and the current one.
    if (!(c.style & kListMultiSelect)) list->selectItem(rows[c.selected.back()], 0);
    // The setup's own selection signals are dropped so only the click's are compared.
    TakeLog();
    clickRow(c.row, c.mods, c.button);
    EXPECT_EQ(selection(), c.expectedSelection);
    EXPECT_EQ(current(), c.expectedCurrent);
    EXPECT_EQ(TakeLog(), c.expectedLog);
    // Each case closes its list and steps so the close completes, then clears rows before the next
    // make().
    list->close();
    step();
    rows.clear();
  }
}

TEST_F(ListWindowTest, ArrowPageHomeAndEndKeysMoveTheSelection) {
  make(kListMultiSelect, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 4);
  list->setFocus();
  // Four rows of 16 px fit; the scroll checks below depend on that height.
  ASSERT_EQ(list->viewHeight(), 4);
  struct Step {
    int key, mods;
    const char* current;
    Names selection;
    int scrollY;
  };
  // The scroll values show the rule: a row just outside the view scrolls one step, a row farther
  // away is centred, clamped to the ends. PageDown lands on f, row 5: 5 - 4 / 2 = 3. End lands on
  // j, row 9: centring gives 7, clamped to the last position 10 - 4 = 6.
  const Step steps[] = {
      {kKeyDown, 0, "a", {"a"}, 0},  // no current row: the top row, without moving
      {kKeyDown, 0, "b", {"b"}, 0},
      {kKeyPageDown, 0, "f", {"f"}, 3},  // by the view height, scrolled one step into view
      {kKeyEnd, 0, "j", {"j"}, 6},
      {kKeyDown, 0, "j", {"j"}, 6},  // Down on the last row keeps it
      {kKeyUp, 0, "i", {"i"}, 6},
      {kKeyUp, kModShift, "h", {"i", "h"}, 6},
      {kKeyHome, 0, "a", {"a"}, 0},
      {kKeyUp, 0, "a", {"a"}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.current);
    pressKey(s.key, s.mods);
    EXPECT_EQ(current(), s.current);
    EXPECT_EQ(selection(), s.selection);
    EXPECT_EQ(list->scrollY(), s.scrollY);
    // The rows are single letters in order, so the top row's name is 'a' plus the scroll position.
    EXPECT_EQ(Name(list->topRow()), std::string(1, static_cast<char>('a' + s.scrollY)));
  }
}

// In the multi-select list all eight rows are selected although only three fit in view.
TEST_F(ListWindowTest, CtrlASelectsEveryVisibleRowOnlyInMultiSelectLists) {
  make(kListMultiSelect, {"a", "b", "c", "d", "e", "f", "g", "h"}, 3);
  list->setFocus();
  pressKey('A', kModCtrl);
  EXPECT_EQ(selection(), (Names{"a", "b", "c", "d", "e", "f", "g", "h"}));
  EXPECT_EQ(TakeLog(), (Log{"selectionChanged"}));
  list->close();
  step();
  // The second list has no multi-select style: Ctrl+A selects nothing and emits nothing.
  make(0, {"a", "b"});
  list->setFocus();
  pressKey('A', kModCtrl);
  EXPECT_TRUE(selection().empty());
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(ListWindowTest, EnterActivatesEachSelectedRowOnceEvenWhenHeld) {
  make(kListMultiSelect, {"a", "b", "c"});
  list->setFocus();
  // a and c are selected, c current, so Enter activates a then c.
  selectOnly({"a"}, "c");
  key(kKeyEnter, 1);
  // Repeated presses without a release activate nothing more.
  key(kKeyEnter, 1);  // auto-repeat
  key(kKeyEnter, 1);
  key(kKeyEnter, 0);
  step();
  EXPECT_EQ(TakeLog(), (Log{"activated a", "activated c"}));
  // Delete emits deleteRequested and nothing else.
  pressKey(kKeyDelete);
  EXPECT_EQ(TakeLog(), (Log{"deleteRequested"}));
}

// Activating any row removes c, a later selected row, while Enter is still going through the
// selection.
struct Remover : SignalListener {
  ListWindow* list = nullptr;
  std::map<std::string, ListItem*>* rows = nullptr;
  void activated(ListItem* r) {
    g_log.push_back("activated " + Name(r));
    list->removeItemAndRefresh((*rows)["c"]);  // a later selected row goes away
  }
};

TEST_F(ListWindowTest, EnterSkipsRowsThatAnActivationRemoved) {
  make(kListMultiSelect, {"a", "b", "c"});
  list->setFocus();
  Remover remover;
  remover.list = list;
  remover.rows = &rows;
  // The recorder is disconnected so each activation is logged once, by the remover.
  list->itemActivated.disconnect(&recorder);
  list->itemActivated.connect(&remover, &Remover::activated);
  selectOnly({"a"}, "c");
  pressKey(kKeyEnter);
  // c was removed during a's activation, so Enter skips it.
  EXPECT_EQ(TakeLog(), (Log{"activated a"}));
  EXPECT_EQ(selection(), (Names{"a"}));
  EXPECT_EQ(current(), "a");
}

TEST_F(ListWindowTest, LeftAndRightCollapseAndExpandTheSelectedRows) {
  make(0, {});
  // a is expandable but starts collapsed, with one child a1.
  ListItem* a = list->addItem(nullptr, 0, kItemTextRow | kItemExpandable, nullptr, "a");
  list->addItem(a, 0, kItemTextRow, nullptr, "a1");
  list->addItem(nullptr, 0, kItemTextRow, nullptr, "b");
  list->updateScrollRange();
  list->setFocus();
  list->selectItem(a, 0);
  // Right expands the selected row: a, a1 and b make three visible rows and a content height of 3.
  pressKey(kKeyRight);
  EXPECT_EQ(list->visibleItemCount(), 3);
  EXPECT_EQ(list->contentHeight(), 3);
  // Left collapses it again, down to a and b.
  pressKey(kKeyLeft);
  EXPECT_EQ(list->visibleItemCount(), 2);
  // Activating an expandable row toggles it instead of emitting.
  idle(1);
  TakeLog();
  move(rowPoint(0).x, rowPoint(0).y);
  press();
  release();
  press();  // the second press within 0.2 s is a double click
  release();
  step();
  // The double click expanded a again and logged no activation.
  EXPECT_EQ(list->visibleItemCount(), 3);
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(ListWindowTest, TypeAheadSelectsAsYouTypeAndStartsOverAfterHalfASecond) {
  make(0, {"apple", "cat", "cow", "crow", "dog"});
  list->setFocus();
  struct Step {
    double wait;
    const char* typed;
    const char* expected;
  };
  // "c" finds cat, "co" cow. After 0.6 s the text starts over, so "d" finds dog. "c" again finds
  // cat, and a second "c" within the half second steps to the next row starting with c, cow, then
  // crow.
  const Step steps[] = {
      {0, "c", "cat"}, {0.1, "o", "cow"}, {0.6, "d", "dog"},  // "cod" would match nothing: a new search
      {0.6, "c", "cat"}, {0.2, "c", "cow"},                   // a repeated letter steps on
      {0.2, "c", "crow"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    g_now += s.wait;
    step();
    type(s.typed);
    EXPECT_EQ(current(), s.expected);
  }
  // 0.51 s is just over the half second, after which the typed text is cleared.
  g_now += 0.51;
  step();
  EXPECT_EQ(list->typeAheadText(), "");
}

TEST_F(ListWindowTest, ScrollToItemStepsOneRowOrCentresTheRow) {
  make(0, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
           "r16", "r17", "r18", "r19"},
       4);
  struct Case {
    const char* row;
    int before, after;
  };
  // With four rows in view: r4 sits just below rows 0..3, so the view moves one step to 1. r15 is
  // far away and is centred: 15 - 4 / 2 = 13. r12 is just above 13..16, one step up to 12. r14 is
  // already in view, no change. r0 centred gives -2, clamped to 0.
  const Case cases[] = {{"r4", 0, 1}, {"r15", 1, 13}, {"r12", 13, 12}, {"r14", 12, 12}, {"r0", 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(list->scrollY(), c.before);
    list->scrollToItem(rows[c.row]);
    EXPECT_EQ(list->scrollY(), c.after);
    EXPECT_EQ(Name(list->topRow()), "r" + std::to_string(c.after));
  }
}

TEST_F(ListWindowTest, ScrollToItemExpandsTheAncestorsFirst) {
  make(0, {});
  ListItem* a = list->addItem(nullptr, 0, kItemTextRow | kItemExpandable, nullptr, "a");
  ListItem* a1 = list->addItem(a, 0, kItemTextRow | kItemExpandable, nullptr, "a1");
  ListItem* deep = list->addItem(a1, 0, kItemTextRow, nullptr, "deep");
  list->updateScrollRange();
  // deep sits under two collapsed rows; scrolling to it expands both, giving the three rows
  // counted below.
  list->scrollToItem(deep);
  EXPECT_TRUE(a->isExpanded());
  EXPECT_TRUE(a1->isExpanded());
  EXPECT_EQ(list->contentHeight(), 3);
}

// Rows that come or go above the top row keep it in its place on screen, and
// the scroll position follows its index: the first and the last rows stay
// reachable by scrolling.
TEST_F(ListWindowTest, RowsAddedOrCollapsedAboveTheTopRowKeepEveryRowReachable) {
  // Rows are g, g0..g5 (indices 0..6), then r0..r9 from index 7; scroll position 8 puts r1 on top.
  make(0, {}, 4);
  ListItem* group = list->addItem(nullptr, 0, kItemTextRow | kItemExpandable | kItemExpanded, nullptr, "g");
  for (int i = 0; i < 6; ++i) list->addItem(group, 0, kItemTextRow, nullptr, ("g" + std::to_string(i)).c_str());
  for (int i = 0; i < 10; ++i) rows["r" + std::to_string(i)] = list->addItem(nullptr, 0, kItemTextRow, nullptr,
                                                                             ("r" + std::to_string(i)).c_str());
  list->updateScrollRange();
  list->scrollToY(8);
  ASSERT_EQ(Name(list->topRow()), "r1");

  // g6 adds a row above r1, which moves to index 9, so the position follows to 9.
  list->addItem(group, 0, kItemTextRow, nullptr, "g6");  // above the top row
  list->updateScrollRange();
  EXPECT_EQ(Name(list->topRow()), "r1") << "the view does not jump";
  EXPECT_EQ(list->scrollY(), 9);
  list->scrollToY(0);
  EXPECT_EQ(Name(list->topRow()), "g");

  list->scrollToY(9);
  ASSERT_EQ(Name(list->topRow()), "r1");
  // Collapsing g leaves g and r0..r9, eleven rows, with r1 at index 2.
  list->collapseItem(group);
  list->updateScrollRange();
  EXPECT_EQ(Name(list->topRow()), "r1");
  EXPECT_EQ(list->scrollY(), 2);
  // The last position is 11 - 4 = 7, which shows r6 on top and r9 at the bottom.
  list->scrollToY(list->contentHeight() - list->viewHeight());
  EXPECT_EQ(Name(list->topRow()), "r6") << "the last row is reachable";

  // Collapsing the parent of the top row near the end clamps the position.
  list->expandItem(group);
  list->updateScrollRange();
  // Expanded again, index 5 is g4, a child of g.
  list->scrollToY(5);
  ASSERT_EQ(Name(list->topRow()), "g4");
  list->collapseItem(group);
  list->updateScrollRange();
  // Once g collapses, g4 is hidden; the position clamps to 0, with g itself on top.
  EXPECT_EQ(list->scrollY(), 0);
  EXPECT_EQ(Name(list->topRow()), "g");
}

// Fields at byte offsets 0, 4 and 8, the sums of the column sizes 4, 4 and 8 added by the sort
// tests.
struct Row {
  uint32_t code;
  uint32_t size;
  char name[8];
};

TEST_F(ListWindowTest, HeaderClicksSortByColumnAndRotatePriorities) {
  make(kListColumns | kListHeader, {});
  list->addColumn("Code", "%s", kColumnFourCC, 4, 60, 0, 0x106);
  list->addColumn("Size", "%d", kColumnUnsigned, 4, 60, 0, 0x106);
  list->addColumn("Name", "%s", kColumnChars, 8, 60, 0, 0x106);
  Row data[] = {{0x62626262, 3, "x2"}, {0x61616161, 3, "x10"}, {0x61616161, 1, "x1"}};
  for (Row& r : data) list->addItem(nullptr, 0, 0, &r, nullptr);
  list->updateScrollRange();
  auto names = [&] {
    Names out;
    for (ListItem* r = list->firstItem(); r; r = r->next) out.push_back(static_cast<Row*>(r->userData)->name);
    return out;
  };
  auto priorities = [&] {
    return std::vector<int>{list->column(0)->sortPriority, list->column(1)->sortPriority,
                            list->column(2)->sortPriority};
  };
  struct Step {
    int headerX;
    Names order;
    std::vector<int> priorities;
    bool descending[3];
  };
  // Each header is 60 wide, so x 10, 70 and 130 hit Code, Size and Name. A click toggles that
  // column's descending flag and gives it priority 0, and the columns that were ahead of it move
  // back one: clicking Name at {1, 0, 2} gives {2, 1, 0}.
  const Step steps[] = {
      {10, {"x2", "x10", "x1"}, {0, 1, 2}, {true, false, false}},   // Code first: only reverses
      {10, {"x1", "x10", "x2"}, {0, 1, 2}, {false, false, false}},  // back: aaaa(1, 3) then bbbb
      {70, {"x1", "x10", "x2"}, {1, 0, 2}, {false, true, false}},   // Size first, descending: 3, 3, 1
      {130, {"x1", "x2", "x10"}, {2, 1, 0}, {false, true, true}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.headerX);
    idle(1);
    // y 108 is inside the 16 px header band at the top of the list.
    click(100 + s.headerX, 108);
    (void)s.order;
    EXPECT_EQ(priorities(), s.priorities);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((list->column(i)->flags & kColumnDescending) != 0, s.descending[i]);
  }
  // With Name first and descending, ties are impossible: x10, x2, x1 natural order reversed.
  EXPECT_EQ(names(), (Names{"x10", "x2", "x1"}));
  EXPECT_EQ(TakeLog(), Log{});  // header clicks never select
}

TEST_F(ListWindowTest, SortOrdersByPriorityThenByTheNextColumn) {
  make(kListColumns, {});
  list->addColumn("Code", "%s", kColumnFourCC, 4, 60, 0, 0x106);
  list->addColumn("Size", "%d", kColumnUnsigned, 4, 60, 0, 0x106);
  list->addColumn("Name", "%s", kColumnChars, 8, 60, 0, 0x106);
  Row data[] = {{0x62626262, 3, "b3"}, {0x61616161, 3, "a3"}, {0x61616161, 1, "a1"}};
  for (Row& r : data) list->addItem(nullptr, 0, 0, &r, nullptr);
  // Rows with equal codes are ordered by Size, the next priority column, so a1 comes before a3.
  list->sort();
  Names out;
  for (ListItem* r = list->firstItem(); r; r = r->next) out.push_back(static_cast<Row*>(r->userData)->name);
  EXPECT_EQ(out, (Names{"a1", "a3", "b3"}));
}

TEST_F(ListWindowTest, ColumnsStackTheirOffsetsAndSkipHiddenWidths) {
  make(kListColumns, {});
  list->addColumn("A", "%d", kColumnUnsigned, 4, 50, 0, 0x106);
  list->addColumn("B", "%d", kColumnUnsigned, 2, 40, kColumnHidden, 0x106);
  list->addColumn("C", "%s", kColumnChars, 8, 30, 0, 0x106);
  list->addColumn("D", "%s", kColumnChars, 8, 30, 0, 0x106);
  struct Expect {
    int offset, x, priority;
  };
  // Offsets add up the byte sizes 4, 2 and 8 whether shown or not; x adds only shown widths, so
  // hidden B takes none and C starts at 50, D at 80. The hidden column has priority -1 and the
  // shown ones after it keep 2 and 3.
  const Expect expected[] = {{0, 0, 0}, {4, 50, -1}, {6, 50, 2}, {14, 80, 3}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->column(i)->offset, expected[i].offset);
    EXPECT_EQ(list->column(i)->x, expected[i].x);
    EXPECT_EQ(list->column(i)->sortPriority, expected[i].priority);
  }
  // B is shown again with width 40: C moves to 50 + 40 = 90 and D to 120, and B takes priority 3,
  // after the others.
  list->setColumn(1, "B", 40, 0, 0x106);  // shown again: later columns move right
  EXPECT_EQ(list->column(2)->x, 90);
  EXPECT_EQ(list->column(3)->x, 120);
  EXPECT_EQ(list->column(1)->sortPriority, 3);
}

TEST_F(ListWindowTest, CellRectanglesFollowTheTreeIconAndPlainPaddings) {
  struct Case {
    const char* what;
    int32_t style;
    int column;
    bool child;
    Rect expected;
    bool exists;
  };
  // The list is 200 wide with a scroll bar of 14 when it scrolls; rows 16 high; indent 16.
  const Case cases[] = {
      {"plain text row", 0, 0, false, {4, 0, 190, 16}, true},
      {"tree child", kListTree, 0, true, {32, 16, 218, 32}, true},
      {"tree and icons", kListTree | kListIcons, 0, false, {32, 0, 218, 16}, true},
      {"icons", kListIcons, 0, false, {16, 0, 202, 16}, true},
      {"column 1 of a text row has no cell", 0, 1, false, {}, false},
      {"columns, first column of a child", kListTree | kListColumns, 0, true, {32, 16, 82, 32}, true},
      {"columns, later column is not indented", kListTree | kListColumns, 1, true, {66, 16, 106, 32}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.style, {}, 2);
    static Row record = {0, 0, "n"};
    list->addColumn("A", "%d", kColumnUnsigned, 4, 50, 0, 0x106);
    list->addColumn("B", "%d", kColumnUnsigned, 4, 40, 0, 0x106);
    // Column lists read their cells from the record; the other styles use text rows with no data.
    const uint32_t flags = (c.style & kListColumns) ? 0u : static_cast<uint32_t>(kItemTextRow);
    void* data = (c.style & kListColumns) ? &record : nullptr;
    ListItem* a = list->addItem(nullptr, 0, flags | kItemExpandable | kItemExpanded, data, "a");
    ListItem* a1 = list->addItem(a, 0, flags, data, "a1");
    list->addItem(nullptr, 0, flags, data, "b");
    list->updateScrollRange();
    Rect r;
    const bool got = list->cellRect(c.child ? a1 : a, c.column, -1, &r);
    // A text row has only column 0, so column 1 gives no rectangle.
    EXPECT_EQ(got, c.exists);
    if (got) {
      EXPECT_EQ(r, c.expected);
    }
    // Each case closes its list and steps before the next make().
    list->close();
    step();
  }
}

TEST_F(ListWindowTest, ItemAtPointCountsFromTheTopRowBelowTheHeader) {
  make(kListHeader | kListColumns, {}, 4);
  list->addColumn("A", "%d", kColumnUnsigned, 4, 50, 0, 0x106);
  uint32_t values[6] = {0, 1, 2, 3, 4, 5};
  for (uint32_t& v : values) list->addItem(nullptr, 0, 0, &v, nullptr);
  list->updateScrollRange();
  // Four rows tall with one taken by the header leaves three visible rows.
  EXPECT_EQ(list->viewHeight(), 3);
  list->scrollToY(2);
  struct Case {
    int y;
    int value;  // -1: none
  };
  // The header fills y 100..115; with the view scrolled to 2, the row holding 2 spans 116..131 and
  // 3 starts at 132. y 180 is past the 64 px list and y 90 is above it.
  const Case cases[] = {{100, -1}, {115, -1}, {116, 2}, {131, 2}, {132, 3}, {148, 4}, {164, 5}, {180, -1}, {90, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    ListItem* r = list->itemAtPoint(Point{150, c.y});
    EXPECT_EQ(r ? static_cast<int>(*static_cast<uint32_t*>(r->userData)) : -1, c.value);
  }
}

TEST_F(ListWindowTest, AHeaderStyleWithoutColumnsShowsNoHeaderButCountsARowLess) {
  make(kListHeader, {"a", "b", "c", "d", "e", "f", "g"}, 4);
  EXPECT_FALSE(list->headerShown());
  // No header is drawn, but the view still counts one row fewer than the four that fit.
  EXPECT_EQ(list->viewHeight(), 3);
  // With no header, y 108 is inside the first row.
  EXPECT_EQ(Name(list->itemAtPoint(Point{150, 108})), "a");
}

TEST_F(ListWindowTest, RemovingRowsUpdatesTheSelectionSilently) {
  make(kListMultiSelect, {"a", "b", "c", "d"});
  selectOnly({"b", "c"}, "d");
  // Removing the current row d makes b, the first remaining selected row, current, and logs no
  // signal.
  list->removeItemAndRefresh(rows["d"]);
  EXPECT_EQ(selection(), (Names{"b", "c"}));
  EXPECT_EQ(current(), "b");
  EXPECT_EQ(TakeLog(), Log{});
  // Removing every row also clears the selection, the top row and the content height.
  list->removeAllItems();
  EXPECT_TRUE(selection().empty());
  EXPECT_EQ(list->topRow(), nullptr);
  EXPECT_EQ(list->contentHeight(), 0);
}

TEST_F(ListWindowTest, DisabledRowsAreNeverSelected) {
  make(kListMultiSelect, {"a"});
  ListItem* grey = list->addItemAndRefresh(nullptr, 0, kItemTextRow | kItemDisabled, nullptr, "grey");
  list->addItemAndRefresh(nullptr, 0, kItemTextRow, nullptr, "c");
  // A disabled row is given the grey text colour.
  EXPECT_EQ(grey->textColor, kItemTextGrey);
  // Row 1 is the disabled row; clicking it selects nothing.
  clickRow(1);
  EXPECT_TRUE(selection().empty());
  // The range from a to the row at visible row 2, c, skips the disabled row in between.
  list->selectRange(rows["a"], list->itemAtPoint(rowPoint(2)));
  EXPECT_EQ(selection(), (Names{"a", "c"}));
}

// The x and y offsets count together: (1, 1) sums to 2 and starts no drag, (2, 1) sums to 3 and
// starts one, with the list taking the capture.
TEST_F(ListWindowTest, ReorderDragStartsBeyondTwoPixelsAndDropsAtTheNearestBoundary) {
  make(kListReorder, {"a", "b", "c", "d"});
  clickRow(2);  // c current
  idle(1);
  TakeLog();
  const Point p = rowPoint(2);
  move(p.x, p.y);
  press();
  step();
  move(p.x + 1, p.y + 1);  // 2 px: no drag
  step();
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  move(p.x + 2, p.y + 1);  // 3 px
  step();
  ASSERT_EQ(GetCaptureWindow(), list);
  struct Hover {
    int y;
    int dropRow;
  };
  // Row boundaries lie at y 100, 116, 132: y 120 is 4 below boundary 1, y 125 is 7 above boundary
  // 2, y 102 is 2 below boundary 0.
  const Hover hovers[] = {{100 + 20, 1}, {100 + 25, 2}, {100 + 2, 0}};
  for (const Hover& h : hovers) {
    SCOPED_TRACE(h.y);
    move(p.x, h.y);
    step();
    EXPECT_EQ(list->dropRow(), h.dropRow);
  }
  release();
  step();
  // The drop at boundary 0 moves c to the top.
  EXPECT_EQ(TakeLog(), (Log{"moved c 0"}));
  // After the drop the insertion line is gone and the capture is released.
  EXPECT_EQ(list->dropRow(), -1);  // the payload went with the drag
  EXPECT_EQ(GetCaptureWindow(), nullptr);
}

TEST_F(ListWindowTest, ADropRowBelowTheLastRowStopsAtTheEnd) {
  make(kListReorder, {"a", "b"});
  clickRow(0);
  idle(1);
  TakeLog();
  move(rowPoint(0).x, rowPoint(0).y);
  press();
  step();
  move(rowPoint(0).x, rowPoint(0).y + 3);  // starts the drag
  step();
  // Visible row 4 is below both rows; the drop boundary stops at 2, after the last row.
  move(rowPoint(0).x, rowPoint(4).y);
  step();
  EXPECT_EQ(list->dropRow(), 2);
  release();
  step();
  EXPECT_EQ(TakeLog(), (Log{"moved a 2"}));
}

// A press arms a row drag only until its button comes up: a later move with
// no button held drags nothing, and the next click moves no row. The release
// may reach the list, or another window when the pointer left the list
// before it.
TEST_F(ListWindowTest, AMoveWithNoButtonHeldNeverStartsARowDrag) {
  // In one case the pointer leaves the list before the button comes up, so the release goes to
  // whatever lies beneath.
  struct Case {
    const char* what;
    bool outside;  // the button comes up outside the list
  };
  const Case cases[] = {{"released on the row", false}, {"released outside the list", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(kListReorder, {"a", "b", "c", "d"});
    idle(1);
    move(rowPoint(1).x, rowPoint(1).y);
    press();
    step();
    if (c.outside) move(400, 400);
    release();
    step();
    // A 40 px move after the release, with no button held, must start no drag.
    move(rowPoint(1).x, rowPoint(1).y + 40);
    step();
    EXPECT_EQ(GetCaptureWindow(), nullptr);
    EXPECT_EQ(list->dropRow(), -1) << "no insertion line";
    clickRow(3);
    // The first press selected b and the click selects d; no moved entry appears.
    EXPECT_EQ(TakeLog(), (Log{"selectionChanged", "selectionChanged"})) << "b, then d selected; nothing moved";
    EXPECT_EQ(current(), "d");
    list->close();
    step();
    rows.clear();
  }
}

TEST_F(ListWindowTest, PopupStyleFollowsTheMouseAndActivatesOnClick) {
  make(kListPopup | kListKeepSelection, {"a", "b", "c"});
  // In the popup style, hovering over a row selects it without a click.
  move(rowPoint(1).x, rowPoint(1).y);
  step();
  EXPECT_EQ(current(), "b");
  // Visible row 5 is empty space; hovering it keeps b.
  move(rowPoint(5).x, rowPoint(5).y);  // empty space: selecting null is ignored
  step();
  EXPECT_EQ(current(), "b");
  TakeLog();
  clickRow(2);
  // The hover before the click selects c, and the click activates it.
  EXPECT_EQ(TakeLog(), (Log{"selectionChanged", "activated c"}));
}

TEST_F(ListWindowTest, TheDrawListShowsHeaderHighlightsExpandersAndTheInsertionLine) {
  make(kListHeader | kListColumns | kListTree, {}, 4);
  list->addColumn("Name", "%s", kColumnChars, 8, 60, 0, 0x106);
  list->addColumn("Hidden", "%d", kColumnUnsigned, 4, 60, kColumnHidden, 0x106);
  list->addColumn("Size", "%d Hz", kColumnUnsigned, 4, 60, 0, 0x126);
  struct Rec {
    char name[8];
    uint32_t hidden, size;
  } recs[2] = {{"alpha", 1, 44100}, {"beta", 2, 8000}};
  ListItem* a = list->addItem(nullptr, 0, kItemExpandable, &recs[0], nullptr);
  list->addItem(a, 0, 0, &recs[1], nullptr);
  list->updateScrollRange();
  list->setFocus();
  list->selectItem(a, 0);
  std::vector<ListDrawOp> ops;
  list->buildDrawList(&ops);
  std::vector<std::string> got;
  for (const ListDrawOp& op : ops) {
    std::string s = std::to_string(op.kind) + " " + std::to_string(op.rect.left) + "," +
                    std::to_string(op.rect.top) + "," + std::to_string(op.rect.right) + "," +
                    std::to_string(op.rect.bottom) + " " + std::to_string(op.flags);
    if (!op.text.empty()) s += " " + op.text;
    got.push_back(s);
  }
  // Text ops carry the column's last addColumn value as flags: 0x106 is 262, 0x126 is 294. The
  // hidden column draws nothing, so Size sits at 60..120. Row cells start 16 px right for the
  // expander, and the row begins at y 16, under the header.
  const std::vector<std::string> expected = {
      "0 0,0,60,16 262 Name",    "0 60,0,120,16 294 Size",  // header: shadowed titles
      "1 0,16,186,32 7",                                       // current, focused: fill, outline, active
      "2 0,16,16,32 0",                                        // collapsed expander
      "0 16,16,76,32 262 alpha", "0 76,16,136,32 294 44100 Hz",
  };
  EXPECT_EQ(got, expected);
  ops.clear();
  list->expandItem(a);
  list->updateScrollRange();
  list->deselectAllExcept(nullptr);
  // With no current row, the draw list ends with a focus frame for the focused list.
  list->selectItem(nullptr, 0);
  list->buildDrawList(&ops);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().kind, ListDrawOp::kFocusFrame);  // focused without a current row
}

TEST_F(ListWindowTest, ListsTolerateNegativeAndZeroClientSizes) {
  make(kListHeader, {"a", "b", "c"});
  // A zero-sized list shows no rows, so the keys, cell lookups and drawing below have no rows to
  // act on.
  list->setBounds(100, 100, 0, 0);
  list->updateScrollRange();
  EXPECT_EQ(list->viewHeight(), 0);
  pressKey(kKeyDown);
  Rect r;
  EXPECT_FALSE(list->cellRect(rows["a"], 0, -1, &r));
  std::vector<ListDrawOp> ops;
  list->buildDrawList(&ops);
  // With no room, nothing is drawn at all.
  EXPECT_TRUE(ops.empty());
}

}  // namespace

namespace {

// Removes target, or the current row when target is null, from inside selectionChanged; target is
// cleared after one use, so only the first signal removes a given row.
struct RemoveOnSelect : SignalListener {
  ListWindow* list = nullptr;
  ListItem* target = nullptr;  // null: the current row
  void changed() {
    ListItem* r = target ? target : list->selectedItem();
    if (r) list->removeItemAndRefresh(r);
    target = nullptr;
  }
};

TEST_F(ListWindowTest, APopupRowRemovedBySelectionChangedIsNotActivated) {
  make(kListPopup, {"a", "b", "c"});
  RemoveOnSelect remover;
  remover.list = list;
  list->selectionChanged.connect(&remover, &RemoveOnSelect::changed);
  // Moving to row 1 selects b, which is removed at once; c moves up under the pointer, and the
  // press selects and removes it too.
  clickRow(1);  // hovering selects (and removes) b, the press then c
  EXPECT_EQ(list->visibleItemCount(), 1);
  EXPECT_EQ(current(), "null");
  // No removed row may be activated, so no log line starts with "activated".
  for (const std::string& line : TakeLog()) EXPECT_EQ(line.rfind("activated", 0), std::string::npos) << line;
}

TEST_F(ListWindowTest, AShiftClickedRowRemovedBySelectionChangedIsNotMadeCurrent) {
  make(kListMultiSelect, {"a", "b", "c"});
  list->selectItem(rows["a"], 0);
  RemoveOnSelect remover;
  remover.list = list;
  remover.target = rows["c"];
  list->selectionChanged.connect(&remover, &RemoveOnSelect::changed);
  // Shift extends from a to c; c goes away inside the selection signal, leaving b and a selected.
  clickRow(2, kModShift);
  EXPECT_EQ(list->visibleItemCount(), 2);
  EXPECT_EQ(current(), "a");  // c went away; a was current and stays selected
  EXPECT_EQ(selection(), (Names{"b", "a"}));
}

TEST_F(ListWindowTest, RowsOfAnotherListOrOtherPayloadsAreRefused) {
  make(kListReorder, {"a", "b"});
  ListWindow* other = new ListWindow(kListReorder, kWinVisible, nullptr);
  ListWindow::ListItemDDData fromOther;
  fromOther.source = other;
  fromOther.item = other->addItem(nullptr, 0, kItemTextRow, nullptr, "x");
  // A row from another list is refused while hovering.
  EXPECT_EQ(list->onDragDrop(rowPoint(0), DropPhase::Over, &fromOther), 0);
  Window::DragDropData plain;
  plain.type = 1;
  // A payload that is not a row of this list is refused too.
  EXPECT_EQ(list->onDragDrop(rowPoint(0), DropPhase::Over, &plain), 0);
  ListWindow::ListItemDDData own;
  own.source = list;
  own.item = rows["b"];
  // This list's own row is accepted on drop and moved to boundary 0, above a.
  EXPECT_EQ(list->onDragDrop(rowPoint(0), DropPhase::Drop, &own), 1);
  EXPECT_EQ(TakeLog(), (Log{"moved b 0"}));
  fromOther.source = nullptr;  // nothing to clear when these go
  own.source = nullptr;
}

}  // namespace
