#include "tagedit/XmlDefinitions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "core/FileSystem.h"
#include "core/Sort.h"
#include "core/StringArray.h"

namespace {

constexpr size_t kUtf8Slack = 8;

struct Definitions {
  std::vector<std::unique_ptr<XmlNode>> roots;
  std::vector<LayoutElement> layouts;
};

Definitions& Held() {
  static Definitions held;
  return held;
}

// Upper bound of the element nesting of an XML text, found without parsing,
// so that a hostile file cannot exhaust the stack of the recursive parser.
int NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  const size_t n = text.size();
  auto skipPast = [&](size_t from, const char* end) {
    size_t at = text.find(end, from);
    return at == std::string::npos ? n : at + std::strlen(end);
  };
  size_t i = 0;
  while (i < n) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast(i + 4, "-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast(i + 9, "]]>");
    } else if (text.compare(i, 2, "<?") == 0) {
      i = skipPast(i + 2, "?>");
    } else if (text.compare(i, 2, "<!") == 0 || text.compare(i, 2, "</") == 0) {
      if (text[i + 1] == '/' && depth > 0) --depth;
      i = skipPast(i + 2, ">");
    } else {
      // An opening tag: find its end, skipping quoted attribute values.
      size_t j = i + 1;
      char last = 0, previous = 0;
      while (j < n && text[j] != '>') {
        char c = text[j];
        if ((c == '"' || c == '\'') && previous == '=') {
          size_t close = text.find(c, j + 1);
          j = close == std::string::npos ? n : close + 1;
          last = previous = c;
          continue;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') previous = c;
        last = c;
        ++j;
      }
      if (last != '/') deepest = std::max(deepest, ++depth);
      i = j + 1;
    }
    if (deepest > kMaxXmlDefinitionDepth) break;
  }
  return deepest;
}

// Reads a regular file of at most kMaxXmlDefinitionFileSize bytes. Opening
// does not wait, so a pipe or device in the folder cannot stall the load.
bool ReadFileBounded(const std::string& path, std::string* out) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      uint64_t(info.st_size) > kMaxXmlDefinitionFileSize) {
    close(fd);
    return false;
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    close(fd);
    return false;
  }
  out->resize(size_t(info.st_size));
  bool ok = out->empty() || std::fread(&(*out)[0], 1, out->size(), file) == out->size();
  std::fclose(file);
  return ok;
}

}  // namespace

std::vector<std::string> ListXmlDefinitionFiles(const std::string& folder) {
  StringArray listed;
  ListFolderFiles(folder, &listed, false, true);
  std::vector<std::string> paths(listed.begin(), listed.end());
  // The walker orders names ignoring case; definitions take byte order.
  uint32_t seed = 0;
  SortStrings(&seed, paths.data(), int32_t(paths.size()));
  return paths;
}

std::unique_ptr<XmlNode> ParseXmlDefinitionText(const char* data, size_t size) {
  if (!data) return nullptr;
  // Line ends become '\n' as when the parser loads a file itself; the text
  // ends at its first NUL byte, where the parser would stop.
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < size && data[i] != '\0'; ++i) {
    if (data[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < size && data[i + 1] == '\n') ++i;
    } else {
      text.push_back(data[i]);
    }
  }
  if (NestingDepth(text) > kMaxXmlDefinitionDepth) return nullptr;
  // The parser steps over a whole UTF-8 sequence at once, as long as its lead
  // byte says, even when the text ends inside it; the extra NULs keep such a
  // step from leaving the buffer.
  text.append(kUtf8Slack, '\0');
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document.Error()) return nullptr;
  const TiXmlElement* root = document.FirstChildElement("varnxmlfile");
  if (!root) return nullptr;
  return XmlNode::copyFrom(*root);
}

void LoadXmlDefinitions(const char* folder) {
  Definitions& held = Held();
  held.layouts.clear();
  held.roots.clear();
  if (folder && *folder) {
    for (const std::string& path : ListXmlDefinitionFiles(folder)) {
      std::string text;
      if (!ReadFileBounded(path, &text)) continue;
      if (auto root = ParseXmlDefinitionText(text.data(), text.size()))
        held.roots.push_back(std::move(root));
    }
  }
  CollectStructEditLayouts();
}

void UnloadXmlDefinitions() {
  Held().layouts.clear();
  Held().roots.clear();
}

uint32_t XmlDefinitionCount() { return uint32_t(Held().roots.size()); }

const XmlNode* XmlDefinitionRoot(uint32_t index) {
  const auto& roots = Held().roots;
  return index < roots.size() ? roots[index].get() : nullptr;
}

void CollectStructEditLayouts() {
  Definitions& held = Held();
  held.layouts.clear();
  for (const auto& root : held.roots)
    for (const auto& child : root->children())
      if (child->name() == "structedit") held.layouts.push_back(ParseLayoutElement(*child));
}

uint32_t StructEditLayoutCount() { return uint32_t(Held().layouts.size()); }

const LayoutElement* StructEditLayoutAt(uint32_t index) {
  const auto& layouts = Held().layouts;
  return index < layouts.size() ? &layouts[index] : nullptr;
}

const LayoutElement* FindStructEditLayout(const char* structName) {
  if (!structName) return nullptr;
  for (const LayoutElement& layout : Held().layouts)
    if (layout.structName && *layout.structName == structName) return &layout;
  return nullptr;
}
