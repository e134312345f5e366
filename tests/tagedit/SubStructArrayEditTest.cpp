// Sub-structure lists: rows, button states, Add, Delete and Duplicate with
// their nested editors, and counts from the file beyond the capacity.
#include <gtest/gtest.h>

#include "StructEditorSupport.h"
#include "tagedit/SubStructArrayEdit.h"
#include "toolkit/Button.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"

namespace {

// kAnt and kBee get tags in SetUp. kGone never has one, so an entry holding it gets no row.
constexpr uint32_t kAnt = 0x61616161, kBee = 0x62626262, kGone = 0x7A7A7A7A;

// Mirrors one 'entry' element, with the tag id at offset 0 and the amount at offset 4, padded to 8
// bytes. This lets whole elements be written with put and read with get.
struct Entry {
  uint32_t what;
  int16_t amount;
  uint16_t pad;
};
static_assert(sizeof(Entry) == 8, "one 'entry' element");

class SubStructListTest : public StructEditorTest {
 protected:
  // Each test starts with two tags, Ant and Bee, in group kMons.
  void SetUp() override {
    StructEditorTest::SetUp();
    addTag(kMons, kAnt, "Ant");
    addTag(kMons, kBee, "Bee");
  }
  // An editor whose `entries` hold the given elements and count.
  StructEditor* openWith(std::vector<Entry> entries, int16_t count) {
    // Elements are written first and the count last, all before the controls are built. The count
    // may differ from the number of elements given.
    return open("every", [&](StructEditor* e) {
      for (size_t i = 0; i < entries.size(); ++i) put<Entry>(e, "entries", entries[i], int32_t(i));
      put<int16_t>(e, "entry_count", count);
    });
  }
  static Entry at(StructEditor* e, int i) { return get<Entry>(e, "entries", i); }
  // Each row becomes its text and its entry index, e.g. "Bee#2" for the third element.
  static std::vector<std::string> rows(SubStructArrayEdit* list) {
    std::vector<std::string> out;
    for (ListItem* i = list->list()->firstItem(); i; i = i->next)
      out.push_back(std::string(i->text) + "#" + std::to_string(reinterpret_cast<intptr_t>(i->userData)));
    return out;
  }
  static void select(SubStructArrayEdit* list, int entry) {
    // Rows carry their entry index as user data, so the lookup is by entry index, not by row
    // position.
    ListItem* row = list->list()->findItemByUserData(reinterpret_cast<void*>(intptr_t(entry)), nullptr);
    ASSERT_NE(row, nullptr);
    list->list()->selectItem(row, 0);
    // The buttons are refreshed after the selection, so the states checked next follow it.
    list->updateButtons();
  }
  static StructEditor* TopEditor() { return dynamic_cast<StructEditor*>(TopModalEntry().window); }
};

TEST_F(SubStructListTest, RowsShowTheTagsThatExistWithTheirEntryIndex) {
  // Only the first 3 elements count. Index 1 holds kGone, which has no tag, so it gets no row, and
  // index 3 lies beyond the count.
  StructEditor* e = openWith({{kAnt, 1, 0}, {kGone, 2, 0}, {kBee, 3, 0}, {kAnt, 4, 0}}, 3);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entryCount(), 3);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Ant#0", "Bee#2"}));
  EXPECT_TRUE(list->addButton()->isVisible());
  EXPECT_TRUE(list->addButton()->isEnabled());
  EXPECT_FALSE(list->deleteButton()->isEnabled()) << "no selection";
  EXPECT_FALSE(list->duplicateButton()->isEnabled());
  select(list, 2);
  EXPECT_TRUE(list->deleteButton()->isEnabled());
  EXPECT_TRUE(list->duplicateButton()->isEnabled());
  // Geometry: the list above the three buttons.
  const int w = list->addButton()->frameWidth() + list->deleteButton()->frameWidth() +
                list->duplicateButton()->frameWidth() + 16;
  // The list is as wide as the three buttons plus two 8-pixel gaps and 144 high. The buttons sit 8
  // below it, at y 152.
  EXPECT_EQ(list->list()->frameSize(), (Point{w, 144}));
  EXPECT_EQ(list->frameSize(), (Point{w, list->addButton()->frameHeight() + 152}));
  EXPECT_EQ(list->addButton()->position(), (Point{0, 152}));
  EXPECT_EQ(list->deleteButton()->position(), (Point{list->addButton()->frameWidth() + 8, 152}));
}

TEST_F(SubStructListTest, AFullListOffersAddDisabledAndNoDuplicate) {
  // The list is full at four of four. Add is shown but disabled, and Duplicate, which appends a
  // copy, is disabled too.
  StructEditor* e = openWith({{kAnt, 1, 0}, {kBee, 2, 0}, {kAnt, 3, 0}, {kBee, 4, 0}}, 4);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  EXPECT_TRUE(list->addButton()->isVisible());
  EXPECT_FALSE(list->addButton()->isEnabled());
  select(list, 1);
  EXPECT_TRUE(list->deleteButton()->isEnabled());
  EXPECT_FALSE(list->duplicateButton()->isEnabled());
  // appendEntry on a full list leaves the count at 4.
  list->appendEntry(-1);
  EXPECT_EQ(get<int16_t>(e, "entry_count"), 4) << "no room: nothing happens";
}

TEST_F(SubStructListTest, AListWithoutCountMemberUsesItsCapacityAndCannotGrowOrShrink) {
  // fixed_list has no count member, so its capacity of 2 serves as its count.
  StructEditor* e = open("every", [](StructEditor* ed) {
    put<Entry>(ed, "fixed_list", Entry{kBee, 1, 0}, 0);
    put<Entry>(ed, "fixed_list", Entry{kAnt, 2, 0}, 1);
  });
  auto* list = control<SubStructArrayEdit>(e, "fixed_list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entryCount(), 2);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Bee#0", "Ant#1"}));
  // Add is hidden, and Delete and Duplicate stay disabled even with a row selected.
  EXPECT_FALSE(list->addButton()->isVisible());
  select(list, 0);
  EXPECT_FALSE(list->deleteButton()->isEnabled());
  EXPECT_FALSE(list->duplicateButton()->isEnabled());
  // deleteEntry does nothing here: element 0 keeps its amount.
  list->deleteEntry();
  EXPECT_EQ(get<Entry>(e, "fixed_list", 0).amount, 1);
}

TEST_F(SubStructListTest, DeletingMovesTheLaterEntriesDownAndZeroFillsTheTail) {
  // The count is 3, with a fourth element (amount 9) stored past it.
  StructEditor* e = openWith({{kAnt, 1, 0}, {kBee, 2, 0}, {kAnt, 3, 0}, {kBee, 9, 0}}, 3);
  ChangeCounter changes;
  e->changed.connect(&changes, &ChangeCounter::onChanged);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  select(list, 1);
  // Deleting entry 1 shifts entry 2 down to 1 and zeroes slots 2 and 3, which also clears the
  // element that lay beyond the count.
  list->deleteEntry();
  EXPECT_EQ(get<int16_t>(e, "entry_count"), 2);
  EXPECT_EQ(at(e, 0).amount, 1);
  EXPECT_EQ(at(e, 1).amount, 3);
  EXPECT_EQ(at(e, 1).what, kAnt);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(at(e, i).what, 0u) << i;
    EXPECT_EQ(at(e, i).amount, 0) << i;
  }
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Ant#0", "Ant#1"}));
  EXPECT_EQ(changes.count, 1) << "a delete marks the editor changed";

  // Deleting the only entry leaves count 0, a zeroed slot 0 and no rows.
  StructEditor* single = openWith({{kBee, 5, 0}}, 1);
  auto* one = control<SubStructArrayEdit>(single, "entries");
  select(one, 0);
  one->deleteEntry();
  EXPECT_EQ(get<int16_t>(single, "entry_count"), 0);
  EXPECT_EQ(at(single, 0).what, 0u);
  EXPECT_TRUE(rows(one).empty());
}

TEST_F(SubStructListTest, ACountBeyondTheCapacityFromTheFileIsKeptWithinTheArray) {
  // The stored count of 300 is far past the capacity of 4, so entryCount caps it at 4.
  StructEditor* e = openWith({{kAnt, 1, 0}, {kBee, 2, 0}, {kAnt, 3, 0}, {kBee, 4, 0}}, 300);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  EXPECT_EQ(list->entryCount(), 4);
  EXPECT_EQ(rows(list).size(), 4u);
  select(list, 0);
  list->deleteEntry();
  // The delete works from the capped 4 and stores 3.
  EXPECT_EQ(get<int16_t>(e, "entry_count"), 3);
  EXPECT_EQ(at(e, 3).what, 0u);
  EXPECT_EQ(get<Entry>(e, "main").what, 0u) << "nothing past the array is touched";
  // A negative count gives 0 entries.
  put<int16_t>(e, "entry_count", -7);
  EXPECT_EQ(list->entryCount(), 0);
}

TEST_F(SubStructListTest, AddThenCancelLeavesTheCountAsItWas) {
  StructEditor* e = openWith({{kAnt, 1, 0}}, 1);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  std::string title;
  int16_t countWhileOpen = 0;
  // Add raises the count to 2 before the nested editor opens. The editor's title uses the new
  // entry's 1-based position.
  script.push_back([&] {
    StructEditor* nested = TopEditor();
    ASSERT_NE(nested, nullptr);
    title = nested->getText();
    countWhileOpen = get<int16_t>(e, "entry_count");
    Type(nested, "amount", "6");
    nested->cancelButton()->clicked.emit();
  });
  list->addButton()->clicked.emit();
  EXPECT_EQ(title, "entry #2");
  EXPECT_EQ(countWhileOpen, 2);
  // Cancel brings the count back to 1 and leaves the new slot zeroed.
  EXPECT_EQ(get<int16_t>(e, "entry_count"), 1);
  EXPECT_EQ(at(e, 1).amount, 0) << "Cancel restored the new entry's bytes";
}

TEST_F(SubStructListTest, DuplicateCopiesTheEntryAndOkKeepsIt) {
  StructEditor* e = openWith({{kAnt, 7, 0}, {kBee, 8, 0}}, 2);
  ChangeCounter changes;
  e->changed.connect(&changes, &ChangeCounter::onChanged);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  // Duplicating entry 0 appends a copy at index 2. The copy opens in a nested editor titled "entry
  // #3" that shows the copied amount.
  select(list, 0);
  std::string title;
  int shown = 0;
  script.push_back([&] {
    StructEditor* nested = TopEditor();
    ASSERT_NE(nested, nullptr);
    title = nested->getText();
    shown = ShownInt(nested, "amount");
    nested->okButton()->clicked.emit();
  });
  list->duplicateButton()->clicked.emit();
  EXPECT_EQ(title, "entry #3");
  EXPECT_EQ(shown, 7);
  EXPECT_EQ(get<int16_t>(e, "entry_count"), 3);
  EXPECT_EQ(at(e, 2).what, kAnt);
  EXPECT_EQ(at(e, 2).amount, 7);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Ant#0", "Bee#1", "Ant#2"}));
  EXPECT_GE(changes.count, 2) << "the append and the nested OK mark the editor changed";
}

TEST_F(SubStructListTest, ActivatingARowEditsThatEntry) {
  StructEditor* e = openWith({{kAnt, 7, 0}, {kBee, 8, 0}}, 2);
  auto* list = control<SubStructArrayEdit>(e, "entries");
  // Activating the row for entry 1 opens a nested editor titled with that entry's tag name. Its OK
  // writes only into entry 1.
  ListItem* row = list->list()->findItemByUserData(reinterpret_cast<void*>(intptr_t(1)), nullptr);
  ASSERT_NE(row, nullptr);
  std::string title;
  script.push_back([&] {
    StructEditor* nested = TopEditor();
    ASSERT_NE(nested, nullptr);
    title = nested->getText();
    Type(nested, "amount", "12");
    nested->okButton()->clicked.emit();
  });
  list->list()->itemActivated.emit(row);
  EXPECT_EQ(title, "Bee");
  EXPECT_EQ(at(e, 1).amount, 12);
  EXPECT_EQ(at(e, 0).amount, 7);
}

}  // namespace
