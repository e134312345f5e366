/*
 * Shows the collection's 256 colour-table entries as a multi-select grid of 22-pixel squares and
 * lets the user edit them. The grid calls back into the page to draw and activate a cell. Each
 * cell's user data is its own index, which both callbacks turn back into an entry. Every edit
 * writes the whole table back through setColorTable, emits changed and redraws.
 */
#include "collections/X256ColorTableEdit.h"

#include <cstdint>
#include <cstring>

#include "images/Collection.h"
#include "imageui/FileChooser.h"
#include "toolkit/ColorButton.h"
#include "toolkit/GridWindow.h"
#include "toolkit/Menu.h"
#include "toolkit/Render.h"

X256ColorTableEdit::X256ColorTableEdit(Collection* collection, uint32_t windowFlags, Window* parent)
    : Window(windowFlags | kWinFocusable, parent), collection_(collection) {
  grid_ = new GridWindow(kGridMultiSelect, kWinVisible | kWinEnabled, this);
  grid_->setFixedColumns(0);
  grid_->setLabelHeight(0);
  grid_->setCellWidth(22);
  grid_->setCellHeight(22);
  grid_->setSpacing(0);
  grid_->setItemCount(256);
  // The index stored as a pointer-sized integer is how DrawCell and OnCellActivated know which
  // entry a cell stands for.
  for (int i = 0; i < 256; ++i) grid_->setItemUserData(i, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  grid_->moveTo(1, 1);
  grid_->setOwner(this);
  grid_->setDrawItemCallback(DrawCell);
  grid_->setActivateCallback(OnCellActivated);
  grid_->contextClick.connect(this, &X256ColorTableEdit::onContextClick);
}

void X256ColorTableEdit::onResized() { grid_->fillParent(); }

Window* X256ColorTableEdit::onFocusGained(Window*, FocusCause how) { return grid_->setFocus(how); }

void X256ColorTableEdit::DrawCell(Window* owner, Rect* inner, void* userData) {
  const auto* page = static_cast<X256ColorTableEdit*>(owner);
  // The & 0xFF keeps the index within the 256 entries. The colour is packed opaque with blue in
  // bits 16-23 and red in bits 0-7, so red 255, green 0, blue 0 gives 0xFF0000FF.
  const RgbColor& c = page->collection_->colorTable().entries[reinterpret_cast<intptr_t>(userData) & 0xFF];
  SetDrawColor(0xFF000000u | static_cast<uint32_t>(c.blue) << 16 | static_cast<uint32_t>(c.green) << 8 | c.red);
  FillRect(*inner);
}

void X256ColorTableEdit::OnCellActivated(Window* owner, void* userData) {
  static_cast<X256ColorTableEdit*>(owner)->chooseEntry(static_cast<int>(reinterpret_cast<intptr_t>(userData)));
}

void X256ColorTableEdit::chooseEntry(int index) {
  // Indices outside 0..255 are ignored. The edit is made on a copy, so a cancelled chooser leaves
  // the collection's table unchanged.
  if (index < 0 || index > 255) return;
  ColorTable table;
  uint32_t count = 0;
  collection_->copyColorTable(&table, &count);
  RgbColor& entry = table.entries[index];
  uint8_t rgb[3] = {entry.red, entry.green, entry.blue};
  if (!ChooseColor(rgb)) return;
  entry.red = rgb[0];
  entry.green = rgb[1];
  entry.blue = rgb[2];
  collection_->setColorTable(table.bytes(), ColorTable::kEntries);
  changed.emit();
  invalidate(false);
  RequestFullRedraw();
}

void X256ColorTableEdit::onContextClick(Point screen) {
  Menu* menu = new Menu(false);
  menu->addItem("Save Color Table As...", nullptr, kColorTableSave, true);
  menu->addItem("Load Color Table...", nullptr, kColorTableLoad, true);
  const int id = menu->popup(screen);
  menu->close();
  runCommand(id);
}

void X256ColorTableEdit::runCommand(int id) {
  if (id == kColorTableSave) {
    ExportColorTable(collection_->name, collection_->colorTable().bytes(), ColorTable::kEntries);
  } else if (id == kColorTableLoad) {
    // Read into a scratch table so that a failed read leaves the collection's as it was.
    uint8_t rgb[768];
    // The scratch buffer starts as the current table, so ImportColorTable reads over the existing
    // colours.
    std::memcpy(rgb, collection_->colorTable().bytes(), sizeof rgb);
    uint32_t count = 0;
    if (!ImportColorTable(collection_->name, rgb, &count)) return;
    collection_->setColorTable(rgb, ColorTable::kEntries);
    changed.emit();
    invalidate(false);
    RequestFullRedraw();
  }
}
