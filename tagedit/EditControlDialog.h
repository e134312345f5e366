// EditControlDialog: "Edit Control Data", the modal dialog that edits one
// control of an interface dialog: its id, its type (chosen from the list of
// known types or typed as four characters in the Tag field) and its text.
#pragma once

#include "tagdata/DialogData.h"
#include "toolkit/DialogWindow.h"

class ComboBox;
class TextBox;

class EditControlDialog : public DialogWindow {
 public:
  EditControlDialog();

  TextBox* idField() const { return idField_; }
  ComboBox* typeBox() const { return typeBox_; }
  TextBox* tagField() const { return tagField_; }
  TextBox* textField() const { return textField_; }

  // Fills the fields from the control.
  void load(const DialogControl& control);
  // The id of the ID field: false unless it holds a whole number from
  // -32768 to 32767.
  bool readId(int16_t* id) const;
  // Stores the fields into the control; false (nothing stored) when the id
  // does not read.
  bool store(DialogControl* control) const;

  // OK is refused (with a beep) while the ID field holds no valid id.
  bool accept() override;

 private:
  // Choosing a type writes its four characters into the Tag field.
  void onTypeChosen(struct ListItem* item, void* code);

  TextBox* idField_ = nullptr;
  ComboBox* typeBox_ = nullptr;
  TextBox* tagField_ = nullptr;
  TextBox* textField_ = nullptr;
};

// Runs the dialog on a control (modal); true and the control changed when
// the user chose OK, false and the control as it was on Cancel.
bool EditDialogControl(DialogControl& control);
