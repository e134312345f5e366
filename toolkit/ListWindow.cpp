// ListWindow: construction, columns, rows, geometry, scrolling, drawing and
// the selection operations.
#include "toolkit/ListWindow.h"

#include <algorithm>

#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/WindowSystem.h"

namespace {
// Shared by every list, valid until the next itemText call.
char g_itemTextBuffer[kCellTextSize];
}  // namespace

ListWindow::ListItemDDData::~ListItemDDData() {
  // Clears the source list's insertion line. The list's destructor nulls source if the list is
  // destroyed first.
  if (source) {
    source->dropRow_ = -1;
    source->invalidate(false);
  }
}

// ---- construction -------------------------------------------------------------------

ListWindow::ListWindow(int32_t style, uint32_t windowFlags, Window* parent)
    : ScrollableWindow(windowFlags | kWinFocusable, parent) {
  style_ = style;
  // Both the row height and the indent start at one text line.
  rowHeight_ = indent_ = lineHeight();
  dropRow_ = -1;
  editColumn_ = -1;
  // The tree calls back into this list to order rows and to drop references to freed rows.
  tree_.setHooks(CompareHook, FreedHook, this);
  setText("ListWindow");
}

ListWindow::~ListWindow() {
  // A drag of one of our rows may outlive us: its payload must not call back.
  if (auto* p = dynamic_cast<ListItemDDData*>(TheWindowSystem().payload))
    if (p->source == this) p->source = nullptr;
  columns_.clear();
  // Rows are freed while the hooks still point here, so FreedHook empties the selection and clears
  // the edit, watched and drag references.
  tree_.removeChildren(tree_.root());
  currentItem_ = nullptr;
}

int ListWindow::CompareHook(void* context, const ListItem* a, const ListItem* b) {
  return static_cast<const ListWindow*>(context)->compareItems(a, b);
}

void ListWindow::FreedHook(void* context, ListItem* item) {
  ListWindow* list = static_cast<ListWindow*>(context);
  // Drops every reference this list holds to a row about to be freed, so none of them dangles.
  list->removeFromSelection(item);
  if (list->editItem_ == item) list->editItem_ = nullptr;
  if (list->watched_ == item) list->watched_ = nullptr;
  if (auto* p = dynamic_cast<ListItemDDData*>(TheWindowSystem().payload))
    if (p->source == list && p->item == item) p->item = nullptr;
}

const char* ListWindow::TextHook(void* context, ListItem* item) {
  // Matches ListItemTree::TextOf, so type-ahead sees the same text as itemText.
  return static_cast<const ListWindow*>(context)->itemText(item);
}

// ---- columns ------------------------------------------------------------------------

void ListWindow::addColumn(const char* title, const char* format, int type, int size, int width, int flags,
                           int textFlags) {
  ListColumn c = {};
  c.title = title;
  c.format = format;
  c.type = type;
  c.size = size;
  c.flags = flags;
  c.width = width;
  c.textFlags = textFlags;
  if (!columns_.empty()) {
    const ListColumn& p = columns_.back();
    // Each column follows the previous one. Its offset is the previous offset plus size, and its x
    // is the previous x plus width unless that column is hidden. For example, a previous column at
    // x 0 with width 100 gives x 100.
    c.offset = p.offset + p.size;
    c.x = p.x + (p.isHidden() ? 0 : p.width);
  }
  // Hidden columns get no sort priority; visible ones start at their index.
  c.sortPriority = (flags & kColumnHidden) ? -1 : static_cast<int>(columns_.size());
  columns_.push_back(c);
}

void ListWindow::setColumn(int index, const char* title, int width, int flags, int textFlags) {
  if (index < 0 || index >= columnCount()) return;
  ListColumn& c = columns_[index];
  c.title = title;
  c.width = width;
  c.flags = flags;
  c.textFlags = textFlags;
  // Unlike in addColumn, a visible column set here gets the last priority.
  c.sortPriority = (flags & kColumnHidden) ? -1 : columnCount() - 1;
  // Each x depends on the columns before it, so x is rebuilt from this column onward, with column
  // 0 at 0.
  for (int i = index; i < columnCount(); ++i) {
    const ListColumn* p = i > 0 ? &columns_[i - 1] : nullptr;
    columns_[i].x = p ? p->x + (p->isHidden() ? 0 : p->width) : 0;
  }
}

const ListColumn* ListWindow::column(int index) const {
  return index >= 0 && index < columnCount() ? &columns_[index] : nullptr;
}

// ---- rows ---------------------------------------------------------------------------

ListItem* ListWindow::addItem(ListItem* parent, int icon, uint32_t flags, void* userData, const char* text) {
  return tree_.addItem(parent, icon, flags, userData, text);
}

ListItem* ListWindow::addItemAndRefresh(ListItem* parent, int icon, uint32_t flags, void* userData,
                                        const char* text) {
  // Plain addItem leaves the scroll range alone, so many rows can be added before a single
  // refresh.
  ListItem* item = addItem(parent, icon, flags, userData, text);
  updateScrollRange();
  return item;
}

void ListWindow::removeItem(ListItem* item) { tree_.removeItem(item); }

void ListWindow::removeItemAndRefresh(ListItem* item) {
  removeItem(item);
  updateScrollRange();
}

void ListWindow::removeAllItems() {
  // Scrolling to the top first moves the top row while the rows still exist. Resetting
  // lastScrollY_ afterwards makes later scroll deltas count from 0.
  scrollToY(0);
  tree_.removeChildren(tree_.root());
  currentItem_ = nullptr;
  lastScrollY_ = 0;
  updateScrollRange();
  invalidate(false);
}

void ListWindow::clear() {
  columns_.clear();
  invalidate(false);
  removeAllItems();
}

void ListWindow::scrollToItem(ListItem* item) {
  if (!item) return;
  bool expanded = false;
  // Opens every collapsed ancestor up to the root (depth -1). expandItem may refuse one that is
  // not expandable, so the range is refreshed only when some row actually opened.
  for (ListItem* p = item->parent; p && p->depth >= 0; p = p->parent) {
    if (!p->isExpanded()) {
      tree_.expandItem(p);
      expanded = expanded || p->isExpanded();
    }
  }
  if (expanded) updateScrollRange();
  const int row = ListItemTree::rowIndex(item);
  const int top = scrollY(), view = viewHeight();
  int target;
  // A row below the view is brought to the bottom, and a row above it to the top. For example, top
  // 10, view 5 and row 15 give target 11, a one-row step.
  if (row >= top + view) {
    target = row - view + 1;
  } else if (row < top) {
    target = row;
  } else {
    return;
  }
  // Larger jumps centre the row instead: row 30 with top 10 and view 5 scrolls to 28.
  scrollToY(std::abs(target - top) <= 1 ? target : row - view / 2);
}

ListItem* ListWindow::itemAtPoint(Point screen) const {
  screenToClientPoints(&screen, 1);
  if (screen.y < 0 || rowHeight_ <= 0) return nullptr;
  // The header takes the first row slot, and rows count from the top row. A point below the last
  // row, or above the client area, gives null.
  int row = screen.y / rowHeight_;
  if (headerShown()) --row;
  if (row < 0) return nullptr;
  ListItem* r = tree_.topRow();
  for (; r && row > 0; --row) {
    ListItem* next = NextVisibleRow(r);
    if (next == r) return nullptr;
    r = next;
  }
  return r;
}

const char* ListWindow::itemText(ListItem* item) const {
  if (!item) return nullptr;
  // A row's own text wins. Otherwise the first visible column's value from the record stands for
  // the row, either read as a string or formatted into the shared buffer.
  if (item->text) return item->text;
  if ((style_ & kListColumns) && item->userData) {
    for (const ListColumn& c : columns_) {
      if (c.isHidden()) continue;
      if (c.type == kColumnChars || c.type == kColumnCharPointer || c.type == kColumnString)
        return ListFieldText(c, item->userData, g_itemTextBuffer, sizeof g_itemTextBuffer);
      FormatListCell(c, item->userData, g_itemTextBuffer, sizeof g_itemTextBuffer);
      return g_itemTextBuffer;
    }
  }
  return nullptr;
}

void ListWindow::updateScrollRange() {
  // A zero row height counts as 1 so the division holds, and the header takes one row of the view.
  const int rh = rowHeight_ > 0 ? rowHeight_ : 1;
  int view = clientHeight() / rh;
  if (style_ & kListHeader) --view;
  // Rows added, removed, expanded or collapsed above the top row change its
  // index: the position follows it, so the view stays put and scrolling still
  // reaches the first and the last rows.
  const int top = tree_.topRow() ? ListItemTree::rowIndex(tree_.topRow()) : 0;
  // Recording the position before setScroll means a clamped position reaches onScrollY as a delta
  // from this value.
  lastScrollY_ = top;
  setScroll(kScrollContentHeight | kScrollViewHeight | kScrollPosY, tree_.visibleCount(), top, view, 0, 0, 0);
  if (scrollY() != lastScrollY_) onScrollY(scrollY());  // clamped to the same position as before
}

void ListWindow::onScrollY(int y) {
  // The delta in rows moves the top row by as many visible rows, stopping at either end.
  const int d = y - lastScrollY_;
  lastScrollY_ = y;
  tree_.setTopRow(ListItemTree::moveRows(tree_.topRow(), d));
}

// ---- geometry -----------------------------------------------------------------------

bool ListWindow::cellRect(ListItem* item, int column, int y, Rect* out) const {
  if (!item || column < 0) return false;
  // Column 0 is accepted even without columns, so plain text rows have a cell.
  if (column != 0 && (column >= columnCount() || columns_[column].isHidden())) return false;
  if (y < 0) {
    // With no y given, rows are walked from the top row, starting below the header. An item that
    // is off the bottom of the client area, or never reached, gives false.
    y = headerShown() ? rowHeight_ : 0;
    ListItem* r = tree_.topRow();
    for (;;) {
      if (!r || y >= clientHeight()) return false;
      if (r == item) break;
      ListItem* next = NextVisibleRow(r);
      if (next == r) return false;
      r = next;
      y += rowHeight_;
    }
  }
  int x0, w;
  // Rows with a record take their column's span, while text rows span the whole client width from
  // 0.
  if ((style_ & kListColumns) && item->userData && column < columnCount()) {
    x0 = columns_[column].x;
    w = columns_[column].width;
  } else if (column == 0 && item->text) {
    x0 = 0;
    w = clientWidth();
  } else {
    return false;
  }
  int left = x0;
  if (style_ & kListTree) left += 16;
  if (style_ & kListIcons) left += 16;
  if (!(style_ & (kListTree | kListIcons))) left += 4;
  // The depth indent applies to column 0 or to a column at x 0. For example, with tree and icon
  // style, depth 2 and indent 16: left = 16 + 16 + 32 = 64.
  if ((style_ & kListTree) && !(column != 0 && x0 != 0)) left += item->depth * indent_;
  *out = Rect{left, y, left + w, y + rowHeight_};
  return true;
}

std::string ListWindow::formatCell(const ListItem* item, int column) const {
  if (!item || column < 0 || column >= columnCount()) return std::string();
  char buffer[kCellTextSize];
  // A local buffer keeps this from overwriting the shared one that itemText returns.
  FormatListCell(columns_[column], item->userData, buffer, sizeof buffer);
  return buffer;
}

// ---- drawing ------------------------------------------------------------------------

void ListWindow::buildDrawList(std::vector<ListDrawOp>* out) const {
  const int ch = clientHeight();
  int y = 0;
  if (headerShown()) {
    // Titles start at headerX_ and skip hidden and untyped columns; the rows then begin one row
    // height down.
    int x = headerX_;
    for (const ListColumn& c : columns_) {
      if (c.type == kColumnNoType || c.isHidden()) continue;
      out->push_back(ListDrawOp{ListDrawOp::kText, Rect{x, 0, x + c.width, rowHeight_}, c.textFlags | 0x100,
                                kItemTextWhite, c.title ? c.title : ""});
      x += c.width;
    }
    y = rowHeight_;
  }
  // Rows are emitted from the top row until the bottom of the client area or the last visible row.
  for (ListItem* r = tree_.topRow(); r && y < ch && rowHeight_ > 0; y += rowHeight_) {
    drawRow(r, 0, y, out);
    ListItem* next = NextVisibleRow(r);
    if (next == r) break;
    r = next;
  }
  if (dropRow_ != -1) {
    // dropRow_ is a row index within the view, counted from the top row and shifted below the
    // header.
    const int by = dropRow_ * rowHeight_ + (headerShown() ? rowHeight_ : 0);
    out->push_back(ListDrawOp{ListDrawOp::kInsertionBar, Rect{0, by, clientWidth(), by + 2}, 0, 0, {}});
  }
  // A focused list without a current row gets a frame around the whole client area.
  if (hasFocus() && !currentItem_)
    out->push_back(ListDrawOp{ListDrawOp::kFocusFrame, localClientRect(), 5, 0, {}});
}

void ListWindow::drawRow(const ListItem* item, int x, int y, std::vector<ListDrawOp>* out) const {
  const Rect row = {x, y, x + clientWidth(), y + rowHeight_};
  if (item->isSelected()) {
    // The selected bit gets one more bit for the current row and another for focus.
    const int flags = 2 | (item == currentItem_ ? 4 : 0) | (hasFocus() ? 1 : 0);
    out->push_back(ListDrawOp{ListDrawOp::kHighlight, row, flags, 0, {}});
  }
  int pad = (style_ & (kListTree | kListIcons)) ? 0 : 4;
  // In tree style, the expander and the icon shift right by the row's depth times the indent.
  if (style_ & kListTree) pad += item->depth * indent_;
  if (item->firstChild || item->isExpandable())
    out->push_back(ListDrawOp{ListDrawOp::kExpander, Rect{x + pad, y, x + pad + 16, row.bottom},
                              item->isExpanded() ? 1 : 0, 0, {}});
  if ((item->flags & kItemHasIcon) && item->icon != 0) {
    const int ix = x + ((style_ & kListTree) ? 16 : 0) + pad;
    out->push_back(ListDrawOp{ListDrawOp::kIcon, Rect{ix, y, ix, y}, item->icon, 0, {}});
  }
  // cellRect takes a non-const row but only reads it.
  ListItem* mutableItem = const_cast<ListItem*>(item);
  if ((style_ & kListColumns) && item->userData) {
    for (int i = 0; i < columnCount(); ++i) {
      // The cell under edit is not drawn.
      if (columns_[i].isHidden() || (item == editItem_ && i == editColumn_)) continue;
      Rect cell;
      if (!cellRect(mutableItem, i, y, &cell)) continue;
      out->push_back(ListDrawOp{ListDrawOp::kText, cell, columns_[i].textFlags, item->textColor, formatCell(item, i)});
    }
  } else if (item->text && item != editItem_) {
    Rect cell;
    if (cellRect(mutableItem, 0, y, &cell))
      out->push_back(ListDrawOp{ListDrawOp::kText, cell, 0x106, item->textColor, item->text});
  }
}

void ListWindow::draw() {
  std::vector<ListDrawOp> ops;
  // The op list is built even when nothing is painted, whether rendering is headless or there is
  // no skin.
  buildDrawList(&ops);
  SkinPainter* skin = GetSkinPainter();
  if (IsHeadlessRendering() || !skin) return;
  beginDraw(1, false);
  // Ops are painted in list order, so later ones draw over earlier ones.
  for (const ListDrawOp& op : ops) {
    switch (op.kind) {
      case ListDrawOp::kText:
        SetDrawColor(op.color);
        drawText(&op.rect, 0, op.text.c_str(), op.flags);
        break;
      case ListDrawOp::kHighlight:
      case ListDrawOp::kFocusFrame: skin->drawHighlight(&op.rect, op.flags); break;
      case ListDrawOp::kExpander: skin->drawExpander(&op.rect, op.flags); break;
      case ListDrawOp::kIcon: skin->drawIcon(op.flags, op.rect.left, op.rect.top); break;
      case ListDrawOp::kInsertionBar:
        skin->setHighlightColor(1, 1);
        FillRect(op.rect);
        break;
    }
  }
  EndDraw();
}

// ---- selection ----------------------------------------------------------------------

void ListWindow::getSelection(PointerArray<ListItem>* items, PointerArray<void>* userData) const {
  if (items) {
    items->resize(0);
    // Both arrays follow selection_, the order in which rows were selected.
    for (ListItem* r : selection_) items->append(r);
  }
  if (userData) {
    userData->resize(0);
    for (ListItem* r : selection_) userData->append(r->userData);
  }
}

void ListWindow::removeFromSelection(ListItem* item) {
  auto it = std::find(selection_.begin(), selection_.end(), item);
  if (it != selection_.end()) selection_.erase(it);
  // Removing the current row makes the first remaining selected row current. Clearing the selected
  // flag is left to the caller.
  if (currentItem_ == item) currentItem_ = selection_.empty() ? nullptr : selection_.front();
}

bool ListWindow::isSelectedAlive(const ListItem* item) const {
  // A row counts here only while it is in selection_, which FreedHook keeps free of freed rows.
  return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

void ListWindow::deselectAllExcept(ListItem* item) {
  for (ListItem* r : selection_)
    if (r != item) r->flags &= ~kItemSelected;
  if (!selection_.empty()) invalidate(false);
  selection_.clear();
}

void ListWindow::deselectItem(ListItem* item) {
  if (!item) return;
  item->flags &= ~kItemSelected;
  removeFromSelection(item);
}

void ListWindow::selectItem(ListItem* item, int extend) {
  // A null item clears the selection unless the style keeps it.
  if (!item && (style_ & kListKeepSelection)) return;
  if (item && item->isDisabled()) return;
  // Reselecting the sole current selection does nothing and emits no signal.
  if (item == currentItem_ && selection_.size() == 1) return;
  if (!(style_ & kListMultiSelect)) extend = 0;
  const bool currentChanged = currentItem_ != item;
  currentItem_ = item;
  if (!extend) deselectAllExcept(item);
  if (item) {
    const bool wasSelected = item->isSelected();
    item->flags |= kItemSelected;
    // An extended selection of a row that is already selected does not push it twice. Without
    // extend, the vector was just emptied, so the row goes back in.
    if (!(extend && wasSelected)) selection_.push_back(item);
    if (!wasSelected || currentChanged) invalidate(false);
  }
  // The signal fires even when only the current row changed.
  selectionChanged.emit();
}

void ListWindow::selectRange(ListItem* from, ListItem* to) {
  deselectAllExcept(nullptr);
  // A one-row range goes through selectItem, which sees the emptied selection and so proceeds.
  if (from && from == to) {
    selectItem(from, 0);
    return;
  }
  // Disabled rows inside the range stay unselected.
  auto select = [this](ListItem* r) {
    if (r->isDisabled()) return;
    r->flags |= kItemSelected;
    selection_.push_back(r);
  };
  if (from && to) {
    bool found = false;
    // Looks for to above from first, and looks below only if it is not there. The selection then
    // runs from from towards to.
    for (ListItem* r = from;;) {
      if (r == to) {
        found = true;
        break;
      }
      ListItem* prev = PreviousVisibleRow(r);
      if (prev == r) break;
      r = prev;
    }
    if (found) {
      for (ListItem* r = from;; r = PreviousVisibleRow(r)) {
        select(r);
        if (r == to) break;
      }
    } else {
      // If to is found in neither direction among the visible rows, nothing is selected, but the
      // signal still fires.
      for (ListItem* r = from;;) {
        if (r == to) {
          found = true;
          break;
        }
        ListItem* next = NextVisibleRow(r);
        if (next == r) break;
        r = next;
      }
      if (found) {
        for (ListItem* r = from;; r = NextVisibleRow(r)) {
          select(r);
          if (r == to) break;
        }
      }
    }
  }
  // currentItem_ is left as it was.
  selectionChanged.emit();
  invalidate(false);
}

void ListWindow::toggleItemSelection(ListItem* item) {
  if (!item || item->isDisabled()) return;
  if (item->isSelected()) {
    removeFromSelection(item);
  } else {
    currentItem_ = item;
    selection_.push_back(item);
  }
  // The flag flips before the signal: a listener may remove the row.
  item->flags ^= kItemSelected;
  invalidate(false);
  selectionChanged.emit();
}

void ListWindow::activateItem(ListItem* item) {
  if (!item) return;
  if (item->isExpandable()) {
    // Expanding or collapsing changes the visible count, so the scroll range is refreshed.
    if (item->isExpanded()) tree_.collapseItem(item);
    else tree_.expandItem(item);
    updateScrollRange();
  } else {
    itemActivated.emit(item);
  }
}
