/*
 * Builds structure-editor layouts from a LayoutElement tree. build() picks the row pattern from
 * the element's arrangement, and addCell() adds either a nested Table for a `frame` or a control
 * from CreateLayoutControl. Sizing runs bottom-up: each nested table is sized inside addCell,
 * before its parent's computeSize reads its frame width. BuildStructEditTable then sizes and
 * places the outermost table in that order, because placeCells reads columnWidths. It then
 * flattens the tree so that every control becomes a direct child of the outermost table, with the
 * focusable controls chained in walk order.
 */
#include "tagedit/Table.h"

#include <algorithm>

#include "tagedit/MemberChangeListener.h"
#include "tagdata/StructEditLayout.h"
#include "tagedit/StructEditor.h"
#include "toolkit/Button.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

Table::Table() : Window(kWinVisible, nullptr) { setUserTag(kTableUserTag); }

Table* Table::build(const LayoutElement& element, StructEditor* editor) {
  auto* table = new Table();
  // A group frame and its caption exist only when the element has text; without text the table
  // draws nothing and adds no margins.
  if (element.text) {
    table->hasFrame = true;
    table->caption = *element.text;
  }
  table->stretch = element.stretch;
  table->align = element.align;
  switch (element.arrangement) {
    case LayoutArrangement::kHorizontal:
      // Horizontal: one row, with each child in its own column.
      table->addRow();
      for (const LayoutElement& child : element.children) table->addCell(child, editor);
      break;
    case LayoutArrangement::kTable:
      for (const LayoutElement& row : element.children) {
        // Children of a `table` element that are not rows are skipped, so they take no row.
        if (row.kind != LayoutElement::kRow) continue;
        table->addRow();
        for (const LayoutElement& child : row.children) table->addCell(child, editor);
      }
      break;
    case LayoutArrangement::kVertical:
      table->buildVertical(element, element.alignChildren, editor);
      break;
  }
  return table;
}

void Table::addRow() { rows.emplace_back(); }

Table* Table::addCell(const LayoutElement& child, StructEditor* editor) {
  // Guarantees a last row, so rows.back() is always valid.
  if (rows.empty()) addRow();
  if (child.kind == LayoutElement::kFrame) {
    Table* nested = build(child, editor);
    nested->setText(child.text ? child.text->c_str() : nullptr);
    nested->setParent(this);
    // The nested table is sized now so this table's computeSize can use its frame size; isTable 1
    // makes placeCells recurse into it.
    nested->computeSize();
    rows.back().push_back(TableCell{nested, 1});
    return nested;
  }
  // Kinds that CreateLayoutControl does not handle return null and take no cell, so they shift no
  // column.
  if (Window* window = CreateLayoutControl(child, editor)) {
    window->setParent(this);
    rows.back().push_back(TableCell{window, 0});
  }
  return nullptr;
}

void Table::buildVertical(const LayoutElement& element, bool alignChildren, StructEditor* editor) {
  std::vector<Table*> nested;
  for (const LayoutElement& child : element.children) {
    addRow();
    if (Table* t = addCell(child, editor)) nested.push_back(t);
  }
  // Aligns the nested tables' columns to the widest of each column index. For example, widths
  // {80,40} and {60,70,30} become {80,70} and {80,70,30}.
  if (!alignChildren || nested.empty()) return;
  std::vector<int32_t> widths;
  for (Table* t : nested) {
    if (widths.size() < t->columnWidths.size()) widths.resize(t->columnWidths.size(), 0);
    for (size_t j = 0; j < t->columnWidths.size(); ++j) widths[j] = std::max(widths[j], t->columnWidths[j]);
  }
  for (Table* t : nested)
    for (size_t j = 0; j < t->columnWidths.size(); ++j) t->columnWidths[j] = widths[j];
}

void Table::computeSize() {
  size_t columns = 0;
  // The column count is that of the longest row; shorter rows leave their trailing columns empty.
  for (const auto& row : rows) columns = std::max(columns, row.size());
  columnWidths.assign(columns, 0);
  int height = 0;
  for (const auto& row : rows) {
    int rowHeight = 0;
    for (size_t j = 0; j < row.size(); ++j) {
      // Each column is 4 wider than its widest cell; cells 100 and 60 wide in column 0 give 104.
      columnWidths[j] = std::max(columnWidths[j], row[j].window->frameWidth() + 4);
      rowHeight = std::max(rowHeight, row[j].window->frameHeight());
    }
    // Rows are 1 apart, matching the step in placeCells.
    height += rowHeight + 1;
  }
  // With stretch, every cell's client widens to its column width and keeps its height.
  if (stretch)
    for (const auto& row : rows)
      for (size_t j = 0; j < row.size(); ++j)
        row[j].window->setClientSize(columnWidths[j], row[j].window->clientHeight());
  int width = 0;
  for (int32_t w : columnWidths) width += w;
  // The frame margins match placeCells: 24 on each side (48), and a top offset of 16, or 40 with a
  // caption (the extra 24).
  if (hasFrame) {
    width += 48;
    height += 36;
    if (!caption.empty()) height += 24;
  }
  setClientSize(width, height);
}

int Table::placeCells() {
  int x0 = 0, y = 0;
  if (hasFrame) {
    x0 = 24;
    y = caption.empty() ? 16 : 40;
  }
  for (const auto& row : rows) {
    int x = x0, rowHeight = 0;
    for (size_t j = 0; j < row.size(); ++j) {
      Window* w = row[j].window;
      // A cell beyond columnWidths gets width 0 and is placed at the running x.
      const int width = j < columnWidths.size() ? columnWidths[j] : 0;
      int offset = 0;
      // Left alignment leaves the offset at 0. With a column of 104 and a window 60 wide, right
      // alignment gives an offset of 44 and centre alignment gives 22.
      if (align == LayoutAlign::kRight) offset = width - w->frameWidth();
      else if (align == LayoutAlign::kCenter) offset = (width - w->frameWidth()) / 2;
      w->moveTo(x + offset, y);
      // A nested table places its own cells in its own client coordinates.
      if (row[j].isTable) static_cast<Table*>(w)->placeCells();
      x += width;
      rowHeight = std::max(rowHeight, w->frameHeight());
    }
    y += rowHeight + 1;
  }
  return x0;
}

Rect Table::groupFrameRect() const {
  if (!hasFrame) return Rect{0, 0, 0, 0};
  Rect r = localClientRect();
  r.left += 4;
  r.top += 4;
  r.right -= 4;
  r.bottom -= 4;
  // When OK or Cancel buttons are set, 32 more is kept clear at the bottom.
  if (okButton || cancelButton) r.bottom -= 32;
  return r;
}

void Table::draw() {
  if (!hasFrame) return;
  const Rect r = groupFrameRect();
  beginDraw(1, false);
  if (SkinPainter* skin = GetSkinPainter()) skin->drawGroupFrame(&r);
  const Rect text = {r.left + 16, r.top + 12, r.right, r.bottom};
  drawText(&text, 3, caption.c_str(), 0x106);
  EndDraw();
}

// Closing a table ends the topmost modal loop with 0 and returns 0 itself, as
// TagEdit::requestClose does when it refuses.
int Table::requestClose(CloseReason) {
  const ModalEntry& top = TopModalEntry();
  if (top.window) top.window->endModal(0);
  return 0;
}

Window* CreateLayoutControl(const LayoutElement& child, StructEditor* editor) {
  switch (child.kind) {
    case LayoutElement::kLabel: {
      const char* text = child.text ? child.text->c_str() : "";
      TextBox* label = CreateLabel(nullptr, nullptr);
      label->setContents(text);
      Window* root = TheWindowSystem().root;
      // The width is measured with the root window when there is one, else with the label itself;
      // 1 is added and the height is fixed at 21.
      const int width = (root ? root->textWidth(0, text) : label->textWidth(0, text)) + 1;
      label->setSize(width, 21);
      return label;
    }
    case LayoutElement::kItem:
      return CreateMemberControl(editor, child);
    case LayoutElement::kStructEdit: {
      Table* page = BuildStructEditTable(child, editor);
      // The button's id is the page count read before addPage; clickedId passes that id to
      // showPage.
      auto* button = new Button(nullptr, editor->pageCount());
      button->setText(page->getText());
      button->sizeToFit();
      button->clickedId.connect(editor, &StructEditor::showPage);
      // The page starts hidden as a decorated window, parented to the editor and not to the table
      // that holds the button.
      page->setVisible(false);
      page->addFlags(kWinTitleBar | kWinShadow | kWinThickBorder | kWinBackground | kWinCloseBox);
      editor->addPage(page);
      page->setParent(editor);
      return button;
    }
    default:
      return nullptr;
  }
}

Table* BuildStructEditTable(const LayoutElement& element, StructEditor* editor) {
  Table* table = Table::build(element, editor);
  table->setText(element.caption ? element.caption->c_str() : nullptr);
  table->computeSize();
  table->placeCells();
  Window* last = nullptr;
  // `last` starts null, so the first focusable control is linked from nothing.
  FlattenTable(table, table->firstChild(), table, &last);
  return table;
}

void FlattenTable(Table* table, Window* firstChild, Table* outermost, Window** lastFocusable) {
  // Controls moved into the outermost table join its child list; walk a
  // copy so that none is met twice.
  std::vector<Window*> children;
  for (Window* child = firstChild; child; child = child->nextSibling())
    if (child->parent() == table) children.push_back(child);
  for (Window* child : children) {
    if (child->userTag() == kTableUserTag) {
      // Nested tables are not reparented; only their controls move up.
      FlattenTable(static_cast<Table*>(child), child->firstChild(), outermost, lastFocusable);
    } else {
      if (child->parent() != outermost) {
        Rect r = child->frameRect();
        outermost->screenToClientRects(&r, 1);
        child->setParent(outermost);
        child->setRect(&r);
      }
      if (child->testFlags(kWinFocusable)) {
        // Tab order follows the walk: rows in order, descending depth-first into nested tables.
        if (*lastFocusable) (*lastFocusable)->setTabNext(child);
        *lastFocusable = child;
      }
    }
  }
}
