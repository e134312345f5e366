// The game folder: its "tags" and "plugins" folders hold the archives, its
// "local" folder the editable tag files. It lives in the String preference
// "VyrmPath". The three sub-folders are found whatever their letter case, so
// a game folder copied from a case-insensitive file system works as it is.
#pragma once

#include <string>

// VyrmPath normalised (NormalizeFolderPath): ends in '/', or empty when unset.
std::string GetGameFolder();
// The game folder's local folder, ending in '/' ("local/" when none exists).
std::string GetLocalFolder();
// The game folder's archive folders, ending in '/'.
std::string GetTagsFolder();
std::string GetPluginsFolder();
// Stores folder unchanged as VyrmPath.
void SetGameFolder(const std::string& folder);
