/*
 * Derives the game folder from the VyrmPath preference. Each sub-folder call reads the preference
 * again and lists the game folder to match the name's case, falling back to the name as given.
 */
#include "core/GameFolder.h"

#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/Prefs.h"

namespace {

std::string SubFolder(const char* name) {
  std::string game = GetGameFolder();
  return game + FindFolderNoCase(game, name) + "/";
}

}  // namespace

std::string GetGameFolder() {
  std::string folder;
  GetPrefString("VyrmPath", &folder);
  NormalizeFolderPath(folder);
  return folder;
}

std::string GetLocalFolder() { return SubFolder("local"); }
std::string GetTagsFolder() { return SubFolder("tags"); }
std::string GetPluginsFolder() { return SubFolder("plugins"); }

void SetGameFolder(const std::string& folder) { SetPrefString("VyrmPath", folder.c_str()); }
