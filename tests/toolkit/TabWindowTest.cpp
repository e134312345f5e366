// Tab window: tab layout, page visibility, switching by mouse and by
// Ctrl keys from deep inside a page, removal of pages, drawing order.
#include "WidgetTestSupport.h"

#include "toolkit/TabWindow.h"

using namespace tk;

namespace {

// Every test starts from a parentless, visible tab window at screen 100,100 with a 300x200 size,
// so the screen x used by the click cases is client x plus 100.
class TabWindowTest : public WidgetTest {
 protected:
  TabWindow* tabs = nullptr;
  // Pages in the order they were added. A page stays here after it leaves the tab window, so an
  // index keeps naming the same page through removals.
  std::vector<ProbeWindow*> pages;

  void SetUp() override {
    WidgetTest::SetUp();
    tabs = new TabWindow(kWinVisible, nullptr);
    tabs->setBounds(100, 100, 300, 200);
  }
  // Pages titled with n x 6 px texts.
  ProbeWindow* addPage(const char* title) {
    // The page is made without a parent and then handed to the tab window; that adoption is what
    // gives it a tab.
    ProbeWindow* p = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, title);
    p->setParent(tabs);
    pages.push_back(p);
    return p;
  }
  std::vector<bool> visibility() {
    std::vector<bool> v;
    for (ProbeWindow* p : pages) v.push_back(p->isVisible());
    return v;
  }
  // Modifiers go down before the tap and come up in reverse order, so the tab window sees the key
  // while Ctrl, and Shift if asked, are held. step() then delivers the queued events.
  void ctrlKey(int code, bool shift = false) {
    key(kKeyLeftCtrl, 1);
    if (shift) key(kKeyLeftShift, 1);
    tap(code);
    if (shift) key(kKeyLeftShift, 0);
    key(kKeyLeftCtrl, 0);
    step();
  }
};

TEST_F(TabWindowTest, TabsStartAt8AndOverlapBy8) {
  addPage("aaaaaaaa");  // 48 px: tab 6 + 48 + 4 + 6 = 64 wide
  addPage("aaaaa");     // 30 px: 46 wide
  addPage("a");
  ASSERT_EQ(tabs->tabCount(), 3u);
  // Each tab starts 8 px before the previous one ends. Tab 1 starts at 72 - 8 = 64 and ends at 64
  // + 46 = 110; tab 2 starts at 110 - 8 = 102 and is 6 + 6 + 4 + 6 = 22 wide.
  EXPECT_EQ(tabs->tab(0).tab, (Rect{8, 0, 72, 20}));
  // The label sits 6 px in from the tab's left edge and 2 px down: from 8 + 6 = 14 to 14 + 48 + 4
  // = 66.
  EXPECT_EQ(tabs->tab(0).label, (Rect{14, 2, 66, 19}));
  EXPECT_EQ(tabs->tab(1).tab, (Rect{64, 0, 110, 20}));
  EXPECT_EQ(tabs->tab(2).tab, (Rect{102, 0, 124, 20}));
  // The page area starts at y 24, four pixels below the 20-px tabs, and fills the rest of the
  // window.
  EXPECT_EQ(tabs->pageRect(), (Rect{0, 24, 300, 200}));
  EXPECT_EQ(pages[1]->rect(), (Rect{0, 24, 300, 200}));
}

TEST_F(TabWindowTest, TheFirstPageIsSelectedAndTheOthersStayHidden) {
  addPage("one");
  addPage("two");
  addPage("three");
  EXPECT_EQ(tabs->selected(), 0);
  EXPECT_EQ(visibility(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(pages[0]->hasFocus());
  tabs->selectTab(2);
  EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true}));
  // Indices past the last tab, including unsigned -1, are ignored and leave tab 2 selected.
  tabs->selectTab(3);
  tabs->selectTab(static_cast<unsigned>(-1));
  EXPECT_EQ(tabs->selected(), 2);
}

TEST_F(TabWindowTest, CtrlKeysWrapAroundFromDeepInsideAPage) {
  addPage("one");
  addPage("two");
  addPage("three");
  // The focus sits on a child of page 0, not on the page itself, so the Ctrl keys must be handled
  // while focus is deeper inside the page.
  ProbeWindow* field = new ProbeWindow(kWinVisible | kWinFocusable, pages[0], "field");
  field->setFocus();
  struct Case {
    int key;
    bool shift;
    int selected;
  };
  // Traced from tab 0: Left wraps to 2, Right wraps back to 0, Tab goes to 1, Shift+Tab to 0,
  // Shift+Tab again wraps to 2, and Right wraps to 0.
  const Case cases[] = {{kKeyLeft, false, 2}, {kKeyRight, false, 0}, {kKeyTab, false, 1}, {kKeyTab, true, 0},
                        {kKeyTab, true, 2},   {kKeyRight, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    ctrlKey(c.key, c.shift);
    EXPECT_EQ(tabs->selected(), c.selected);
    EXPECT_TRUE(pages[static_cast<size_t>(c.selected)]->isVisible());
  }
  TakeLog();
  tap(kKeyRight);  // without Ctrl the key is the page's
  step();
  EXPECT_EQ(tabs->selected(), 0);
}

TEST_F(TabWindowTest, AClickInTheOverlapSelectsTheEarlierTabUnlessTheLaterIsSelected) {
  addPage("aaaaaaaa");
  addPage("aaaaa");
  addPage("a");
  tabs->selectTab(2);
  struct Case {
    int x;
    int selected;
  };
  // Screen x = 100 + client x; tabs 8..72, 64..110, 102..124.
  const Case cases[] = {{168, 0}, {205, 1}, {168, 1}, {120, 0}, {300, 0}};
  // In screen x the tabs span 108..172, 164..210 and 202..224. 168 hits tabs 0 and 1 with neither
  // selected, so the earlier 0 wins; 205 hits 1 and 2 with 0 selected, so 1; 168 again now keeps 1
  // because it is selected; 120 hits only tab 0; 300 misses every tab and changes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Each click is taken a second after the previous one.
    g_now += 1.0;
    click(c.x, 110);
    EXPECT_EQ(tabs->selected(), c.selected);
  }
}

TEST_F(TabWindowTest, RemovingPagesKeepsTheSelectionOnAPageThatIsThere) {
  addPage("one");
  addPage("two");
  addPage("three");
  tabs->selectTab(2);
  pages[0]->setParent(nullptr);  // before the selection: the index shifts
  EXPECT_EQ(tabs->selected(), 1);
  EXPECT_EQ(tabs->tab(1).page, pages[2]);
  pages[2]->setParent(nullptr);  // the selected last one: the one before it
  EXPECT_EQ(tabs->selected(), 0);
  EXPECT_TRUE(pages[1]->isVisible());
  pages[1]->setParent(nullptr);  // the last page: none
  EXPECT_EQ(tabs->selected(), -1);
  EXPECT_EQ(tabs->tabCount(), 0u);
  Rect line;
  // With no tabs left, the look list is empty and so is the top line rectangle.
  EXPECT_TRUE(tabs->look(&line).empty());
  EXPECT_TRUE(geom::IsEmpty(line));
  // A resize with no pages must go through, and a page added afterwards becomes the selected first
  // tab.
  tabs->onResized();
  addPage("again");
  EXPECT_EQ(tabs->selected(), 0);
  // The removed pages no longer belong to the tab window, so the test closes them itself.
  for (ProbeWindow* p : {pages[0], pages[1], pages[2]}) p->close();
}

TEST_F(TabWindowTest, RemovingTheSelectedFirstPageShowsTheNewFirst) {
  addPage("one");
  addPage("two");
  pages[0]->close();
  // The checks run after the deferred deletions are flushed, when the closed page has left the tab
  // list.
  FlushDeferredDeletions();
  EXPECT_EQ(tabs->selected(), 0);
  EXPECT_EQ(tabs->tab(0).page, pages[1]);
  EXPECT_TRUE(pages[1]->isVisible());
}

TEST_F(TabWindowTest, UnselectedTabsDrawLastToFirstThenTheSelectedWithTheTopLine) {
  addPage("aaaaaaaa");
  addPage("aaaaa");
  addPage("a");
  tabs->selectTab(1);
  Rect line;
  const std::vector<TabLook> k = tabs->look(&line);
  ASSERT_EQ(k.size(), 3u);
  // Looks come in drawing order: the unselected tabs 2 and 0 from last to first, then the selected
  // tab 1.
  EXPECT_EQ(k[0].title, "a");
  EXPECT_EQ(k[1].title, "aaaaaaaa");
  EXPECT_EQ(k[2].title, "aaaaa");
  EXPECT_TRUE(k[2].selected);
  // The top line starts at y 20, the bottom edge of the tabs.
  EXPECT_EQ(line, (Rect{0, 20, 300, 200}));
  // Recording is on only around draw(), so the captured list holds just this draw's images.
  recordSkin(true);
  tabs->draw();
  recordSkin(false);
  const std::vector<std::string> drawn = takeSkin();
  // Three tabs of three images each, then the top border's strip.
  ASSERT_GE(drawn.size(), 10u);
  EXPECT_EQ(drawn[0], "img 66 102,0 6x20");  // last tab's left end, unselected
  EXPECT_EQ(drawn[6], "img 67 64,0 6x20");   // selected tab's left end
}

TEST_F(TabWindowTest, ResizingRefitsTheSelectedPage) {
  addPage("one");
  addPage("two");
  // Only the selected page is refitted at once; page 1 keeps its old 300x200 rect until it is
  // selected.
  tabs->setSize(400, 250);
  EXPECT_EQ(pages[0]->rect(), (Rect{0, 24, 400, 250}));
  EXPECT_EQ(pages[1]->rect(), (Rect{0, 24, 300, 200}));  // fitted when selected
  tabs->selectTab(1);
  EXPECT_EQ(pages[1]->rect(), (Rect{0, 24, 400, 250}));
}

}  // namespace
