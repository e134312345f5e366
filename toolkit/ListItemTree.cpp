/*
 * Keeps the rows of a list view as a tree of doubly linked sibling lists under an invisible,
 * always expanded root, with each expanded item's visibleRows counting the rows shown beneath it.
 * Adding, removing, expanding and collapsing adjust those counts up the chain of expanded
 * ancestors through addToAncestors, and move the top row when it would stop being visible. Row
 * positions come from summing these counts rather than from walking every row. Expanded children
 * are sorted with a stable merge sort, and collapsed ones are marked for sorting on expansion. The
 * owner's hooks, given to setHooks, supply the order and are told of each freed row.
 */
#include "toolkit/ListItemTree.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/StringUtil.h"

namespace {

// Bottom-up merge sort: never reads outside the array whatever the
// comparator answers, so mixed row kinds cannot break it.
void MergeSort(std::vector<ListItem*>& v, ListItemTree::Compare compare, void* context) {
  // Each pass merges neighbouring runs of the current width into tmp. On ties the left row is
  // taken, so equal rows keep their order.
  const size_t n = v.size();
  std::vector<ListItem*> tmp(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = lo + width < n ? lo + width : n;
      const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = compare(context, v[j], v[i]) < 0 ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    // This pass wrote every index of tmp, so swapping makes it the merged array without a copy.
    v.swap(tmp);
  }
}

}  // namespace

ListItemTree::ListItemTree() {
  // The root stays expanded at depth -1. Top-level rows therefore get depth 0, and rowIndex stops
  // climbing when it reaches the root.
  root_.flags = kItemExpanded;
  root_.depth = -1;
}

ListItemTree::~ListItemTree() {
  // The hook is dropped first, so freeing the remaining rows calls nothing back in the owner.
  freed_ = nullptr;
  removeChildren(&root_);
}

void ListItemTree::setHooks(Compare compare, FreeHook freed, void* context) {
  compare_ = compare;
  freed_ = freed;
  context_ = context;
}

ListItem* ListItemTree::lastRow() const {
  ListItem* r = root_.lastChild;
  while (r && r->isExpanded() && r->visibleRows > 0 && r->lastChild) r = r->lastChild;
  return r;
}

ListItem* ListItemTree::moveRows(ListItem* r, int n) {
  for (; r && n > 0; --n) {
    ListItem* next = NextVisibleRow(r);
    // A returned row equal to r marks the end of the visible rows.
    if (next == r) break;
    r = next;
  }
  for (; r && n < 0; ++n) {
    ListItem* prev = PreviousVisibleRow(r);
    if (prev == r) break;
    r = prev;
  }
  return r;
}

void ListItemTree::addToAncestors(ListItem* from, int n) {
  // Stops at the first collapsed ancestor, whose rows are not shown. The root always passes, and
  // its null parent ends the walk.
  for (ListItem* p = from; p && p->isExpanded(); p = p->parent) p->visibleRows += n;
}

ListItem* ListItemTree::addItem(ListItem* parent, int icon, uint32_t flags, void* userData, const char* text) {
  ListItem* item = new ListItem();
  item->textColor = (flags & kItemDisabled) ? kItemTextGrey : kItemTextWhite;
  item->icon = icon;
  // Selected and expanded are not taken from flags. expandItem sets the expanded flag only on
  // expandable items, together with the counts.
  item->flags = flags & ~(kItemSelected | kItemExpanded);
  item->userData = userData;
  if (text) item->text = static_cast<char*>(DuplicateBytes(text, std::strlen(text) + 1));
  if (!parent) parent = &root_;
  item->parent = parent;
  item->depth = parent->depth + 1;
  if (flags & kItemInsertFirst) {
    item->next = parent->firstChild;
    if (parent->firstChild) parent->firstChild->prev = item;
    parent->firstChild = item;
    if (!parent->lastChild) parent->lastChild = item;
  } else {
    item->prev = parent->lastChild;
    if (parent->lastChild) parent->lastChild->next = item;
    parent->lastChild = item;
    if (!parent->firstChild) parent->firstChild = item;
  }
  ++parent->childCount;
  ++parent->visibleRows;
  // The parent's own count has already risen. Rows above it count the new row only while the
  // parent is expanded.
  if (parent->isExpanded()) addToAncestors(parent->parent, 1);
  if (flags & kItemExpanded) expandItem(item);
  // The first row ever added, or a new first top-level row, becomes the top row.
  if (!topRow_ || (parent == &root_ && (flags & kItemInsertFirst))) topRow_ = item;
  return item;
}

void ListItemTree::expandItem(ListItem* item) {
  if (!item || !item->isExpandable() || item->isExpanded()) return;
  item->flags |= kItemExpanded;
  if (item->flags & kItemSortPending) sortChildren(item);
  // Visible rows are the children plus the shown rows of expanded children. For example, 3
  // children, one of them expanded over 2 rows, gives 5.
  int rows = static_cast<int>(item->childCount);
  for (ListItem* c = item->firstChild; c; c = c->next)
    if (c->isExpanded()) rows += c->visibleRows;
  item->visibleRows = rows;
  if (rows != 0) addToAncestors(item->parent, rows);
}

void ListItemTree::collapseItem(ListItem* item) {
  if (!item || item == &root_ || !item->isExpanded()) return;
  int rows = static_cast<int>(item->childCount);
  for (ListItem* c = item->firstChild; c; c = c->next)
    if (c->isExpanded()) rows += c->visibleRows;
  addToAncestors(item->parent, -rows);
  item->flags &= ~kItemExpanded;
  item->visibleRows = 0;
  // A top row hidden by the collapse moves up to the collapsed item, which stays visible.
  if (topRow_ && topRow_ != item && IsInSubtree(topRow_, item)) topRow_ = item;
}

void ListItemTree::removeItem(ListItem* item) {
  if (!item || item == &root_) return;
  if (topRow_ && IsInSubtree(topRow_, item)) {
    // The next visible row after the subtree, else the row before it.
    ListItem* c = item;
    while (!c->next && c->depth > 0) c = c->parent;
    if (c->next) {
      topRow_ = c->next;
    } else {
      ListItem* before = PreviousVisibleRow(item);
      topRow_ = before != item ? before : nullptr;
    }
  }
  const int rows = item->isExpanded() ? item->visibleRows : 0;
  // The item plus its shown descendants leave the count of every expanded ancestor.
  addToAncestors(item->parent, -(rows + 1));
  ListItem* parent = item->parent;
  if (item->prev) item->prev->next = item->next;
  else parent->firstChild = item->next;
  if (item->next) item->next->prev = item->prev;
  else parent->lastChild = item->prev;
  --parent->childCount;
  freeItem(item);
}

void ListItemTree::removeChildren(ListItem* item) {
  if (!item) return;
  while (item->firstChild) removeItem(item->firstChild);
}

void ListItemTree::freeItem(ListItem* item) {
  // The hook hears of each row before its children, while the row is still whole.
  if (freed_) freed_(context_, item);
  ListItem* c = item->firstChild;
  while (c) {
    ListItem* next = c->next;
    freeItem(c);
    c = next;
  }
  std::free(item->text);
  delete item;
}

int ListItemTree::rowIndex(const ListItem* item) {
  int row = 0;
  for (const ListItem* r = item; r && r->depth >= 0; r = r->parent) {
    // Each earlier sibling counts as one row plus its shown rows. For example, an item that is the
    // second child of top-level row A, after a collapsed row B, gets 1 (sibling) + 1 (A) + 1 (B) =
    // 3.
    for (const ListItem* s = r->prev; s; s = s->prev) row += 1 + (s->isExpanded() ? s->visibleRows : 0);
    if (r != item) ++row;
  }
  return row;
}

ListItem* ListItemTree::findByUserData(const void* value, ListItem* start) {
  ListItem* r = start ? start : root_.firstChild;
  if (!r) return nullptr;
  // The walk ends when climbing would reach start's parent, so it never leaves start's level.
  const ListItem* stop = r->parent;
  while (r) {
    if (r->userData == value) return r;
    if (r->firstChild) {
      r = r->firstChild;
      continue;
    }
    while (r && r != stop && !r->next) r = r->parent;
    if (!r || r == stop) return nullptr;
    r = r->next;
  }
  return nullptr;
}

void ListItemTree::sortChildren(ListItem* item) {
  if (!item || !item->firstChild) return;
  if (item->isExpanded()) {
    std::vector<ListItem*> rows;
    rows.reserve(item->childCount);
    for (ListItem* c = item->firstChild; c; c = c->next) rows.push_back(c);
    // Without a compare hook, the children are relinked in their current order and the pending
    // mark is still cleared.
    if (compare_) MergeSort(rows, compare_, context_);
    ListItem* prev = nullptr;
    for (ListItem* c : rows) {
      c->prev = prev;
      c->next = nullptr;
      if (prev) prev->next = c;
      prev = c;
    }
    item->firstChild = rows.front();
    item->lastChild = rows.back();
    item->flags &= ~kItemSortPending;
  } else {
    // expandItem sorts this item's children later.
    item->flags |= kItemSortPending;
  }
  // Children are visited whether they were sorted now or only marked, so every deeper level is
  // handled too.
  for (ListItem* c = item->firstChild; c; c = c->next) sortChildren(c);
}

ListItem* ListItemTree::typeAheadMatch(const char* text, ListItem* current, TextOf textOf, void* context) const {
  if (!text || !root_.firstChild) return nullptr;
  const size_t typed = std::strlen(text);
  int repeat = -1;
  // When the last two typed characters are equal, cycling is used instead. The first later row
  // whose text starts with that character beats the prefix match.
  if (typed >= 2 && text[typed - 1] == text[typed - 2]) repeat = AsciiLower(static_cast<unsigned char>(text[typed - 1]));
  ListItem* first = root_.firstChild;
  ListItem* last = lastRow();
  ListItem* best = nullptr;
  size_t bestDistance = 0;
  ListItem* cycle = nullptr;
  ListItem* r = current ? current : first;
  bool wrapped = false;
  for (;;) {
    const char* t = textOf ? textOf(context, r) : r->text;
    if (t) {
      const size_t len = std::strlen(t);
      const size_t n = len < typed ? len : typed;
      // Compares min(length, typed) characters, and typed - n is how much of the text went
      // unmatched. For example, typing "ab" over rows "a", "abc", "b" gives "a" 1 and "abc" 0;
      // then "b" fails and "abc" is returned.
      if (CompareNoCaseN(text, t, n) == 0) {
        if (!best || typed - n < bestDistance) {
          best = r;
          bestDistance = typed - n;
        }
      } else if (best) {
        return best;
      }
      if (wrapped && r == current) break;
      if (r != current && repeat >= 0 && !cycle && AsciiLower(static_cast<unsigned char>(t[0])) == repeat)
        cycle = r;
    } else if (wrapped && r == current) {
      break;
    }
    if (r == last) {
      // Without a current row, the walk goes from the first row to the last once. With a current
      // row, it wraps once and stops on reaching current again.
      if (!current || wrapped) break;
      wrapped = true;
      r = first;
      continue;
    }
    r = NextVisibleRow(r);
  }
  return cycle ? cycle : best;
}
