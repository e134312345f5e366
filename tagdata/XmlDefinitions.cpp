#include "tagdata/XmlDefinitions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include <tinyxml.h>

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "core/RegularFile.h"
#include "core/Sort.h"
#include "core/StringArray.h"

namespace {

constexpr size_t kUtf8Slack = 8;
// Texts with at most this many '<' are parsed on the caller's stack: the
// parser takes a few hundred bytes of stack per element level.
constexpr size_t kXmlOpensOnCallerStack = 1024;
// Stack of the parsing thread for larger texts.
constexpr size_t kParseStackBase = 1u << 20;
constexpr size_t kParseStackPerLevel = 512;

struct Definitions {
  std::vector<std::unique_ptr<XmlNode>> roots;
  std::vector<LayoutElement> layouts;
};

Definitions& Held() {
  static Definitions held;
  return held;
}

// Element nesting of a parsed document, counted without recursion: 1 for a
// top-level element.
int DocumentDepth(const TiXmlDocument& document) {
  int depth = 1, deepest = 0;
  const TiXmlNode* node = document.FirstChild();
  while (node) {
    if (node->Type() == TiXmlNode::TINYXML_ELEMENT) deepest = std::max(deepest, depth);
    if (node->FirstChild()) {
      node = node->FirstChild();
      ++depth;
      continue;
    }
    while (node && node != &document && !node->NextSibling()) {
      node = node->Parent();
      --depth;
    }
    node = (node && node != &document) ? node->NextSibling() : nullptr;
  }
  return deepest;
}

struct ParseJob {
  const std::string* text;
  std::unique_ptr<XmlNode> root;
};

// Parses the text and copies its root when the document is well formed, nests
// at most kMaxXmlDefinitionDepth deep and has a "varnxmlfile" element.
void ParseOnThisStack(ParseJob& job) {
  try {
    TiXmlDocument document;
    document.Parse(job.text->c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error() || DocumentDepth(document) > kMaxXmlDefinitionDepth) return;
    const TiXmlElement* root = document.FirstChildElement("varnxmlfile");
    if (root) job.root = XmlNode::copyFrom(*root);
  } catch (const std::exception&) {
    job.root.reset();
  }
}

void* ParseThread(void* job) {
  ParseOnThisStack(*static_cast<ParseJob*>(job));
  return nullptr;
}

// The parser recurses once per element level. A text with few '<' cannot nest
// deep enough to matter and is parsed here; a larger one is parsed on a thread
// whose stack is sized for as many levels as the text has '<'.
std::unique_ptr<XmlNode> ParseBounded(const std::string& text) {
  const size_t opens = size_t(std::count(text.begin(), text.end(), '<'));
  ParseJob job{&text, nullptr};
  if (opens <= kXmlOpensOnCallerStack) {
    ParseOnThisStack(job);
    return std::move(job.root);
  }
  if (opens > kMaxXmlDefinitionOpens) return nullptr;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return nullptr;
  pthread_t thread;
  bool ok = pthread_attr_setstacksize(&attributes, kParseStackBase + opens * kParseStackPerLevel) == 0 &&
            pthread_create(&thread, &attributes, ParseThread, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!ok) return nullptr;
  pthread_join(thread, nullptr);
  return std::move(job.root);
}

// Reads a regular file of at most kMaxXmlDefinitionFileSize bytes. Opening
// does not wait, so a pipe or device in the folder cannot stall the load.
// On failure *why says why, and *blocked whether it is no regular file or
// cannot be opened at all.
bool ReadFileBounded(const std::string& path, std::string* out, std::string* why, bool* blocked) {
  FILE* file = OpenRegularFile(path, why);
  *blocked = !file;
  if (!file) return false;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || info.st_size < 0 || uint64_t(info.st_size) > kMaxXmlDefinitionFileSize) {
    *why = "it is larger than " + std::to_string(kMaxXmlDefinitionFileSize) + " bytes";
    std::fclose(file);
    return false;
  }
  out->resize(size_t(info.st_size));
  bool ok = out->empty() || std::fread(&(*out)[0], 1, out->size(), file) == out->size();
  std::fclose(file);
  if (!ok) *why = "it cannot be read";
  return ok;
}

// Definition files are the folder's ".xml" files; other files there (the
// font, the skin) are tried as well but their refusal is not news.
bool NamedAsDefinition(const std::string& path) {
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".xml") == 0;
}

// What a skipped file is to the user: the preferences share the folder.
const char* SkippedFileKind(const std::string& path) {
  if (NamedAsDefinition(path)) return "definition file";
  const char* prefsName = std::strrchr(kPrefsFilePath, '/');
  prefsName = prefsName ? prefsName + 1 : kPrefsFilePath;
  const size_t slash = path.rfind('/');
  return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, prefsName) == 0
             ? "preferences file"
             : "file";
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
  // The parser steps over a whole UTF-8 sequence at once, as long as its lead
  // byte says, even when the text ends inside it; the extra NULs keep such a
  // step from leaving the buffer.
  text.append(kUtf8Slack, '\0');
  return ParseBounded(text);
}

void LoadXmlDefinitions(const char* folder) {
  Definitions& held = Held();
  held.layouts.clear();
  held.roots.clear();
  if (folder && *folder) {
    for (const std::string& path : ListXmlDefinitionFiles(folder)) {
      std::string text, why;
      bool blocked = false;
      if (!ReadFileBounded(path, &text, &why, &blocked)) {
        // A pipe, device or unreadable file is worth a line whatever its name.
        if (NamedAsDefinition(path) || blocked)
          LogToChannel(kLogWarning, "Definitions", "the %s '%s' was skipped: %s.\n", SkippedFileKind(path),
                       path.c_str(), why.c_str());
        continue;
      }
      if (auto root = ParseXmlDefinitionText(text.data(), text.size()))
        held.roots.push_back(std::move(root));
      else if (NamedAsDefinition(path))
        LogToChannel(kLogWarning, "Definitions",
                     "the definition file '%s' was skipped: it is not well-formed XML with a 'varnxmlfile' "
                     "element, or nests too deep.\n",
                     path.c_str());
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
