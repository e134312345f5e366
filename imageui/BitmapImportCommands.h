// The command halves of bitmap import and export: choosing the files, asking
// before the colour table is replaced and telling the user why an operation
// on images failed.
#pragma once

#include <string>
#include <vector>

#include "core/OpResult.h"

class DiskFileArray;

// The preference shared by the import and export dialogs of bitmap lists:
// 0 pairs files with bitmaps by order (names exports by numbering), 1 by name.
constexpr const char* kBitmapImportMappingModeKey = "BitmapImportMappingMode";

// Multi-select open dialog of image files (no initial name, no options);
// false when cancelled. The files are probed when they are loaded, so that
// a broken one is reported by its name.
bool ChooseImageFiles(const char* title, DiskFileArray* out);
// As ChooseImageFiles with the group "Replace:" ("By Order" 0, "By Name" 1)
// preselected from the preference (else *mode); on success *mode is the
// choice, also stored in the preference.
bool ChooseBitmapImportFiles(const char* title, DiskFileArray* out, int* mode);

// The question of a palette merge whose colours do not fit the table:
// "Overwrite Palette?" with "Replace" (true) and "Cancel" (false).
bool AskReplaceColorTable();

// After an export of image files: when some could not be written, one error
// box lists each with its reason (the others were written).
void ShowExportFailures(const std::vector<std::string>& failures);
