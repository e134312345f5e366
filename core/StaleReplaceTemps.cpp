#include "core/StaleReplaceTemps.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/FileReplacement.h"

int RemoveStaleReplaceTemps(const std::string& folder) {
  // Only the names are read (no status of each entry), so that a folder of
  // many exported files costs little at every write into it.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* d = readdir(dir))
    if (IsStaleReplaceTemp(d->d_name) && unlinkat(dirfd(dir), d->d_name, 0) == 0) ++removed;
  closedir(dir);
  return removed;
}

int RemoveStaleReplaceTempsBeside(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return RemoveStaleReplaceTemps(".");
  return RemoveStaleReplaceTemps(slash == 0 ? "/" : target.substr(0, slash));
}
