// Combo boxes driven through the event queue; the dropped list runs a modal
// loop that the scripted pump feeds.
#include <algorithm>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"
#include "toolkitdata/BitmapFont.h"

using namespace tk;

namespace {

// Logs each selectionChanged as "selection TEXT N", where N is the int behind the user data, so
// tests can see which entry was reported.
struct ComboRecorder : SignalListener {
  void changed(ListItem* r, void* data) {
    g_log.push_back(std::string("selection ") + (r && r->text ? r->text : "?") +
                    (data ? " " + std::to_string(*static_cast<int*>(data)) : ""));
  }
};

class ComboBoxTest : public ToolkitTest {
 protected:
  BitmapFont* font = nullptr;
  ProbeWindow* host = nullptr;
  ComboBox* combo = nullptr;
  ComboRecorder recorder;
  // These give distinct addresses for the user data; entry i carries &values[i], so a combo here
  // holds at most 12 entries.
  int values[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::vector<ListItem*> items;

  void SetUp() override {
    ToolkitTest::SetUp();
    // Installs the widget test font; TearDown removes it after the base TearDown has run.
    font = InstallWidgetTestFont();
    host = new ProbeWindow(kWinVisible, nullptr, "host");
    host->setBounds(0, 0, 800, 600);
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    RemoveWidgetTestFont(font);
  }
  // Adds one entry per text before connecting the recorder, then clears the log, so building
  // reports nothing.
  void make(int style, std::initializer_list<const char*> texts, Point at = {100, 100}) {
    combo = new ComboBox(host, style);
    combo->moveTo(at.x, at.y);
    int i = 0;
    for (const char* t : texts) items.push_back(combo->addItem(&values[i++], t, 0));
    combo->selectionChanged.connect(&recorder, &ComboRecorder::changed);
    TakeLog();
  }
  std::string field() const {
    std::string s;
    combo->textField()->getContents(&s);
    return s;
  }
  // Keeps only the selection lines, so other log output does not affect the comparisons.
  std::vector<std::string> selections() {
    std::vector<std::string> out;
    for (const std::string& s : TakeLog())
      if (s.rfind("selection", 0) == 0) out.push_back(s);
    return out;
  }
  void keyTap(int code) {
    key(code, 1);
    key(code, 0);
  }
};

using Log = std::vector<std::string>;

TEST_F(ComboBoxTest, TheSilentSettersNeverEmit) {
  make(1, {"alpha", "beta", "gamma"});
  combo->selectItem(items[1]);
  EXPECT_EQ(field(), "beta");
  EXPECT_EQ(combo->selectedUserData(), &values[1]);
  // User data that no entry carries leaves the selection as it was.
  combo->selectByUserData(&values[2]);
  EXPECT_EQ(field(), "gamma");
  combo->selectByUserData(&values[11]);  // nobody carries it
  EXPECT_EQ(field(), "gamma");
  combo->selectItem(nullptr);
  // After clear the field is empty and there is no top item; none of these setters reports a
  // selection.
  combo->clear();
  EXPECT_EQ(field(), "");
  EXPECT_EQ(combo->topItem(), nullptr);
  EXPECT_EQ(selections(), Log{});
  EXPECT_FALSE(combo->isOpen());
}

TEST_F(ComboBoxTest, DownOpensTheListAndEnterClosesItWithTheEntryShown) {
  make(1, {"alpha", "beta", "gamma"});
  combo->selectItem(items[0]);
  combo->textField()->setFocus();
  const Point start = combo->position();
  bool sawOpen = false;
  int openHeight = 0;
  // Script entries run in order from inside the dropped list's modal loop. This one checks the
  // open state, records the height, and moves down to "beta".
  script.push_back([&] {
    sawOpen = combo->isOpen() && combo->list()->isVisible() && combo->isModal(true);
    openHeight = combo->clientHeight();
    keyTap(kKeyDown);
  });
  // Enter ends the loop with beta chosen.
  script.push_back([&] { keyTap(kKeyEnter); });
  // Down on the focused field drops the list, and step() returns only after the loop has ended.
  keyTap(kKeyDown);
  step();
  EXPECT_TRUE(sawOpen);
  EXPECT_EQ(openHeight, 16 + 3 * 16);  // lh x min(n + 1, max(min(below, n), 1)): three rows
  EXPECT_FALSE(combo->isOpen());
  EXPECT_FALSE(combo->list()->isVisible());
  // Once closed, the combo is back to the single 16 px field row at its old position.
  EXPECT_EQ(combo->clientHeight(), 16);
  EXPECT_EQ(combo->position().x, start.x);
  EXPECT_EQ(combo->position().y, start.y);
  EXPECT_EQ(field(), "beta");
  EXPECT_EQ(selections(), (Log{"selection beta 1"}));
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

TEST_F(ComboBoxTest, NearTheScreenBottomTheListDropsUpwardsAndTheFieldStaysPut) {
  make(1, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, Point{10, 570});
  combo->textField()->setFocus();
  Point fieldOnScreen = {};
  Point comboDuring = {};
  Rect listRect = {};
  // These are read while the list is open: the field stays at 570 on screen while the combo itself
  // moves up.
  script.push_back([&] {
    fieldOnScreen = combo->textField()->frameOrigin();
    comboDuring = combo->position();
    listRect = combo->list()->rect();
    keyTap(kKeyEscape);
  });
  keyTap(kKeyUp);
  step();
  EXPECT_EQ(fieldOnScreen.y, 570);
  EXPECT_EQ(comboDuring.y, 570 - 160);  // ten entries fit above: 10 rows of 16
  // The list has the combo's 178 px width and is 160 px tall.
  EXPECT_EQ(listRect, (Rect{0, 0, 178, 160}));
  EXPECT_EQ(combo->position().y, 570);
  EXPECT_EQ(combo->textField()->frameOrigin().y, 570);
}

TEST_F(ComboBoxTest, AClickOutsideClosesTheListAndStillReachesTheWindowBeneath) {
  make(1, {"alpha", "beta"});
  ProbeWindow* other = new ProbeWindow(kWinVisible, host, "other");
  other->setBounds(400, 400, 50, 50);
  combo->textField()->setFocus();
  script.push_back([&] {
    // Moves the clock on, then clicks at (420, 420), inside other's 400..450 square.
    g_now += 1;
    move(420, 420);
    press();
    release();
  });
  keyTap(kKeyDown);
  step();
  EXPECT_FALSE(combo->isOpen());
  // The click closes the list; these two further steps let the same click arrive at other.
  step();
  step();
  const Log log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "other:press0"), log.end());
}

TEST_F(ComboBoxTest, TypingDropsTheListAndSelectsTheBestMatchWhileTheFieldKeepsTheFocus) {
  make(1, {"alpha", "beta", "gamma", "gammon"});
  combo->textField()->setFocus();
  std::string typed;
  bool fieldFocused = false;
  std::string current;
  // 'g' drops the list on gamma, the first entry starting with it; the next script entry then
  // reads the state.
  script.push_back([&] { PostCharEvent('m', 1); });  // "gm" matches nothing better
  script.push_back([&] {
    combo->textField()->getContents(&typed);
    fieldFocused = combo->textField()->hasFocus();
    ListItem* r = combo->list()->selectedItem();
    current = r ? r->text : "none";
    keyTap(kKeyEscape);
  });
  PostCharEvent('g', 1);
  step();
  EXPECT_EQ(typed, "gm");
  EXPECT_TRUE(fieldFocused);
  EXPECT_EQ(current, "gamma");
  // There is only one report, for gamma.
  EXPECT_EQ(selections(), (Log{"selection gamma 2"}));
  EXPECT_EQ(field(), "gamma");  // closing shows the entry
}

TEST_F(ComboBoxTest, TheListFollowsTheMouseAndAClickPicksTheEntry) {
  make(1, {"alpha", "beta", "gamma"});
  combo->selectItem(items[2]);
  combo->textField()->setFocus();
  // Rows are 16 px and start under the 16 px field at y 100, so y 124 falls in alpha's row and y
  // 140 in beta's.
  script.push_back([&] {
    move(120, 100 + 16 + 8);  // first row of the list below the field
    step();
    move(120, 100 + 32 + 8);
    step();
    g_now += 1;
    press();
    release();
  });
  keyTap(kKeyDown);
  step();
  EXPECT_FALSE(combo->isOpen());
  EXPECT_EQ(field(), "beta");
  EXPECT_EQ(selections(), (Log{"selection alpha 0", "selection beta 1"}));  // each row passed over
}

TEST_F(ComboBoxTest, AnEmptyComboShowsOneEmptyRowAndClosingSelectsNothing) {
  make(1, {});
  combo->textField()->setFocus();
  int listHeight = -1;
  script.push_back([&] {
    listHeight = combo->list()->frameHeight();
    keyTap(kKeyEscape);
  });
  keyTap(kKeyDown);
  step();
  // An empty combo still shows one empty 16 px row.
  EXPECT_EQ(listHeight, 16);
  EXPECT_EQ(field(), "");
  EXPECT_EQ(selections(), Log{});
}

TEST_F(ComboBoxTest, ClosingALabelComboWithNoTextShowsTheTopEntrySilently) {
  // A style 0 combo, focused itself rather than through its field.
  make(0, {"first", "second"});
  combo->setFocus();
  script.push_back([&] { keyTap(kKeyEscape); });
  keyTap(kKeyDown);
  step();
  EXPECT_EQ(field(), "first");
  EXPECT_EQ(selections(), Log{});
}

TEST_F(ComboBoxTest, TheArrowButtonOpensTheListAndNeverKeepsTheFocus) {
  make(1, {"alpha"});
  bool opened = false;
  script.push_back([&] {
    opened = combo->isOpen();
    keyTap(kKeyEscape);
  });
  // This is the centre of the 14 px arrow at 164..178, offset by the combo's place (100, 100): x
  // 271, y 108.
  const Point arrow = {100 + 178 - 7, 100 + 8};
  move(arrow.x, arrow.y);
  press();
  release();
  step();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(combo->isOpen());
  // The arrow returns to state 0, and the focus does not stay on it.
  EXPECT_EQ(combo->dropdownButton()->state, 0);
  EXPECT_NE(TheWindowSystem().focus, combo->dropdownButton());
}

TEST_F(ComboBoxTest, DisablingTheComboDisablesItsChildren) {
  make(1, {"alpha"});
  combo->setEnabled(false);
  EXPECT_FALSE(combo->textField()->isEnabled());
  EXPECT_FALSE(combo->list()->isEnabled());
  EXPECT_FALSE(combo->dropdownButton()->isEnabled());
  combo->setEnabled(true);
  EXPECT_TRUE(combo->textField()->isEnabled());
  EXPECT_TRUE(combo->dropdownButton()->isEnabled());
}

TEST_F(ComboBoxTest, SetWidthAndVisibleRowsLayTheChildrenOut) {
  make(1, {"a", "bb", "cccccccccc"});
  EXPECT_EQ(combo->frameWidth(), 178);
  // The field takes the width less the 14 px arrow.
  EXPECT_EQ(combo->textField()->rect(), (Rect{0, 0, 164, 16}));
  EXPECT_EQ(combo->dropdownButton()->rect(), (Rect{164, 0, 178, 16}));
  // The width becomes the widest text plus 18 = 78, the list two rows of 16, and the arrow keeps
  // its 14 px at the right end.
  combo->setVisibleRows(2, 1);  // widest text 60 + 18
  EXPECT_EQ(combo->frameWidth(), 78);
  EXPECT_EQ(combo->list()->frameHeight(), 32);
  EXPECT_EQ(combo->dropdownButton()->rect(), (Rect{64, 0, 78, 16}));
}

TEST_F(ComboBoxTest, TabClosesTheListAndMovesTheFocusAlongTheRing) {
  make(1, {"alpha", "beta"});
  ProbeWindow* next = new ProbeWindow(kWinVisible | kWinFocusable, host, "next");
  next->setBounds(300, 300, 20, 20);
  // The ring runs combo, then next; the list ends with nullptr.
  SetTabOrder(combo, next, nullptr);
  combo->textField()->setFocus();
  bool opened = false;
  script.push_back([&] {
    opened = combo->isOpen();
    // This key, tapped inside the loop, closes the list and moves the focus on, leaving the field
    // with no selection.
    keyTap(113);
  });
  keyTap(kKeyDown);
  step();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(combo->isOpen());
  EXPECT_EQ(TheWindowSystem().focus, next);
  EXPECT_FALSE(combo->textField()->hasSelection());
}

TEST_F(ComboBoxTest, AQuitRequestEndsTheDroppedListAndClosesIt) {
  make(1, {"alpha"});
  combo->textField()->setFocus();
  // A quit event inside the loop ends it the same way as a close.
  script.push_back([] { PostQuitEvent(); });
  keyTap(kKeyDown);
  step();
  EXPECT_FALSE(combo->isOpen());
  EXPECT_EQ(combo->clientHeight(), 16);
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

TEST_F(ComboBoxTest, OtherKeysOnTheComboItselfStopThere) {
  make(0, {"alpha"});
  host->keyTaken = false;
  combo->setFocus();
  TakeLog();
  // With a style 0 combo focused, a key it does not use is not passed up, so the host logs
  // nothing.
  keyTap('X');
  step();
  EXPECT_EQ(TakeLog(), Log{});  // the host never hears of it
}

TEST_F(ComboBoxTest, AComboClosedWhileItsListIsDownEndsTheLoopSafely) {
  make(1, {"alpha", "beta"});
  combo->textField()->setFocus();
  // Closes the combo from inside its own loop; the empty entry gives the pump one more turn.
  script.push_back([&] { combo->close(); });
  script.push_back([] {});
  keyTap(kKeyDown);
  step();
  step();
  // No modal entry stays behind, and no list window is left to find.
  EXPECT_EQ(TopModalEntry().window, nullptr);
  EXPECT_EQ(FindWindowByText("ComboBox List", "ListWindow"), nullptr);
}

}  // namespace
