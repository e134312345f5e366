// The "Build High-Res Collection" dialog: an archived collection, the folder
// of its higher-resolution renders, the target scale and the tolerance of
// the scale measurement. OK runs UpRes, which writes the collection with
// high-resolution alternatives as a local tag.
#pragma once

#include "toolkit/DialogWindow.h"

class CheckBox;
class CodexGroupBox;
class TextBox;

class AutoUpResDialog : public DialogWindow {
 public:
  // Builds the fields with their first values, restores them from the
  // preferences, sizes and centres the dialog.
  AutoUpResDialog();
  ~AutoUpResDialog() override;

  // Checks the fields and the collection's sources, then runs UpRes; true
  // (the dialog closes) when the run was started.
  bool accept() override;
  // The "..." button: the folder chooser; a chosen folder fills the field.
  void browseFolder();
  // The "Create" button: makes a folder named after the chosen collection
  // with one folder per sequence, at a place the user chooses.
  void createFolders();
  // Saves (true) or restores the eight fields under "AutoUpResDialog.*".
  void persist(bool save);

  TextBox* collectionLabel = nullptr;
  TextBox* folderLabel = nullptr;
  TextBox* scaleLabel = nullptr;
  CodexGroupBox* collectionBox = nullptr;
  TextBox* folderField = nullptr;
  Button* browseButton = nullptr;
  Button* createButton = nullptr;
  TextBox* scaleField = nullptr;
  TextBox* toleranceLabel = nullptr;
  TextBox* toleranceField = nullptr;
  TextBox* objectScaleLabel = nullptr;
  TextBox* objectScaleField = nullptr;
  CheckBox* invertAlphasBox = nullptr;
  CheckBox* framesThenViewsBox = nullptr;
  CheckBox* preserveAlignmentBox = nullptr;
};

// The root menu's "Build High-Res Collection": runs the dialog modally and
// closes it.
void RunAutoUpResDialog();
