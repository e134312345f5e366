/*
 * Steps through the rows a tree view shows, descending only into expanded items that have visible
 * rows, and tests ancestry by parent links.
 */
#include "toolkit/ListItem.h"

ListItem* NextVisibleRow(ListItem* r) {
  if (!r) return nullptr;
  if (r->isExpanded() && r->visibleRows > 0 && r->firstChild) return r->firstChild;
  // Climbs to the nearest ancestor with a next sibling.
  ListItem* c = r;
  while (!c->next && c->depth > 0) c = c->parent;
  return c->next ? c->next : r;
}

ListItem* PreviousVisibleRow(ListItem* r) {
  if (!r) return nullptr;
  if (r->prev) {
    ListItem* c = r->prev;
    while (c->isExpanded() && c->visibleRows > 0 && c->lastChild) c = c->lastChild;
    return c;
  }
  if (r->depth > 0) return r->parent;
  return r;
}

bool IsInSubtree(const ListItem* item, const ListItem* top) {
  for (const ListItem* p = item; p; p = p->parent)
    if (p == top) return true;
  return false;
}
