// ListWindow: mouse, keys, type-ahead, sorting and drag reordering.
//
// Mouse press (a release only disarms a reorder drag):
//   where          | modifiers / button                | effect
//   ---------------+-----------------------------------+-----------------------------------------
//   header row     | any button                        | sort by the column clicked; nothing else
//   a row          | Shift, multi-select, current row  | range current..row; row becomes current
//   a row          | Ctrl, multi-select, current row   | toggle the row
//   a row          | right button on a selected row    | selection kept
//   a row          | otherwise                         | select only the row; popup style activates
//   empty space    | no Shift/Ctrl, no keep-selection  | clear (signal) when there was a current row
//                  |                                   | or the selection was not exactly one row
//   below header   | right button                      | contextClick(screen point) afterwards
// Reorder drag: armed by a press (not the right button), disarmed by its
// release; starts after a move of more than 2 px with a current row and the
// button still down; ends at the release.
#include <algorithm>
#include <cstdlib>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/ListWindow.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

constexpr double kTypeAheadReset = 0.5;
constexpr double kAutoScrollInterval = 1.0 / 30.0;

// Reordered rows draw no drag image: only the accept or refuse cursor shows.
void NoFeedback(Rect*, Point, Window::DragDropData*) {}

}  // namespace

// ---- keys ---------------------------------------------------------------------------

void ListWindow::moveSelection(ListItem* target, bool extend) {
  if (!target) return;
  selectItem(target, extend ? 1 : 0);
  scrollToItem(currentItem_);
}

int ListWindow::onKey(Event* e) {
  if (!e->isPress()) return 0;
  const int mods = e->modifiers();
  const bool repeat = (mods & kModRepeat) != 0;
  const bool shift = (mods & kModShift) != 0;
  // n rows from the current row; without one, the top row with no movement.
  auto rows = [this](int n) {
    return currentItem_ ? ListItemTree::moveRows(currentItem_, n) : tree_.topRow();
  };
  switch (e->keyCode()) {
    case 'A':
      if ((style_ & kListMultiSelect) && (mods & kModCtrl) && tree_.firstRow())
        selectRange(tree_.firstRow(), tree_.lastRow());
      return 1;
    case kKeyBackspace:
    case kKeyDelete:
      if (!selection_.empty()) deleteRequested.emit();
      return 1;
    case kKeyEnter:
      if (!repeat && !selection_.empty()) {
        // Handlers may remove rows: only rows still selected are activated.
        const std::vector<ListItem*> rows = selection_;
        for (ListItem* r : rows)
          if (isSelectedAlive(r)) activateItem(r);
      }
      return 1;
    case kKeyHome: moveSelection(tree_.firstRow(), shift); return 1;
    case kKeyEnd: moveSelection(tree_.lastRow(), shift); return 1;
    case kKeyPageUp: moveSelection(rows(-viewHeight()), shift); return 1;
    case kKeyPageDown: moveSelection(rows(viewHeight()), shift); return 1;
    case kKeyUp: moveSelection(rows(-1), shift); return 1;
    case kKeyDown: moveSelection(rows(1), shift); return 1;
    case kKeyLeft:
    case kKeyPadSubtract:
    case kKeyRight:
    case kKeyPadAdd:
      if (!repeat && !selection_.empty()) {
        const bool expand = e->keyCode() == kKeyRight || e->keyCode() == kKeyPadAdd;
        const std::vector<ListItem*> rows = selection_;
        for (ListItem* r : rows) {
          if (expand) tree_.expandItem(r);
          else tree_.collapseItem(r);
        }
        updateScrollRange();
      }
      return 1;
    default: return 0;
  }
}

// ---- type-ahead ---------------------------------------------------------------------

void ListWindow::onChar(Event* e) {
  if (!e->isPress() || e->ctrl() || !tree_.firstRow()) return;
  const char ch = static_cast<char>(e->character());
  if (ch == 0) return;
  typeAheadText_.push_back(ch);
  typeAheadTime_ = static_cast<float>(ToolkitTime());
  typeAheadSearch(typeAheadText_.c_str());
}

void ListWindow::typeAheadSearch(const char* text) {
  ListItem* match = tree_.typeAheadMatch(text, currentItem_, TextHook, this);
  if (!match) return;
  watched_ = match;
  selectItem(match, 0);
  if (watched_) scrollToItem(match);
  watched_ = nullptr;
}

void ListWindow::onFrame() {
  ScrollableWindow::onFrame();
  const double now = ToolkitTime();
  if (!typeAheadText_.empty() && now - typeAheadTime_ > kTypeAheadReset) typeAheadText_.clear();
  if (GetCaptureWindow() && autoScroll_ != 0 && now - lastAutoScrollTime_ >= kAutoScrollInterval) {
    lastAutoScrollTime_ = now;
    scrollByY(autoScroll_);
  }
}

// ---- sorting ------------------------------------------------------------------------

int ListWindow::compareItems(const ListItem* a, const ListItem* b) const {
  if (a->isTextRow() && b->isTextRow()) return CompareNatural(a->text, b->text);
  for (int p = 0; p < columnCount(); ++p) {
    for (const ListColumn& c : columns_) {
      if (c.sortPriority != p) continue;
      const int r = CompareListField(c, a->userData, b->userData);
      if (r != 0) return (c.flags & kColumnDescending) ? -r : r;
    }
  }
  return 0;
}

void ListWindow::sort() {
  tree_.sortChildren(tree_.root());
  tree_.setTopRow(ListItemTree::moveRows(tree_.firstRow(), scrollY()));
  lastScrollY_ = scrollY();
  updateScrollRange();
}

void ListWindow::headerPress(int clientX) {
  int x = headerX_;
  for (ListColumn& c : columns_) {
    if (c.type == kColumnNoType || c.isHidden()) continue;
    if (clientX >= x && clientX < x + c.width) {
      c.flags ^= kColumnDescending;
      if (c.sortPriority != 0) {
        // The columns that sorted before it move back one place, so the
        // priorities stay a permutation (a plain +1 modulo would give two
        // columns priority 0).
        for (ListColumn& o : columns_)
          if (!o.isHidden() && o.sortPriority >= 0 && o.sortPriority < c.sortPriority) ++o.sortPriority;
        c.sortPriority = 0;
      }
      sort();
      invalidate(false);
      return;
    }
    x += c.width;
  }
}

// ---- mouse --------------------------------------------------------------------------

void ListWindow::onMouseButton(Event* e) {
  dragArmed_ = false;
  if (e->buttonReleased()) return;
  const Point screen = e->position();
  const int mods = e->modifiers();
  const bool right = e->isRightButton();
  if ((style_ & kListReorder) && !right) {
    dragArmed_ = true;
    dragButton_ = e->button();
    pressPoint_ = screen;
  }
  Point client = screen;
  screenToClientPoints(&client, 1);
  if (headerShown() && client.y < rowHeight_) {
    headerPress(client.x);
    return;
  }
  const bool multi = (style_ & kListMultiSelect) != 0;
  if (ListItem* row = itemAtPoint(screen)) {
    // Listeners of selectionChanged may remove rows: watched_ tells.
    watched_ = row;
    if ((mods & kModShift) && multi && currentItem_) {
      selectRange(row, currentItem_);
      if (watched_) currentItem_ = row;
    } else if ((mods & kModCtrl) && multi && currentItem_) {
      toggleItemSelection(row);
    } else if (!(right && row->isSelected())) {
      selectItem(row, 0);
      if (watched_ && (style_ & kListPopup)) activateItem(row);
    }
    watched_ = nullptr;
  } else if (!(mods & (kModShift | kModCtrl)) && !(style_ & kListKeepSelection)) {
    if (currentItem_ || selection_.size() != 1) {
      currentItem_ = nullptr;
      deselectAllExcept(nullptr);
      selectionChanged.emit();
    }
  }
  if (right) contextClick.emit(screen);
}

void ListWindow::onDoubleClick(Event* e) { activateItem(itemAtPoint(e->position())); }

void ListWindow::onMouseMove(Event* e) {
  const Point screen = e->position();
  // The release may have gone to another window (the pointer left the list,
  // or the click opened a window under it): no button down, no drag.
  if (dragArmed_ && !IsMouseButtonDown(dragButton_)) dragArmed_ = false;
  if (dragArmed_ && std::abs(screen.x - pressPoint_.x) + std::abs(screen.y - pressPoint_.y) > 2) {
    dragArmed_ = false;
    if (currentItem_) {
      RegisterDragFeedback(0, NoFeedback);  // kept across window-system restarts
      ListItemDDData* payload = new ListItemDDData();
      payload->type = 0;
      payload->source = this;
      payload->item = currentItem_;
      payload->hotSpot = Point{pressPoint_.x - clientRect().left, rowHeight_ / 2};
      beginDragDrop(payload, ForwardDragToWindow);
    }
  }
  if (style_ & kListPopup) selectItem(itemAtPoint(screen), 0);
}

void ListWindow::onMouseDrag(Point, Point, CapturePhase phase) {
  if (phase == CapturePhase::Release) autoScroll_ = 0;
}

int ListWindow::onDragDrop(Point pos, DropPhase phase, DragDropData* payload) {
  auto* row = dynamic_cast<ListItemDDData*>(payload);
  if (!(style_ & kListReorder) || !row || row->type != 0 || row->source != this) return 0;
  Point client = pos;
  screenToClientPoints(&client, 1);
  const int rh = rowHeight_ > 0 ? rowHeight_ : 1;
  const int y = client.y > 0 ? client.y : 0;
  int drop = y / rh + ((y % rh) > rh / 2 ? 1 : 0);
  // At most the number of rows from the top row to the end.
  int rows = 0;
  for (ListItem* r = tree_.topRow(); r && rows < drop;) {
    ++rows;
    ListItem* next = NextVisibleRow(r);
    if (next == r) break;
    r = next;
  }
  drop = std::min(drop, rows);
  autoScroll_ = drop == 0 ? -1 : (drop >= viewHeight() ? 1 : 0);
  if (drop != dropRow_) {
    dropRow_ = drop;
    invalidate(false);
  }
  if (phase == DropPhase::Drop && row->item) itemMoved.emit(row->item, scrollY() + dropRow_);
  return 1;
}
