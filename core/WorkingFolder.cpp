#include "core/WorkingFolder.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "core/FileSystem.h"

namespace {

std::vector<std::string>& Stack() {
  static std::vector<std::string> stack;
  return stack;
}

std::string CurrentFolder() { return GetFullPath("."); }

void EnsureBottom() {
  if (Stack().empty()) Stack().push_back(CurrentFolder());
}

}  // namespace

void PushCurrentFolder() {
  EnsureBottom();
  Stack().push_back(CurrentFolder());
  if (chdir(Stack().back().c_str()) != 0) {
    // The current folder was removed meanwhile; nothing better to do.
  }
}

int PushAndChangeFolder(StringRef path) {
  EnsureBottom();
  // Absolute, so that popping back works from wherever later pushes went.
  Stack().push_back(GetFullPath(path));
  return chdir(Stack().back().c_str());
}

int PopFolder() {
  if (Stack().empty()) return -1;
  if (Stack().size() > 1) Stack().pop_back();
  return chdir(Stack().back().c_str());
}

size_t WorkingFolderDepth() { return Stack().size(); }
