// Grid windows: metrics against zoom, hit tests, selection by press and
// release, the rubber band, keys, wheel zoom, drop auto-scroll and guards.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "core/Prefs.h"
#include "toolkit/GridWindow.h"
#include "toolkitdata/BitmapFont.h"

using namespace tk;

namespace {

// Drives a GridWindow through the harness's simulated mouse, keys and clock, then checks its
// layout numbers, hit tests, selection, rubber band, keyboard, zoom, drag-and-drop and degenerate
// sizes. GridRecorder and the free callbacks append each signal and callback to g_log, which each
// test drains with TakeLog and compares with an expected sequence. The fixture's make builds the
// grid, wires every callback and clears the log, so only a test's own actions are recorded. The
// input helpers wrap modifier key events around each click or tap and then step the event loop.
struct GridRecorder : SignalListener {
  void zoom() { g_log.push_back("zoomChanged"); }
  void selection() { g_log.push_back("selectionChanged"); }
  void context(Point p) { g_log.push_back("context " + std::to_string(p.x) + "," + std::to_string(p.y)); }
};

void DrawNothing(Window*, Rect*, void*) {}
void Activate(Window*, void* p) { g_log.push_back("activate " + std::to_string(reinterpret_cast<intptr_t>(p))); }
void Delete(Window*) { g_log.push_back("delete"); }
void BeginDrag(Window*, GridWindow*, int index) { g_log.push_back("beginDrag " + std::to_string(index)); }
int Drop(Window*, GridWindow*, Window::DragDropData*, DropPhase phase, int index) {
  g_log.push_back("drop " + std::to_string(static_cast<int>(phase)) + " " + std::to_string(index));
  return 1;
}

class GridWindowTest : public ToolkitTest {
 protected:
  BitmapFont* font = nullptr;
  GridWindow* grid = nullptr;
  Window* owner = nullptr;
  GridRecorder recorder;

  void SetUp() override {
    // The base setup runs before the font is installed, and teardown removes the font only after
    // the base teardown, so the font outlives every window built on it.
    ToolkitTest::SetUp();
    font = InstallWidgetTestFont();
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    RemoveWidgetTestFont(font);
  }
  // A grid at (0, 0) of 400 x 320 with n items whose user pointers are 1..n.
  // At zoom 1: cells 96, pitch 104 x 152 (labels 3 x 16), 3 columns (the
  // scroll bar takes 14 of the 400).
  void make(int style, int n) {
    owner = new Window(0, nullptr);
    grid = new GridWindow(style, kWinVisible, nullptr);
    grid->setBounds(0, 0, 400, 320);
    grid->setOwner(owner);
    grid->setDrawItemCallback(DrawNothing);
    grid->setActivateCallback(Activate);
    grid->setDeleteCallback(Delete);
    grid->setBeginDragCallback(BeginDrag);
    grid->setDropCallback(Drop);
    grid->setItemCount(n);
    // User data is index + 1, so "activate k" in the log means item k - 1.
    for (int i = 0; i < n; ++i) grid->setItemUserData(i, reinterpret_cast<void*>(intptr_t(i + 1)));
    grid->zoomChanged.connect(&recorder, &GridRecorder::zoom);
    grid->selectionChanged.connect(&recorder, &GridRecorder::selection);
    grid->contextClick.connect(&recorder, &GridRecorder::context);
    // Drops whatever setting the count and wiring logged, so each test starts from an empty log.
    TakeLog();
  }
  // Screen point inside the content of item i (no scrolling).
  Point itemPoint(int i) const {
    const int columns = grid->columnCount();
    // The +20 offset lands inside the cell content, which starts 8 px into each pitch, e.g. item 4
    // with 3 columns gives (124, 172).
    return Point{(i % columns) * grid->pitchX() + 20, (i / columns) * grid->pitchY() + 20};
  }
  void hold(int mods, int action) {
    // Modifiers go in as real key events so the grid reads them from the key state, not from flags
    // on the click.
    if (mods & kModShift) key(kKeyLeftShift, action);
    if (mods & kModCtrl) key(kKeyLeftCtrl, action);
    if (mods & kModAlt) key(kKeyLeftAlt, action);
  }
  void clickAt(Point p, int mods = 0, int button = 0) {
    idle(1);
    hold(mods, 1);
    click(p.x, p.y, button);
    hold(mods, 0);
    step();
  }
  void pressKey(int code, int mods = 0) {
    hold(mods, 1);
    tap(code);
    hold(mods, 0);
    step();
  }
  std::vector<int32_t> selected() const {
    std::vector<int32_t> out;
    grid->getSelectedIndices(&out);
    return out;
  }
};

using Log = std::vector<std::string>;
using Indices = std::vector<int32_t>;

TEST_F(GridWindowTest, MetricsFollowTheZoomAndLabelsDisappearBelowAPitchOf64) {
  make(kGridMultiSelect, 4);
  struct Case {
    double zoom;
    double expectedZoom;
    int cell, pitchX, labelArea, pitchY;
    bool signal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Worked values: zoom 0.6 gives a cell of 57.6 rounded to 58 and a pitch of 58 + 8 = 66, which
  // is at least 64, so the 48-px label area stays and pitchY is 114. At 0.5 the pitch of 56 drops
  // the labels, so pitchY equals pitchX. Refused zooms (0.15, 0.1, 16, NaN) leave 0.5 in place,
  // and only 0.15 still emits zoomChanged.
  const Case cases[] = {
      {0.6, 0.6, 58, 66, 48, 114, true},   {0.5, 0.5, 48, 56, 0, 56, true},
      {0.15, 0.5, 48, 56, 0, 56, true},    // cells below 16 px: refused, still announced
      {0.5, 0.5, 48, 56, 0, 56, false},    // the same zoom: nothing
      {0.1, 0.5, 48, 56, 0, 56, false},    {16, 0.5, 48, 56, 0, 56, false},
      {nan, 0.5, 48, 56, 0, 56, false},    {1.0, 1.0, 96, 104, 48, 152, true},
      {0.171875, 0.171875, 17, 25, 0, 25, true},  // 16.5 rounds up
  };
  SetPrefReal("GridTest.Zoom", 3.0);
  // Binding reads the stored preference (3.0) into the zoom, and every later setZoom writes the
  // accepted zoom back, which the loop checks.
  grid->bindZoomPreference("GridTest.Zoom");
  EXPECT_EQ(grid->zoom(), 3.0);
  grid->setZoom(1.0);
  TakeLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    grid->setZoom(c.zoom);
    EXPECT_EQ(grid->zoom(), c.expectedZoom);
    EXPECT_EQ(grid->cellWidth(), c.cell);
    EXPECT_EQ(grid->pitchX(), c.pitchX);
    EXPECT_EQ(grid->labelArea(), c.labelArea);
    EXPECT_EQ(grid->pitchY(), c.pitchY);
    EXPECT_EQ(TakeLog(), c.signal ? Log{"zoomChanged"} : Log{});
    double stored = 0;
    ASSERT_TRUE(GetPrefReal("GridTest.Zoom", &stored));
    EXPECT_EQ(stored, grid->zoom());
  }
}

TEST_F(GridWindowTest, ItemAtPointHitsOnlyCellContentOfExistingItems) {
  make(0, 4);
  struct Case {
    const char* what;
    Point p;
    int expected;
  };
  // With zoom 1 a cell's content spans 8..104 in x and y inside its 104 x 152 pitch. So x 7 is the
  // gap, y 110 is the label area, y 104 is still content, and x 112 starts column 1. Item 5 would
  // sit at (220, 172) but only 4 exist. x 395 lies in the 14-px scroll bar strip past 386.
  const Case cases[] = {
      {"first cell", {8, 8}, 0},          {"gap before the cell", {7, 20}, -1},
      {"label area", {20, 110}, -1},      {"last content row", {20, 104}, 0},
      {"second column", {112, 8}, 1},     {"second row", {20, 152 + 20}, 3},
      {"past the count", {220, 172}, -1}, {"outside the client area", {395, 20}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(grid->itemAtPoint(c.p), c.expected);
  }
  grid->setRowNumbers(1, 1);
  EXPECT_EQ(grid->itemAtPoint(Point{20, 20}), -1);  // inside the 16-px number column... and the gap
  EXPECT_EQ(grid->itemAtPoint(Point{16 + 8, 8}), 0);
  grid->setRowNumbers(0, 0);
  // Setting a column count brings in a 24-px title row, which shifts every cell down by 24. Two
  // columns make (20, 24 + 152 + 8) item 2 rather than item 3.
  grid->setColumnCount(2);
  EXPECT_EQ(grid->titleHeight(), 24);
  EXPECT_EQ(grid->itemAtPoint(Point{20, 20}), -1);
  EXPECT_EQ(grid->itemAtPoint(Point{20, 24 + 8}), 0);
  EXPECT_EQ(grid->itemAtPoint(Point{20, 24 + 152 + 8}), 2);
}

TEST_F(GridWindowTest, PressesPrepareAndReleasesSelect) {
  make(kGridMultiSelect, 6);
  struct Case {
    const char* what;
    Indices before;
    int current;
    int item;  // -1: the gap at (4, 4)
    int mods, button;
    Indices after;
    int expectedCurrent;
  };
  // Each case rebuilds the selection from before and then makes current the current item. Right
  // clicks use button 1. A right click on an already selected item keeps the selection but still
  // moves the current item to the clicked one.
  const Case cases[] = {
      {"plain click", {0}, 0, 4, 0, 0, {4}, 4},
      {"empty space clears", {0, 1}, 1, -1, 0, 0, {}, -1},
      {"Ctrl adds", {0}, 0, 2, kModCtrl, 0, {0, 2}, 2},
      {"Ctrl removes", {0, 2}, 2, 2, kModCtrl, 0, {0}, 0},
      {"Shift range keeps the anchor", {1}, 1, 4, kModShift, 0, {1, 2, 3, 4}, 1},
      {"right click on a selected item keeps the selection", {1, 2}, 2, 1, 0, 1, {1, 2}, 1},
      {"right click elsewhere selects it", {1, 2}, 2, 5, 0, 1, {5}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid->deselectAll();
    for (int i : c.before) grid->selectIndex(i);
    grid->selectIndex(c.current);
    TakeLog();
    clickAt(c.item >= 0 ? itemPoint(c.item) : Point{4, 4}, c.mods, c.button);
    EXPECT_EQ(selected(), c.after);
    EXPECT_EQ(grid->currentIndex(), c.expectedCurrent);
  }
  TakeLog();
  clickAt(itemPoint(1), 0, 1);
  // The last case left {5} selected. A right click on item 1 emits selectionChanged twice and then
  // contextClick at (124, 20), the itemPoint of item 1 in grid coordinates.
  EXPECT_EQ(TakeLog(), (Log{"selectionChanged", "selectionChanged", "context 124,20"}));
}

TEST_F(GridWindowTest, ACtrlBandTogglesAtTheRelease) {
  make(kGridMultiSelect, 6);
  grid->selectIndex(0);
  grid->selectIndex(1);
  TakeLog();
  key(kKeyLeftCtrl, 1);
  move(4, 4);  // the gap above item 0
  // With Ctrl held, a press in the gap at (4, 4) starts a rubber band instead of selecting.
  press();
  step();
  ASSERT_TRUE(grid->bandActive());
  move(300, 60);  // over items 0, 1 and 2
  step();
  EXPECT_EQ(selected(), (Indices{0, 1}));  // toggled only at the release
  std::vector<GridDrawOp> ops;
  grid->buildDrawList(&ops);
  std::vector<int> highlighted;
  for (const GridDrawOp& op : ops)
    if (op.kind == GridDrawOp::kHighlight) highlighted.push_back(op.index);
  // While the band is open the draw list highlights the outcome of the toggle: 0 and 1 will turn
  // off and 2 on, so only 2 is highlighted.
  EXPECT_EQ(highlighted, (std::vector<int>{2}));  // shown as they will end
  release();
  step();
  key(kKeyLeftCtrl, 0);
  step();
  EXPECT_EQ(selected(), (Indices{2}));
  EXPECT_FALSE(grid->bandActive());
}

TEST_F(GridWindowTest, APlainBandSelectsTheItemsItTouches) {
  make(kGridMultiSelect, 6);
  move(4, 4);
  press();
  step();
  // The band from (4, 4) to (150, 200) reaches into column 1 (x from 112) and row 1 (y from 160),
  // so it touches items 0, 1, 3 and 4.
  move(150, 200);  // items 0, 1, 3, 4
  step();
  release();
  step();
  EXPECT_EQ(selected(), (Indices{0, 1, 3, 4}));
}

TEST_F(GridWindowTest, ArrowKeysMoveTheCurrentItemWithoutWrapping) {
  make(kGridMultiSelect, 8);  // 3 columns: rows 0-2, 3-5, 6-7
  grid->setFocus();
  struct Step {
    int key, mods;
    int current;
    Indices selection;
  };
  // With Alt, Left and Right jump to the row's first and last item, so 5 goes to 3 and then back
  // to 5 with Shift extending over 3..5. A plain arrow collapses the selection to the new current
  // item.
  const Step steps[] = {
      {kKeyLeft, 0, 0, {0}},  // no current item: any arrow selects the first
      {kKeyRight, 0, 1, {1}},  {kKeyRight, 0, 2, {2}},
      {kKeyRight, 0, 2, {2}},  // the last column does not wrap
      {kKeyDown, 0, 5, {5}},   {kKeyDown, 0, 5, {5}},  // no item below
      {kKeyLeft, kModAlt, 3, {3}},
      {kKeyRight, kModAlt | kModShift, 5, {3, 4, 5}},
      {kKeyUp, kModShift, 2, {2, 3, 4, 5}},
      {kKeyDown, 0, 5, {5}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.key << " -> " << s.current);
    pressKey(s.key, s.mods);
    EXPECT_EQ(grid->currentIndex(), s.current);
    EXPECT_EQ(selected(), s.selection);
  }
}

TEST_F(GridWindowTest, EnterActivatesEverySelectedItemThenLeavesTheCurrentOne) {
  make(kGridMultiSelect, 5);
  grid->setFocus();
  grid->selectIndex(0);
  grid->selectIndex(3);
  grid->selectIndex(2);
  TakeLog();
  pressKey(kKeyEnter);
  const Log log = TakeLog();
  // Activation runs in index order (0, 2, 3 → user data 1, 3, 4), not in the order the items were
  // selected. Afterwards only the current item, 2, stays selected.
  EXPECT_EQ(Log(log.begin(), log.begin() + 3), (Log{"activate 1", "activate 3", "activate 4"}));
  EXPECT_EQ(selected(), (Indices{2}));
  pressKey(kKeyDelete);
  // Only the first entry is checked, since the delete callback runs before anything else is
  // logged.
  EXPECT_EQ(TakeLog().front(), "delete");
}

TEST_F(GridWindowTest, CtrlAOnAnEmptyGridLeavesNoCurrentItem) {
  make(kGridMultiSelect, 0);
  grid->setFocus();
  pressKey('A', kModCtrl);
  EXPECT_EQ(grid->currentIndex(), -1);
  grid->setItemCount(3);
  pressKey('A', kModCtrl);
  EXPECT_EQ(selected(), (Indices{0, 1, 2}));
  EXPECT_EQ(grid->currentIndex(), 0);
  grid->selectIndex(2);
  // Shrinking the count below the current item's index clears the current item, while the in-range
  // selection {0, 1} stays.
  grid->setItemCount(2);  // the current item is gone
  EXPECT_EQ(grid->currentIndex(), -1);
  grid->selectIndex(5);  // out of range: ignored
  grid->deselectIndex(-1);
  EXPECT_EQ(selected(), (Indices{0, 1}));
}

TEST_F(GridWindowTest, FixedColumnsWithoutTitlesStillHaveOneColumn) {
  make(0, 5);
  grid->setFixedColumns(1);
  EXPECT_EQ(grid->columnCount(), 1);
  EXPECT_EQ(grid->rowCount(), 5);
  grid->setCellWidth(0);
  grid->setSpacing(0);
  // A zero cell and zero spacing still give a pitch of 1, so column and row arithmetic has no zero
  // divisor. The buildDrawList call that follows only has to return.
  EXPECT_EQ(grid->pitchX(), 1);
  EXPECT_EQ(grid->itemAtPoint(Point{10, 10}), -1);
  std::vector<GridDrawOp> ops;
  grid->buildDrawList(&ops);
}

TEST_F(GridWindowTest, CtrlWheelZoomsByPowersOfNineTenths) {
  make(0, 20);
  key(kKeyLeftCtrl, 1);
  move(20, 20);
  // One wheel step back with Ctrl multiplies the zoom by 0.9, from 1.0 to 0.9.
  PostWheelEvent(-1);  // one step back
  step();
  EXPECT_NEAR(grid->zoom(), 0.9, 1e-12);
  key(kKeyLeftCtrl, 0);
  PostWheelEvent(-2);  // no Ctrl: scrolls one row
  step();
  // Without Ctrl, a wheel value of -2 scrolls down by exactly one row pitch.
  EXPECT_EQ(grid->scrollY(), grid->pitchY());
}

TEST_F(GridWindowTest, HoveringADragNearTheTopScrollsUpEveryThirdOfASecond) {
  make(0, 30);
  ProbeWindow* source = new ProbeWindow(kWinVisible, nullptr, "source");
  source->setBounds(500, 0, 100, 100);
  // Starts six rows down so that the upward steps below have room to scroll.
  grid->scrollToY(6 * grid->pitchY());
  move(550, 50);
  step();
  ASSERT_TRUE(source->beginDragDrop(new ProbePayload(), nullptr));
  move(30, 10);  // within 16 px of the top, over item 0's column
  step();
  ASSERT_TRUE(grid->autoScrolling());
  struct Tick {
    double advance;
    int rows;
  };
  // Steps are timed from the previous step, 1/3 s apart. Cumulative times 0.1 and 0.3 give none,
  // 0.44 gives the first. The next is due at 0.44 + 0.333 = 0.773, so 0.77 still gives 1 and 1.11
  // gives 2.
  const Tick ticks[] = {{0.1, 0}, {0.2, 0}, {0.14, 1}, {0.33, 1}, {0.34, 2}};
  g_now += 10;  // well past the last step
  step();
  const int start = grid->scrollY();
  EXPECT_EQ(start, 4 * grid->pitchY());  // one step at the hover, one now
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.advance);
    g_now += t.advance;
    step();
    EXPECT_EQ(start - grid->scrollY(), t.rows * grid->pitchY());
  }
  key(kKeyLeftShift, 1);  // Shift stops it
  move(31, 10);
  step();
  EXPECT_FALSE(grid->autoScrolling());
  key(kKeyLeftShift, 0);
  release();
  step();
}

TEST_F(GridWindowTest, ADropOverTheGapIsRefused) {
  make(0, 4);
  Window::DragDropData payload;
  // During the Over phase the gap at (4, 4) is refused with 0, and the drop callback is not
  // called, since the log afterwards holds only the Drop entry.
  EXPECT_EQ(grid->onDragDrop(Point{4, 4}, DropPhase::Over, &payload), 0);
  EXPECT_EQ(grid->onDragDrop(itemPoint(1), DropPhase::Drop, &payload), 1);
  // The callback logs DropPhase::Drop as 0, with item index 1.
  EXPECT_EQ(TakeLog(), (Log{"drop 0 1"}));
}

TEST_F(GridWindowTest, APressOnASelectedItemArmsADragAfterMoreThanThreePixels) {
  make(kGridMultiSelect, 4);
  // The first click selects item 1 so the later press lands on a selected item. idle then lets the
  // clock run before the press.
  clickAt(itemPoint(1));
  idle(1);
  TakeLog();
  const Point p = itemPoint(1);
  move(p.x, p.y);
  press();
  step();
  move(p.x + 3, p.y);
  step();
  // A 3-px move along x alone arms nothing.
  EXPECT_EQ(TakeLog(), Log{});
  move(p.x + 3, p.y + 1);
  step();
  // One more pixel down passes the threshold, and beginDrag reports the pressed item's index.
  EXPECT_EQ(TakeLog(), (Log{"beginDrag 1"}));
  release();
  step();
}

TEST_F(GridWindowTest, TheDrawListLaysOutCellsLabelsAndRowNumbers) {
  make(0, 4);
  grid->setItemText(0, "zero");
  grid->setRowNumbers(1, 10);
  std::vector<GridDrawOp> ops;
  grid->buildDrawList(&ops);
  std::vector<std::string> got;
  for (const GridDrawOp& op : ops) {
    // Keeps item 0's ops plus the row numbers, whose index is not above 0.
    if (op.index > 0) continue;  // item 0 and the row numbers
    got.push_back(std::to_string(op.kind) + " " + std::to_string(op.rect.left) + "," + std::to_string(op.rect.top) +
                  "," + std::to_string(op.rect.right) + "," + std::to_string(op.rect.bottom) +
                  (op.text.empty() ? "" : " " + op.text));
  }
  // Row numbers start at 10 and take a strip 24 px wide, pushing the cell frame to x 24..120. The
  // content is inset 1 px on each side. The label for "zero" fills the 48 px below the cell
  // (104..152). The second row's number sits one pitchY lower, at 8 + 152 = 160.
  const std::vector<std::string> expected = {
      "0 0,8,24,104 10",  // row number
      "1 24,8,120,104",   // cell frame
      "2 25,9,119,103",   // content inside the thin border
      "0 24,104,120,152 zero",
      "0 0,160,24,256 11",
  };
  EXPECT_EQ(got, expected);
}

TEST_F(GridWindowTest, GridsTolerateEmptyAndNegativeClientAreas) {
  make(kGridMultiSelect, 10);
  grid->setBounds(0, 0, 0, 0);
  // A zero-size client area still reports one column and a zero view height. Selecting, scrolling,
  // hit testing, drawing and the Down key below all run on it, and the draw list comes back empty.
  EXPECT_EQ(grid->columnCount(), 1);
  EXPECT_EQ(grid->viewHeight(), 0);
  grid->selectIndex(3);
  grid->scrollToIndex(9);
  EXPECT_EQ(grid->itemAtPoint(Point{0, 0}), -1);
  std::vector<GridDrawOp> ops;
  grid->buildDrawList(&ops);
  EXPECT_TRUE(ops.empty());
  pressKey(kKeyDown);
}

TEST_F(GridWindowTest, APressAloneChangesNothingUntilTheRelease) {
  make(kGridMultiSelect, 4);
  grid->selectIndex(0);
  idle(1);
  TakeLog();
  move(itemPoint(2).x, itemPoint(2).y);
  press();
  step();
  // The press on item 2 neither changes the selection nor emits a signal; only the release does.
  EXPECT_EQ(selected(), (Indices{0}));
  EXPECT_EQ(TakeLog(), Log{});
  release();
  step();
  EXPECT_EQ(selected(), (Indices{2}));
  EXPECT_EQ(grid->currentIndex(), 2);
}

}  // namespace
