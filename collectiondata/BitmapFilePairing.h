// The file-name rules of the bitmap file commands, apart from any dialog:
// the names of exported files, the check that export by name is possible,
// and the pairing of chosen files with bitmaps for a replacement.
#pragma once

#include <string>
#include <vector>

// Mapping modes (the preference BitmapImportMappingMode).
enum BitmapMappingMode : int { kMapByOrder = 0, kMapByName = 1 };

// File name (without folder and extension) of the i-th exported bitmap:
// by name the bitmap's name (" alpha" added for alpha channels), by
// numbering "shadow #%04d" (kind 1), "alpha #%04d" or "bitmap #%04d". Bytes
// that cannot stand in a file name ('/', '\\', control bytes, a leading
// "..") are replaced by '_'.
std::string ExportFileBaseName(const std::string& bitmapName, int index, BitmapMappingMode mode, int kind, int alpha);

// True when two names of the list are equal (exact comparison).
bool HasDuplicateNames(const std::vector<std::string>& names);

// Pairs files with bitmaps. fileNames are the chosen files' names without
// folder and extension, in the dialog's order. On success fileOfBitmap[i]
// is the index of the file for bitmap i and the result is empty; otherwise
// the result is the error text to show and nothing is paired.
std::string PairFilesWithBitmaps(const std::vector<std::string>& fileNames, const std::vector<std::string>& bitmapNames,
                                 BitmapMappingMode mode, const std::string& suffix, std::vector<int>* fileOfBitmap);

// path with extension appended unless the file's name already ends in it
// (ignoring case); a folder named like an extension does not count.
std::string WithFileExtension(const std::string& path, const char* extension);
