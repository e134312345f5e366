// ListWindow: the toolkit's list and tree view. A ScrollableWindow whose
// scroll unit is one row; it shows a tree of ListItem rows with optional
// expand triangles, icons, typed columns read from each row's record, a
// header of column titles, selection highlights and a reorder insertion
// line. Selection, keys, type-ahead, sorting, in-place editing and drag
// reordering live in ListWindowInput.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PointerArray.h"
#include "core/Signal.h"
#include "toolkit/ListColumn.h"
#include "toolkit/ListItemTree.h"
#include "toolkit/ScrollableWindow.h"

// Bits of ListWindow::style.
enum ListStyle : int32_t {
  kListTree = 0x1,
  kListColumns = 0x2,
  kListIcons = 0x4,
  kListMultiSelect = 0x8,
  kListHeader = 0x20,
  kListReorder = 0x40,
  kListKeepSelection = 0x80,
  kListPopup = 0x100,
};

// One element of a list's drawing, in client coordinates.
struct ListDrawOp {
  enum Kind { kText, kHighlight, kExpander, kIcon, kInsertionBar, kFocusFrame } kind;
  Rect rect;
  int flags;       // text flags, highlight flags, expander's expanded flag, icon id
  uint32_t color;  // text colour (red in the low byte)
  std::string text;
};

class ListWindow : public ScrollableWindow {
 public:
  // Drag payload of a row (type 0); destroying it clears the insertion line.
  struct ListItemDDData : Window::DragDropData {
    ~ListItemDDData() override;
    ListWindow* source = nullptr;
    ListItem* item = nullptr;
    Point hotSpot = {};
  };
  // Takes an edited text instead of the list: (item, user data, column, context, text).
  using CommitFn = int (*)(ListItem* item, void* userData, int column, void* context, const char* text);

  // ---- construction ---------------------------------------------------------
  ListWindow(int32_t style, uint32_t windowFlags, Window* parent);
  ~ListWindow() override;

  // ---- columns ------------------------------------------------------------------
  void addColumn(const char* title, const char* format, int type, int size, int width, int flags, int textFlags);
  // Replaces title, width, flags and text flags; recomputes the x of it and later columns.
  void setColumn(int index, const char* title, int width, int flags, int textFlags);
  void setHeaderIndent(int levels) { headerX_ = levels * indent_; }
  int columnCount() const { return static_cast<int>(columns_.size()); }
  const ListColumn* column(int index) const;
  // Header style and at least one column.
  bool headerShown() const { return (style_ & kListHeader) && !columns_.empty(); }

  // ---- rows -------------------------------------------------------------------------
  ListItem* addItem(ListItem* parent, int icon, uint32_t flags, void* userData, const char* text);
  ListItem* addItemAndRefresh(ListItem* parent, int icon, uint32_t flags, void* userData, const char* text);
  void removeItem(ListItem* item);
  void removeItemAndRefresh(ListItem* item);
  // Frees every row (columns stay).
  void removeAllItems();
  // Frees the columns and every row.
  void clear();
  void expandItem(ListItem* item) { tree_.expandItem(item); }
  void collapseItem(ListItem* item) { tree_.collapseItem(item); }
  // Expands the ancestors and scrolls one step, or centres the row.
  void scrollToItem(ListItem* item);
  ListItem* findItemByUserData(const void* value, ListItem* start) { return tree_.findByUserData(value, start); }
  // The row under a screen point, or null.
  ListItem* itemAtPoint(Point screen) const;
  int visibleItemCount() const { return tree_.visibleCount(); }
  int requiredHeight() const { return (visibleItemCount() + (headerShown() ? 1 : 0)) * rowHeight_; }
  // The text standing for a row in type-ahead (shared buffer for formatted cells).
  const char* itemText(ListItem* item) const;
  void updateScrollRange();
  // Client rectangle of a cell; y < 0 searches the row from the top row. False when none.
  bool cellRect(ListItem* item, int column, int y, Rect* out) const;
  // The cell text of column from the row's record (empty without one).
  std::string formatCell(const ListItem* item, int column) const;
  ListItem* topRow() const { return tree_.topRow(); }
  ListItem* firstItem() const { return tree_.firstRow(); }
  ListItem* root() { return tree_.root(); }
  int rowHeight() const { return rowHeight_; }
  int indent() const { return indent_; }
  int32_t style() const { return style_; }
  int dropRow() const { return dropRow_; }
  int editColumn() const { return editColumn_; }
  ListItem* editItem() const { return editItem_; }
  const std::string& typeAheadText() const { return typeAheadText_; }

  // ---- selection --------------------------------------------------------------------
  ListItem* selectedItem() const { return currentItem_; }
  // Either array may be null; both in selection order.
  void getSelection(PointerArray<ListItem>* items, PointerArray<void>* userData) const;
  const std::vector<ListItem*>& selection() const { return selection_; }
  void selectItem(ListItem* item, int extend);
  void selectRange(ListItem* from, ListItem* to);
  void toggleItemSelection(ListItem* item);
  // Clears every selected row but item (whose flag stays) and empties the selection. No signal.
  void deselectAllExcept(ListItem* item);
  // No signal, no redraw.
  void deselectItem(ListItem* item);
  // Expandable rows toggle; others emit itemActivated.
  void activateItem(ListItem* item);

  // ---- sorting, type-ahead, editing ----------------------------------------------------
  void sort();
  void sortChildren(ListItem* item) { tree_.sortChildren(item); }
  int compareItems(const ListItem* a, const ListItem* b) const;
  // Selects and scrolls to the row the typed text picks.
  void typeAheadSearch(const char* text);
  // Edits a cell (or a text row's text) in a modal field; 1 or commit's result.
  int editCell(ListItem* item, int column, CommitFn commit, void* context);
  int editItemText(ListItem* item) { return editCell(item, 0, nullptr, nullptr); }

  // ---- drawing data ---------------------------------------------------------------------
  // What draw() paints, in order.
  void buildDrawList(std::vector<ListDrawOp>* out) const;

  // ---- signals ----------------------------------------------------------------------------
  Signal<ListItem*> itemActivated;
  Signal<ListItem*, int> itemMoved;
  Signal<> selectionChanged;
  Signal<> deleteRequested;
  Signal<Point> contextClick;

  // ---- overridden operations -----------------------------------------------------------
  const char* className() const override { return "ListWindow"; }
  void onFrame() override;
  void onResized() override { updateScrollRange(); }
  void draw() override;
  int onKey(Event* event) override;
  void onChar(Event* event) override;
  void onMouseButton(Event* event) override;
  void onDoubleClick(Event* event) override;
  void onMouseMove(Event* event) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;
  int onDragDrop(Point pos, DropPhase phase, DragDropData* payload) override;
  void onScrollY(int y) override;

 private:
  static int CompareHook(void* context, const ListItem* a, const ListItem* b);
  static void FreedHook(void* context, ListItem* item);
  static const char* TextHook(void* context, ListItem* item);
  void drawRow(const ListItem* item, int x, int y, std::vector<ListDrawOp>* out) const;
  void moveSelection(ListItem* target, bool extend);
  void headerPress(int clientX);
  void removeFromSelection(ListItem* item);
  bool isSelectedAlive(const ListItem* item) const;

  std::string typeAheadText_;
  float typeAheadTime_ = 0;
  std::vector<ListColumn> columns_;
  ListItemTree tree_;
  int32_t rowHeight_ = 0;
  int32_t indent_ = 0;
  int32_t headerX_ = 0;
  std::vector<ListItem*> selection_;
  ListItem* currentItem_ = nullptr;
  int32_t lastScrollY_ = 0;
  int32_t style_ = 0;
  int32_t dropRow_ = -1;
  bool dragArmed_ = false;
  int dragButton_ = 0;  // the button whose press armed the drag
  Point pressPoint_ = {};
  double lastAutoScrollTime_ = 0;
  int32_t autoScroll_ = 0;
  ListItem* editItem_ = nullptr;
  int32_t editColumn_ = -1;
  ListItem* watched_ = nullptr;  // nulled when freed: a row used across a signal
};
