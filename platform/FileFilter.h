// One entry of a file dialog's type list.
#pragma once

#include <string>

#include "core/OwningArray.h"

struct FileFilter {
  std::string description;  // "PNG Image"
  std::string pattern;      // "*.png"
};

class FileFilterArray : public OwningArray<FileFilter> {};
