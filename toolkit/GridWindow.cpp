// GridWindow: items, metrics, zoom, layout, selection operations and drawing.
#include "toolkit/GridWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"

// ---- construction -------------------------------------------------------------------

GridWindow::GridWindow(int32_t style, uint32_t windowFlags, Window* parent)
    : ScrollableWindow(windowFlags | kWinFocusable, parent) {
  style_ = style;
  zoom_ = 1.0;
  spacing_ = 8;
  baseCellWidth_ = baseCellHeight_ = 96;
  labelHeight_ = 3 * lineHeight();
  currentIndex_ = -1;
  pressIndex_ = -1;
  // Metrics are computed last because they read the zoom, spacing, cell size and label height set
  // above.
  updateMetrics();
}

GridWindow::~GridWindow() = default;

// ---- items --------------------------------------------------------------------------

void GridWindow::setItemCount(int n) {
  if (n < 0) n = 0;
  // New items start with no label or user data, unselected, with colour 0xFFFFFFFF; the selection
  // flags of dropped items go with them.
  items_.resize(static_cast<size_t>(n), GridItem{nullptr, nullptr, 0, 0xFFFFFFFFu});
  if (currentIndex_ >= n) currentIndex_ = -1;
  if (pressIndex_ >= n) pressIndex_ = -1;
  updateScrollRange();
  invalidate(false);
}

void GridWindow::setItemText(int i, const char* text) {
  if (i >= 0 && i < itemCount()) items_[i].label = text;
}
void GridWindow::setItemUserData(int i, void* p) {
  if (i >= 0 && i < itemCount()) items_[i].userData = p;
}
void GridWindow::setItemColor(int i, uint32_t color) {
  if (i >= 0 && i < itemCount()) items_[i].color = color;
}

// ---- geometry -----------------------------------------------------------------------

void GridWindow::setCellWidth(int w) {
  baseCellWidth_ = w;
  updateMetrics();
}
void GridWindow::setCellHeight(int h) {
  baseCellHeight_ = h;
  updateMetrics();
}
void GridWindow::setSpacing(int s) {
  spacing_ = s;
  updateMetrics();
}
void GridWindow::setLabelHeight(int h) {
  labelHeight_ = h;
  updateMetrics();
}

void GridWindow::setColumnCount(int n) {
  fixedColumns_ = 1;
  columnTitles_.resize(static_cast<size_t>(n > 0 ? n : 0));
  updateScrollRange();
}

void GridWindow::setColumnTitle(int i, const char* text) {
  if (i >= 0 && i < static_cast<int>(columnTitles_.size())) columnTitles_[i] = text ? text : "";
}

void GridWindow::setRowNumbers(int show, int first) {
  rowNumbers_ = show;
  firstRowNumber_ = first;
  updateScrollRange();
}

int GridWindow::columnCount() const {
  int n;
  // In fixed-column mode the count is the number of titles; otherwise it is as many pitches as fit
  // the client width, so 500 / 104 gives 4.
  if (fixedColumns_) n = static_cast<int>(columnTitles_.size());
  else n = clientWidth() / pitchX_;
  return n > 0 ? n : 1;  // never 0: positions divide by it
}

int GridWindow::rowCount() const { return DivideRoundUp(itemCount(), columnCount(), true); }

int GridWindow::titleHeight() const { return fixedColumns_ ? 3 * lineHeight() / 2 : 0; }

void GridWindow::updateMetrics() {
  // floor(x + 0.5) rounds to nearest, and the tiny addend lifts products that floating error
  // leaves just under .5. Base 96 at zoom 0.5 gives 48, which with spacing 8 makes a pitch of 56.
  cellWidth_ = static_cast<int32_t>(std::floor(baseCellWidth_ * zoom_ + 1.5e-8 + 0.5));
  cellHeight_ = static_cast<int32_t>(std::floor(baseCellHeight_ * zoom_ + 1.5e-8 + 0.5));
  pitchX_ = cellWidth_ + spacing_;
  // Pitches are kept at least 1 because hit testing, column counting and the draw list divide by
  // them.
  if (pitchX_ < 1) pitchX_ = 1;
  // Labels are shown only when the horizontal pitch is at least 64. At pitch 56 the label area is
  // 0, and a row is just cell plus spacing.
  labelArea_ = pitchX_ >= 64 ? labelHeight_ : 0;
  pitchY_ = cellHeight_ + spacing_ + labelArea_;
  if (pitchY_ < 1) pitchY_ = 1;
  // One scroll line equals one row.
  setLineStep(pitchY_);
  updateScrollRange();
}

void GridWindow::updateScrollRange() {
  const int cw = clientWidth();
  const int ch = clientHeight() - titleHeight();
  // Computed in 64 bits and clamped so that many rows of a large pitch cannot overflow int.
  const int64_t content = static_cast<int64_t>(pitchY_) * rowCount();
  const int contentHeight = content > INT32_MAX ? INT32_MAX : static_cast<int>(content);
  if (fixedColumns_) {
    // The 16 pixels leave room for the row-number strip drawn left of the cells.
    const int contentWidth = pitchX_ * columnCount() + (rowNumbers_ ? 16 : 0);
    setScroll(kScrollContentHeight | kScrollViewHeight | kScrollContentWidth | kScrollViewWidth, contentHeight, 0,
              ch, contentWidth, 0, cw);
  } else {
    setScroll(kScrollContentHeight | kScrollViewHeight, contentHeight, 0, ch, 0, 0, 0);
  }
}

void GridWindow::onResized() {
  updateScrollRange();
  // Keeps in view the current item or, lacking one, the first selected item.
  int keep = currentIndex_;
  for (int i = 0; keep < 0 && i < itemCount(); ++i)
    if (items_[i].flags & kGridSelected) keep = i;
  if (keep >= 0) scrollToIndex(keep);
}

// ---- zoom ---------------------------------------------------------------------------

void GridWindow::setZoom(double z) {
  // Written so that NaN (from a damaged preference) is refused too.
  if (z == zoom_ || !(z > 0.1 && z < 16)) return;
  const double previous = zoom_;
  zoom_ = z;
  updateMetrics();
  // A zoom that makes cells narrower than 16 pixels is undone; base width 96 at zoom 0.15 gives
  // 14. zoomChanged is still emitted, and the restored zoom is stored.
  if (cellWidth_ < 16) {
    zoom_ = previous;
    updateMetrics();
  }
  zoomChanged.emit();
  if (zoomPreferenceKey_) SetPrefReal(zoomPreferenceKey_, zoom_);
  invalidate(false);
}

void GridWindow::bindZoomPreference(const char* key) {
  // The key is stored before the saved value is applied, so setZoom writes it back; a value equal
  // to the current zoom changes nothing.
  zoomPreferenceKey_ = key;
  double z = 0;
  if (key && GetPrefReal(key, &z)) setZoom(z);
}

// ---- selection ----------------------------------------------------------------------

void GridWindow::clearSelection() {
  for (GridItem& it : items_) it.flags &= ~kGridSelected;
  currentIndex_ = -1;
  selectionChanged.emit();
  invalidate(false);
}

void GridWindow::selectIndex(int i) {
  if (i < 0 || i >= itemCount()) return;
  // Without multi-select, the previous current item is unmarked before the new one is marked.
  if (!(style_ & kGridMultiSelect) && currentIndex_ >= 0 && currentIndex_ < itemCount())
    items_[currentIndex_].flags &= ~kGridSelected;
  items_[i].flags |= kGridSelected;
  currentIndex_ = i;
  selectionChanged.emit();
  invalidate(false);
}

void GridWindow::deselectIndex(int i) {
  if (i < 0 || i >= itemCount()) return;
  items_[i].flags &= ~kGridSelected;
  if (currentIndex_ == i) {
    currentIndex_ = -1;
    // The current index passes to the highest-indexed item still selected, or to -1 when none is.
    for (int k = itemCount() - 1; k >= 0; --k)
      if (items_[k].flags & kGridSelected) {
        currentIndex_ = k;
        break;
      }
  }
  selectionChanged.emit();
  invalidate(false);
}

void GridWindow::deselectAll() { clearSelection(); }

void GridWindow::getSelectedIndices(std::vector<int32_t>* out) const {
  if (!out) return;
  for (int i = 0; i < itemCount(); ++i)
    if (items_[i].flags & kGridSelected) out->push_back(i);
}

void GridWindow::scrollToIndex(int i) {
  if (i < 0 || i >= itemCount()) return;
  const int columns = columnCount();
  // Scrolls as little as possible: a row above the view is aligned to the top, one below it to the
  // bottom. With pitch 120, 4 columns and a 200-pixel view at 0, item 9 sits in row 2 at 240, so
  // the view scrolls to 360 - 200 = 160.
  const int y = (i / columns) * pitchY_;
  if (y <= scrollY()) scrollToY(y);
  else if (y + pitchY_ > scrollY() + viewHeight()) scrollToY(y + pitchY_ - viewHeight());
  if (fixedColumns_) {
    const int x = (i % columns) * pitchX_;
    if (x <= scrollX()) scrollToX(x);
    else if (x + pitchX_ > scrollX() + viewWidth()) scrollToX(x + pitchX_ - viewWidth());
  }
}

int GridWindow::itemAtPoint(Point screen) const {
  const Rect& c = clientRect();
  if (screen.x < c.left || screen.x >= c.right || screen.y < c.top || screen.y >= c.bottom) return -1;
  // Converts the screen point to content coordinates, past the row-number strip and the title
  // strip.
  int x = screen.x - c.left + scrollX() - (rowNumbers_ ? 16 : 0);
  int y = screen.y - c.top + scrollY() - titleHeight();
  const int column = x / pitchX_, rx = x % pitchX_;
  const int row = y / pitchY_, ry = y % pitchY_;
  // An rx below the spacing falls in the gap before a cell, and a ry past pitchY - labelArea falls
  // in the label; neither counts. Points left of or above the cells give negative remainders and
  // fail the same test.
  if (column >= columnCount() || rx < spacing_ || rx > pitchX_ || ry < spacing_ || ry > pitchY_ - labelArea_)
    return -1;
  // Computed in 64 bits so that a large row times the column count cannot overflow before the
  // range check.
  const int64_t index = static_cast<int64_t>(column) + static_cast<int64_t>(columnCount()) * row;
  return index < itemCount() ? static_cast<int>(index) : -1;
}

Rect GridWindow::cellContentRect(int i) const {
  const int columns = columnCount();
  // Follows the same cell layout as buildDrawList, in client coordinates.
  const int x = (i % columns) * pitchX_ - scrollX() + (rowNumbers_ ? 16 : 0) + spacing_;
  const int y = (i / columns) * pitchY_ - scrollY() + titleHeight() + spacing_;
  return Rect{x, y, x + cellWidth_, y + cellHeight_};
}

// ---- drawing ------------------------------------------------------------------------

void GridWindow::buildDrawList(std::vector<GridDrawOp>* out) const {
  const int cw = clientWidth(), ch = clientHeight();
  // Nothing is listed without an owner, a draw callback, a client area and items.
  if (!owner_ || !drawItem_ || cw <= 0 || ch <= 0 || items_.empty()) return;
  const int columns = columnCount();
  // Finds the first visible column and row, and how far each is scrolled past its start. Pitch 120
  // and scrollY 250 give first row 2, drawn 10 pixels above the title's bottom edge.
  const int firstColumn = scrollX() / pitchX_, xr = scrollX() % pitchX_;
  const int firstRow = scrollY() / pitchY_, yr = scrollY() % pitchY_;
  // One extra column and row cover the partly visible ones at the far edge, clipped to the grid.
  const int endColumn = std::min((scrollX() + cw) / pitchX_ + 1, columns);
  const int endRow = std::min((scrollY() + ch) / pitchY_ + 1, rowCount());
  const int title = titleHeight();
  const int shift = rowNumbers_ ? 16 : 0;
  const int thin = GetSkinPainter() ? GetSkinPainter()->thinBorderWidth() : 1;
  const int outset = GetSkinPainter() ? GetSkinPainter()->highlightOutset() : 2;
  for (int r = firstRow; r < endRow; ++r) {
    const int y = (r - firstRow) * pitchY_ - yr + title;
    if (rowNumbers_) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", firstRowNumber_ + r);
      out->push_back(GridDrawOp{GridDrawOp::kText,
                                Rect{-xr, y + spacing_, spacing_ - xr + 16, y + spacing_ + cellHeight_}, 0x156,
                                0xFFFFFFFFu, number, nullptr, -1});
    }
    for (int c = firstColumn; c < endColumn; ++c) {
      const int64_t i64 = static_cast<int64_t>(r) * columns + c;
      // The last row may be partial; listing stops at the first index past the items.
      if (i64 >= itemCount()) break;
      const int i = static_cast<int>(i64);
      const GridItem& it = items_[i];
      const int x = (c - firstColumn) * pitchX_ - xr + shift;
      const Rect cell = {x + spacing_, y + spacing_, x + spacing_ + cellWidth_, y + spacing_ + cellHeight_};
      // Each visible item gets a frame, then its content inset by the frame width, then an
      // optional highlight and label, in that order so that later ones paint over earlier ones.
      out->push_back(GridDrawOp{GridDrawOp::kThinBorder, cell, 0, 0, {}, nullptr, i});
      const Rect inner = {cell.left + thin, cell.top + thin, cell.right - thin, cell.bottom - thin};
      out->push_back(GridDrawOp{GridDrawOp::kCell, inner, 0, 0, {}, it.userData, i});
      // An item is highlighted when exactly one of selected and inside the rubber band holds.
      if (((it.flags & kGridSelected) != 0) != ((it.flags & kGridInBand) != 0)) {
        // Bit 2 is always set, bit 4 marks the current item and bit 1 a focused grid.
        const int flags = 2 | (i == currentIndex_ ? 4 : 0) | (hasFocus() ? 1 : 0);
        const Rect h = {inner.left - outset, inner.top - outset, inner.right + outset, inner.bottom + outset};
        out->push_back(GridDrawOp{GridDrawOp::kHighlight, h, flags, 0, {}, nullptr, i});
      }
      if (labelArea_ > 0)
        out->push_back(GridDrawOp{GridDrawOp::kText, Rect{x + spacing_, y + pitchY_ - labelArea_, x + pitchX_, y + pitchY_},
                                  0x11E, it.color, it.label ? it.label : "", nullptr, i});
    }
  }
  // The title strip and titles take fixed y positions, so they stay put under vertical scrolling
  // while the titles follow horizontal scrolling.
  if (title > 0) {
    out->push_back(GridDrawOp{GridDrawOp::kTitleStrip, Rect{spacing_, 0, pitchX_ * endColumn, title}, 0, 0, {},
                              nullptr, -1});
    const int l = lineHeight();
    for (int k = 0; firstColumn + k < endColumn; ++k) {
      const int t = firstColumn + k;
      const std::string& text = t < static_cast<int>(columnTitles_.size()) ? columnTitles_[t] : std::string();
      out->push_back(GridDrawOp{GridDrawOp::kText,
                                Rect{k * pitchX_ - xr, (title - l) / 2, k * pitchX_ - xr + pitchX_, title - (title - l) / 2},
                                0x116, 0xFFFFFFFFu, text, nullptr, -1});
    }
  }
  if (bandActive_) out->push_back(GridDrawOp{GridDrawOp::kRubberBand, bandRect_, 0, 0, {}, nullptr, -1});
  // With focus but no current item, the whole client area is framed instead.
  if (hasFocus() && currentIndex_ < 0)
    out->push_back(GridDrawOp{GridDrawOp::kFocusFrame, localClientRect(), 5, 0, {}, nullptr, -1});
}

void GridWindow::draw() {
  std::vector<GridDrawOp> ops;
  buildDrawList(&ops);
  SkinPainter* skin = GetSkinPainter();
  // When rendering headless or without a skin painter, nothing is drawn and beginDraw is never
  // reached.
  if (ops.empty() || IsHeadlessRendering() || !skin) return;
  beginDraw(1, false);
  for (GridDrawOp& op : ops) {
    switch (op.kind) {
      case GridDrawOp::kText: {
        // The visibility test gets a copy, since it takes a pointer, so op.rect stays as listed.
        // Item text outside the visible client area is skipped, while row numbers and titles
        // (index -1) are always drawn.
        Rect probe = op.rect;
        if (op.index >= 0 && !isClientRectVisible(&probe)) break;
        SetDrawColor(op.color);
        drawText(&op.rect, 0, op.text.c_str(), op.flags);
        break;
      }
      case GridDrawOp::kThinBorder: {
        Rect probe = op.rect;
        if (isClientRectVisible(&probe)) skin->drawThinBorder(&op.rect);
        break;
      }
      case GridDrawOp::kCell: {
        Rect probe = op.rect;
        if (isClientRectVisible(&probe)) drawItem_(owner_, &op.rect, op.userData);
        break;
      }
      case GridDrawOp::kHighlight:
      case GridDrawOp::kFocusFrame: skin->drawHighlight(&op.rect, op.flags); break;
      case GridDrawOp::kTitleStrip: skin->drawDisabledBackground(&op.rect); break;
      case GridDrawOp::kRubberBand: skin->drawRubberBand(&op.rect); break;
    }
  }
  EndDraw();
}
