// ComboBox: a drop-down choice. One line shows the chosen entry (an
// editable field whose typing drives the list, or a plain label) with an
// arrow button at its right; the arrow, Up or Down drop a popup list of the
// entries below the line (above it near the screen bottom), and the combo
// box runs its own modal loop while the list is dropped. Entries are text
// rows whose user pointer the owner gets with selectionChanged.
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "toolkit/Button.h"
#include "toolkit/Window.h"

struct ListItem;
class ListWindow;
class TextBox;

class ComboBox : public Window {
 public:
  // The 14 x 14 arrow button; it passes the focus on to the combo box.
  class DropdownButton : public Button {
   public:
    explicit DropdownButton(Window* parent) : Button(parent, 0) {}
    void frameSizeForClient(Point* out, Point clientSize) override;
    void draw() override;
    Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  };

  // ---- construction ---------------------------------------------------------
  // style bit 0: editable field; otherwise a label.
  ComboBox(Window* parent, int32_t style);
  ~ComboBox() override;

  // ---- entries (none of these emit selectionChanged) ---------------------------------
  ListItem* addItem(void* userData, const char* text, int atTop);
  void clear();
  // Shows the entry in the field and selects it in the list.
  void selectItem(ListItem* item);
  void selectByUserData(void* value);
  void* selectedUserData() const;
  ListItem* topItem() const;
  bool isOpen() const { return popupOpen_; }
  void sort();
  // Client size (w, max(16, lineHeight)) and the children laid out across it.
  void setWidth(int w);
  // The list's height for the next opening; fitWidth sizes to the widest entry.
  void setVisibleRows(int rows, int fitWidth);
  TextBox* textField() const { return textField_; }
  DropdownButton* dropdownButton() const { return dropdownButton_; }
  ListWindow* list() const { return list_; }
  bool isEditable() const { return (style_ & 1) != 0; }

  // ---- opening and closing (driven by the user) --------------------------------------
  void openPopup(int fromTyping);
  void closePopup();

  // ---- signals ------------------------------------------------------------------------
  // The user picked an entry: (row, its user pointer).
  Signal<ListItem*, void*> selectionChanged;

  // ---- overridden operations -----------------------------------------------------------
  const char* className() const override { return "ComboBox"; }
  int handleEvent(Window* target, int type, Event* event) override;
  void onResized() override;
  void draw() override;
  void onMouseButton(Event* event) override;
  void onFocusLost(Window* newFocus, FocusCause how) override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  void onFlagsChanged(uint32_t changedBits) override;

 private:
  void onFieldChanged();
  void onFieldFocusLost(FocusCause how);
  void onButton(int id);
  void onListSelection();
  void onListActivated(ListItem* item);
  void layoutClosed();
  bool fieldFocused() const;

  int32_t style_ = 0;
  int32_t silent_ = 0;
  bool openedByTyping_ = false;
  bool listDirty_ = false;
  bool popupOpen_ = false;
  Point restorePosition_ = {};
  TextBox* textField_ = nullptr;
  DropdownButton* dropdownButton_ = nullptr;
  ListWindow* list_ = nullptr;
};
