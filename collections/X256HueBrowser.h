// X256HueBrowser: the "Hue Changes" page of the collection editor: the
// collection's hue changes in order, with commands to open one in an
// X256HueEdit, rename, duplicate, delete, add and reorder them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Signal.h"
#include "toolkit/ListWindow.h"

class Collection;
class X256HueEdit;
struct HueChange;

// Context-menu ids.
enum X256HueCommand : int { kHueRename = 0, kHueDuplicate = 1, kHueDelete = 2, kHueNew = 3 };

class X256HueBrowser : public ListWindow {
 public:
  X256HueBrowser(Collection* collection, uint32_t windowFlags, Window* parent);
  ~X256HueBrowser() override;

  // One row per hue change in collection order.
  void rebuild();
  const std::vector<X256HueEdit*>& openEditors() const { return openEditors_; }
  // Raises the editor of the row's hue change, or opens one.
  void openHueEdit(ListItem* item);
  void deleteSelected();
  // Closes every open hue change editor.
  void closeOpenEditors();
  // The context-menu commands on the current selection.
  void runCommand(int id);

  // The collection's hue changes changed.
  Signal<> changed;

  const char* className() const override { return "X256HueBrowser"; }

 private:
  void onItemMoved(ListItem* item, int row);
  void onContextClick(Point screen);
  void onEditChanged(HueChange* hueChange);
  void onEditRenamed(HueChange* hueChange);
  void onEditClosed(X256HueEdit* editor);
  // Rebuilds at the same scroll position and selects the row of hueChange.
  void rebuildSelecting(HueChange* hueChange);
  // Edits the row's name in place; the text left becomes the name.
  void renameInPlace(HueChange* hueChange);
  std::vector<HueChange*> selectedHueChanges() const;

  Collection* collection_ = nullptr;
  std::vector<X256HueEdit*> openEditors_;
};
