/*
 * Lists a collection's hue changes, one row for each, with the row's user data pointing at its
 * HueChange, and turns list actions (activate, drag, delete request, context menu) into Collection
 * calls. Open X256HueEdit windows are kept in openEditors_, so each hue change has at most one
 * editor, an open one cannot be deleted, and all of them close with the browser. An editor's
 * changed signal is forwarded as this page's changed, and its renames rebuild the list.
 */
#include "collections/X256HueBrowser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "collections/X256HueEdit.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "toolkit/ListItem.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"

X256HueBrowser::X256HueBrowser(Collection* collection, uint32_t windowFlags, Window* parent)
    : ListWindow(kListMultiSelect | kListReorder, windowFlags, parent), collection_(collection) {
  itemActivated.connect(this, &X256HueBrowser::openHueEdit);
  itemMoved.connect(this, &X256HueBrowser::onItemMoved);
  deleteRequested.connect(this, &X256HueBrowser::deleteSelected);
  contextClick.connect(this, &X256HueBrowser::onContextClick);
}

X256HueBrowser::~X256HueBrowser() { closeOpenEditors(); }

void X256HueBrowser::closeOpenEditors() {
  // The list is copied and cleared first, and each editor's closed signal is disconnected from
  // this browser, so onEditClosed does not erase from the vector being walked while the editors
  // close.
  const std::vector<X256HueEdit*> editors = openEditors_;
  openEditors_.clear();
  for (X256HueEdit* editor : editors) {
    editor->closed.disconnect(this, true);
    editor->close();
  }
}

void X256HueBrowser::rebuild() {
  removeAllItems();
  for (uint32_t i = 0; i < collection_->hueChangeCount(); ++i) {
    HueChange* hue = collection_->hueChange(i);
    addItem(nullptr, 0, kItemTextRow, hue, hue->name);
  }
  updateScrollRange();
  invalidate(false);
}

void X256HueBrowser::rebuildSelecting(HueChange* hueChange) {
  // The rebuild removes every row, so the scroll offset is saved and restored around it; the row
  // of hueChange is then selected and scrolled into view if it is still listed.
  const int y = scrollY();
  rebuild();
  scrollToY(y);
  if (ListItem* row = findItemByUserData(hueChange, nullptr)) {
    selectItem(row, 0);
    scrollToItem(row);
  }
}

std::vector<HueChange*> X256HueBrowser::selectedHueChanges() const {
  std::vector<HueChange*> out;
  for (ListItem* row : selection())
    if (row->userData) out.push_back(static_cast<HueChange*>(row->userData));
  return out;
}

void X256HueBrowser::openHueEdit(ListItem* item) {
  // Rows without user data are ignored.
  if (item == nullptr || item->userData == nullptr) return;
  auto* hue = static_cast<HueChange*>(item->userData);
  for (X256HueEdit* editor : openEditors_) {
    if (editor->hueChange() == hue) {
      editor->bringToFront();
      return;
    }
  }
  X256HueEdit* editor = new X256HueEdit(hue);
  openEditors_.push_back(editor);
  editor->changed.connect(this, &X256HueBrowser::onEditChanged);
  editor->nameChanged.connect(this, &X256HueBrowser::onEditRenamed);
  editor->closed.connect(this, &X256HueBrowser::onEditClosed);
}

void X256HueBrowser::onEditChanged(HueChange*) { changed.emit(); }

void X256HueBrowser::onEditRenamed(HueChange*) {
  const int y = scrollY();
  rebuild();
  scrollToY(y);
}

void X256HueBrowser::onEditClosed(X256HueEdit* editor) {
  openEditors_.erase(std::remove(openEditors_.begin(), openEditors_.end(), editor), openEditors_.end());
}

void X256HueBrowser::onItemMoved(ListItem* item, int row) {
  if (item == nullptr || row < 0) return;
  auto* hue = static_cast<HueChange*>(item->userData);
  // On a negative result the list is not rebuilt and changed is not emitted.
  if (collection_->moveHueChange(hue, static_cast<uint32_t>(row)) < 0) return;
  rebuildSelecting(hue);
  changed.emit();
}

void X256HueBrowser::deleteSelected() {
  const std::vector<HueChange*> list = selectedHueChanges();
  if (list.empty()) return;
  // The check runs before the question: the first selected hue change that has an open editor
  // cancels the whole deletion, so none of the selection is removed.
  for (HueChange* hue : list) {
    for (X256HueEdit* editor : openEditors_) {
      if (editor->hueChange() != hue) continue;
      ShowErrorBox("The hue change \"%s\" is currently open. Please close it before deleting.", hue->name);
      return;
    }
  }
  const std::string question =
      FormatString("Are you sure you want to remove the selected hue change%s?", list.size() == 1 ? "" : "s");
  // Index 0 is the "Delete" button; any other answer cancels.
  if (ShowMessageBox("", question.c_str(), "Delete", "Cancel", static_cast<const char*>(nullptr)) != 0) return;
  const int y = scrollY();
  // The selection is cleared before deleting, so no selected row keeps a pointer to a hue change
  // that is then removed.
  deselectAllExcept(nullptr);
  for (HueChange* hue : list) collection_->deleteHueChange(hue);
  rebuild();
  scrollToY(y);
  changed.emit();
}

void X256HueBrowser::renameInPlace(HueChange* hueChange) {
  ListItem* row = findItemByUserData(hueChange, nullptr);
  if (row == nullptr || !editItemText(row)) return;
  // A null text is stored as an empty name, and the copy is bounded by the size of the name array.
  CopyStringLimited(hueChange->name, row->text ? row->text : "", sizeof hueChange->name);
  changed.emit();
}

void X256HueBrowser::onContextClick(Point screen) {
  // Rename and Duplicate need exactly one selected row and Delete needs at least one, while New is
  // always enabled; the menu is closed before the chosen id is run.
  const size_t n = selection().size();
  Menu* menu = new Menu(false);
  menu->addItem("Rename", nullptr, kHueRename, n == 1);
  menu->addItem("Duplicate", nullptr, kHueDuplicate, n == 1);
  menu->addItem("Delete", nullptr, kHueDelete, n >= 1);
  menu->addSeparator(nullptr);
  menu->addItem("New Hue Change", nullptr, kHueNew, true);
  const int id = menu->popup(screen);
  menu->close();
  runCommand(id);
}

void X256HueBrowser::runCommand(int id) {
  const std::vector<HueChange*> list = selectedHueChanges();
  switch (id) {
    case kHueRename:
      if (list.size() == 1) renameInPlace(list[0]);
      return;
    case kHueDuplicate: {
      if (list.size() != 1) return;
      HueChange* source = list[0];
      const std::string name = FormatString("%s copy", source->name);
      HueChange* copy = collection_->addHueChange("");
      // The duplicate takes every field of the source by a byte copy, then gets its own name
      // "<name> copy" and is moved just after the source; a source at index 2 puts the copy at
      // index 3.
      std::memcpy(copy, source, sizeof(HueChange));
      CopyStringLimited(copy->name, name.c_str(), sizeof copy->name);
      collection_->moveHueChange(copy, static_cast<uint32_t>(collection_->indexOfHueChange(source) + 1));
      rebuildSelecting(copy);
      changed.emit();
      return;
    }
    case kHueDelete:
      deleteSelected();
      return;
    case kHueNew: {
      // A new hue change gets a default name, is selected, and then goes straight into in-place
      // renaming.
      HueChange* hue = collection_->addHueChange("New Hue Change");
      rebuildSelecting(hue);
      changed.emit();
      renameInPlace(hue);
      return;
    }
    default:
      return;
  }
}
