// The control of a `substruct` member that holds several elements: a list
// of the elements in use with Add, Delete and Duplicate buttons, each
// element edited in a nested modal structure editor.
#pragma once

#include <cstdint>

#include "toolkit/Window.h"

class Button;
class ListWindow;
class StructDefinition;
class StructEditor;
class StructMember;
struct ListItem;

class SubStructArrayEdit : public Window {
 public:
  SubStructArrayEdit(StructEditor* editor, const StructMember* arrayMember, const StructMember* countMember,
                     const char* textTarget);
  const char* className() const override { return "SubStructArrayEdit"; }
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;

  // Entries in use: the count member's value (kept within 0..capacity), or
  // the capacity without a count member.
  int32_t entryCount();
  int32_t capacity() const;
  void refresh();
  void updateButtons();
  // Add (source -1) or Duplicate (source = the entry copied).
  void appendEntry(int32_t sourceIndex);
  void deleteEntry();
  void editEntry(ListItem* row);

  ListWindow* list() const { return list_; }
  Button* addButton() const { return add_; }
  Button* deleteButton() const { return delete_; }
  Button* duplicateButton() const { return duplicate_; }

 private:
  void onAdd();
  void onDuplicate();
  void onSelection();
  void setCount(int32_t n);
  uint8_t* entryBytes(int32_t i);

  ListWindow* list_ = nullptr;
  Button* add_ = nullptr;
  Button* delete_ = nullptr;
  Button* duplicate_ = nullptr;
  const StructDefinition* elementDefinition_;
  StructEditor* editor_;
  const StructMember* arrayMember_;
  const StructMember* countMember_;
  const StructMember* nameMember_ = nullptr;
};
