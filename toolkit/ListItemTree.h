// The row tree of a list view: an invisible, always expanded root (depth -1)
// whose children are the top-level rows, the visible-row counts kept along
// expanded ancestors only, the top row of the view, sorting with deferral
// for collapsed items, and the type-ahead search. GL-free; ListWindow owns
// one and adds selection, columns, geometry and input.
//
// Invariants: children form a doubly linked list between firstChild and
// lastChild and childCount counts them; root.visibleRows is the number of
// visible rows (the pre-order walk descending only into expanded items);
// topRow is a visible row, null only while there is none.
#pragma once

#include <cstdint>

#include "toolkit/ListItem.h"

class ListItemTree {
 public:
  // Orders two rows: <0, 0, >0.
  using Compare = int (*)(void* context, const ListItem* a, const ListItem* b);
  // Told of every row just before it is freed.
  using FreeHook = void (*)(void* context, ListItem* item);
  // The text that stands for a row in type-ahead, or null.
  using TextOf = const char* (*)(void* context, ListItem* item);

  ListItemTree();
  ~ListItemTree();
  ListItemTree(const ListItemTree&) = delete;
  ListItemTree& operator=(const ListItemTree&) = delete;

  void setHooks(Compare compare, FreeHook freed, void* context);

  ListItem* root() { return &root_; }
  const ListItem* root() const { return &root_; }
  ListItem* topRow() const { return topRow_; }
  void setTopRow(ListItem* r) { topRow_ = r; }
  int visibleCount() const { return root_.visibleRows; }
  ListItem* firstRow() const { return root_.firstChild; }
  ListItem* lastRow() const;
  // The row n rows below (n > 0) or above r, stopping at the ends.
  static ListItem* moveRows(ListItem* r, int n);

  // New row under parent (root when null); flags 0x80000000 inserts it
  // first; flags 0x2 expands it at once (when expandable).
  ListItem* addItem(ListItem* parent, int icon, uint32_t flags, void* userData, const char* text);
  // Unlinks and frees the item and its subtree. A top row inside the
  // subtree moves to the next visible row after it, else the one before.
  void removeItem(ListItem* item);
  void removeChildren(ListItem* item);
  // Only expandable, collapsed items; sorts first when a sort is pending.
  void expandItem(ListItem* item);
  // Only expanded items. A top row inside the subtree moves to the item.
  void collapseItem(ListItem* item);
  // Index of the item among the visible rows, counting from its ancestors.
  static int rowIndex(const ListItem* item);
  // Pre-order from start (the first row when null) over its subtree and its
  // later siblings with theirs; null when no row's user data equals value.
  ListItem* findByUserData(const void* value, ListItem* start);
  // Sorts the children of an expanded item now, marks a collapsed one, and
  // recurses into every child.
  void sortChildren(ListItem* item);
  // The row the type-ahead search picks for text, starting at current
  // (null: from the first row); null when none matches.
  ListItem* typeAheadMatch(const char* text, ListItem* current, TextOf textOf, void* context) const;

 private:
  void freeItem(ListItem* item);
  static void addToAncestors(ListItem* from, int n);

  ListItem root_ = {};
  ListItem* topRow_ = nullptr;
  Compare compare_ = nullptr;
  FreeHook freed_ = nullptr;
  void* context_ = nullptr;
};
