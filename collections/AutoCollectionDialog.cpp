/*
 * Lays out and runs the "Build Standard Collection" dialog, checks its fields, and settles clashes
 * with existing local collections before calling BuildCollectionInto. accept validates the folder,
 * name and registration point, saves the fields, and then asks about a clash by tag id or by name.
 * It builds only after every answer has been given, passing a lambda that either reuses the
 * same-named tag or creates a new one. If the build fails, a newly created tag without a local
 * file is deleted; if it succeeds, the tag's editor opens. BuildCollection gives callers the same
 * builder for a tag and header they already hold.
 */
#include "collections/AutoCollectionDialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/Tag.h"
#include "codex/TagOperations.h"
#include "collectiondata/BuildCollection.h"
#include "collectiondata/SequenceSettings.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "images/CollectionRecords.h"
#include "imageui/BitmapImportCommands.h"
#include "imageui/FileChooser.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowPersistence.h"

namespace {

// The registration point coordinates accepted by accept run from -4096 to 4096, both ends
// included.
constexpr int kRegPointLimit = 4096;
constexpr uint32_t kGroup = CollectionLayout::kGroup;

TextBox* AddLabel(Window* parent, const char* text, int x, int y, int w, int h) {
  TextBox* label = CreateLabel(parent, text);
  label->setBounds(x, y, w, h);
  return label;
}

TextBox* AddField(Window* parent, TextBoxType type, int x, int y, int w, int h) {
  TextBox* field = new TextBox(type, parent);
  field->addFlags(kWinDarkBackground);
  field->setBounds(x, y, w, h);
  return field;
}

// 0 when the user chose "Overwrite".
int AskOverwrite(const char* text) { return ShowMessageBox("Overwrite Tag?", text, "Overwrite", "Don't Overwrite", nullptr); }

// The tag whose local file has the collection's name, or null.
Tag* TagOfLocalFile(const std::string& name) {
  TagHeader onDisk;
  std::memset(&onDisk, 0, sizeof onDisk);
  SanitizeTagName(&onDisk, name.c_str());
  onDisk.group = kGroup;
  FILE* stream = nullptr;
  // The stream is opened only to confirm that the local file exists and is closed at once. FindTag
  // then looks up the group and tagId held in onDisk.
  if (!OpenLocalTagFile(&onDisk, onDisk.name, &stream)) return nullptr;
  std::fclose(stream);
  return FindTag(onDisk.group, onDisk.tagId);
}

}  // namespace

AutoCollectionDialog::AutoCollectionDialog() {
  setFlags(kWinDialogStyle);
  setText("Build Standard Collection");
  const int h = 18;
  // The text width is rounded up past the next multiple of 16. A width of 37 gives 47 + 1 = 48,
  // and a width of 32 also gives 48. The name field shrinks by w, so the tag id field fits on the
  // same row.
  const int w = (textWidth(0, "WWWW") | 15) + 1;
  nameLabel = AddLabel(this, "Name:", 12, 12, 96, h);
  folderLabel = AddLabel(this, "Folder:", 12, 42, 96, h);
  regPointLabel = AddLabel(this, "Regpoint", 12, 72, 96, h);
  regXLabel = AddLabel(this, "X:", 120, 72, 16, h);
  nameField = AddField(this, kTextStringField, 120, 12, 240 - w, h);
  nameField->setMaxLength(31);
  tagidLabel = AddLabel(this, "Tagid (opt.):", 120 + 240 - w + 12, 12, 96, h);
  tagidField = AddField(this, kTextStringField, 120 + 240 - w + 12 + 96 + 12, 12, w, h);
  // A tag id is a four-character code, so longer input is not allowed.
  tagidField->setMaxLength(4);
  folderField = AddField(this, kTextStringField, 120, 42, 284, h);
  regXField = AddField(this, kTextIntegerField, 120 + 16 + 12, 72, 48, h);
  regYLabel = AddLabel(this, "Y:", 120 + 16 + 12 + 48 + 12, 72, 16, h);
  regYField = AddField(this, kTextIntegerField, 120 + 16 + 12 + 48 + 12 + 16 + 12, 72, 48, h);
  browseButton = new Button(this, 0);
  browseButton->setText("...");
  browseButton->setBounds(416, 42, 64, h);
  browseButton->clicked.connect(this, &AutoCollectionDialog::browseFolder);
  invertAlphasBox = CreateCheckBox(this, -1, "Invert Alphas", 12, 102);
  framesThenViewsBox =
      CreateCheckBox(this, -1, "Frames Then Views Ordering", 12 + invertAlphasBox->frameWidth() + 24, 102);

  nameField->setTabNext(tagidField);
  tagidField->setTabNext(folderField);
  folderField->setTabNext(browseButton);
  browseButton->setTabNext(regXField);
  regXField->setTabNext(regYField);
  regYField->setTabNext(invertAlphasBox);
  invertAlphasBox->setTabNext(framesThenViewsBox);
  framesThenViewsBox->setTabNext(nameField);
  insertButtonsInTabOrder(framesThenViewsBox);

  // Saved values are restored after every widget exists and before sizing and focus.
  persist(false);
  setContentSize(480, 84);
  centerInParent();
  nameField->setFocus();
}

AutoCollectionDialog::~AutoCollectionDialog() = default;

void AutoCollectionDialog::persist(bool save) {
  PersistWidgets("AutoCollectionDialog", save ? 1 : 0, "Name", nameField, "Path", folderField, "Tagid", tagidField,
                 "RegX", regXField, "RegY", regYField, "InvertAlphas", invertAlphasBox, "FramesThenViews",
                 framesThenViewsBox, static_cast<const char*>(nullptr));
}

void AutoCollectionDialog::browseFolder() {
  std::string folder = FieldText(folderField);
  if (ChooseFolder("Choose Collection Folder", &folder, nullptr, 0, nullptr)) folderField->setContents(folder.c_str());
}

bool AutoCollectionDialog::accept() {
  const std::string folder = FieldText(folderField);
  if (folder.empty() || !PathExists(folder, 1)) {
    ShowErrorBox("Specified folder not found.");
    return false;
  }
  const std::string name = FieldText(nameField);
  if (name.empty()) {
    ShowErrorBox("The name field is invalid.");
    return false;
  }
  int x = 0, y = 0;
  // A field that cannot be read as an integer is rejected, as is any value beyond ±4096.
  if (!regXField->getInt(&x) || std::abs(x) > kRegPointLimit) {
    ShowErrorBox("The Reg Point X value is invalid.");
    return false;
  }
  if (!regYField->getInt(&y) || std::abs(y) > kRegPointLimit) {
    ShowErrorBox("The Reg Point Y value is invalid.");
    return false;
  }
  // The fields are saved as soon as they are valid, even if the user later declines to overwrite.
  persist(true);

  // Every question is asked before anything is built, and nothing is
  // deleted before the new collection is ready to be written.
  uint32_t tagId = kNoTagId;
  const std::string tagidText = FieldText(tagidField);
  if (!tagidText.empty()) {
    tagId = ParseFourCC(tagidText);
    Tag* existing = FindTag(kGroup, tagId);
    // The question is asked only when the tag with this id has a local file. A tag that is open
    // elsewhere (referenced) is refused instead of replaced.
    if (existing && TagHasLocalFile(existing)) {
      if (AskOverwrite("Another collection with the same tagid exists in the local folder. Do you want to replace "
                       "it?") != 0)
        return false;
      if (existing->referenced()) {
        ShowErrorBox("The existing collection in the local folder could not be deleted.");
        return false;
      }
    }
  }
  Tag* sameName = nullptr;
  if (LocalTagFileExists(kGroup, name.c_str())) {
    if (AskOverwrite("Another collection with the same name already exists in the local folder. Do you want to "
                     "replace it?") != 0)
      return false;
    // This can be null when the local file cannot be opened or matched to a tag; the lambda then
    // creates a new tag.
    sameName = TagOfLocalFile(name);
    // An open collection is not replaced under its editor.
    if (sameName && sameName->referenced()) {
      ShowErrorBox("The existing collection in the local folder could not be deleted.");
      return false;
    }
  }

  Tag* created = nullptr;
  // The builder calls this lambda to get its target tag and header. created is set only in the
  // create branch, so the code after the build can tell which branch was taken.
  auto makeTag = [&](TagHeader* header) -> Tag* {
    // A collection of the same name and id is replaced in place: the write
    // goes to a temporary file that is renamed over it.
    if (sameName && sameName->localSource && (tagId == kNoTagId || tagId == sameName->tagId)) {
      *header = sameName->localSource->localHeader;
      return sameName;
    }
    created = CreateTag(kGroup, tagId, name.c_str(), header, true);
    return created;
  };
  const BitmapOrder order = framesThenViewsBox->state == kButtonOn ? kFramesThenViews : kViewsThenFrames;
  const bool invert = invertAlphasBox->state == kButtonOn;
  // ShowResult reports the build's outcome to the user, and a zero result means the build failed.
  if (!ShowResult(BuildCollectionInto(makeTag, name, folder, order, x, y, invert, AskReplaceColorTable))) {
    // Cleanup touches only a tag this call created that never got a local file; a reused tag is
    // left as it was.
    if (created && !TagHasLocalFile(created)) DeleteTag(created);
    return false;
  }
  // The editor opens on whichever tag the builder wrote into.
  Tag* tag = created ? created : sameName;
  OpenTagEditor(tag);
  return true;
}

void RunAutoCollectionDialog() {
  AutoCollectionDialog* dialog = new AutoCollectionDialog;
  dialog->runModal(5, nullptr);
  dialog->close();
}

bool BuildCollection(Tag* tag, TagHeader* header, const std::string& name, const std::string& folder,
                     BitmapOrder bitmapOrder,
                     int32_t regPointX, int32_t regPointY, bool invertAlphas) {
  // The builder receives null when the caller passed no tag or no header. Otherwise it receives
  // the caller's tag with the header copied into the builder's output.
  auto given = [tag, header](TagHeader* out) -> Tag* {
    if (!tag || !header) return nullptr;
    *out = *header;
    return tag;
  };
  return ShowResult(BuildCollectionInto(given, name, folder, bitmapOrder, regPointX, regPointY, invertAlphas,
                                        AskReplaceColorTable)) != 0;
}
