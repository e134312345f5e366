/*
 * Lays out and runs the "Build High-Res Collection" dialog. The constructor sizes the collection
 * picker first and derives every other position from its width c and its row height d.
 * createFolders makes an empty folder tree for the chosen collection, one folder per sequence.
 * accept validates the fields and the tag's sources, saves the fields, and starts UpRes with the
 * product of the object scale and the target scale.
 */
#include "collections/AutoUpResDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "codexui/CodexGroupBox.h"
#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"
#include "collectiondata/UpRes.h"
#include "collectiondata/SequenceSettings.h"
#include "core/FileSystem.h"
#include "images/Collection.h"
#include "images/CollectionRecords.h"
#include "imageui/FileChooser.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowPersistence.h"

namespace {


// A number of a real field within [low, high]; an empty field reads as 0.
bool ReadRange(const TextBox* field, float low, float high, float* out) {
  return field->getReal(out) && *out >= low && *out <= high;
}

}  // namespace

AutoUpResDialog::AutoUpResDialog() {
  setFlags(kWinDialogStyle);
  setText("Build High-Res Collection");
  collectionBox = new CodexGroupBox(CollectionLayout::kGroup, this, 1);
  collectionBox->setVisibleRows(8, 1);
  // The picker's width is held between 360 and 512; a natural width of 300 becomes 360.
  const int c = std::min(512, std::max(360, collectionBox->frameWidth()));
  collectionBox->setWidth(c);
  collectionBox->moveTo(152, 12);
  // Every label, field and button row uses the picker's frame height, so all rows share one
  // height.
  const int d = collectionBox->frameHeight();

  auto label = [this, d](const char* text, int x, int y) {
    TextBox* made = CreateLabel(this, text);
    made->setBounds(x, y, 128, d);
    return made;
  };
  auto field = [this, d](TextBoxType type, int x, int y, int w) {
    TextBox* made = new TextBox(type, this);
    made->addFlags(kWinDarkBackground);
    made->setBounds(x, y, w, d);
    return made;
  };
  collectionLabel = label("Original Collection:", 12, 12);
  folderLabel = label("High-Res Folder:", 12, d + 24);
  scaleLabel = label("Target Scale:", 12, 2 * d + 36);
  // The folder field ends at x = c. Create sits from c + 12 to c + 76 and "..." from c + 88 to c +
  // 152, which matches the content width c + 152 set below.
  folderField = field(kTextStringField, 152, d + 24, c - 152);
  browseButton = new Button(this, 0);
  browseButton->setText("...");
  browseButton->setBounds(c + 88, d + 24, 64, d);
  browseButton->clicked.connect(this, &AutoUpResDialog::browseFolder);
  createButton = new Button(this, 0);
  createButton->setText("Create");
  createButton->setBounds(c + 12, d + 24, 64, d);
  createButton->clicked.connect(this, &AutoUpResDialog::createFolders);
  scaleField = field(kTextRealField, 152, 2 * d + 36, 64);
  // These first values are overwritten by persist(false) when saved preferences exist.
  scaleField->setReal(2.0f);
  toleranceLabel = label("Scale Tolerance:", 292, 2 * d + 36);
  toleranceField = field(kTextRealField, 432, 2 * d + 36, 64);
  toleranceField->setReal(0.05f);
  objectScaleLabel = label("Object Scale:", 12, 3 * d + 48);
  objectScaleField = field(kTextRealField, 152, 3 * d + 48, 64);
  objectScaleField->setReal(1.0f);
  invertAlphasBox = CreateCheckBox(this, -1, "Invert Alphas", 12, 4 * d + 60);
  framesThenViewsBox =
      CreateCheckBox(this, -1, "Frames Then Views Ordering", 12 + invertAlphasBox->frameWidth() + 24, 4 * d + 60);
  preserveAlignmentBox = CreateCheckBox(this, -1, "Preserve Render Alignment", 292, 3 * d + 48);

  collectionBox->setTabNext(folderField);
  folderField->setTabNext(browseButton);
  browseButton->setTabNext(scaleField);
  scaleField->setTabNext(toleranceField);
  toleranceField->setTabNext(objectScaleField);
  objectScaleField->setTabNext(invertAlphasBox);
  invertAlphasBox->setTabNext(framesThenViewsBox);
  framesThenViewsBox->setTabNext(preserveAlignmentBox);
  preserveAlignmentBox->setTabNext(collectionBox);
  insertButtonsInTabOrder(objectScaleField);

  persist(false);
  setContentSize(c + 152, 3 * d + 48);
  centerInParent();
  collectionBox->setFocus();
}

AutoUpResDialog::~AutoUpResDialog() = default;

void AutoUpResDialog::persist(bool save) {
  PersistWidgets("AutoUpResDialog", save ? 1 : 0, "Collection", collectionBox, "HighResPath", folderField, "Scale",
                 scaleField, "ScaleTolerance", toleranceField, "ObjectScale", objectScaleField, "InvertAlphas",
                 invertAlphasBox, "FramesThenViews", framesThenViewsBox, "AlignGlobally", preserveAlignmentBox,
                 static_cast<const char*>(nullptr));
}

void AutoUpResDialog::browseFolder() {
  std::string folder = FieldText(folderField);
  if (ChooseFolder("Choose High-Res Folder", &folder, nullptr, 0, nullptr)) folderField->setContents(folder.c_str());
}

void AutoUpResDialog::createFolders() {
  Tag* tag = collectionBox->selectedTag();
  if (!tag) {
    ShowErrorBox("You must pick a collection first.");
    return;
  }
  // The collection is loaded only to read its name and its sequence names. The unique_ptr releases
  // it when the function returns.
  std::unique_ptr<Collection> collection = LoadCollectionTag(tag, nullptr);
  if (!collection) {
    ShowErrorBox("The specified collection could not be loaded.");
    return;
  }
  std::string location;
  // The chooser starts from an empty location. Cancelling returns before any folder is made.
  if (!ChooseFolder("Choose High-Res Folder Location", &location, nullptr, 0, nullptr)) return;
  // Names become safe file names, so that nothing is made outside the chosen folder.
  const std::string top = location + SafeFileName(collection->name);
  MakeFolder(top);
  // The sub-folders are made in sequence order, one for each sequence under the collection's
  // folder.
  for (uint32_t s = 0; s < collection->sequenceCount(); ++s)
    MakeFolder(top + "/" + SafeFileName(collection->sequence(s)->name));
}

bool AutoUpResDialog::accept() {
  Tag* tag = collectionBox->selectedTag();
  if (!tag) {
    ShowErrorBox("You must choose a collection.");
    return false;
  }
  const std::string folder = FieldText(folderField);
  if (folder.empty() || !PathExists(folder, 1)) {
    ShowErrorBox("Specified folder not found.");
    return false;
  }
  float scale = 0, objectScale = 0, tolerance = 0;
  // The target scale must lie between 0.01 and 32, both included.
  if (!ReadRange(scaleField, 0.01f, 32.0f, &scale)) {
    ShowErrorBox("Invalid scale.");
    return false;
  }
  // An object scale of 0 would make every new bitmap empty.
  if (!ReadRange(objectScaleField, 0.0f, 32.0f, &objectScale) || objectScale <= 0.0f) {
    ShowErrorBox("Invalid object scale.");
    return false;
  }
  // A tolerance of 0 is accepted.
  if (!ReadRange(toleranceField, 0.0f, 32.0f, &tolerance)) {
    ShowErrorBox("Invalid tolerance.");
    return false;
  }
  if (TagHasLocalFile(tag)) {
    // A collection whose only source is the local file is refused. One that also has another
    // source only needs the overwrite confirmation.
    if (TagSourceCount(tag) == 1) {
      ShowErrorBox("Cannot Up-Res a collection from the local folder.");
      return false;
    }
    // The run reads the archive copy and replaces the local file only when
    // it succeeds, so nothing is deleted here.
    if (ShowMessageBox("Overwrite Tag?",
                       "The specified collection already exists in the local folder. Do you want to replace it?",
                       "Overwrite", "Don't Overwrite", nullptr) != 0)
      return false;
  }
  persist(true);
  // For example, an object scale of 1.5 and a target scale of 2 pass 3.0 to UpRes.
  const float target = objectScale * scale;
  // The run's log channel tells how it went, failures included.
  UpRes(tag, folder, target, tolerance, preserveAlignmentBox->state == kButtonOn ? 0 : 1,
        framesThenViewsBox->state == kButtonOn ? kFramesThenViews : kViewsThenFrames,
        invertAlphasBox->state == kButtonOn);
  // The dialog closes whatever the outcome of the run.
  return true;
}

void RunAutoUpResDialog() {
  AutoUpResDialog* dialog = new AutoUpResDialog;
  dialog->runModal(5, nullptr);
  dialog->close();
}
