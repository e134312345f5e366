// Filters and helpers shared by the dialog tests.
#pragma once

#include <string>
#include <vector>

#include "core/StringArray.h"
#include "platform/FileFilter.h"

// "Bitmap Image" *.bmp, "PNG Image" *.png, "TIFF Image" *.tiff.
inline FileFilterArray ImageFilters() {
  FileFilterArray a;
  a.append({"Bitmap Image", "*.bmp"});
  a.append({"PNG Image", "*.png"});
  a.append({"TIFF Image", "*.tiff"});
  return a;
}
inline const FileFilterArray kImageFilters = ImageFilters();

inline std::vector<std::string> ToVector(const StringArray& a) { return std::vector<std::string>(a.begin(), a.end()); }

inline StringArray FromVector(const std::vector<std::string>& v) {
  StringArray a;
  for (const std::string& s : v) a.append(s);
  return a;
}
