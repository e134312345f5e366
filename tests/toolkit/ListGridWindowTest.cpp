// The list/grid switcher: install order, switching, sizing and focus.
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "toolkit/Button.h"
#include "toolkit/GridWindow.h"
#include "toolkit/ListGridWindow.h"
#include "toolkit/ListWindow.h"
#include "toolkitdata/BitmapFont.h"

using namespace tk;

namespace {

// Places a ListWindow and a GridWindow under a ListGridWindow and checks which view is shown, what
// the toggle button reads, how views are sized under the button strip, where focus goes and when
// viewChanged fires. ViewRecorder appends one log entry per viewChanged. The fixture creates both
// views as children of the switcher but leaves installing them to each test through setListView
// and setGridView, since the order matters.
struct ViewRecorder : SignalListener {
  void changed() { g_log.push_back("viewChanged"); }
};

class ListGridTest : public ToolkitTest {
 protected:
  BitmapFont* font = nullptr;
  ListGridWindow* sw = nullptr;
  ListWindow* list = nullptr;
  GridWindow* grid = nullptr;
  ViewRecorder recorder;
  void SetUp() override {
    ToolkitTest::SetUp();
    font = InstallWidgetTestFont();
    sw = new ListGridWindow(kWinVisible, nullptr);
    sw->setBounds(50, 50, 400, 300);
    list = new ListWindow(0, kWinVisible, sw);
    grid = new GridWindow(kGridMultiSelect, kWinVisible, sw);
    sw->viewChanged.connect(&recorder, &ViewRecorder::changed);
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    RemoveWidgetTestFont(font);
  }
  std::string buttonText() const { return sw->toggleButton()->getText(); }
};

using Log = std::vector<std::string>;

TEST_F(ListGridTest, TheFirstViewInstalledIsShownAndTheOtherHidden) {
  sw->setListView(list);
  EXPECT_EQ(sw->currentView(), list);
  EXPECT_EQ(buttonText(), "Grid");
  // The shown view fills the switcher below a 32-px strip, in the switcher's own coordinates, so
  // bounds of 400 x 300 at (50, 50) give (0, 32, 400, 300).
  EXPECT_EQ(list->rect(), (Rect{0, 32, 400, 300}));
  sw->setGridView(grid);
  EXPECT_EQ(sw->currentView(), list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(grid->isVisible());
  // Installing the second view leaves the first one current and the button text unchanged.
  EXPECT_EQ(buttonText(), "Grid");
  // The tab ring runs button, grid, list; installing focuses the button.
  EXPECT_EQ(TheWindowSystem().focus, sw->toggleButton());
  EXPECT_EQ(sw->toggleButton()->nextTabWindow(), grid);
  EXPECT_EQ(grid->nextTabWindow(), list);
}

TEST_F(ListGridTest, TheButtonShowsTheGridFocusesItAndAnnouncesOnce) {
  sw->setListView(list);
  sw->setGridView(grid);
  TakeLog();
  // frameRect gives the button in screen terms, so its centre is a point the simulated press can
  // hit.
  const Rect b = sw->toggleButton()->frameRect();
  move((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  press();
  release();
  step();
  EXPECT_EQ(sw->currentView(), grid);
  EXPECT_TRUE(grid->isVisible());
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(buttonText(), "List");
  EXPECT_EQ(TheWindowSystem().focus, grid);
  // One switch by the button emits viewChanged exactly once.
  EXPECT_EQ(TakeLog(), (Log{"viewChanged"}));
  sw->toggleView();
  EXPECT_EQ(sw->currentView(), list);
  EXPECT_EQ(buttonText(), "Grid");
}

TEST_F(ListGridTest, ResizingSizesOnlyTheViewShown) {
  sw->setListView(list);
  sw->setGridView(grid);
  const Rect gridBefore = grid->rect();
  sw->setSize(500, 400);
  EXPECT_EQ(list->rect(), (Rect{0, 32, 500, 400}));
  // The hidden grid keeps its old rect through the resize; it is sized only when toggled into
  // view.
  EXPECT_EQ(grid->rect(), gridBefore);
  const Rect button = sw->toggleButton()->rect();
  // The button ends one pixel short of the 500 width, 3 px from the top.
  EXPECT_EQ(button.right, 499);
  EXPECT_EQ(button.top, 3);
  sw->toggleView();
  EXPECT_EQ(grid->rect(), (Rect{0, 32, 500, 400}));
}

TEST_F(ListGridTest, FocusGivenToTheSwitcherPassesToTheViewShown) {
  sw->setListView(list);
  sw->setGridView(grid);
  sw->toggleView();
  ProbeWindow* elsewhere = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "elsewhere");
  // Focus is moved elsewhere first, so the setFocus on the switcher is a real change of focus.
  elsewhere->setFocus();
  sw->setFocus();
  EXPECT_EQ(TheWindowSystem().focus, grid);
}

TEST_F(ListGridTest, WithNoViewsAToggleOnlyAnnounces) {
  ListGridWindow* empty = new ListGridWindow(kWinVisible, nullptr);
  empty->viewChanged.connect(&recorder, &ViewRecorder::changed);
  TakeLog();
  empty->toggleView();
  // A switcher with neither view installed still emits viewChanged on a toggle, and its current
  // view stays null.
  EXPECT_EQ(empty->currentView(), nullptr);
  EXPECT_EQ(TakeLog(), (Log{"viewChanged"}));
}

}  // namespace
