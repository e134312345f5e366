/*
 * Lists one kind of the collection's bitmaps, shadows when kind_ is 1 and colour bitmaps
 * otherwise, in a grid and a table that the user switches between. rebuild fills both in
 * collection order, so grid index k, table row k and rows_[k] name the same bitmap; rows_ owns the
 * BitmapRow records the table items point to. The context menu offers each command on the
 * selection and on all rows, runCommand dispatches it, and commands that change the collection end
 * in refreshAfterChange. Open bitmap windows are tracked so that deleting or cropping refuses a
 * bitmap still shown in one.
 */
#include "collections/X256BitmapBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "collections/BitmapWindow.h"
#include "collectiondata/CollectionOptimize.h"
#include "collections/X256Edit.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "imageui/BitmapDDData.h"
#include "imageui/BitmapDrawing.h"
#include "imageui/BitmapGridDDData.h"
#include "toolkit/GridWindow.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

// Colour of rows and grid items whose bitmap MarkAllBitmapUses marked as used; kUnusedColor marks
// the rest.
constexpr uint32_t kUsedColor = 0xFFFFFFFF;
constexpr uint32_t kUnusedColor = 0xFFC0C0C0;

const char* Plural(size_t n) { return n == 1 ? "" : "s"; }

// The commands of the "All" submenu: the even ids up to 20, both format
// conversions of it, and the even crop ids.
bool IsAllCommand(int id) {
  // The conversion ids are decided first so that the even-id range below never decides them; every
  // other All command is an even id from Export to Uncrop.
  if (id == kBitmapToRleAll || id == kBitmapToRawAll) return true;
  if (id == kBitmapToRleSelected || id == kBitmapToRawSelected) return false;
  return id >= kBitmapExportAll && id <= kBitmapUncropAll && id % 2 == 0;
}

}  // namespace

// The palette-alpha flags take precedence over the format; formats below 4 show as 8 or 16 bit
// depending on partial alpha, any other format as 32 bit.
const char* BitmapDepthText(const Bitmap& b) {
  if (b.flags & kBitmapAlphaFromTable8) return "8+OL";
  if (b.flags & kBitmapAlphaFromTable16) return "16+OL";
  if (b.bitmapFormat < 4) return (b.flags & kBitmapPartialAlpha) ? "16 bit" : "8 bit";
  return "32 bit";
}

// The count is padded to three places and the noun pluralised: (1, 0) gives "  1 Bitmap:" and (12,
// 1) gives " 12 Shadows:".
std::string BitmapCountText(int count, int kind) {
  return FormatString("%3d %s%s:", count, kind == 1 ? "Shadow" : "Bitmap", count == 1 ? "" : "s");
}

int ConvertBitmapEncoding(const std::vector<Bitmap*>& list, bool toRle) {
  int changed = 0;
  for (Bitmap* b : list) {
    // Only index-alpha bitmaps whose RLE flag differs from the wanted encoding are touched; the
    // rest, and any bitmap whose pixels fail to decode, stay as they are and are not counted.
    if (b->bitmapFormat != kIndexAlphaFormat || ((b->flags & kBitmapRle) != 0) == toRle) continue;
    std::vector<uint8_t> pairs;
    if (!b->decodePixels(&pairs)) continue;
    // The pixels were decoded while the flag still named the old encoding and are re-encoded after
    // it names the new one.
    if (toRle) b->flags |= kBitmapRle;
    else b->flags &= static_cast<uint16_t>(~kBitmapRle);
    b->encodeIndexAlpha(pairs.data(), b->width, b->height);
    ++changed;
  }
  return changed;
}

int ParseUncropSize(const std::string& text) {
  // Leading blanks are allowed and trailing text is ignored; text without a number gives 0, which
  // the range check in uncropBitmaps rejects.
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// ---- construction -----------------------------------------------------------------------

X256BitmapBrowser::X256BitmapBrowser(X256Edit* editor, uint32_t style, int kind, Window* parent)
    : ListGridWindow(style, parent), kind_(kind), editor_(editor), collection_(editor->collection()) {
  setText("Bitmaps");
  viewChanged.connect(this, &X256BitmapBrowser::onViewChanged);
  countLabel_ = CreateLabel(this, "");
  countLabel_->moveTo(4, 4);
  countLabel_->setSize(200, 20);

  grid_ = new GridWindow(kGridMultiSelect, kWinVisible | kWinEnabled, this);
  grid_->setText("Bitmaps Grid");
  // The owner is what the static callbacks receive and cast back to the browser.
  grid_->setOwner(this);
  grid_->setDrawItemCallback(DrawGridItem);
  grid_->setBeginDragCallback(BeginGridDrag);
  grid_->setActivateCallback(ActivateGridItem);
  grid_->setDeleteCallback(DeleteGridSelection);
  grid_->contextClick.connect(this, &X256BitmapBrowser::onContextClick);
  grid_->bindZoomPreference("X256BitmapBrowser.GridZoom");

  table_ = new ListWindow(kListColumns | kListMultiSelect | kListReorder, kWinVisible | kWinEnabled, this);
  table_->setText("Bitmaps Table");
  table_->addColumn("Name", "%s", kColumnChars, 64, 256, 0, 262);
  table_->addColumn("Bits", "%s", kColumnChars, 7, 48, 0, 294);
  table_->addColumn("Format", "%s", kColumnChars, 4, 40, 0, 278);
  table_->addColumn("Dimensions", "%s", kColumnChars, 37, 128, 0, 262);
  table_->itemActivated.connect(this, &X256BitmapBrowser::onRowActivated);
  table_->itemMoved.connect(this, &X256BitmapBrowser::onRowMoved);
  table_->deleteRequested.connect(this, &X256BitmapBrowser::deleteSelected);
  table_->contextClick.connect(this, &X256BitmapBrowser::onContextClick);

  setListView(table_);
  setGridView(grid_);
  rebuild();
}

X256BitmapBrowser::~X256BitmapBrowser() {
  // Every bitmap window opened from this page is closed before the rows are freed.
  closeOpenWindows();
  for (BitmapRow* row : rows_) delete row;
  rows_.clear();
}

void X256BitmapBrowser::onResized() {
  ListGridWindow::onResized();
  // The Name column gets the client width less 170 pixels for the other columns, never below 0.
  if (table_) table_->setColumn(0, "Name", std::max(0, table_->clientWidth() - 170), 0, 262);
}

bool X256BitmapBrowser::isShadow(const Bitmap& b) const { return (b.flags & kBitmapGrey) != 0; }

// ---- content ----------------------------------------------------------------------------

void X256BitmapBrowser::rebuild() {
  std::vector<Bitmap*> list;
  for (uint32_t i = 0; i < collection_->bitmapCount(); ++i) {
    Bitmap* b = collection_->bitmap(i);
    // A page of kind 1 keeps only grey-flagged bitmaps, any other kind only the rest.
    if (isShadow(*b) == (kind_ == 1)) list.push_back(b);
  }
  // Selections are cleared before the item count changes, so no selected index outlives its item.
  grid_->deselectAll();
  table_->deselectAllExcept(nullptr);
  countLabel_->setContents(BitmapCountText(static_cast<int>(list.size()), kind_).c_str());
  grid_->setItemCount(static_cast<int>(list.size()));
  // Table items are removed before the rows they point to are deleted.
  table_->removeAllItems();
  for (BitmapRow* row : rows_) delete row;
  rows_.clear();
  for (size_t k = 0; k < list.size(); ++k) {
    Bitmap* b = list[k];
    grid_->setItemUserData(static_cast<int>(k), b);
    grid_->setItemText(static_cast<int>(k), b->name);
    auto* row = new BitmapRow{};
    CopyStringLimited(row->name, b->name, sizeof row->name);
    CopyStringLimited(row->bits, BitmapDepthText(*b), sizeof row->bits);
    CopyStringLimited(row->format, (b->flags & kBitmapRle) ? "RLE" : "RAW", sizeof row->format);
    std::snprintf(row->dimensions, 32, "%4d x %d", b->width, b->height);
    // The row record is the item's user data, which onRowActivated and onRowMoved read back.
    row->item = table_->addItem(nullptr, 0, 0, row, nullptr);
    row->bitmap = b;
    rows_.push_back(row);
  }
  table_->updateScrollRange();
  table_->invalidate(false);
  grid_->invalidate(false);
  updateUsedMarks();
}

void X256BitmapBrowser::updateUsedMarks() {
  // The used flags are recomputed across the whole collection first, so a change made on any page
  // shows here.
  MarkAllBitmapUses(collection_);
  for (size_t k = 0; k < rows_.size(); ++k) {
    const uint32_t color = rows_[k]->bitmap->used ? kUsedColor : kUnusedColor;
    grid_->setItemColor(static_cast<int>(k), color);
    if (rows_[k]->item) rows_[k]->item->textColor = color;
  }
  invalidate(false);
  if (table_) table_->invalidate(false);
  if (grid_) grid_->invalidate(false);
}

void X256BitmapBrowser::refreshAfterChange() {
  // rebuild resets scrolling and clears the selection; the offsets are restored, the selection is
  // not.
  const int tableY = table_->scrollY(), gridY = grid_->scrollY();
  rebuild();
  table_->scrollToY(tableY);
  grid_->scrollToY(gridY);
  changed.emit();
}

void X256BitmapBrowser::getSelectedBitmaps(std::vector<Bitmap*>* out) const {
  out->clear();
  // Only the visible view is read, since the hidden one is synced just on a view switch. Grid
  // results follow the grid's selected indices, table results row order.
  if (currentView() == grid_) {
    std::vector<int32_t> indices;
    grid_->getSelectedIndices(&indices);
    for (int32_t i : indices)
      if (const GridItem* item = grid_->item(i)) out->push_back(static_cast<Bitmap*>(item->userData));
    return;
  }
  for (const BitmapRow* row : rows_)
    if (row->item && row->item->isSelected()) out->push_back(row->bitmap);
}

// Only this page's kind, in row order; the All commands act on this list.
std::vector<Bitmap*> X256BitmapBrowser::allBitmaps() const {
  std::vector<Bitmap*> out;
  for (const BitmapRow* row : rows_) out.push_back(row->bitmap);
  return out;
}

int X256BitmapBrowser::rowOf(const Bitmap* bitmap) const {
  for (size_t k = 0; k < rows_.size(); ++k)
    if (rows_[k]->bitmap == bitmap) return static_cast<int>(k);
  return -1;
}

void X256BitmapBrowser::selectRow(int row) {
  // Out-of-range rows, including rowOf's -1, are ignored.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  table_->selectItem(rows_[static_cast<size_t>(row)]->item, 0);
}

// ---- views ------------------------------------------------------------------------------

void X256BitmapBrowser::DrawGridItem(Window* owner, Rect* inner, void* userData) {
  const auto* page = static_cast<X256BitmapBrowser*>(owner);
  const auto* b = static_cast<const Bitmap*>(userData);
  // A grid item without user data draws nothing.
  if (b != nullptr) DrawBitmapInSquare(*page->collection_, *b, 0, *inner);
}

void X256BitmapBrowser::onViewChanged() {
  // Entering the grid copies the table's selection into it; entering the table copies the grid's.
  if (currentView() == grid_) {
    syncGridSelection();
    grid_->scrollToIndex(grid_->currentIndex());
    return;
  }
  // After everything is deselected a toggle can only select, so each selected grid index selects
  // its row.
  table_->deselectAllExcept(nullptr);
  for (size_t k = 0; k < rows_.size(); ++k)
    if (grid_->isSelected(static_cast<int>(k))) table_->toggleItemSelection(rows_[k]->item);
  if (table_->selectedItem()) table_->scrollToItem(table_->selectedItem());
}

void X256BitmapBrowser::syncGridSelection() {
  grid_->deselectAll();
  for (size_t k = 0; k < rows_.size(); ++k)
    if (rows_[k]->item && rows_[k]->item->isSelected()) grid_->selectIndex(static_cast<int>(k));
}

void X256BitmapBrowser::BeginGridDrag(Window* owner, GridWindow* grid, int) {
  auto* page = static_cast<X256BitmapBrowser*>(owner);
  std::vector<int32_t> indices;
  grid->getSelectedIndices(&indices);
  if (indices.empty()) return;
  // Two or more bitmaps travel as one grid payload of 48-pixel items; a single bitmap goes alone
  // at 96 pixels. Each item's kind follows its bitmap's grey flag.
  const bool several = indices.size() >= 2;
  BitmapGridDDData* gridPayload = several ? new BitmapGridDDData(kDragBitmapGrid, page->collection_, 0) : nullptr;
  BitmapDDData* single = nullptr;
  for (int32_t i : indices) {
    auto* b = static_cast<Bitmap*>(grid->item(i)->userData);
    auto* item = new BitmapDDData(page->isShadow(*b) ? kDragShadowBitmap : kDragColorBitmap, page->collection_, b,
                                  nullptr, nullptr);
    item->fitDragSize(several ? 48 : 96);
    if (gridPayload) gridPayload->items.emplace_back(item);
    else single = item;
  }
  grid->beginDragDrop(gridPayload ? static_cast<Window::DragDropData*>(gridPayload) : single, nullptr);
}

void X256BitmapBrowser::ActivateGridItem(Window* owner, void* userData) {
  static_cast<X256BitmapBrowser*>(owner)->openBitmapWindow(static_cast<Bitmap*>(userData));
}

void X256BitmapBrowser::DeleteGridSelection(Window* owner) { static_cast<X256BitmapBrowser*>(owner)->deleteSelected(); }

void X256BitmapBrowser::onRowActivated(ListItem* item) {
  if (item && item->userData) openBitmapWindow(static_cast<BitmapRow*>(item->userData)->bitmap);
}

void X256BitmapBrowser::onRowMoved(ListItem* item, int row) {
  // row is the table row the item was dropped on; a row at or past the end means after the last
  // row.
  if (item == nullptr || item->userData == nullptr || rows_.empty() || row < 0) return;
  Bitmap* moved = static_cast<BitmapRow*>(item->userData)->bitmap;
  int32_t target;
  // Targets are collection indices, not row numbers, since the collection interleaves this page's
  // bitmaps with the other kind; dropping past the end aims just after the last row's bitmap.
  if (row >= static_cast<int>(rows_.size())) target = collection_->indexOfBitmap(rows_.back()->bitmap) + 1;
  else target = collection_->indexOfBitmap(rows_[static_cast<size_t>(row)]->bitmap);
  if (target < 0) return;
  // Dropping a row just below itself leaves it where it is.
  const int32_t from = collection_->indexOfBitmap(moved);
  if (target == from + 1 && row >= static_cast<int>(rows_.size())) return;
  // A negative result from moveBitmap leaves the page as it is and emits nothing.
  if (collection_->moveBitmap(moved, static_cast<uint32_t>(target)) < 0) return;
  const int y = table_->scrollY();
  // The rebuild drops the selection, so the moved bitmap is reselected at its new row.
  rebuild();
  selectRow(rowOf(moved));
  table_->scrollToY(y);
  changed.emit();
}

// ---- bitmap windows -----------------------------------------------------------------------

void X256BitmapBrowser::openBitmapWindow(Bitmap* bitmap) {
  if (bitmap == nullptr) return;
  // One window per bitmap: activating an already open bitmap raises its window.
  for (BitmapWindow* window : openWindows_) {
    if (window->bitmap() == bitmap) {
      window->bringToFront();
      return;
    }
  }
  BitmapWindow* window = new BitmapWindow(collection_, bitmap);
  window->moveToPoint(NextCascadePosition());
  window->clampToDesktop();
  window->setVisible(true);
  window->setFocus();
  openWindows_.push_back(window);
  // The closed signal removes the window from openWindows_, which checkNotOpen consults.
  window->closed.connect(this, &X256BitmapBrowser::onBitmapWindowClosed);
  openWindowsChanged.emit();
}

void X256BitmapBrowser::onBitmapWindowClosed(BitmapWindow* window) {
  openWindows_.erase(std::remove(openWindows_.begin(), openWindows_.end(), window), openWindows_.end());
  openWindowsChanged.emit();
}

void X256BitmapBrowser::closeOpenWindows() {
  // The list is copied and cleared, and each window disconnected before it closes, so
  // onBitmapWindowClosed never edits the list while it is walked.
  const std::vector<BitmapWindow*> windows = openWindows_;
  openWindows_.clear();
  for (BitmapWindow* window : windows) {
    window->closed.disconnect(this, true);
    window->close();
  }
}

bool X256BitmapBrowser::checkNotOpen(const std::vector<Bitmap*>& list, const char* verb) {
  // Reports the first open bitmap found and stops; verb completes the message.
  for (Bitmap* b : list) {
    for (BitmapWindow* window : openWindows_) {
      if (window->bitmap() != b) continue;
      ShowErrorBox("The bitmap \"%s\" is currently open. Please close it before %s.", b->name, verb);
      return false;
    }
  }
  return true;
}

// ---- context menu -------------------------------------------------------------------------

void X256BitmapBrowser::onContextClick(Point screen) {
  std::vector<Bitmap*> selected;
  getSelectedBitmaps(&selected);
  const bool colour = kind_ == 0;
  // Selected entries are enabled only with a selection, All entries only when the page has rows.
  const bool some = !selected.empty(), any = !rows_.empty();
  Menu* menu = new Menu(false);
  // Rename is offered only for exactly one selected bitmap.
  if (selected.size() == 1) menu->addItem("Rename", nullptr, kBitmapRename, true);
  const char* selTitle = colour ? (selected.size() == 1 ? "Selected Bitmap" : "Selected Bitmaps")
                                : (selected.size() == 1 ? "Selected Shadow" : "Selected Shadows");
  MenuItem* sel = menu->addItem(selTitle, nullptr, 0, true);
  MenuItem* all = menu->addItem(colour ? "All Bitmaps" : "All Shadows", nullptr, 0, true);
  // Adds the same text to both submenus with its Selected and All id; colourOnly entries are left
  // out on a shadow page.
  auto both = [&](const char* text, int selId, int allId, bool colourOnly) {
    if (colourOnly && !colour) return;
    menu->addItem(text, sel, selId, some);
    menu->addItem(text, all, allId, any);
  };
  both("Export", kBitmapExportSelected, kBitmapExportAll, false);
  both("Export Alpha", kBitmapExportAlphaSelected, kBitmapExportAlphaAll, true);
  both("Export Plate", kBitmapExportPlateSelected, kBitmapExportPlateAll, true);
  both("Export Alpha Plate", kBitmapExportAlphaPlateSelected, kBitmapExportAlphaPlateAll, true);
  both("Replace", kBitmapReplaceSelected, kBitmapReplaceAll, false);
  both("Replace Alpha", kBitmapReplaceAlphaSelected, kBitmapReplaceAlphaAll, true);
  both("Replace from Plate", kBitmapReplaceFromPlateSelected, kBitmapReplaceFromPlateAll, true);
  both("Replace Alpha from Plate", kBitmapReplaceAlphaFromPlateSelected, kBitmapReplaceAlphaFromPlateAll, true);
  both("Remove Alpha", kBitmapRemoveAlphaSelected, kBitmapRemoveAlphaAll, true);
  if (colour) {
    MenuItem* selFormat = menu->addItem("Format", sel, 0, some);
    menu->addItem("Convert to RLE", selFormat, kBitmapToRleSelected, some);
    menu->addItem("Convert to RAW", selFormat, kBitmapToRawSelected, some);
    MenuItem* allFormat = menu->addItem("Format", all, 0, any);
    menu->addItem("Convert to RLE", allFormat, kBitmapToRleAll, any);
    menu->addItem("Convert to RAW", allFormat, kBitmapToRawAll, any);
  }
  both("Crop Transparency", kBitmapCropSelected, kBitmapCropAll, true);
  both("Uncrop Transparency", kBitmapUncropSelected, kBitmapUncropAll, true);
  both("Delete", kBitmapDeleteSelected, kBitmapDeleteAll, false);
  menu->addItem(colour ? "Add Bitmap(s) from File(s)" : "Add Shadow(s) from File(s)", nullptr, kBitmapAddFromFiles,
                true);
  if (colour) menu->addItem("Add Bitmap(s) from Plate", nullptr, kBitmapAddFromPlate, true);
  // A negative id means the menu was dismissed without a choice.
  const int id = menu->popup(screen);
  menu->close();
  if (id >= 0) runCommand(id);
}

void X256BitmapBrowser::runCommand(int id) {
  std::vector<Bitmap*> selected;
  getSelectedBitmaps(&selected);
  const bool onAll = IsAllCommand(id);
  // The All commands act on every row of this page, the others on the selection.
  const std::vector<Bitmap*> list = onAll ? allBitmaps() : selected;
  // Wording for the confirmations: "the selected" for selection commands, "the only" when an All
  // command meets a single row, otherwise "all".
  const char* wording = !onAll ? "the selected" : rows_.size() == 1 ? "the only" : "all";
  switch (id) {
    // These need no list, so they run before the empty-list return.
    case kBitmapRename: renameSelected(); return;
    case kBitmapAddFromFiles: addFromFiles(); return;
    case kBitmapAddFromPlate: addFromPlate(); return;
    default: break;
  }
  if (list.empty()) return;
  switch (id) {
    // The second argument picks the plain (0) or alpha (1) variant of export and replace.
    case kBitmapExportSelected: case kBitmapExportAll: exportBitmaps(list, 0); break;
    case kBitmapExportAlphaSelected: case kBitmapExportAlphaAll: exportBitmaps(list, 1); break;
    case kBitmapExportPlateSelected: case kBitmapExportPlateAll: exportPlate(list, 0); break;
    case kBitmapExportAlphaPlateSelected: case kBitmapExportAlphaPlateAll: exportPlate(list, 1); break;
    case kBitmapReplaceSelected: case kBitmapReplaceAll: replaceBitmaps(list, 0); break;
    case kBitmapReplaceAlphaSelected: case kBitmapReplaceAlphaAll: replaceBitmaps(list, 1); break;
    case kBitmapReplaceFromPlateSelected: case kBitmapReplaceFromPlateAll: replaceFromPlate(list); break;
    case kBitmapReplaceAlphaFromPlateSelected: case kBitmapReplaceAlphaFromPlateAll: replaceAlphaFromPlate(list); break;
    case kBitmapDeleteSelected: case kBitmapDeleteAll: deleteBitmaps(list, wording); break;
    case kBitmapRemoveAlphaSelected: case kBitmapRemoveAlphaAll: removeAlpha(list); break;
    case kBitmapToRleSelected: case kBitmapToRleAll: changeEncoding(list, true); break;
    case kBitmapToRawSelected: case kBitmapToRawAll: changeEncoding(list, false); break;
    case kBitmapCropSelected: case kBitmapCropAll: cropBitmaps(list, wording); break;
    case kBitmapUncropSelected: case kBitmapUncropAll: uncropBitmaps(list); break;
    default: break;
  }
}

// ---- commands inside the collection --------------------------------------------------------

void X256BitmapBrowser::renameSelected() {
  std::vector<Bitmap*> selected;
  getSelectedBitmaps(&selected);
  if (selected.size() != 1) return;
  Bitmap* b = selected[0];
  const int row = rowOf(b);
  if (row < 0) return;
  // In the table the row's cell is edited, then the row's name is copied into the bitmap; in the
  // grid a prompt asks, and a non-zero answer means Cancel.
  if (currentView() == table_) {
    BitmapRow* r = rows_[static_cast<size_t>(row)];
    table_->editCell(r->item, 0, nullptr, nullptr);
    CopyStringLimited(b->name, r->name, sizeof b->name);
  } else {
    std::string name = b->name;
    if (ShowPromptBox("Enter Bitmap Name", &name, "OK", "Cancel", static_cast<const char*>(nullptr)) != 0) return;
    CopyStringLimited(b->name, name.c_str(), sizeof b->name);
  }
  refreshAfterChange();
  // Renaming does not reorder rows, so the same row index is reselected and the grid takes the
  // same selection.
  selectRow(row);
  syncGridSelection();
}

void X256BitmapBrowser::deleteSelected() {
  std::vector<Bitmap*> selected;
  getSelectedBitmaps(&selected);
  if (!selected.empty()) deleteBitmaps(selected, "the selected");
}

void X256BitmapBrowser::deleteBitmaps(const std::vector<Bitmap*>& list, const char* wording) {
  const std::string question = FormatString("Are you sure you want to remove %s %s%s?", wording,
                                            kind_ == 1 ? "shadow" : "bitmap", Plural(list.size()));
  // Asks before checking open windows; 0 is the Delete button.
  if (ShowMessageBox("", question.c_str(), "Delete", "Cancel", static_cast<const char*>(nullptr)) != 0) return;
  if (!checkNotOpen(list, "deleting")) return;
  // Reached only when no listed bitmap is open, so nothing is deleted while any is shown.
  for (Bitmap* b : list) collection_->deleteBitmap(b);
  refreshAfterChange();
}

void X256BitmapBrowser::cropBitmaps(const std::vector<Bitmap*>& list, const char* wording) {
  const std::string question =
      FormatString("Are you sure you want to crop %s bitmap%s?", wording, Plural(list.size()));
  if (ShowMessageBox("", question.c_str(), "Crop", "Cancel", static_cast<const char*>(nullptr)) != 0) return;
  if (!checkNotOpen(list, "cropping")) return;
  int cropped = 0, pixels = 0;
  for (Bitmap* b : list) {
    // Counts only bitmaps from which cropBitmap removed pixels and sums those pixels: two bitmaps
    // cropped by 100 and 50 plus one untouched give 2 and 150.
    const int removed = collection_->cropBitmap(b);
    if (removed > 0) {
      ++cropped;
      pixels += removed;
    }
  }
  // The rows show the new sizes before the report's modal loop draws.
  if (cropped > 0) refreshAfterChange();
  const std::string report = CropAllReport(CropAllResult{cropped, pixels, 0});
  ShowMessageBox("", report.c_str(), "OK", static_cast<const char*>(nullptr));
}

void X256BitmapBrowser::uncropBitmaps(const std::vector<Bitmap*>& list) {
  std::string text;
  if (ShowPromptBox("Enter Uncropped Size (pixels)", &text, "Uncrop", "Cancel", static_cast<const char*>(nullptr)) !=
      0)
    return;
  const int size = ParseUncropSize(text);
  // Only sizes from 1 to 4096 are accepted, used for both width and height.
  if (size < 1 || size > 4096) {
    ShowErrorBox("Invalid size for uncropping.");
    return;
  }
  // Uses the same "cropping" wording as crop in the open-window message.
  if (!checkNotOpen(list, "cropping")) return;
  for (Bitmap* b : list) collection_->uncropBitmap(b, size, size);
  refreshAfterChange();
}

void X256BitmapBrowser::removeAlpha(const std::vector<Bitmap*>& list) {
  bool any = false;
  for (Bitmap* b : list) {
    // Only bitmaps with partial alpha change, and the page refreshes only if one did.
    if (!(b->flags & kBitmapPartialAlpha)) continue;
    b->removeAlpha();
    any = true;
  }
  if (any) refreshAfterChange();
}

void X256BitmapBrowser::changeEncoding(const std::vector<Bitmap*>& list, bool toRle) {
  // Refreshes only when at least one bitmap changed its encoding.
  if (ConvertBitmapEncoding(list, toRle) > 0) refreshAfterChange();
}
