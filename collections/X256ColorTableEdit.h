// X256ColorTableEdit: the "Color Table" page of the collection editor: the
// 256 entries of the collection's colour table as a grid of squares. An
// entry is changed through the colour chooser (double click or Enter); the
// context menu saves or loads the whole table as an .act file.
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "toolkit/Window.h"

class Collection;
class GridWindow;

// Context-menu ids.
enum X256ColorTableCommand : int { kColorTableSave = 0, kColorTableLoad = 1 };

class X256ColorTableEdit : public Window {
 public:
  X256ColorTableEdit(Collection* collection, uint32_t windowFlags, Window* parent);

  GridWindow* grid() const { return grid_; }
  // Asks the colour chooser for entry index; a confirmed colour is stored
  // and changed emitted.
  void chooseEntry(int index);
  // The context-menu commands.
  void runCommand(int id);

  // The table was changed through the page.
  Signal<> changed;

  const char* className() const override { return "X256ColorTableEdit"; }
  void onResized() override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;

 private:
  static void DrawCell(Window* owner, Rect* inner, void* userData);
  static void OnCellActivated(Window* owner, void* userData);
  void onContextClick(Point screen);

  Collection* collection_ = nullptr;
  GridWindow* grid_ = nullptr;
};
