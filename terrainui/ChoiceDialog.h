// ChoiceDialog: "Edit Detail Texture Attributes", the dialog in which a
// detail-map slot takes its 'dtex' tag, highlight colour and description.
#pragma once

#include "toolkit/DialogWindow.h"

struct DetailMapEntry;
class ColorButton;
class ListWindow;
class TextBox;
struct ListItem;

class ChoiceDialog : public DialogWindow {
 public:
  // Content of 384 x 248, centred: the colour and description fields on
  // top, the list of tags below them.
  explicit ChoiceDialog(const char* title);
  const char* className() const override { return "ChoiceDialog"; }
  void onResized() override;
  void draw() override {}

  // A double click or Enter on a row answers OK.
  void onListActivated(ListItem* item);

  ListWindow* list = nullptr;
  ColorButton* colorButton = nullptr;
  TextBox* descriptionBox = nullptr;
};

// Runs the "Edit Detail Texture Attributes" dialog on the entry (tag,
// highlight colour, description); true when it was accepted and changed
// the entry.
bool EditDetailMapEntry(DetailMapEntry* entry);
