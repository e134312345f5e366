/*
 * Path helpers over std::string. They find the file name through the last '/' and the extension
 * through the last '.' after it. SplitPathBuffers does the splitting; SplitPath and SplitPathPair
 * call it and differ only in how they fill their outputs.
 */
#include "core/PathUtil.h"

#include <cstring>

namespace {


std::string ToString(StringRef ref) {
  int32_t n = ref.size();
  // A zero or negative size gives an empty string without reading text.
  return n > 0 ? std::string(ref.text, static_cast<size_t>(n)) : std::string();
}

size_t LastSeparator(const std::string& path) { return path.rfind('/'); }

}  // namespace

void NormalizeFolderPath(std::string& path) {
  // On Linux '\\', '|', '?', '*', '<' and '>' are ordinary characters of a
  // file name: a folder the user gives is used as given.
  if (!path.empty() && path.back() != '/') path.push_back('/');
}

const char* GetFileName(const char* path, bool stripExtension) {
  static std::string buffer;
  buffer = path ? path : "";
  size_t start = 0;
  // A drive letter and colon at the start are skipped even without a '/', so "C:name" gives
  // "name".
  if (buffer.size() >= 2 && buffer[1] == ':' &&
      ((buffer[0] >= 'A' && buffer[0] <= 'Z') || (buffer[0] >= 'a' && buffer[0] <= 'z')))
    start = 2;
  size_t sep = buffer.rfind('/');
  if (sep != std::string::npos && sep >= start) start = sep + 1;
  buffer.erase(0, start);
  if (stripExtension) {
    size_t dot = buffer.rfind('.');
    // Only the last '.' counts: "a.tar.gz" gives "a.tar", and a name such as ".cfg" becomes empty.
    if (dot != std::string::npos) buffer.erase(dot);
  }
  return buffer.c_str();
}

void StripExtension(std::string& path, const char* ext) {
  size_t sep = LastSeparator(path);
  size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  size_t dot = path.rfind('.');
  // A '.' before nameStart belongs to a folder, as in "dir.v2/file", which is left whole.
  if (dot == std::string::npos || dot < nameStart) return;
  if (ext) {
    std::string withDot = path.substr(dot);
    // ext may be given with or without its dot: ".png" and "png" both strip "a.PNG".
    if (CompareNoCase(withDot.c_str(), ext) != 0 && CompareNoCase(withDot.c_str() + 1, ext) != 0) return;
  }
  path.erase(dot);
}

void SplitPathBuffers(StringRef path, std::string* folder, std::string* name, std::string* extension) {
  std::string p = ToString(path);
  size_t sep = LastSeparator(p);
  size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  size_t dot = p.rfind('.');
  // A dot inside the folder part is ignored, so the name has no extension.
  if (dot != std::string::npos && dot < nameStart) dot = std::string::npos;
  std::string f = p.substr(0, nameStart);
  std::string n, e;
  if (dot == std::string::npos) {
    n = p.substr(nameStart);
  } else if (dot == 0) {
    n = p;  // ".cfg": both name and extension
    e = p;
  } else {
    n = p.substr(nameStart, dot - nameStart);
    e = p.substr(dot);
  }
  if (folder) *folder = f;
  if (name) *name = n;
  if (extension) *extension = e;
}

void SplitPath(StringRef path, std::string* folder, std::string* name, std::string* extension) {
  std::string f, n, e;
  SplitPathBuffers(path, &f, &n, &e);
  if (folder && !f.empty()) *folder = f;
  if (name && !n.empty()) *name = n;
  if (extension && !e.empty()) *extension = e;
}

void SplitPathPair(StringRef path, int mode, std::string* first, std::string* second) {
  if (mode != 0 && mode != 1) return;
  std::string f, n, e;
  SplitPathBuffers(path, &f, &n, &e);
  // For ".cfg" mode 1 would otherwise give ".cfg" and ".cfg". Clearing the name gives "" and
  // ".cfg", and mode 0 gives "" and ".cfg".
  if (n == e && !e.empty() && f.empty()) n.clear();  // ".cfg": the text is there once
  std::string a = mode == 0 ? f : f + n;
  std::string b = mode == 0 ? n + e : e;
  if (first) *first = a;
  if (second) *second = b;
}

void AppendIfAbsent(std::string& s, const std::string& suffix) {
  // The whole string is searched, so "x.txt.bak" with suffix ".txt" is left as it is.
  if (s.find(suffix) == std::string::npos) s += suffix;
}
