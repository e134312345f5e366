// GridWindow: a scrollable grid of equal cells whose content the owner draws
// through a callback (thumbnails, frames, colour entries). The grid lays the
// items out row by row, draws cell frames, labels and selection highlights,
// keeps a zoom factor (optionally in a preference), and handles selection by
// click, Shift, Ctrl and rubber band, keys, activation, deletion, drag start
// and drops through owner callbacks. Scroll units are pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "toolkit/ScrollableWindow.h"

// Bits of GridItem::flags.
enum GridItemFlags : int32_t { kGridSelected = 0x1, kGridInBand = 0x2 };
// Style bits of a grid.
enum GridStyle : int32_t { kGridMultiSelect = 0x1 };

struct GridItem {
  const char* label;  // not copied
  void* userData;
  int32_t flags;
  uint32_t color;  // label colour, red in the low byte
};

// A position in content cells: row, column and the offsets within the pitch.
struct GridCellPos {
  int32_t row, column, x, y;
};
inline bool operator==(const GridCellPos& a, const GridCellPos& b) {
  return a.row == b.row && a.column == b.column && a.x == b.x && a.y == b.y;
}

// One element of a grid's drawing, in client coordinates.
struct GridDrawOp {
  enum Kind { kText, kThinBorder, kCell, kHighlight, kTitleStrip, kRubberBand, kFocusFrame } kind;
  Rect rect;
  int flags;      // text flags or highlight flags
  uint32_t color;
  std::string text;
  void* userData;  // kCell: the item's user pointer
  int index;       // kCell, kHighlight, kThinBorder: the item
};

class GridWindow : public ScrollableWindow {
 public:
  using DrawItemFn = void (*)(Window* owner, Rect* inner, void* userData);
  using BeginDragFn = void (*)(Window* owner, GridWindow* grid, int index);
  using DropFn = int (*)(Window* owner, GridWindow* grid, Window::DragDropData* payload, DropPhase phase, int index);
  using ActivateFn = void (*)(Window* owner, void* userData);
  using DeleteFn = void (*)(Window* owner);

  // ---- construction ---------------------------------------------------------
  GridWindow(int32_t style, uint32_t windowFlags, Window* parent);
  ~GridWindow() override;

  // ---- owner and callbacks (skipped while unset or without an owner) -----------
  void setOwner(Window* owner) { owner_ = owner; }
  void setDrawItemCallback(DrawItemFn f) { drawItem_ = f; }
  void setActivateCallback(ActivateFn f) { activate_ = f; }
  void setBeginDragCallback(BeginDragFn f) { beginDrag_ = f; }
  void setDropCallback(DropFn f) { drop_ = f; }
  void setDeleteCallback(DeleteFn f) { delete_ = f; }

  // ---- items (indices out of range are ignored) --------------------------------------
  // Shrinking drops the items past the count and a current index among them.
  void setItemCount(int n);
  void setItemText(int i, const char* text);
  void setItemUserData(int i, void* p);
  void setItemColor(int i, uint32_t color);
  int itemCount() const { return static_cast<int>(items_.size()); }
  const GridItem* item(int i) const { return i >= 0 && i < itemCount() ? &items_[i] : nullptr; }

  // ---- geometry ---------------------------------------------------------------------
  void setCellWidth(int w);
  void setCellHeight(int h);
  void setSpacing(int s);
  void setLabelHeight(int h);
  // Fixed-column mode with n titles (new ones empty).
  void setColumnCount(int n);
  void setColumnTitle(int i, const char* text);
  void setFixedColumns(int mode) { fixedColumns_ = mode; }
  void setRowNumbers(int show, int first);
  // At least 1.
  int columnCount() const;
  int rowCount() const;
  int pitchX() const { return pitchX_; }
  int pitchY() const { return pitchY_; }
  int cellWidth() const { return cellWidth_; }
  int labelArea() const { return labelArea_; }
  // 3 x lineHeight / 2 in fixed-column mode, else 0.
  int titleHeight() const;

  // ---- zoom -------------------------------------------------------------------------
  // Applies 0.1 < z < 16 unless cells would be narrower than 16 px; then
  // (also when refused that way) emits zoomChanged and stores the preference.
  void setZoom(double z);
  double zoom() const { return zoom_; }
  void bindZoomPreference(const char* key);

  // ---- selection ----------------------------------------------------------------------
  void selectIndex(int i);
  void deselectIndex(int i);
  void deselectAll();
  bool isSelected(int i) const { return i >= 0 && i < itemCount() && (items_[i].flags & kGridSelected); }
  int currentIndex() const { return currentIndex_; }
  // Appends in index order, without emptying the array first.
  void getSelectedIndices(std::vector<int32_t>* out) const;
  void scrollToIndex(int i);
  // The item whose cell content lies under a screen point, or -1.
  int itemAtPoint(Point screen) const;
  bool bandActive() const { return bandActive_; }
  bool autoScrolling() const { return autoScroll_ != 0; }

  // ---- drawing data -----------------------------------------------------------------------
  void buildDrawList(std::vector<GridDrawOp>* out) const;

  // ---- signals ------------------------------------------------------------------------------
  Signal<> zoomChanged;
  Signal<> selectionChanged;
  Signal<Point> contextClick;

  // ---- overridden operations ---------------------------------------------------------------
  const char* className() const override { return "GridWindow"; }
  void onFrame() override;
  void onResized() override;
  void draw() override;
  int onKey(Event* event) override;
  void onMouseButton(Event* event) override;
  void onDoubleClick(Event* event) override;
  void onMouseMove(Event* event) override;
  void onWheel(Event* event) override;
  int onDragDrop(Point pos, DropPhase phase, DragDropData* payload) override;

 private:
  static void BandTracker(Window* w, Point start, Point current, CapturePhase phase);
  void updateMetrics();
  void updateScrollRange();
  void clearSelection();
  GridCellPos contentCell(Point screen) const;
  void applyBand();
  void endBand();
  // Client rectangle of an item's cell content.
  Rect cellContentRect(int i) const;

  bool dragArmed_ = false;
  int32_t pressIndex_ = -1;
  Point pressPoint_ = {};
  double zoom_ = 1.0;
  const char* zoomPreferenceKey_ = nullptr;
  Window* owner_ = nullptr;
  int32_t style_ = 0;
  int32_t pitchX_ = 1;
  int32_t pitchY_ = 1;
  int32_t spacing_ = 8;
  int32_t rowNumbers_ = 0;
  int32_t firstRowNumber_ = 0;
  int32_t baseCellHeight_ = 96;
  int32_t baseCellWidth_ = 96;
  int32_t cellHeight_ = 0;
  int32_t cellWidth_ = 0;
  int32_t labelHeight_ = 0;
  int32_t labelArea_ = 0;
  int32_t currentIndex_ = -1;
  Rect bandRect_ = {};
  bool bandActive_ = false;
  GridCellPos bandStart_ = {};
  GridCellPos bandEnd_ = {};
  double lastAutoScrollTime_ = 0;
  int32_t autoScroll_ = 0;
  int32_t autoScrollY_ = 0;
  int32_t autoScrollX_ = 0;
  int32_t fixedColumns_ = 0;
  std::vector<GridItem> items_;
  std::vector<std::string> columnTitles_;
  DrawItemFn drawItem_ = nullptr;
  BeginDragFn beginDrag_ = nullptr;
  DropFn drop_ = nullptr;
  ActivateFn activate_ = nullptr;
  DeleteFn delete_ = nullptr;
};
