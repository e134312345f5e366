// One row of a list or tree view. Rows are allocated zero-filled and owned by
// their list; the user record a row points to is the caller's.
#pragma once

#include <cstdint>

// Bits of ListItem::flags.
enum ListItemFlags : uint32_t {
  kItemSelected = 0x1,
  kItemExpanded = 0x2,
  kItemTextRow = 0x8,       // the row's own text is shown, edited and compared
  kItemExpandable = 0x10,   // shows a triangle; can be expanded without children
  kItemHasIcon = 0x20,
  kItemDisabled = 0x40,     // grey, never selected
  kItemSortPending = 0x40000000,  // sort the children at the next expansion
  kItemInsertFirst = 0x80000000,  // addItem: insert as the first child
};

// Text colours of rows (red in the low byte).
constexpr uint32_t kItemTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kItemTextGrey = 0xFF808080u;

struct ListItem {
  ListItem* prev;
  ListItem* next;
  ListItem* parent;
  ListItem* firstChild;
  ListItem* lastChild;
  uint32_t childCount;
  // Expanded items: rows shown below the item. Meaningless while collapsed.
  int32_t visibleRows;
  uint32_t flags;
  void* userData;  // not owned
  char* text;      // owned copy, or null
  int32_t depth;   // 0 for top-level rows
  uint32_t textColor;
  int32_t userTag;  // the owner's; never read by the list
  int32_t icon;     // skin image id; 0 none

  bool isExpanded() const { return (flags & kItemExpanded) != 0; }
  bool isSelected() const { return (flags & kItemSelected) != 0; }
  bool isTextRow() const { return (flags & kItemTextRow) != 0; }
  bool isDisabled() const { return (flags & kItemDisabled) != 0; }
  bool isExpandable() const { return (flags & kItemExpandable) != 0; }
};

// The visible row after r (descending into expanded items with rows), or r
// itself when r is the last visible row.
ListItem* NextVisibleRow(ListItem* r);
// The visible row before r, or r itself when r is the first row.
ListItem* PreviousVisibleRow(ListItem* r);
// True when item lies in the subtree of top (top included).
bool IsInSubtree(const ListItem* item, const ListItem* top);
