// The "Build Standard Collection" dialog: the name of a new collection, the
// folder of rendered images to build it from, an optional tag id and
// registration point, and how alpha masks and file order are read. OK
// builds the collection into a local '.256' tag and opens it.
#pragma once

#include <cstdint>
#include <string>

#include "collectiondata/SequenceSettings.h"
#include "toolkit/DialogWindow.h"

class CheckBox;
class TextBox;
struct Tag;
struct TagHeader;

class AutoCollectionDialog : public DialogWindow {
 public:
  // Builds the fields, restores them from the preferences, sizes and
  // centres the dialog.
  AutoCollectionDialog();
  ~AutoCollectionDialog() override;

  // Checks the fields, asks before replacing a local collection, builds;
  // true (the dialog closes) when the collection was written.
  bool accept() override;
  // The "..." button: the folder chooser; a chosen folder fills the field.
  void browseFolder();
  // Saves (true) or restores the seven fields under "AutoCollectionDialog.*".
  void persist(bool save);

  TextBox* nameLabel = nullptr;
  TextBox* folderLabel = nullptr;
  TextBox* tagidLabel = nullptr;
  TextBox* regPointLabel = nullptr;
  TextBox* regXLabel = nullptr;
  TextBox* regYLabel = nullptr;
  TextBox* nameField = nullptr;
  TextBox* folderField = nullptr;
  TextBox* tagidField = nullptr;
  TextBox* regXField = nullptr;
  TextBox* regYField = nullptr;
  Button* browseButton = nullptr;
  CheckBox* invertAlphasBox = nullptr;
  CheckBox* framesThenViewsBox = nullptr;
};

// The root menu's "Build Standard Collection": runs the dialog modally and
// closes it.
void RunAutoCollectionDialog();

// Builds the collection of folder into tag (BuildCollectionInto) and shows
// a failure; true when the tag was written.
bool BuildCollection(Tag* tag, TagHeader* header, const std::string& name, const std::string& folder,
                     BitmapOrder bitmapOrder,
                     int32_t regPointX, int32_t regPointY, bool invertAlphas);
