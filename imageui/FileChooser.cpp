/*
 * Wraps the native open, save and folder dialogs with a title, filter list and remembered folder
 * and filter index for each kind of file. Each public chooser looks up its kind's row through
 * GetFileKindEntry, which fills that row's filters from kKindFilters on first use. It seeds the
 * dialog from the preferences and, on confirmation, writes the folder and filter index back and
 * retargets the DiskFile records to the chosen paths. The probing variants run the unprobed ones
 * first and then probe, reporting the first failure. Colour-table import and export use their own
 * one-filter list and no preferences.
 */
#include "imageui/FileChooser.h"

#include "core/PathUtil.h"
#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "images/ColorTableFile.h"
#include "platform/NativeDialogs.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

// Static source of one kind's filters; count says how many of the three slots are in use.
struct KindFilters {
  uint32_t kind;
  FileFilter filters[3];
  uint32_t count;
};

// The archive row lists no filters, so its kind's filter list stays empty and FillFilters appends
// nothing for it.
const KindFilters kKindFilters[] = {
    {kFileKindAny, {{"All files", "*.*"}}, 1},
    {kFileKindImage, {{"Bitmap Image", "*.bmp"}, {"PNG Image", "*.png"}, {"TIFF Image", "*.tiff"}}, 3},
    {kFileKindModel, {{"LightWave Object", "*.lwo"}, {"3D Metafile", "*.3dmf"}}, 2},
    {kFileKindSound, {{"WAV Sound", "*.wav"}}, 1},
    {kFileKindArchive, {}, 0},
};

// Must equal the number of rows in the table below, since GetFileKindEntry loops up to it.
constexpr uint32_t kKindCount = 5;

// Lives until exit; the filter lists are destroyed with it.
FileKindEntry* FileKindTable() {
  // A function-local static, built on the first call and shared by every chooser, so the filters
  // appended into a row stay there for later lookups.
  static FileKindEntry table[kKindCount] = {
      {kFileKindAny, "Save File As", "Open File", "Open Multiple Files", "Choose Folder", "LastSavePath",
       "LastOpenPath", "LastFolderPath", nullptr, nullptr, nullptr, {}},
      {kFileKindImage, "Save Image As", "Open Image", "Open Multiple Images", "Choose Image Folder",
       "LastImageSavePath", "LastImageOpenPath", "LastImageFolderPath", "LastImageSaveFormat",
       "LastImageOpenFormat", "LastImageFolderFormat", {}},
      {kFileKindModel, "Save Model As", "Open Model", "Open Multiple Models", "Choose Model Folder",
       "LastModelSavePath", "LastModelOpenPath", "LastModelFolderPath", "LastModelSaveFormat",
       "LastModelOpenFormat", "LastModelFolderFormat", {}},
      {kFileKindSound, "Save Sound As", "Open Sound", "Open Multiple Sounds", "Choose Sound Folder",
       "LastSoundSavePath", "LastSoundOpenPath", "LastSoundFolderPath", "LastSoundSaveFormat",
       "LastSoundOpenFormat", "LastSoundFolderFormat", {}},
      {kFileKindArchive, "Save Archive As", "Open Archive", "Open Multiple Archives", "Choose Archive Folder",
       "LastArchiveSavePath", "LastArchiveOpenPath", "LastArchiveFolderPath", nullptr, nullptr, nullptr, {}},
  };
  return table;
}

void FillFilters(FileKindEntry* entry) {
  // A row that is already filled is left alone, so repeated lookups do not append duplicate
  // filters.
  if (entry->filters.length != 0) return;
  for (const KindFilters& k : kKindFilters) {
    if (k.kind != entry->kind) continue;
    for (uint32_t i = 0; i < k.count; ++i) entry->filters.append(k.filters[i]);
  }
}

// The remembered filter index, or 0.
int RememberedIndex(const char* key) {
  int32_t index = 0;
  // A null key, as in the Any and Archive rows, leaves the index at 0, the first filter.
  if (key) GetPrefInt(key, &index);
  return index;
}

void RememberIndex(const char* key, int index) {
  if (key) SetPrefInt(key, index);
}

void ShowError(const char* text) { ShowMessageBox("Error", text, "OK", nullptr); }

// A record about to describe another file must not answer from the old one.
void Retarget(DiskFile* file, uint32_t kind) {
  // With the flags cleared and the format set to kFileFormatAny, nothing learned from the old path
  // is carried over to the new one.
  file->close();
  file->kind = kind;
  file->format = kFileFormatAny;
  file->probed = 0;
  file->loaded = 0;
}

FileFilterArray ColorTableFilters() {
  FileFilterArray filters;
  filters.append(FileFilter{"Adobe Color Table", "*.act"});
  return filters;
}

}  // namespace

FileKindEntry* GetFileKindEntry(int kind) {
  FileKindEntry* table = FileKindTable();
  for (uint32_t i = 0; i < kKindCount; ++i) {
    // Kind numbers are not table positions (image is kind 5 but row 1), so the row is found by
    // search.
    if (static_cast<int>(table[i].kind) != kind) continue;
    // Filters are filled lazily, and only for the row that is asked for.
    FillFilters(&table[i]);
    return &table[i];
  }
  return nullptr;
}

void RememberFolder(const std::string& path, const char* key) {
  if (!key) return;
  std::string folder;
  // Only the folder part is stored, so the next dialog of this kind starts in that folder rather
  // than at the chosen file.
  SplitPathPair(path, 0, &folder, nullptr);
  SetPrefString(key, folder.c_str());
}

void ApplyRememberedFolder(std::string& path, const char* key) {
  if (!key) return;
  std::string folder, name;
  SplitPathPair(path, 0, &folder, &name);
  // A path that already names a folder keeps it; only a bare name such as "scan.png" becomes the
  // remembered folder followed by that name.
  if (!folder.empty()) return;
  std::string remembered;
  GetPrefString(key, &remembered);
  path = remembered + name;
}

void ShowProbeError(const DiskFile& file, const char* text) {
  // A size refusal gets the file's own error text, which carries the sizes; every other failure
  // gets the caller's text.
  if (file.lastError == ImageError::TooLarge) {
    ShowErrorBox("'%s': %s", GetFileName(file.path.c_str(), false), file.errorText().c_str());
    return;
  }
  ShowError(text);
}

bool ChooseFileToOpen(const char* title, DiskFile* out, int kind, OptionGroupList* options) {
  // Probing comes after the unprobed chooser has set the path and retargeted out, so it works on
  // the newly chosen file.
  if (!ChooseFileToOpenUnprobed(title, out, kind, options)) return false;
  if (!out->probe()) {
    ShowProbeError(*out, kChosenFileUnreadable);
    return false;
  }
  return true;
}

bool ChooseFileToOpenUnprobed(const char* title, DiskFile* out, int kind, OptionGroupList* options) {
  FileKindEntry* entry = GetFileKindEntry(kind);
  if (!entry || !out) return false;
  int index = RememberedIndex(entry->lastOpenFormatKey);
  std::string path = out->path;
  ApplyRememberedFolder(path, entry->lastOpenPathKey);
  // Any result other than kOk leaves out and the preferences untouched.
  if (OsOpenFile(title ? title : entry->openTitle, &entry->filters, &index, &path, options) != DialogResult::kOk)
    return false;
  RememberFolder(path, entry->lastOpenPathKey);
  RememberIndex(entry->lastOpenFormatKey, index);
  out->path = path;
  // The path is set first, so the retargeted record describes the chosen file with this row's
  // kind.
  Retarget(out, entry->kind);
  return true;
}

bool ChooseFileToSave(const char* title, DiskFile* out, int kind, OptionGroupList* options) {
  FileKindEntry* entry = GetFileKindEntry(kind);
  if (!entry || !out) return false;
  int index = RememberedIndex(entry->lastSaveFormatKey);
  std::string path = out->path;
  ApplyRememberedFolder(path, entry->lastSavePathKey);
  if (OsSaveFile(title ? title : entry->saveTitle, &entry->filters, &index, &path, options) != DialogResult::kOk)
    return false;
  RememberFolder(path, entry->lastSavePathKey);
  RememberIndex(entry->lastSaveFormatKey, index);
  out->path = path;
  Retarget(out, entry->kind);
  // Set after Retarget, which resets format to kFileFormatAny; the chosen name decides the format.
  out->format = GetFileFormatFromPath(out->path);
  return true;
}

bool ChooseFilesToOpen(const char* title, const char* initialName, DiskFileArray* out, int kind,
                       OptionGroupList* options) {
  if (!ChooseFilesToOpenUnprobed(title, initialName, out, kind, options)) return false;
  uint32_t failed = 0;
  while (failed < out->length && (*out)[failed].probe()) ++failed;
  const bool ok = failed == out->length;
  if (!ok) {
    ShowProbeError((*out)[failed], "Some of the selected files could not be read (inaccessible or invalid format).");
    // One unreadable file empties the whole list, so a caller never receives a partly probed set.
    out->clear();
  }
  return ok;
}

bool ChooseFilesToOpenUnprobed(const char* title, const char* initialName, DiskFileArray* out, int kind,
                               OptionGroupList* options) {
  FileKindEntry* entry = GetFileKindEntry(kind);
  if (!entry || !out) return false;
  int index = RememberedIndex(entry->lastOpenFormatKey);
  // A null initialName becomes an empty string, which ApplyRememberedFolder turns into just the
  // remembered folder.
  std::string initial = initialName ? initialName : "";
  ApplyRememberedFolder(initial, entry->lastOpenPathKey);
  StringArray paths;
  // An empty selection is treated like a cancel.
  if (OsOpenFiles(title ? title : entry->openMultipleTitle, initial.c_str(), &entry->filters, &index, &paths,
                  options) != DialogResult::kOk ||
      paths.length == 0)
    return false;
  // The folder of the first chosen path is the one remembered.
  RememberFolder(paths[0], entry->lastOpenPathKey);
  RememberIndex(entry->lastOpenFormatKey, index);
  // On an allocation failure the choice is dropped and out is cleared, although the folder and
  // index have already been remembered.
  if (!out->resize(paths.length)) {
    out->clear();
    return false;
  }
  for (uint32_t i = 0; i < paths.length; ++i) {
    DiskFile& file = (*out)[i];
    // Paths are moved out of the local array, which is discarded afterwards.
    file.path = std::move(paths[i]);
    Retarget(&file, entry->kind);
  }
  return true;
}

void BuildTargetFormatGroup(const FileKindEntry* entry, uint32_t index, OptionGroup* out) {
  out->label = "Target Format:";
  // The remembered index is both the default and the current selection.
  out->defaultIndex = out->selectedIndex = static_cast<int32_t>(index);
  out->choices.truncate(0);
  for (const FileFilter& f : entry->filters) {
    NamedValue choice;
    choice.name = FormatString("%s (%s)", f.description.c_str(), f.pattern.c_str());
    // The pattern minus its leading '*' (".png" from "*.png") is passed as a path, so the format
    // comes from the extension; an empty pattern is passed as is, because substr(1) would throw
    // out_of_range on it.
    choice.value = static_cast<int32_t>(GetFileFormatFromPath(f.pattern.empty() ? f.pattern : f.pattern.substr(1)));
    out->choices.append(choice);
  }
}

bool ChooseFolder(const char* title, std::string* path, int* formatOut, int kind, OptionGroupList* options,
                  const char* folderKey) {
  FileKindEntry* entry = GetFileKindEntry(kind);
  if (!entry || !path) return false;
  if (!folderKey) folderKey = entry->lastFolderPathKey;
  ApplyRememberedFolder(*path, folderKey);
  const FileFilterArray& filters = entry->filters;
  // The modulo keeps a stored index inside the current filter list: for example, 4 with 3 filters
  // selects 1.
  uint32_t index = static_cast<uint32_t>(RememberedIndex(entry->lastFolderFormatKey));
  index = filters.length ? index % filters.length : 0;

  // The target-format group goes first; the caller's groups follow it and
  // are moved back afterwards.
  OptionGroupList shown;
  uint32_t callerGroups = options ? options->length : 0;
  if (formatOut) {
    // A failed resize returns before any dialog and before the caller's groups are moved, so
    // options are left as given.
    if (!shown.resize(1 + callerGroups)) return false;
    BuildTargetFormatGroup(entry, index, &shown[0]);
    // The caller's groups are moved, not copied, into slots 1 to n, and are moved back after the
    // dialog whatever its result.
    for (uint32_t i = 0; i < callerGroups; ++i) shown[1 + i] = std::move((*options)[i]);
  }
  // Without formatOut the caller's list is passed to the dialog directly.
  OptionGroupList* groups = formatOut ? &shown : options;

  std::string chosen = *path;
  bool confirmed = OsChooseFolder(title ? title : entry->chooseFolderTitle, &chosen, groups) == DialogResult::kOk;
  if (confirmed) {
    *path = chosen;
    RememberFolder(*path, folderKey);
  }
  if (formatOut) {
    if (confirmed) RememberIndex(entry->lastFolderFormatKey, shown[0].selectedIndex);
    *formatOut = shown.selectedValue(0);
    for (uint32_t i = 0; i < callerGroups; ++i) (*options)[i] = std::move(shown[1 + i]);
  }
  return confirmed;
}

bool ImportColorTable(const std::string& defaultName, uint8_t rgb[768], uint32_t* count) {
  FileFilterArray filters = ColorTableFilters();
  std::string path = defaultName;
  // The default name is given the .act extension before the dialog sees it.
  AppendIfAbsent(path, ".act");
  // A null index pointer: the filter index of colour-table dialogs is neither seeded nor
  // remembered, and no folder preference is applied.
  if (OsOpenFile("Import Color Table", &filters, nullptr, &path, nullptr) != DialogResult::kOk) return false;
  if (!ReadColorTable(path, rgb, count)) {
    ShowError("The color table could not be opened.");
    return false;
  }
  return true;
}

bool ExportColorTable(const std::string& defaultName, const uint8_t rgb[], uint32_t count) {
  FileFilterArray filters = ColorTableFilters();
  std::string path = defaultName;
  AppendIfAbsent(path, ".act");
  if (OsSaveFile("Export Color Table", &filters, nullptr, &path, nullptr) != DialogResult::kOk) return false;
  const OpResult written = WriteColorTable(path, rgb, count);
  // ShowResult receives the result with the failure text, and the return value comes from done()
  // separately.
  ShowResult(written, "The color table could not be saved.");
  return written.done();
}
