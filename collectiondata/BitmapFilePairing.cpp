/*
 * Works on names alone for the bitmap export and replace commands: it names exported files,
 * detects name clashes, matches chosen files to bitmaps and appends extensions. Failures come back
 * as text for the caller to show, not as a status code.
 */
#include "collectiondata/BitmapFilePairing.h"

#include <set>

#include "codex/TagOperations.h"
#include "core/StringUtil.h"

std::string ExportFileBaseName(const std::string& bitmapName, int index, BitmapMappingMode mode, int kind, int alpha) {
  std::string name;
  if (mode == kMapByName) {
    name = bitmapName + (alpha ? " alpha" : "");
  } else {
    // For example, index 7 with kind 0 and alpha set gives "alpha #0007". Kind 1 wins over alpha.
    name = FormatString("%s #%04d", kind == 1 ? "shadow" : alpha ? "alpha" : "bitmap", index);
  }
  std::string safe = SafeFileName(name);
  // A name that sanitises to nothing still yields a usable file name.
  return safe.empty() ? std::string("_") : safe;
}

bool HasDuplicateNames(const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const std::string& name : names)
    if (!seen.insert(name).second) return true;
  return false;
}

std::string PairFilesWithBitmaps(const std::vector<std::string>& fileNames, const std::vector<std::string>& bitmapNames,
                                 BitmapMappingMode mode, const std::string& suffix, std::vector<int>* fileOfBitmap) {
  const size_t files = fileNames.size(), bitmaps = bitmapNames.size();
  // By name, extra files are allowed; by order, the counts must match exactly.
  if (mode == kMapByName ? files < bitmaps : files != bitmaps) {
    return FormatString("%d bitmaps were selected, expected at least %d", static_cast<int>(files),
                        static_cast<int>(bitmaps));
  }
  fileOfBitmap->assign(bitmaps, -1);
  if (mode != kMapByName) {
    for (size_t i = 0; i < bitmaps; ++i) (*fileOfBitmap)[i] = static_cast<int>(i);
    return std::string();
  }
  // Each file goes to the first still-unmatched bitmap whose name plus suffix equals it. With
  // bitmaps "a", "b", suffix " alpha" and files "b alpha", "a alpha", the result is {1, 0}.
  // Duplicate bitmap names take successive matching files.
  for (size_t f = 0; f < files; ++f) {
    for (size_t i = 0; i < bitmaps; ++i) {
      if ((*fileOfBitmap)[i] < 0 && fileNames[f] == bitmapNames[i] + suffix) {
        (*fileOfBitmap)[i] = static_cast<int>(f);
        break;
      }
    }
  }
  std::vector<std::string> unmatched;
  for (size_t i = 0; i < bitmaps; ++i)
    if ((*fileOfBitmap)[i] < 0) unmatched.push_back(bitmapNames[i]);
  if (unmatched.empty()) return std::string();
  fileOfBitmap->clear();
  std::string text = "The following bitmaps were not matched by name: ";
  // At most 20 names are listed. For example, 23 unmatched bitmaps give 20 names followed by "(3
  // more)".
  const size_t listed = unmatched.size() < 20 ? unmatched.size() : 20;
  for (size_t i = 0; i < listed; ++i) text += unmatched[i] + (i + 1 < listed ? ", " : ".");
  if (unmatched.size() > listed) text += FormatString("(%d more)", static_cast<int>(unmatched.size() - listed));
  return text;
}

std::string WithFileExtension(const std::string& path, const char* extension) {
  const std::string ext = ToLowerCopy(extension ? extension : "");
  const std::string lowered = ToLowerCopy(path);
  // The suffix test ignores case, so "photo.PNG" with ".png" stays as it is. A null or empty
  // extension also leaves the path unchanged.
  if (ext.empty() || (lowered.size() >= ext.size() && lowered.compare(lowered.size() - ext.size(), ext.size(), ext) == 0))
    return path;
  return path + extension;
}
