// GridWindow: mouse, rubber band, keys, wheel, drops and auto-scroll.
//
// Mouse buttons (presses prepare, releases select):
//   event                     | condition                         | effect
//   --------------------------+-----------------------------------+------------------------------------
//   press on empty space      | not (multi and Shift/Ctrl)        | deselect all
//                             | not the right button              | rubber band starts (capture)
//   release, no Ctrl          | not (multi and Shift), not a      | deselect all first
//                             | right/middle release on a selected|
//                             | item                              |
//   press/release on an item  | multi and Shift, current item     | exactly current..item selected;
//                             |                                   | current stays (the anchor)
//   release on an item        | Ctrl on a selected item           | deselectIndex
//   release on an item        | otherwise                         | selectIndex
//   release of the right      |                                   | contextClick(screen point)
// A Shift release keeps the range its press made (the plain release rule
// would otherwise clear it and leave no anchor).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/GridWindow.h"
#include "toolkit/ToolkitPlatform.h"

namespace {

// Minimum ToolkitTime() gap between two auto-scroll steps in onFrame.
constexpr double kAutoScrollInterval = 1.0 / 3.0;
// Pixels from a client edge within which a drop hover starts auto-scroll.
constexpr int kEdgeZone = 16;

}  // namespace

// ---- mouse ----------------------------------------------------------------------------

void GridWindow::onMouseButton(Event* e) {
  // A press on an item only prepares (drag arming, Shift range), the release selects, and a press
  // on empty space may start a rubber band.
  const Point pos = e->position();
  const int mods = e->modifiers();
  const int button = e->button();
  const bool press = e->buttonPressed();
  const bool multi = (style_ & kGridMultiSelect) != 0;
  const int i = itemAtPoint(pos);
  const bool wasSelected = isSelected(i);
  // Each event disarms the previous drag; only a non-button-1 press on an item of a multi-select
  // grid rearms it, saving point and index for onMouseMove.
  dragArmed_ = false;
  if (button != 1) {
    dragArmed_ = multi && press && i >= 0;
    pressPoint_ = pos;
    pressIndex_ = i;
  }
  if (press && i < 0) {
    if (!(multi && (mods & (kModShift | kModCtrl)))) clearSelection();
    // The band is kept in content cells so it stays put while onFrame scrolls; BandTracker ends it
    // when capture is released.
    if (button != 1 && captureMouse(BandTracker)) {
      bandRect_ = Rect{};
      bandStart_ = bandEnd_ = contentCell(pos);
      bandActive_ = true;
      invalidate(false);
    }
    return;
  }
  // Release rule: without Ctrl, and without Shift in a multi grid, the selection is cleared unless
  // button 1 or 2 is released over an item selected before this event.
  if (!press && !(mods & kModCtrl) && !(multi && (mods & kModShift)) &&
      !((button == 1 || button == 2) && wasSelected))
    clearSelection();
  if (i >= 0) {
    // Runs on both press and release; currentIndex_ is the anchor and stays. Example: anchor 7,
    // click on 3 selects 3..7 and clears every other item.
    if (multi && (mods & kModShift)) {
      if (currentIndex_ >= 0) {
        const int anchor = currentIndex_;
        const int lo = std::min(anchor, i), hi = std::max(anchor, i);
        for (int k = 0; k < itemCount(); ++k) {
          if (k >= lo && k <= hi) items_[k].flags |= kGridSelected;
          else items_[k].flags &= ~kGridSelected;
        }
        currentIndex_ = lo == hi ? lo : -1;  // as listeners read it during the signal
        selectionChanged.emit();
        currentIndex_ = anchor;
        invalidate(false);
      }
    } else if (!press) {
      if ((mods & kModCtrl) && isSelected(i)) deselectIndex(i);
      else selectIndex(i);
    }
  }
  if (!press && button == 1) contextClick.emit(pos);
}

void GridWindow::onDoubleClick(Event* e) {
  // An armed drag blocks activation; the owner callback gets the item's userData.
  if (dragArmed_ || !owner_ || !activate_) return;
  const int i = itemAtPoint(e->position());
  if (i >= 0) activate_(owner_, items_[i].userData);
}

void GridWindow::onMouseMove(Event* e) {
  // A drag starts once the Manhattan distance exceeds 3: press at (10,10), move to (12,12) gives
  // 4. Disarming first keeps it to one beginDrag_ call.
  if (dragArmed_ && std::abs(e->x() - pressPoint_.x) + std::abs(e->y() - pressPoint_.y) > 3) {
    dragArmed_ = false;
    if (owner_ && beginDrag_ && currentIndex_ >= 0) beginDrag_(owner_, this, pressIndex_);
  }
  // Any move stops auto-scroll; onDragDrop turns it on again at its next Over phase.
  autoScroll_ = 0;
}

// ---- rubber band --------------------------------------------------------------------

GridCellPos GridWindow::contentCell(Point screen) const {
  // Screen point to content coordinates. Example: pitchX_ 100 and content x 250 give column 2,
  // offset 50.
  const int x = screen.x - clientRect().left + scrollX();
  const int y = screen.y - clientRect().top + scrollY();
  GridCellPos p = {y / pitchY_, x / pitchX_, x % pitchX_, y % pitchY_};
  // Negative coordinates would truncate to cell 0 with a negative offset, so both are pinned to 0.
  if (p.row < 0 || y < 0) p.row = 0, p.y = 0;
  if (p.column < 0 || x < 0) p.column = 0, p.x = 0;
  return p;
}

void GridWindow::BandTracker(Window* w, Point, Point, CapturePhase phase) {
  GridWindow* grid = static_cast<GridWindow*>(w);
  if (phase == CapturePhase::Release) grid->endBand();
}

void GridWindow::applyBand() {
  auto corner = [this](const GridCellPos& p) {
    return Point{p.column * pitchX_ + p.x - scrollX(), p.row * pitchY_ + p.y - scrollY()};
  };
  const Point a = corner(bandStart_), b = corner(bandEnd_);
  const Rect band = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // Modifiers are read live, so pressing Shift or Ctrl mid-drag changes the next update.
  const int mods = GetModifiers();
  const bool ctrl = (mods & kModCtrl) != 0;
  // With no modifier the selection is rebuilt on each update, so shrinking the band drops items;
  // with Shift, items once covered stay selected.
  if (!(mods & (kModShift | kModCtrl))) clearSelection();
  const int r0 = std::min(bandStart_.row, bandEnd_.row), r1 = std::max(bandStart_.row, bandEnd_.row);
  const int c0 = std::min(bandStart_.column, bandEnd_.column), c1 = std::max(bandStart_.column, bandEnd_.column);
  const int columns = columnCount();
  bool selected = false;
  for (int i = 0; i < itemCount(); ++i) {
    const int row = i / columns, column = i % columns;
    const bool inside = row >= r0 && row <= r1 && column >= c0 && column <= c1 &&
                        geom::Overlaps(cellContentRect(i), band);
    if (inside) {
      if (ctrl) {
        // Ctrl only marks items, and endBand flips the marked ones; items leaving the band lose
        // the mark.
        items_[i].flags |= kGridInBand;
      } else {
        items_[i].flags |= kGridSelected;
        selected = true;
      }
      currentIndex_ = i;
    } else {
      items_[i].flags &= ~kGridInBand;
    }
  }
  if (selected) selectionChanged.emit();
  const int cw = clientWidth(), ch = clientHeight();
  bandRect_ = Rect{std::max(band.left, 0), std::max(band.top, titleHeight()), std::min(band.right, cw - 1),
                   std::min(band.bottom, ch - 1)};
  invalidate(false);
}

void GridWindow::endBand() {
  if (!bandActive_) return;
  bandActive_ = false;
  for (GridItem& it : items_) {
    if (it.flags & kGridInBand) {
      it.flags &= ~kGridInBand;
      // A Ctrl band over a selected item deselects it, and over an unselected one selects it.
      it.flags ^= kGridSelected;
    }
  }
  selectionChanged.emit();
  invalidate(false);
}

void GridWindow::onFrame() {
  ScrollableWindow::onFrame();
  // Polls the mouse each frame while this grid holds capture; work happens only when the end cell
  // changes.
  if (GetCaptureWindow() == this && bandActive_) {
    const GridCellPos end = contentCell(GetMousePosition());
    if (!(end == bandEnd_)) {
      bandEnd_ = end;
      // Band end in content pixels, e.g. row 3, pitchY_ 50, y 10 gives 160; the view scrolls just
      // enough to show it.
      const int e = end.row * pitchY_ + end.y;
      if (e <= scrollY()) scrollToY(e);
      else if (e >= scrollY() + viewHeight()) scrollToY(e - viewHeight());
      if (fixedColumns_) {
        const int ex = end.column * pitchX_ + end.x;
        if (ex <= scrollX()) scrollToX(ex);
        else if (ex >= scrollX() + viewWidth()) scrollToX(ex - viewWidth());
      }
      applyBand();
    }
  }
  const double now = ToolkitTime();
  // Steps one pitch in each direction onDragDrop chose, at most once per interval, while any
  // capture is held.
  if (GetCaptureWindow() && autoScroll_ && now - lastAutoScrollTime_ >= kAutoScrollInterval) {
    lastAutoScrollTime_ = now;
    scrollByY(autoScrollY_ * pitchY_);
    scrollByX(autoScrollX_ * pitchX_);
  }
}

// ---- keys ---------------------------------------------------------------------------

int GridWindow::onKey(Event* e) {
  // Returns 1 for handled presses, 0 for releases and unlisted keys.
  if (!e->isPress()) return 0;
  const int mods = e->modifiers();
  const bool shift = (mods & kModShift) != 0, alt = (mods & kModAlt) != 0;
  const int columns = columnCount();
  const int c = currentIndex_;
  const int col = c >= 0 ? c % columns : -1;
  int n = c;
  bool arrow = false;
  switch (e->keyCode()) {
    case 'A':
      // Selects every item, makes the first current (-1 when empty) and skips the movement code.
      if ((mods & kModCtrl) && (style_ & kGridMultiSelect)) {
        for (GridItem& it : items_) it.flags |= kGridSelected;
        currentIndex_ = items_.empty() ? -1 : 0;
        selectionChanged.emit();
        invalidate(false);
        return 1;
      }
      break;
    case kKeyBackspace:
    case kKeyDelete:
      if (owner_ && delete_) delete_(owner_);
      break;
    case kKeyEnter:
      if (!(mods & kModRepeat) && owner_ && activate_) {
        // The owner may rebuild the items while activating: use a snapshot.
        std::vector<void*> chosen;
        for (const GridItem& it : items_)
          if (it.flags & kGridSelected) chosen.push_back(it.userData);
        for (void* p : chosen) activate_(owner_, p);
      }
      break;
    // A target outside the item range moves nothing: with 4 columns and current 2, Up gives -2.
    case kKeyUp: arrow = true, n = c - columns; break;
    case kKeyDown: arrow = true, n = c + columns; break;
    case kKeyLeft:
      arrow = true;
      if (col > 0) {
        // Alt jumps to the row start; Shift first marks from current back to just after it.
        // Example: 4 columns, current 6 marks 6 and 5, then 4 is selected.
        if (alt) {
          for (int k = c; shift && k > c - col; --k) {
            if (k < itemCount()) items_[k].flags |= kGridSelected;
          }
          n = c - col;
        } else {
          n = c - 1;
        }
      }
      break;
    case kKeyRight:
      arrow = true;
      if (c >= 0 && col < columns - 1) {
        if (alt) {
          // Row end, or the last item in a short last row: 4 columns, current 5 and 7 items give
          // min(7, 6) = 6.
          const int last = std::min(c - col + columns - 1, itemCount() - 1);
          for (int k = c; shift && k < last; ++k) items_[k].flags |= kGridSelected;
          n = last;
        } else {
          n = c + 1;
        }
      }
      break;
    default: return 0;
  }
  // With no current item every arrow starts at the first item.
  if (arrow && c < 0) n = itemCount() > 0 ? 0 : -1;
  // Without Shift the target replaces the selection; it is scrolled into view and made current.
  if (n >= 0 && n < itemCount()) {
    if (!shift) clearSelection();
    selectIndex(n);
    scrollToIndex(n);
    currentIndex_ = n;
  }
  return 1;
}

// ---- wheel and drops ------------------------------------------------------------------

void GridWindow::onWheel(Event* e) {
  // d is previous minus current wheel position; a scroll moves d whole pitches.
  const int d = e->wheelPrevious() - e->wheelPosition();
  if (e->ctrl()) {
    // Each step scales by 0.9: d 1 gives 0.9, d 2 gives 0.81, d -1 about 1.11.
    setZoom(zoom_ * (d == 2 ? 0.81 : std::pow(0.9, d)));
  } else if (e->isHorizontalWheel()) {
    scrollByX(d * pitchX_);
  } else {
    scrollByY(d * pitchY_);
  }
}

int GridWindow::onDragDrop(Point pos, DropPhase phase, DragDropData* payload) {
  if (!owner_ || !drop_) return 0;
  // Only an Over phase with Shift up sets auto-scroll; any other phase, or Shift held, stops it.
  if (phase == DropPhase::Over && !IsKeyDown(kKeyShift)) {
    Point client = pos;
    screenToClientPoints(&client, 1);
    const bool top = client.y <= kEdgeZone, bottom = client.y >= clientHeight() - kEdgeZone;
    const bool left = client.x <= kEdgeZone, right = client.x >= clientWidth() - kEdgeZone;
    const int near = top + bottom + left + right;
    // One edge or two adjacent ones (a diagonal) scroll, while opposite edges, possible only in a
    // client at most 32 pixels tall or wide, do not. Example: height 200, y 190 gives bottom,
    // autoScrollY_ 1.
    const bool opposite = near == 2 && ((top && bottom) || (left && right));
    autoScroll_ = near >= 1 && near <= 2 && !opposite;
    autoScrollY_ = top ? -1 : (bottom ? 1 : 0);
    autoScrollX_ = left ? -1 : (right ? 1 : 0);
  } else {
    autoScroll_ = 0;
  }
  const int i = itemAtPoint(pos);
  // Off every item the result is 0 without calling drop_.
  if (i < 0) return 0;
  return drop_(owner_, this, payload, phase, i);
}
