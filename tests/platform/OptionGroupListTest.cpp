/*
 * Tests for OptionGroupList, which holds labelled groups of named integer choices. add takes the
 * choices as name/value pairs ending in nullptr, or as an initializer list. It stores the default
 * index, reduced to the choice range, in both defaultIndex and selectedIndex, and returns the
 * reduced value even when that value is stored as 0. selectedValue reads the value of the group's
 * current selectedIndex and gives 0 whenever the group or the index has no choice.
 */
#include "platform/OptionGroupList.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionGroupList, DefaultBeyondTheLastChoiceIsReducedStoredTwiceAndReturned) {
  OptionGroupList list;
  // With two choices, a default of 7 is reduced to the last index, 1, and that 1 is returned.
  EXPECT_EQ(list.add("Mode:", 7, "A", 10, "B", 20, nullptr), 1);
  ASSERT_EQ(list.length, 1u);
  EXPECT_EQ(list[0].label, "Mode:");
  EXPECT_EQ(list[0].defaultIndex, 1);
  EXPECT_EQ(list[0].selectedIndex, 1);
  ASSERT_EQ(list[0].choices.length, 2u);
  EXPECT_EQ(list[0].choices[1].name, "B");
  EXPECT_EQ(list.selectedValue(0), 20);
}

TEST(OptionGroupList, NegativeDefaultStoresZeroAndIsReturnedUnchanged) {
  OptionGroupList list;
  EXPECT_EQ(list.add("Mode:", -1, "A", 10, "B", 20, nullptr), -1);
  EXPECT_EQ(list[0].defaultIndex, 0);
  EXPECT_EQ(list[0].selectedIndex, 0);
  EXPECT_EQ(list.selectedValue(0), 10);
}

TEST(OptionGroupList, SelectedValueFollowsTheReadBackChoice) {
  OptionGroupList list;
  list.add("Mode:", 0, {{"A", 10}, {"B", 20}});
  list[0].selectedIndex = 1;  // the user picked "B"
  EXPECT_EQ(list.selectedValue(0), 20);
}

TEST(OptionGroupList, GroupWithoutChoicesNeverReadsOutsideItsChoices) {
  OptionGroupList list;
  // With no choices the reduction gives -1, which is returned, while 0 is stored.
  EXPECT_EQ(list.add("Empty:", 3, nullptr), -1);
  EXPECT_EQ(list[0].defaultIndex, 0);
  EXPECT_EQ(list[0].selectedIndex, 0);
  EXPECT_EQ(list.selectedValue(0), 0);
  // A negative selection and a group index past the end (5 with one group) both yield 0 rather
  // than a read.
  list[0].selectedIndex = -1;
  EXPECT_EQ(list.selectedValue(0), 0);
  EXPECT_EQ(list.selectedValue(5), 0);
}

TEST(OptionGroupList, GroupsKeepTheirOrderAndChoicesAcrossGrowth) {
  OptionGroupList list;
  // Each group's default i % 3 picks x, y or z; for example, i = 5 picks z, giving 205, which the
  // check below computes as i + 100 * (i % 3).
  for (int i = 0; i < 20; ++i) list.add(("G" + std::to_string(i)).c_str(), i % 3, {{"x", i}, {"y", i + 100}, {"z", i + 200}});
  ASSERT_EQ(list.length, 20u);
  for (uint32_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].label, "G" + std::to_string(i));
    EXPECT_EQ(list.selectedValue(i), static_cast<int>(i) + 100 * static_cast<int>(i % 3));
  }
}

}  // namespace
