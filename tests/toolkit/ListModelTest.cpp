// The row tree of list views (counts, walks, top row, sorting, search) and
// the typed columns (formatting, ordering, edit write-back). No window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/StringUtil.h"
#include "toolkit/ListColumn.h"
#include "toolkit/ListItemTree.h"

namespace {

// ---- tree ------------------------------------------------------------------------

// The visible rows by a plain recursive walk.
void Walk(ListItem* parent, std::vector<ListItem*>* out) {
  // Checks ListItemTree and the ListColumn helpers without any window. Walk, VisibleRows and
  // CheckLinks rebuild, from the raw first/next/parent links, what the tree should report. A
  // randomized edit sequence can therefore be compared with visibleCount, topRow, rowIndex and the
  // row-stepping functions after every operation. Later tests pin down top-row repair on removal
  // and collapse, user-data search, deferred sorting, free notification and type-ahead. The column
  // tests format, compare and store fields of a packed Record or a raw byte buffer at given types,
  // offsets and sizes.
  for (ListItem* c = parent->firstChild; c; c = c->next) {
    out->push_back(c);
    if (c->isExpanded()) Walk(c, out);
  }
}

std::vector<ListItem*> VisibleRows(ListItemTree& t) {
  std::vector<ListItem*> rows;
  Walk(t.root(), &rows);
  return rows;
}

// Recurses into collapsed rows too. For each child it checks the prev link, the parent and a depth
// one below the parent. At the end it checks that lastChild and childCount match the walk. An
// ASSERT failure here returns only from this helper.
void CheckLinks(ListItem* parent) {
  uint32_t n = 0;
  ListItem* prev = nullptr;
  for (ListItem* c = parent->firstChild; c; c = c->next) {
    ASSERT_EQ(c->prev, prev);
    ASSERT_EQ(c->parent, parent);
    ASSERT_EQ(c->depth, parent->depth + 1);
    prev = c;
    ++n;
    CheckLinks(c);
  }
  ASSERT_EQ(parent->lastChild, prev);
  ASSERT_EQ(parent->childCount, n);
}

std::vector<std::string> Texts(const std::vector<ListItem*>& rows) {
  std::vector<std::string> out;
  // Rows without text show as "-".
  for (ListItem* r : rows) out.push_back(r->text ? r->text : "-");
  return out;
}

TEST(ListItemTree, RandomEditsKeepCountsLinksWalksAndTheTopRowConsistent) {
  // The fixed seed replays the same edit sequence on every run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ListItemTree tree;
    std::vector<ListItem*> all;  // live rows
    for (int op = 0; op < 300; ++op) {
      const int kind = static_cast<int>(rng() % 10);
      // About half the operations add a row. Adding is forced while no live rows exist, so expand,
      // collapse and remove always have a target.
      if (kind < 5 || all.empty()) {
        // One add in three goes to the top level, even when live rows exist.
        ListItem* parent = (all.empty() || rng() % 3 == 0) ? nullptr : all[rng() % all.size()];
        uint32_t flags = kItemExpandable;
        if (rng() % 2) flags |= kItemInsertFirst;
        if (rng() % 4 == 0) flags |= kItemExpanded;
        all.push_back(tree.addItem(parent, 0, flags, nullptr, "r"));
      } else if (kind < 7) {
        tree.expandItem(all[rng() % all.size()]);
      } else if (kind < 9) {
        tree.collapseItem(all[rng() % all.size()]);
      } else {
        ListItem* victim = all[rng() % all.size()];
        // The survivors are gathered before removeItem, because the victim and its descendants are
        // freed by it and IsInSubtree must not touch them afterwards.
        std::vector<ListItem*> keep;
        for (ListItem* r : all)
          if (!IsInSubtree(r, victim)) keep.push_back(r);
        tree.removeItem(victim);
        all.swap(keep);
      }
      CheckLinks(tree.root());
      const std::vector<ListItem*> rows = VisibleRows(tree);
      ASSERT_EQ(tree.visibleCount(), static_cast<int>(rows.size()));
      if (rows.empty()) {
        ASSERT_EQ(tree.topRow(), nullptr);
        continue;
      }
      ASSERT_NE(tree.topRow(), nullptr);
      ASSERT_NE(std::find(rows.begin(), rows.end(), tree.topRow()), rows.end()) << "top row not visible";
      ASSERT_EQ(tree.firstRow(), rows.front());
      ASSERT_EQ(tree.lastRow(), rows.back());
      for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(ListItemTree::rowIndex(rows[i]), static_cast<int>(i));
        // At the ends, NextVisibleRow and PreviousVisibleRow return the row itself rather than
        // null.
        ASSERT_EQ(NextVisibleRow(rows[i]), rows[i + 1 < rows.size() ? i + 1 : i]);
        ASSERT_EQ(PreviousVisibleRow(rows[i]), rows[i > 0 ? i - 1 : 0]);
      }
      // moveRows clamps: a move of 1000 rows from either end stops at the other end.
      ASSERT_EQ(ListItemTree::moveRows(rows.front(), 1000), rows.back());
      ASSERT_EQ(ListItemTree::moveRows(rows.back(), -1000), rows.front());
    }
  }
}

TEST(ListItemTree, RowsUnderACollapsedParentAppearOnlyWhenItIsExpanded) {
  ListItemTree tree;
  ListItem* a = tree.addItem(nullptr, 0, kItemExpandable, nullptr, "a");
  tree.addItem(a, 0, 0, nullptr, "a1");
  tree.addItem(a, 0, 0, nullptr, "a2");
  EXPECT_EQ(tree.visibleCount(), 1);
  tree.expandItem(a);
  EXPECT_EQ(tree.visibleCount(), 3);
  EXPECT_EQ(Texts(VisibleRows(tree)), (std::vector<std::string>{"a", "a1", "a2"}));
  // Flag 0x2 on a row that is not expandable leaves it collapsed.
  ListItem* b = tree.addItem(nullptr, 0, kItemExpanded, nullptr, "b");
  EXPECT_FALSE(b->isExpanded());
}

TEST(ListItemTree, ARowInsertedFirstAtTheTopLevelBecomesTheTopRow) {
  ListItemTree tree;
  ListItem* a = tree.addItem(nullptr, 0, 0, nullptr, "a");
  tree.addItem(nullptr, 0, 0, nullptr, "b");
  // a->next is b, the second top-level row.
  tree.setTopRow(a->next);  // as if scrolled by one row
  // Inserted first at the top level, z becomes the top row even though b was scrolled to.
  ListItem* z = tree.addItem(nullptr, 0, kItemInsertFirst, nullptr, "z");
  EXPECT_EQ(tree.topRow(), z);
  EXPECT_EQ(z->flags & kItemInsertFirst, kItemInsertFirst);  // stays in the flags
}

TEST(ListItemTree, RemovingOrCollapsingAroundTheTopRowNeverLeavesItDangling) {
  struct Case {
    const char* what;
    const char* top;     // row that is the top row before
    const char* remove;  // row removed (or null)
    const char* collapse;
    const char* expected;
  };
  // Removal moves the top row to the next visible row after the removed subtree, or to the
  // previous one if nothing follows (c2 inside c gives b). Collapsing moves it up to the collapsed
  // parent (a1 gives a).
  const Case cases[] = {
      {"top row with a next sibling", "b", "b", nullptr, "c"},
      {"top row inside a removed parent", "a2", "a", nullptr, "b"},
      {"last row removed", "c2", "c", nullptr, "b"},
      {"top row inside a collapsed parent", "a1", nullptr, "a", "a"},
      {"top row outside the removed subtree", "b", "a", nullptr, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListItemTree tree;
    std::map<std::string, ListItem*> rows;
    auto add = [&](ListItem* parent, const char* text) {
      return rows[text] = tree.addItem(parent, 0, kItemExpandable | kItemExpanded, nullptr, text);
    };
    ListItem* a = add(nullptr, "a");
    add(a, "a1");
    add(a, "a2");
    add(nullptr, "b");
    ListItem* cc = add(nullptr, "c");
    add(cc, "c2");
    tree.setTopRow(rows[c.top]);
    if (c.remove) tree.removeItem(rows[c.remove]);
    if (c.collapse) tree.collapseItem(rows[c.collapse]);
    ASSERT_NE(tree.topRow(), nullptr);
    EXPECT_STREQ(tree.topRow()->text, c.expected);
  }
  ListItemTree tree;
  // Removing the only row leaves no top row, not a dangling one.
  tree.removeItem(tree.addItem(nullptr, 0, 0, nullptr, "only"));
  EXPECT_EQ(tree.topRow(), nullptr);
}

TEST(ListItemTree, FindByUserDataSearchesTheStartsSubtreeAndLaterSiblingsOnly) {
  ListItemTree tree;
  int keys[6];
  ListItem* a = tree.addItem(nullptr, 0, 0, &keys[0], "a");
  ListItem* a1 = tree.addItem(a, 0, 0, &keys[1], "a1");
  ListItem* a2 = tree.addItem(a, 0, 0, &keys[2], "a2");
  tree.addItem(a2, 0, 0, &keys[3], "a2x");  // under a collapsed row: still searched
  ListItem* b = tree.addItem(nullptr, 0, 0, &keys[4], "b");
  // With a null start the whole tree is searched, collapsed rows included.
  EXPECT_EQ(tree.findByUserData(&keys[3], nullptr)->text, std::string("a2x"));
  EXPECT_EQ(tree.findByUserData(&keys[4], nullptr), b);
  // From a1 the search covers a1's subtree and its later siblings, so a2 is found but b, a sibling
  // of a, is not.
  EXPECT_EQ(tree.findByUserData(&keys[2], a1), a2);
  EXPECT_EQ(tree.findByUserData(&keys[4], a1), nullptr);  // b is outside a1's siblings
  EXPECT_EQ(tree.findByUserData(&keys[0], a2), nullptr);
  EXPECT_EQ(tree.findByUserData(&keys[5], nullptr), nullptr);
  // A null key would match the root's user data, but the root is never returned.
  EXPECT_EQ(tree.findByUserData(nullptr, nullptr), nullptr);  // the root is never returned
}

// Ordering by CompareNatural: the expectations below put x9 before x10 and a9 before a10.
int CompareTexts(void*, const ListItem* a, const ListItem* b) { return CompareNatural(a->text, b->text); }

TEST(ListItemTree, SortingDefersCollapsedChildrenUntilTheyAreExpanded) {
  ListItemTree tree;
  tree.setHooks(CompareTexts, nullptr, nullptr);
  ListItem* open = tree.addItem(nullptr, 0, kItemExpandable | kItemExpanded, nullptr, "x10");
  ListItem* shut = tree.addItem(nullptr, 0, kItemExpandable, nullptr, "x9");
  for (const char* t : {"c", "a10", "a9"}) {
    tree.addItem(open, 0, 0, nullptr, t);
    tree.addItem(shut, 0, 0, nullptr, t);
  }
  // Sorting the root sorts the top level and the expanded x10's children, but only marks the
  // collapsed x9 with kItemSortPending, leaving its children in insertion order.
  tree.sortChildren(tree.root());
  EXPECT_EQ(Texts(VisibleRows(tree)), (std::vector<std::string>{"x9", "x10", "a9", "a10", "c"}));
  EXPECT_TRUE(shut->flags & kItemSortPending);
  EXPECT_STREQ(shut->firstChild->text, "c");  // still unsorted
  // Expanding carries out the pending sort and clears the flag.
  tree.expandItem(shut);
  EXPECT_FALSE(shut->flags & kItemSortPending);
  EXPECT_EQ(Texts(VisibleRows(tree)),
            (std::vector<std::string>{"x9", "a9", "a10", "c", "x10", "a9", "a10", "c"}));
}

// Answers "less" in both directions, which no consistent order can do.
int Inconsistent(void*, const ListItem*, const ListItem*) { return -1; }

TEST(ListItemTree, AnInconsistentComparatorStillLeavesEveryRowLinkedOnce) {
  ListItemTree tree;
  tree.setHooks(Inconsistent, nullptr, nullptr);
  for (int i = 0; i < 50; ++i) tree.addItem(nullptr, 0, 0, nullptr, "r");
  // The sort must still end with every row linked exactly once; CheckLinks and the count of 50
  // confirm it.
  tree.sortChildren(tree.root());
  CheckLinks(tree.root());
  EXPECT_EQ(VisibleRows(tree).size(), 50u);
}

struct FreedLog {
  std::vector<std::string> names;
};
// The hook receives the context given to setHooks and each row while its text is still readable.
void RecordFreed(void* context, ListItem* item) { static_cast<FreedLog*>(context)->names.push_back(item->text); }

TEST(ListItemTree, EveryRowOfARemovedSubtreeIsReportedBeforeItIsFreed) {
  FreedLog log;
  ListItemTree tree;
  tree.setHooks(nullptr, RecordFreed, &log);
  ListItem* a = tree.addItem(nullptr, 0, 0, nullptr, "a");
  tree.addItem(tree.addItem(a, 0, 0, nullptr, "a1"), 0, 0, nullptr, "a11");
  tree.addItem(a, 0, 0, nullptr, "a2");
  tree.removeItem(a);
  // Rows are reported parent first, depth first: a, a1, a11, a2.
  EXPECT_EQ(log.names, (std::vector<std::string>{"a", "a1", "a11", "a2"}));
}

// ---- type-ahead ---------------------------------------------------------------------

TEST(ListItemTree, TypeAheadPicksTheBestPrefixAndCyclesOnARepeatedLetter) {
  ListItemTree tree;
  std::map<std::string, ListItem*> rows;
  for (const char* t : {"apple", "Cat", "cow", "dog", "catalog"}) rows[t] = tree.addItem(nullptr, 0, 0, nullptr, t);
  tree.addItem(nullptr, 0, 0, nullptr, nullptr);  // a row without text is skipped
  struct Case {
    const char* typed;
    const char* current;  // null: no current row
    const char* expected;
  };
  // Matching ignores case ("DOG" finds dog) and searches from the current row on ("c" from dog
  // gives catalog). A repeated single letter ("cc") steps to the next row starting with that
  // letter and wraps from catalog back to Cat. With no full match, the longest partial match wins
  // ("dogs" gives dog).
  const Case cases[] = {
      {"c", nullptr, "Cat"},      {"c", "dog", "catalog"},  // from the current row on
      {"ca", "Cat", "Cat"},       {"catal", "Cat", "Cat"},  // "cow" ends the search at the best so far
      {"catal", "dog", "catalog"},
      {"cc", "Cat", "cow"},       {"cc", "cow", "catalog"},  // repeat steps to the next c
      {"cc", "catalog", "Cat"},  // wrapping to the top
      {"x", "Cat", nullptr},      {"DOG", nullptr, "dog"},
      {"dogs", nullptr, "dog"},  // the best partial match
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " from " + (c.current ? c.current : "none"));
    ListItem* got = tree.typeAheadMatch(c.typed, c.current ? rows[c.current] : nullptr, nullptr, nullptr);
    if (!c.expected) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got->text, c.expected);
    }
  }
  // Some row starting with two c's wins over the cycle.
  ListItem* ccx = tree.addItem(nullptr, 0, 0, nullptr, "ccx");
  // Once a row actually starts with "cc", it beats the repeated-letter cycle.
  EXPECT_EQ(tree.typeAheadMatch("cc", rows["Cat"], nullptr, nullptr), ccx);
}

// ---- columns -----------------------------------------------------------------------

#pragma pack(push, 1)
struct Record {
  uint32_t code;       // 0
  char name[8];        // 4
  const char* ptr;     // 12 (a pointer's size: the offsets below move with it)
  uint16_t fixed16;
  int32_t fixed32;
  uint16_t small;
  double real;
  float single;
};
#pragma pack(pop)

ListColumn Column(int type, int size, int offset, const char* format) {
  ListColumn c = {};
  c.type = type;
  c.size = size;
  c.offset = offset;
  c.format = format;
  return c;
}

TEST(ListColumn, CellsAreFormattedFromTheRecordByType) {
  Record r = {};
  r.code = ParseFourCC("tabl");
  std::memcpy(r.name, "abcdefgh", 8);  // filled to the edge: no terminator
  r.ptr = "pointed";
  r.fixed16 = 0xFFFF;
  r.fixed32 = 0x00018000;
  r.small = 44100;
  r.real = 2.5;
  r.single = -0.25f;
  std::string text = "std text";
  struct Case {
    ListColumn column;
    const void* record;
    const char* expected;
  };
  // Fixed cells divide by 65536: 0xFFFF gives 65535 / 65536 = 0.9999847, and 0x18000 gives 98304 /
  // 65536 = 1.5. A chars column of size 4 reads only "abcd" with no terminator needed. An unsigned
  // field of size 3, an untyped column, the unknown type 9 and a null record all give empty text.
  const Case cases[] = {
      {Column(kColumnFourCC, 4, offsetof(Record, code), "%s"), &r, "tabl"},
      {Column(kColumnChars, 8, offsetof(Record, name), "%s"), &r, "abcdefgh"},
      {Column(kColumnChars, 4, offsetof(Record, name), "[%s]"), &r, "[abcd]"},
      {Column(kColumnCharPointer, sizeof(const char*), offsetof(Record, ptr), "%s"), &r, "pointed"},
      {Column(kColumnFixed, 2, offsetof(Record, fixed16), "%.7f"), &r, "0.9999847"},
      {Column(kColumnFixed, 4, offsetof(Record, fixed32), "%g"), &r, "1.5"},
      {Column(kColumnUnsigned, 2, offsetof(Record, small), "%d Hz"), &r, "44100 Hz"},
      {Column(kColumnUnsigned, 3, offsetof(Record, small), "%d"), &r, "0"},  // odd sizes read as 0
      {Column(kColumnReal, 8, offsetof(Record, real), "%.2f"), &r, "2.50"},
      {Column(kColumnReal, 4, offsetof(Record, single), "%g"), &r, "-0.25"},
      {Column(kColumnString, sizeof(std::string), 0, "%s"), &text, "std text"},
      {Column(kColumnNoType, 4, 0, "%s"), &r, ""},
      {Column(9, 4, 0, "%s"), &r, ""},
      {Column(kColumnFourCC, 4, 0, "%s"), nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char out[kCellTextSize];
    // Prefilling with 'x' makes a missing terminator show up as a mismatch.
    std::memset(out, 'x', sizeof out);
    const int n = FormatListCell(c.column, c.record, out, sizeof out);
    EXPECT_STREQ(out, c.expected);
    // The return value is the length of the text written.
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
  }
}

TEST(ListColumn, LongCellTextsAreCutAt511Characters) {
  std::string text(2000, 'q');
  const ListColumn c = Column(kColumnString, sizeof(std::string), 0, "%s");
  char out[kCellTextSize];
  // A 2000-character string is cut to 511 characters, and the return reports the cut length, not
  // the source length.
  EXPECT_EQ(FormatListCell(c, &text, out, sizeof out), 511);
  EXPECT_EQ(std::strlen(out), 511u);
}

TEST(ListColumn, FieldsOrderAsUnsignedValuesAndNaNAfterNumbers) {
  struct Pair {
    uint32_t a, b;
  };
  const ListColumn u = Column(kColumnUnsigned, 4, 0, "%d");
  // Values 2^31 apart: a wrapping a - b would call 0 "greater" than 0x80000001.
  const Pair pairs[] = {{0, 0x80000001u}, {1, 2}, {0xFFFFFFFFu, 0}, {7, 7}};
  const int expected[] = {-1, -1, 1, 0};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CompareListField(u, &pairs[i].a, &pairs[i].b), expected[i]);
  }
  // A 1-byte code field reads one byte, never past the record.
  const uint8_t small[2] = {3, 9};
  // Comparing bytes 3 and 9 of the 1-byte field gives -1.
  EXPECT_EQ(CompareListField(Column(kColumnFourCC, 1, 0, "%s"), &small[0], &small[1]), -1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double reals[] = {nan, 1.0, -2.0, nan};
  const ListColumn d = Column(kColumnReal, 8, 0, "%g");
  // NaN orders after every number and equal to another NaN; ordinary reals compare by value.
  EXPECT_EQ(CompareListField(d, &reals[0], &reals[1]), 1);
  EXPECT_EQ(CompareListField(d, &reals[1], &reals[0]), -1);
  EXPECT_EQ(CompareListField(d, &reals[0], &reals[3]), 0);
  EXPECT_EQ(CompareListField(d, &reals[2], &reals[1]), -1);
  const char* names[2] = {"file10", "file9"};
  // Char-pointer fields compare naturally, so "file10" is after "file9".
  EXPECT_EQ(CompareListField(Column(kColumnCharPointer, 8, 0, "%s"), &names[0], &names[1]), 1);
}

TEST(ListColumn, EditedTextIsStoredByTypeWithinTheField) {
  struct Case {
    const char* what;
    ListColumn column;
    const char* text;
    std::vector<uint8_t> expected;  // bytes of the 8-byte record after the write
    bool stored;
  };
  auto u32 = [](uint32_t v) {
    // The record starts as 0xAA bytes, so any byte outside the field that a store touches shows
    // up.
    std::vector<uint8_t> b(8, 0xAA);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  auto bytes = [](std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> b(8, 0xAA);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
  };
  // A code shorter than its field is padded with blanks, and a 2-byte code changes only the first
  // two bytes. Chars keep one byte for the terminator ("wxyz" in 4 gives "wxy"). An unsigned above
  // range clamps to 0x7FFFFFFF, while the 1-byte field stores 258 as 2, its low byte. Fixed stores
  // value × 65536 truncated toward zero and clamped (1.5 gives 0x18000). A pointer column stores
  // nothing and returns false.
  const Case cases[] = {
      {"code", Column(kColumnFourCC, 4, 0, "%s"), "tabl", u32(ParseFourCC("tabl")), true},
      {"short code is blank-padded", Column(kColumnFourCC, 4, 0, "%s"), "ab", u32(0x61622020), true},
      {"2-byte code keeps its neighbour", Column(kColumnFourCC, 2, 0, "%s"), "ab", bytes({0x20, 0x20}), true},
      {"chars at the size are cut and ended", Column(kColumnChars, 4, 0, "%s"), "wxyz", bytes({'w', 'x', 'y', 0}),
       true},
      {"unsigned", Column(kColumnUnsigned, 4, 0, "%d"), "44100", u32(44100), true},
      {"unsigned overflow clamps", Column(kColumnUnsigned, 4, 0, "%d"), "99999999999", u32(0x7FFFFFFF), true},
      {"unsigned 1 byte", Column(kColumnUnsigned, 1, 0, "%d"), "258", bytes({2}), true},
      {"fixed", Column(kColumnFixed, 4, 0, "%g"), "1.5", u32(0x18000), true},
      {"fixed truncates toward zero", Column(kColumnFixed, 4, 0, "%g"), "-0.00001", u32(0), true},
      {"fixed out of range clamps", Column(kColumnFixed, 4, 0, "%g"), "1e30", u32(0x7FFFFFFF), true},
      {"pointer takes nothing", Column(kColumnCharPointer, 8, 0, "%s"), "x", std::vector<uint8_t>(8, 0xAA), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> record(8, 0xAA);
    EXPECT_EQ(StoreListField(c.column, record.data(), c.text), c.stored);
    EXPECT_EQ(record, c.expected);
  }
  double d = 0;
  EXPECT_TRUE(StoreListField(Column(kColumnReal, 8, 0, "%g"), &d, "2.25"));
  EXPECT_EQ(d, 2.25);
  std::string s;
  EXPECT_TRUE(StoreListField(Column(kColumnString, sizeof s, 0, "%s"), &s, "new"));
  EXPECT_EQ(s, "new");
}

TEST(ListColumn, EditLengthsLeaveRoomForACharArraysTerminator) {
  struct Case {
    int type, size, expected;
  };
  // The limits: a chars array allows size - 1 characters, a std::string 256, an unsigned 11, a
  // real or fixed 16, and a pointer or untyped column 0, which means it cannot be edited.
  const Case cases[] = {{kColumnFourCC, 4, 4}, {kColumnChars, 32, 31}, {kColumnChars, 1, 0}, {kColumnCharPointer, 8, 0},
                        {kColumnString, 32, 256}, {kColumnUnsigned, 4, 11}, {kColumnReal, 8, 16}, {kColumnFixed, 4, 16},
                        {kColumnNoType, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ListFieldMaxLength(Column(c.type, c.size, 0, "%s")), c.expected);
  }
}

}  // namespace
