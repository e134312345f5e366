// In-place editing of list rows and cells: the modal field is driven by the
// scripted pump, and the write-back is checked per column type.
#include <cstring>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "core/StringUtil.h"
#include "toolkit/ListWindow.h"
#include "toolkitdata/BitmapFont.h"

using namespace tk;

namespace {

// Counts selectionChanged emissions; the text-row test expects none from an edit that ends with
// the row deselected.
struct SelectionCounter : SignalListener {
  int count = 0;
  void changed() { ++count; }
};

// Each test gets a columned list 300 by 96 at (100, 100) with the widget test font installed.
class ListEditTest : public ToolkitTest {
 protected:
  BitmapFont* font = nullptr;
  ListWindow* list = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    font = InstallWidgetTestFont();
    list = new ListWindow(kListColumns, kWinVisible, nullptr);
    list->setBounds(100, 100, 300, 96);
  }
  void TearDown() override {
    // The font is removed only after the base teardown, so it stays installed while that teardown
    // runs.
    ToolkitTest::TearDown();
    RemoveWidgetTestFont(font);
  }
  // Script: replace the selected text by typing, then press Enter.
  void typeThenEnter(const char* text) {
    // The text is copied into the lambda because the script entry runs later, during the modal
    // edit, when the caller's pointer may be gone.
    std::string t = text;
    script.push_back([this, t] {
      // The cast to unsigned char keeps bytes above 127 from turning into negative character
      // codes.
      for (char c : t) PostCharEvent(static_cast<unsigned char>(c), 1);
    });
    // A second script entry presses and releases Enter, which ends the edit with a commit.
    script.push_back([this] {
      key(kKeyEnter, 1);
      key(kKeyEnter, 0);
    });
  }
};

TEST_F(ListEditTest, EditingATextRowReplacesItsTextAndLeavesItDeselected) {
  ListItem* row = list->addItemAndRefresh(nullptr, 0, kItemTextRow, nullptr, "old name");
  list->selectItem(row, 0);
  SelectionCounter counter;
  list->selectionChanged.connect(&counter, &SelectionCounter::changed);
  typeThenEnter("new name");
  // The script entries run inside editItemText, which returns 1 after the Enter commit.
  EXPECT_EQ(list->editItemText(row), 1);
  EXPECT_STREQ(row->text, "new name");
  EXPECT_FALSE(row->isSelected());
  EXPECT_EQ(list->selectedItem(), nullptr);
  // Clearing the selection at the end of the edit emits no selectionChanged.
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(list->editItem(), nullptr);
  // After the edit the list holds no edit row, column -1, and no modal window is left on the
  // stack.
  EXPECT_EQ(list->editColumn(), -1);
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

#pragma pack(push, 1)
// Packed so the fields sit at the byte offsets 0, 4, 10, 12 and 16, the running sums of the column
// sizes 4, 6, 2, 4 and 4 added below.
struct Record {
  uint32_t code;
  char name[6];
  uint16_t count;
  float scale;
  int32_t fixed;
};
#pragma pack(pop)

TEST_F(ListEditTest, EditedCellsAreWrittenBackByType) {
  list->addColumn("Code", "%s", kColumnFourCC, 4, 50, 0, 0x106);
  list->addColumn("Name", "%s", kColumnChars, 6, 60, 0, 0x106);
  list->addColumn("Count", "%d", kColumnUnsigned, 2, 50, 0, 0x106);
  list->addColumn("Scale", "%g", kColumnReal, 4, 50, 0, 0x106);
  list->addColumn("Fixed", "%g", kColumnFixed, 4, 50, 0, 0x106);
  struct Case {
    int column;
    const char* typed;
    const char* shown;  // the cell afterwards
  };
  // Column 2 is 2 bytes wide: 70000 - 65536 = 4464 is what fits.
  const Case cases[] = {
      {0, "ab", "ab  "},       // blank-padded, within the field
      {1, "abcdefgh", "abcde"},  // 5 characters and the terminator
      {2, "70000", "4464"},    // atoi cut to 16 bits
      {3, "2.5", "2.5"},
      {4, "-1.25", "-1.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // Each case starts from a fresh record and row and removes the row afterwards, so earlier
    // cases leave no rows behind.
    Record r = {ParseFourCC("tabl"), "none", 7, 1.0f, 0x10000};
    ListItem* row = list->addItemAndRefresh(nullptr, 0, 0, &r, nullptr);
    typeThenEnter(c.typed);
    // A null commit function makes the list write the typed text into the record itself, by column
    // type.
    EXPECT_EQ(list->editCell(row, c.column, nullptr, nullptr), 1);
    EXPECT_EQ(list->formatCell(row, c.column), c.shown);
    list->removeItemAndRefresh(row);
  }
}

int g_commitCalls = 0;
std::string g_committed;
// Records one call as context, column, text and " data" when the row has data; returning 7 lets
// the test see that editCell passes this value back.
int Commit(ListItem*, void* data, int column, void* context, const char* text) {
  ++g_commitCalls;
  g_committed = std::string(static_cast<const char*>(context)) + " " + std::to_string(column) + " " + text +
                (data ? " data" : "");
  return 7;
}

TEST_F(ListEditTest, ACommitFunctionTakesTheTextInsteadOfTheList) {
  list->addColumn("Name", "%s", kColumnChars, 6, 60, 0, 0x106);
  Record r = {0, "keep", 0, 0, 0};
  ListItem* row = list->addItemAndRefresh(nullptr, 0, 0, &r, nullptr);
  g_commitCalls = 0;
  typeThenEnter("xy");
  char context[] = "ctx";
  // The row has a record, so the committed line ends with " data".
  EXPECT_EQ(list->editCell(row, 0, Commit, context), 7);
  EXPECT_EQ(g_commitCalls, 1);
  EXPECT_EQ(g_committed, "ctx 0 xy data");
  // With a commit function the record is left as it was.
  EXPECT_STREQ(r.name, "keep");
}

TEST_F(ListEditTest, APressOutsideCommitsAndStillReachesTheWindowBeneath) {
  ProbeWindow* other = new ProbeWindow(kWinVisible, nullptr, "other");
  other->setBounds(500, 100, 100, 100);
  // The list is brought in front; the other window at x 500..600 lies outside it, so the later
  // press lands on the other window.
  list->bringToFront();
  ListItem* row = list->addItemAndRefresh(nullptr, 0, kItemTextRow, nullptr, "a");
  script.push_back([] { PostCharEvent('z', 1); });
  script.push_back([this] {
    // (550, 150) is inside the other window, outside the list and its edit field.
    move(550, 150);
    press();
    release();
  });
  EXPECT_EQ(list->editItemText(row), 1);
  EXPECT_STREQ(row->text, "z");
  TakeLog();
  step();  // the step after a modal loop ended only clears its unwinding
  step();
  const std::vector<std::string> log = TakeLog();
  // The press that ended the edit is still delivered to the window under the pointer.
  EXPECT_NE(std::find(log.begin(), log.end(), "other:press0"), log.end());
}

TEST_F(ListEditTest, ARowRemovedDuringTheEditIsNotWrittenBack) {
  list->addColumn("Name", "%s", kColumnChars, 6, 60, 0, 0x106);
  Record r = {0, "keep", 0, 0, 0};
  ListItem* row = list->addItemAndRefresh(nullptr, 0, 0, &r, nullptr);
  script.push_back([] { PostCharEvent('q', 1); });
  // The row goes away between the typing and Enter.
  script.push_back([this, row] { list->removeItemAndRefresh(row); });
  script.push_back([this] {
    key(kKeyEnter, 1);
    key(kKeyEnter, 0);
  });
  // The row is gone, so the commit is dropped, editCell returns 0 and the record keeps its name.
  EXPECT_EQ(list->editCell(row, 0, nullptr, nullptr), 0);
  EXPECT_STREQ(r.name, "keep");
  EXPECT_EQ(list->editItem(), nullptr);
}

TEST_F(ListEditTest, AListClosedDuringTheEditEndsItSafely) {
  ListItem* row = list->addItemAndRefresh(nullptr, 0, kItemTextRow, nullptr, "a");
  // Closing the list while its field is modal ends the edit.
  script.push_back([this] { list->close(); });
  // An empty entry gives the script one more turn after the close.
  script.push_back([] {});
  // editItemText returns 0 when the list closed before a commit.
  EXPECT_EQ(list->editItemText(row), 0);
  step();
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

TEST_F(ListEditTest, ARowOutOfViewIsScrolledInBeforeTheFieldShows) {
  for (int i = 0; i < 20; ++i) list->addItem(nullptr, 0, kItemTextRow, nullptr, FormatString("r%d", i).c_str());
  list->updateScrollRange();
  // The row this returns is used as the start of a walk along next to reach the last row.
  ListItem* last = list->findItemByUserData(nullptr, nullptr);
  while (last->next) last = last->next;
  script.push_back([this] {
    key(kKeyEnter, 1);
    key(kKeyEnter, 0);
  });
  list->editItemText(last);
  // The view ends on the last row: scrollY is the row count minus the rows that fit.
  EXPECT_EQ(list->scrollY(), 20 - list->viewHeight());
  // Enter with nothing typed leaves the text as it was.
  EXPECT_STREQ(last->text, "r19");
}

}  // namespace
