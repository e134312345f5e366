#include "platform/DialogContract.h"

#include <algorithm>
#include <cctype>

namespace {

// Natural order: runs of digits compare by value, other bytes case-insensitively.
int CompareNaturalText(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned char ca = a[i], cb = b[j];
    if (std::isdigit(ca) && std::isdigit(cb)) {
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    int la = std::tolower(ca), lb = std::tolower(cb);
    if (la != lb) return la < lb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

DialogFilterList DialogEntries(const DialogFilterList* filters, DialogStyle style) {
  if (!filters || filters->empty()) return {{"All Files", "*.*"}};
  DialogFilterList entries = *filters;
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
  const int last = style == DialogStyle::kOpen ? n : n - 1;
  return *filterIndex <= last ? *filterIndex : 0;
}

std::string FilterExtension(const DialogFilterList* filters, int index) {
  if (!filters || index < 0 || index >= static_cast<int>(filters->size())) return "";
  const std::string& p = (*filters)[index].pattern;
  return p.empty() ? "" : p.substr(1);
}

void SplitDialogPath(const std::string& path, std::string* folder, std::string* name) {
  std::string p = SlashPath(path);
  size_t cut = p.rfind('/');
  if (cut == std::string::npos) {
    folder->clear();
    *name = p;
  } else {
    *folder = p.substr(0, cut + 1);
    *name = p.substr(cut + 1);
  }
}

std::string SlashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string SaveResultPath(const std::string& chosen, const DialogFilterList* filters, int index) {
  std::string path = chosen;
  std::string ext = FilterExtension(filters, index);
  if (!ext.empty() && path.find(ext) == std::string::npos) path += ext;
  return SlashPath(path);
}

std::vector<std::string> SortedResultPaths(std::vector<std::string> paths) {
  for (std::string& p : paths) p = SlashPath(p);
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return CompareNaturalText(a, b) < 0; });
  return paths;
}

std::string FolderResultPath(const std::string& chosen) {
  std::string p = SlashPath(chosen);
  for (char& c : p)
    if (c == '*' || c == '?' || c == '<' || c == '>' || c == '|') c = '_';
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}
