// The program's file and folder choosers: the native dialogs with a title
// and filter list per kind of file, the folder and filter last used for each
// kind remembered in the preferences, chosen files probed as DiskFiles, and
// a target-format choice when a folder is picked for output. Also the import
// and export dialogs of colour-table (.act) files.
#pragma once

#include <cstdint>
#include <string>

#include "images/DiskFile.h"
#include "platform/FileFilter.h"
#include "platform/OptionGroupList.h"

// One row of the kind table. The keys name String preferences (folders) and
// Int preferences (filter indexes); a null format key means the filter index
// is not remembered.
struct FileKindEntry {
  uint32_t kind;  // FileKind
  const char* saveTitle;
  const char* openTitle;
  const char* openMultipleTitle;
  const char* chooseFolderTitle;
  const char* lastSavePathKey;
  const char* lastOpenPathKey;
  const char* lastFolderPathKey;
  const char* lastSaveFormatKey;
  const char* lastOpenFormatKey;
  const char* lastFolderFormatKey;
  FileFilterArray filters;  // filled on first lookup
};

// The row of kind (any 0, image 5, model 4, sound 3, archive 2) with its
// filters filled, or null for a kind not in the table.
FileKindEntry* GetFileKindEntry(int kind);

// Folder chooser starting at *path (a bare name is placed in the remembered
// folder). On confirmation *path is the chosen folder ending in '/', and it is
// remembered. With formatOut a "Target Format:" group (one choice per filter
// of the kind) is shown first, and *formatOut receives the FileFormat of its
// selected choice, whether or not the dialog was confirmed; the caller's
// options come back as they were given, read-back selections included.
// folderKey, when given, remembers the folder under that String preference
// instead of the kind's (for a chooser whose folders are of another use).
bool ChooseFolder(const char* title, std::string* path, int* formatOut, int kind, OptionGroupList* options,
                  const char* folderKey = nullptr);

// The "Target Format:" group of ChooseFolder: one choice per filter of the
// row, "description (pattern)" valued by the pattern's FileFormat, with index
// as its default and selected choice.
void BuildTargetFormatGroup(const FileKindEntry* entry, uint32_t index, OptionGroup* out);

// Multi-select open dialog. On success out holds one probed DiskFile per
// chosen path; when any file cannot be probed an error is shown and out is
// left empty with its storage freed.
bool ChooseFilesToOpen(const char* title, const char* initialName, DiskFileArray* out, int kind,
                       OptionGroupList* options);

// What the open dialog says of a chosen file that does not probe.
inline constexpr const char* kChosenFileUnreadable = "The selected file could not be read (inaccessible or invalid format).";
// The "Error" box for a file that did not probe: an image refused for its
// size names the file and the size, anything else gets text.
void ShowProbeError(const DiskFile& file, const char* text);
// Single-file open dialog; out->path is the initial path and receives the
// choice, which is probed as the kind (an error is shown when that fails).
bool ChooseFileToOpen(const char* title, DiskFile* out, int kind, OptionGroupList* options);

// The two open dialogs without the probe: the chosen files are only named
// and given the kind, for callers whose loaders probe them and report a
// file that is not of the right format by its name.
bool ChooseFilesToOpenUnprobed(const char* title, const char* initialName, DiskFileArray* out, int kind,
                               OptionGroupList* options);
bool ChooseFileToOpenUnprobed(const char* title, DiskFile* out, int kind, OptionGroupList* options);

// Save dialog; out->path is the initial path and receives the choice, and
// out's format is taken from the chosen name. Nothing is probed.
bool ChooseFileToSave(const char* title, DiskFile* out, int kind, OptionGroupList* options);

// Stores the folder part of path (empty when it has none) under the String
// preference key; nothing when key is null.
void RememberFolder(const std::string& path, const char* key);
// When path has no folder part it is put in the folder remembered under key
// (empty when none is); nothing when key is null.
void ApplyRememberedFolder(std::string& path, const char* key);

// Open dialog for defaultName + ".act", then ReadColorTable; a file that
// cannot be read shows an error. False when cancelled or failed.
bool ImportColorTable(const std::string& defaultName, uint8_t rgb[768], uint32_t* count);
// Save dialog for defaultName + ".act", then WriteColorTable; a file that
// cannot be written shows an error with the file and the reason (an old
// file stays as it was). False when cancelled or failed.
bool ExportColorTable(const std::string& defaultName, const uint8_t rgb[], uint32_t count);
