/*
 * Pure helpers, built on the path and string utilities, that turn a dialog's filters and the
 * user's choice into what each backend shows and returns.
 */
#include "platform/DialogContract.h"

#include <algorithm>

#include "core/PathUtil.h"
#include "core/StringUtil.h"

DialogFilterList DialogEntries(const DialogFilterList* filters, DialogStyle style) {
  // A null or empty list gives a single catch-all entry, so a dialog never has zero entries.
  if (!filters || filters->empty()) return {{"All Files", "*.*"}};
  DialogFilterList entries = *filters;
  // Example: filters "*.png" and "*.jpg" give three entries for open, the third being "Any" with
  // pattern "*.png;*.jpg"; save keeps just the two.
  if (style == DialogStyle::kOpen && filters->size() > 1) {
    DialogFilter any{"Any", ""};
    for (const DialogFilter& f : *filters) {
      if (!any.pattern.empty()) any.pattern += ';';
      any.pattern += f.pattern;
    }
    entries.push_back(any);
  }
  return entries;
}

int EffectiveFilterIndex(const DialogFilterList* filters, const int* filterIndex, DialogStyle style) {
  if (!filterIndex || !filters || filters->empty() || *filterIndex < 0) return 0;
  const int n = static_cast<int>(filters->size());
  // With 2 filters, open accepts 0 to 2 and save accepts 0 to 1; a larger index gives 0.
  const int last = style == DialogStyle::kOpen ? n : n - 1;
  return *filterIndex <= last ? *filterIndex : 0;
}

std::string FilterExtension(const DialogFilterList* filters, int index) {
  if (!filters || index < 0 || index >= static_cast<int>(filters->size())) return "";
  const std::string& p = (*filters)[index].pattern;
  // "*.png" gives ".png"; an index past the filters, such as the Any entry's, gives "", so
  // SaveResultPath appends nothing.
  return p.empty() ? "" : p.substr(1);
}

void SplitDialogPath(const std::string& path, std::string* folder, std::string* name) {
  SplitPathPair(StringRef(path), 0, folder, name);
}

std::string SaveResultPath(const std::string& chosen, const DialogFilterList* filters, int index) {
  std::string path = chosen;
  std::string ext = FilterExtension(filters, index);
  if (!ext.empty()) AppendIfAbsent(path, ext);
  return path;
}

std::vector<std::string> SortedResultPaths(std::vector<std::string> paths) {
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return CompareNatural(a.c_str(), b.c_str()) < 0; });
  return paths;
}

std::string FolderResultPath(const std::string& chosen) {
  std::string p = chosen;
  NormalizeFolderPath(p);
  return p;
}
