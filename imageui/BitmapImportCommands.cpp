// Choosing image files, the colour-table question and failure messages of
// the bitmap import and export commands.
#include "imageui/BitmapImportCommands.h"

#include <cstdint>

#include "core/Prefs.h"
#include "imageui/FileChooser.h"
#include "toolkit/MessageBoxWindow.h"

// Passes no initial name and no option groups; the chosen files are left unprobed for the caller's
// loader.
bool ChooseImageFiles(const char* title, DiskFileArray* out) {
  return ChooseFilesToOpenUnprobed(title, nullptr, out, kFileKindImage, nullptr);
}

bool ChooseBitmapImportFiles(const char* title, DiskFileArray* out, int* mode) {
  int32_t stored = 0;
  // A stored preference overrides the caller's *mode; when none is stored, *mode as passed
  // preselects the group.
  if (GetPrefInt(kBitmapImportMappingModeKey, &stored)) *mode = stored;
  OptionGroupList options;
  options.add("Replace:", *mode, {NamedValue{"By Order", 0}, NamedValue{"By Name", 1}});
  if (!ChooseFilesToOpenUnprobed(title, nullptr, out, kFileKindImage, &options)) return false;
  *mode = options.selectedValue(0);
  SetPrefInt(kBitmapImportMappingModeKey, *mode);
  return true;
}

bool AskReplaceColorTable() {
  const int answer = ShowMessageBox(
      "Overwrite Palette?",
      "The color table in the image file is not compatible with the one in the collection.\n"
      "Would you like to replace the collection's color table with the one from the image file?",
      "Replace", "Cancel", nullptr);
  // Only the first button, Replace, answers 0; Cancel or any other answer gives false.
  return answer == 0;
}

void ShowExportFailures(const std::vector<std::string>& failures) {
  if (failures.empty()) return;
  // The heading is singular for exactly one failure, while the early return above keeps an export
  // with no failures silent.
  ShowFailureListBox(
      failures.size() == 1 ? "The image file could not be written:" : "Some image files could not be written:",
      failures);
}
