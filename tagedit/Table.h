// The layout engine of the structure editors: a window that arranges its
// child windows in rows and cells, sizes every column to its widest cell,
// aligns cells within their columns and can draw a captioned group frame.
// A `frame` child is a nested table; a nested `structedit` becomes a page
// window opened by a button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tagdata/StructEditLayout.h"
#include "toolkit/Window.h"

class Button;
class StructEditor;

// User tag of every table ('tabl').
constexpr int32_t kTableUserTag = int32_t(0x7461626Cu);

struct TableCell {
  Window* window;
  int32_t isTable;
};

class Table : public Window {
 public:
  Table();
  const char* className() const override { return "Table"; }
  int requestClose(CloseReason reason) override;
  void draw() override;

  // A table and its cells from a `structedit`, `frame` or page element.
  static Table* build(const LayoutElement& element, StructEditor* editor);
  void addRow();
  // Adds one cell to the last row; returns the nested table of a `frame`.
  Table* addCell(const LayoutElement& child, StructEditor* editor);
  void buildVertical(const LayoutElement& element, bool alignChildren, StructEditor* editor);
  // Column widths and the client size.
  void computeSize();
  // Positions every cell; returns the left margin (24 with a frame, else 0).
  int placeCells();

  // The frame rectangle draw() outlines, in client coordinates (empty
  // without a frame).
  Rect groupFrameRect() const;

  bool hasFrame = false;
  std::string caption;
  std::vector<std::vector<TableCell>> rows;
  std::vector<int32_t> columnWidths;
  bool stretch = false;
  LayoutAlign align = LayoutAlign::kLeft;
  Button* okButton = nullptr;
  Button* cancelButton = nullptr;
};

// The window of a `label`, `item` or nested `structedit` child, or null.
Window* CreateLayoutControl(const LayoutElement& child, StructEditor* editor);
// Builds, sizes and places the table of a top-level layout or of a page, and
// moves every control into it.
Table* BuildStructEditTable(const LayoutElement& element, StructEditor* editor);
// Moves the controls of nested tables into `outermost`, keeping their places
// on the screen, and links the focusable ones into one tab ring.
void FlattenTable(Table* table, Window* firstChild, Table* outermost, Window** lastFocusable);
