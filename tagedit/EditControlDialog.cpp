/*
 * Builds the modal "Edit Control Data" window with four labelled fields, moves one control's id,
 * type code and text into them and back, and runs it. load fills the fields, runModal lets the
 * user edit, accept refuses OK on a bad id, and store copies the fields into the control only once
 * the id reads. The Tag field is the source of the stored type; the combo box only writes into it.
 */
#include "tagedit/EditControlDialog.h"

#include <cstdint>
#include <string>

#include "codex/TagGroup.h"
#include "core/StringUtil.h"
#include "tagdata/DialogControlTypes.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Focus.h"
#include "toolkit/TextBox.h"

namespace {

constexpr int kLabelX = 8, kLabelWidth = 48;
constexpr int kFieldX = 64, kFieldWidth = 192;
constexpr int kContentWidth = 264;
constexpr int kTextMaxLength = 255;

void* CodeAsUserData(uint32_t code) { return reinterpret_cast<void*>(uintptr_t(code)); }

TextBox* Field(Window* parent, TextBoxType type) {
  TextBox* box = new TextBox(type, parent);
  box->addFlags(kWinThinBorder | kWinDarkBackground);
  return box;
}

}  // namespace

EditControlDialog::EditControlDialog() {
  setText("Edit Control Data");
  const int h = lineHeight();
  // Rows step by h + 6 from 8, and the text field starts at 3h + 26 and is 5h + 4 high, ending at
  // 8h + 30; with h = 12 the rows sit at 8, 26, 44 and 62 and the content is 142 high.
  setContentSize(kContentWidth, 8 * h + 46);
  const Rect content = contentRect();
  const int x0 = content.left, y0 = content.top;
  const char* labels[] = {"ID:", "Type:", "Tag:", "Text: "};
  const int ys[] = {8, h + 14, 2 * h + 20, 3 * h + 26};
  for (int i = 0; i < 4; ++i) CreateLabel(this, labels[i])->setBounds(x0 + kLabelX, y0 + ys[i], kLabelWidth, h);

  idField_ = Field(this, kTextIntegerField);
  idField_->setBounds(x0 + kFieldX, y0 + ys[0], kFieldWidth, h);

  typeBox_ = new ComboBox(this, 1);
  typeBox_->addFlags(kWinThinBorder);
  typeBox_->moveTo(x0 + kFieldX, y0 + ys[1]);
  typeBox_->setWidth(kFieldWidth);
  // The type table ends at the first entry with a null name; each item's user data is its code,
  // which load selects by and onTypeChosen turns back into text.
  for (const DialogControlType* t = DialogControlTypes; t->name; ++t) typeBox_->addItem(CodeAsUserData(t->code), t->name, 0);
  typeBox_->setVisibleRows(8, 0);
  typeBox_->selectionChanged.connect(this, &EditControlDialog::onTypeChosen);

  tagField_ = Field(this, kTextStringField);
  tagField_->setMaxLength(4);
  tagField_->setBounds(x0 + kFieldX, y0 + ys[2], kFieldWidth, h);

  textField_ = Field(this, kTextEditable);
  textField_->setMaxLength(kTextMaxLength);
  textField_->setBounds(x0 + kFieldX, y0 + ys[3], kFieldWidth, 5 * h + 4);

  SetTabOrder(idField_, typeBox_, tagField_, textField_, nullptr);
  insertButtonsInTabOrder(textField_);
}

void EditControlDialog::load(const DialogControl& control) {
  idField_->setInt(control.id);
  // The Tag field gets the code's text whether or not a listed type has that code.
  tagField_->setContents(FourCCToText(control.type).c_str());
  typeBox_->selectByUserData(CodeAsUserData(control.type));
  textField_->setContents(control.text.c_str());
  idField_->selectAll();
  idField_->setFocus();
}

bool EditControlDialog::readId(int16_t* id) const {
  int value = 0;
  // A field that does not read, or a value outside the int16_t range, leaves *id untouched.
  if (!idField_->getInt(&value) || value < INT16_MIN || value > INT16_MAX) return false;
  *id = int16_t(value);
  return true;
}

bool EditControlDialog::store(DialogControl* control) const {
  int16_t id = 0;
  // The id is checked before any field is stored, so a bad id leaves the whole control unchanged.
  if (!readId(&id)) return false;
  control->id = id;
  textField_->getContents(&control->text);
  std::string tag;
  tagField_->getContents(&tag);
  // The stored type comes from the Tag field's text, not from the combo box selection.
  control->type = ParseFourCC(tag);
  return true;
}

bool EditControlDialog::accept() {
  int16_t id = 0;
  // Only the id can make OK fail; tag and text are taken as typed.
  return readId(&id);
}

void EditControlDialog::onTypeChosen(ListItem*, void* code) {
  tagField_->setContents(FourCCToText(uint32_t(reinterpret_cast<uintptr_t>(code))).c_str());
}

bool EditDialogControl(DialogControl& control) {
  EditControlDialog* dialog = new EditControlDialog;
  dialog->load(control);
  dialog->centerInParent();
  const intptr_t result = dialog->runModal(kModalKeysToWindow | kModalDim, nullptr);
  // A run result of 1 counts as OK and only then is store called, so Cancel never changes the
  // control; the dialog is closed either way.
  const bool ok = result == 1 && dialog->store(&control);
  dialog->close();
  return ok;
}
