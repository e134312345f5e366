#include "codex/LocalFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "core/FileReplacement.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "core/StringUtil.h"


namespace {

// The folders of one group: its lower-case name, then every folder that
// matches it without regard to letter case, each watched from when it is
// first found.
struct GroupFolders {
  std::vector<std::string> paths;  // without trailing '/'; [0] the lower-case name
  size_t primary = 0;              // where new files of the group go
  std::string twins;               // the folders last named in a warning
};

struct LocalState {
  std::string folder = "local";  // normalised, ends with '/', once SetLocalFolder named it
  bool named = false;             // SetLocalFolder gave a folder: the group paths are resolved
  GroupFolders groups[kTagGroupCount];
  FolderWatcher watcher;
  int polling = 0;  // inside a poll of the watcher: no folder may be added
};

LocalState& State() {
  static LocalState state;
  return state;
}

int RowIndex(const TagGroup* row) { return int(row - TagGroupTable); }

int CollectFolderName(const FileInfo*, const std::string&, const std::string& name, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(name);
  return 1;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Every existing folder under local whose path matches relative ("a/b")
// level by level without regard to case, in the walker's order. The first
// level comes from localFolders, the local folder's sub-folders.
std::vector<std::string> MatchGroupFolders(const std::string& local, const std::vector<std::string>& localFolders,
                                           const std::string& relative) {
  std::vector<std::string> found;
  size_t slash = relative.find('/');
  for (const std::string& name : localFolders)
    if (EqualNoCase(name, relative.substr(0, slash))) found.push_back(name);
  while (slash != std::string::npos && !found.empty()) {
    size_t start = slash + 1;
    slash = relative.find('/', start);
    std::string level = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::vector<std::string> deeper;
    for (const std::string& base : found) {
      std::vector<std::string> subFolders;
      WalkFolder(local + base, false, nullptr, CollectFolderName, &subFolders);
      for (const std::string& name : subFolders)
        if (EqualNoCase(name, level)) deeper.push_back(base + "/" + name);
    }
    found = std::move(deeper);
  }
  return found;
}

// Finds the folders of every group whatever their letter case: a folder
// not seen before is watched (its files are reported at the next poll),
// new files go into the lower-case folder when it exists, else into the
// first that does, and two folders of one group are named in a warning
// (once, until they change).
void RefreshGroupFolders() {
  LocalState& st = State();
  if (!st.named || st.polling) return;
  std::vector<std::string> localFolders;
  WalkFolder(st.folder, false, nullptr, CollectFolderName, &localFolders);
  for (int i = 0; i < kTagGroupCount; ++i) {
    GroupFolders& g = st.groups[i];
    TagGroup* row = &TagGroupTable[i];
    const std::string lower = GroupFolderName(row->code);
    if (g.paths.empty()) {
      g.paths.push_back(st.folder + lower);
      st.watcher.add(g.paths[0], row, true);
    }
    std::vector<std::string> found = MatchGroupFolders(st.folder, localFolders, lower);
    g.primary = 0;
    bool lowerFound = std::find(found.begin(), found.end(), lower) != found.end();
    std::string twins;
    for (const std::string& relative : found) {
      std::string path = st.folder + relative;
      auto at = std::find(g.paths.begin(), g.paths.end(), path);
      if (at == g.paths.end()) {
        at = g.paths.insert(g.paths.end(), path);
        st.watcher.add(path, row, true);
      }
      if (!lowerFound && g.primary == 0) g.primary = size_t(at - g.paths.begin());
      twins += (twins.empty() ? "'" : ", '") + path + "'";
    }
    if (found.size() < 2) {
      g.twins.clear();
    } else if (twins != g.twins) {
      g.twins = twins;
      LogToChannel(kLogWarning, "Codex",
                   "the folders %s of the '%s' group differ only in letter case: the tags of each are read, and new "
                   "tags are saved into '%s'.\n",
                   twins.c_str(), row->pluralName, g.paths[g.primary].c_str());
    }
  }
}

// The index of a watched folder among its group's folders.
uint16_t FolderIndexOf(const WatchedFolder* folder) {
  const auto* row = static_cast<const TagGroup*>(folder->userData);
  const std::vector<std::string>& paths = State().groups[RowIndex(row)].paths;
  auto at = std::find(paths.begin(), paths.end(), folder->path);
  return at == paths.end() ? 0 : uint16_t(at - paths.begin());
}

// True when source was registered from that file of that folder.
bool IsSourceOf(const LocalTagSource* source, uint16_t folderIndex, const std::string& name) {
  return source && source->folderIndex == folderIndex && source->fileName == name;
}

// The checks of ValidateTagFile after the header was read. A file of a
// known group in another group's folder is logged here; other refusals are
// described in *why for the caller.
bool AcceptHeader(const char* fileName, uint64_t fileSize, const TagGroup* folderGroup, TagHeader* out,
                  std::string* why) {
  if (!HasTagSignature(out)) {
    *why = "it has no tag signature";
    return false;
  }
  if (out->tagId == kNoTagId) {
    *why = "its tag id is -1";  // no tag can be found under id -1
    return false;
  }
  if (HasNameMarker(out)) SetTagHeaderName(out, fileName);
  uint32_t body = uint32_t(fileSize - kTagHeaderSize);  // the header was read, so the file holds 64 bytes
  if (out->size != body) out->size = body;
  if (!folderGroup || out->group == folderGroup->code) return true;
  if (FindTagGroup(out->group)) {
    LogToChannel(kLogWarning, "Codex", "'%s', a '%s' file, was found in the '%s' folder.\n", fileName,
                 TagGroupName(out->group), folderGroup->pluralName);
    why->clear();  // said already
  } else {
    char code[5] = {char(out->group >> 24), char(out->group >> 16), char(out->group >> 8), char(out->group), 0};
    for (int i = 0; i < 4; ++i)
      if (uint8_t(code[i]) < 0x20 || uint8_t(code[i]) > 0x7E) code[i] = '?';
    *why = std::string("its group '") + code + "' is not a known tag group";
  }
  return false;
}

// ValidateTagFile for a file the watcher just listed, with plain calls: the
// scan of a large local folder costs little more than reading the headers.
// A refused file is logged with the reason.
bool ReadWatchedHeader(WatchedFolder* folder, FolderEntry* entry, TagHeader* out) {
  const auto* group = static_cast<const TagGroup*>(folder->userData);
  std::string why;
  bool accepted = false;
  // Non-blocking, so that a named pipe dropped into the folder cannot stall
  // the poll; only regular files are read.
  struct stat st;
  int fd = OpenRegularFileStat(folder->dirFd, folder->dirFd >= 0 ? entry->name : folder->path + "/" + entry->name,
                               &st, &why);
  if (fd >= 0) {
    // The size comes from the entry; one that the watcher has not described
    // yet is described from the open file. A later change is reported again.
    bool described = entry->described ? !entry->tooLarge : FolderWatcher::Describe(entry, st);
    uint8_t raw[kTagHeaderSize];
    if (!described) {
      why = "it is 2 GiB or larger";
    } else if (entry->info.size < kTagHeaderSize || ::pread(fd, raw, sizeof raw, 0) != ssize_t(sizeof raw)) {
      why = "it is shorter than a tag header (" + std::to_string(entry->info.size) + " bytes)";
    } else if (!DecodeAnyTagHeader(out, raw)) {
      why = "it has no tag signature";
    } else {
      accepted = AcceptHeader(entry->name.c_str(), entry->info.size, group, out, &why);
    }
    ::close(fd);
  }
  if (!accepted && !why.empty())
    LogToChannel(kLogWarning, "Codex", "the tag file '%s/%s' was skipped: %s.\n", folder->path.c_str(),
                 entry->name.c_str(), why.c_str());
  return accepted;
}

}  // namespace

bool HasEnabledArchiveCopy(Tag* tag) {
  for (TagSource* s : tag->sources) {
    const Archive* archive = s->archive();
    if (s != tag->localSource && archive && archive->enabled) return true;
  }
  return false;
}

void DetachLocalSource(Tag* tag) {
  if (HasEnabledArchiveCopy(tag)) {
    DetachTagSourceQuietly(tag->localSource);
    NotifyCodexListeners(TagChanged, tag, nullptr);
  } else {
    NotifyCodexListeners(TagRemoved, tag, nullptr);
    if (tag->localSource) DetachTagSourceQuietly(tag->localSource);
  }
}

const std::string& GetLocalFolderPath() { return State().folder; }
FolderWatcher& LocalWatcher() { return State().watcher; }


std::string GroupFolderIn(const std::string& folder, uint32_t group) {
  LocalState& st = State();
  const TagGroup* row = FindTagGroup(group);
  if (row && st.named && folder == st.folder) {
    const GroupFolders& g = st.groups[RowIndex(row)];
    if (!g.paths.empty()) return g.paths[g.primary];
  }
  std::string out;
  LocalGroupFolder(&out, folder, group);
  return out;
}

std::string LocalSourcePath(const LocalTagSource* source) {
  LocalState& st = State();
  const TagGroup* row = FindTagGroup(source->localHeader.group);
  if (row && st.named) {
    const GroupFolders& g = st.groups[RowIndex(row)];
    if (source->folderIndex < g.paths.size()) return g.paths[source->folderIndex] + "/" + source->fileName;
  }
  std::string path;
  LocalTagPath(&source->localHeader, source->fileName.c_str(), &path);
  return path;
}

uint16_t LocalFolderIndexOfPath(uint32_t group, const std::string& folder) {
  const TagGroup* row = FindTagGroup(group);
  if (!row) return 0;
  const std::vector<std::string>& paths = State().groups[RowIndex(row)].paths;
  auto at = std::find(paths.begin(), paths.end(), folder);
  return at == paths.end() ? 0 : uint16_t(at - paths.begin());
}

void RefreshLocalGroupFolders() { RefreshGroupFolders(); }

std::string LocalGroupFolderFor(uint32_t group, const std::string& fileName) {
  if (const TagGroup* row = FindTagGroup(group); row && State().named)
    for (const std::string& path : State().groups[RowIndex(row)].paths)
      if (PathExists(path + "/" + fileName, 0)) return path;
  return GroupFolderIn(State().folder, group);
}

namespace {

// Polls the watcher; no folder may be added while it runs.
void PollWatcher() {
  struct Polling {
    Polling() { ++State().polling; }
    ~Polling() { --State().polling; }
  } polling;
  TagEventRun run;  // listeners may sort once when the poll ends
  State().watcher.poll(OnLocalFolderChange, nullptr);
}

}  // namespace

void SetLocalFolder(const std::string& path) {
  LocalState& st = State();
  std::string folder = path;
  NormalizeFolderPath(folder);
  DropLocalSources();
  ClearLocalWatcher();
  st.folder = folder;
  st.named = !folder.empty();
  RefreshGroupFolders();
  PollWatcher();
  ClearSourcesChanged();
}

void PollLocalFolder(int32_t force) {
  if (!force && !SourcesChanged()) return;
  // A group folder made meanwhile, in any letter case, is watched from now on.
  RefreshGroupFolders();
  PollWatcher();
  ClearSourcesChanged();
}

int DropLocalSources() {
  // Setting the local folder at start-up finds none: no walk of the index.
  if (LocalTagCount() == 0) return 1;
  // A tag with a local source always has an active source.
  std::vector<Tag*> tags;
  ListTags(&tags, true);
  for (Tag* tag : tags) {
    if (!tag->localSource) continue;
    if (tag->referenced()) return 0;
    DetachTagSource(tag->localSource);
  }
  return 1;
}

void ClearLocalWatcher() {
  LocalState& st = State();
  st.watcher.clear();
  for (GroupFolders& g : st.groups) g = GroupFolders();
}

void OnLocalFolderChange(FolderWatcher*, int32_t code, void*, WatchedFolder* folder, FolderEntry* entry) {
  if (!entry) return;
  if (IsReplaceTempName(entry->name)) {
    // One a save killed before its commit left goes; one in use stays.
    if (code == FileAdded) RemoveStaleReplaceTemp(folder->path + "/" + entry->name);
    return;
  }
  const auto* group = static_cast<const TagGroup*>(folder->userData);
  if (code == FileAdded) {
    RegisterLocalTagFile(folder, entry);
  } else if (code == FileRemoved) {
    UnregisterLocalTagFile(folder, entry);
  } else if (code == FileChanged) {
    Tag* tag = entry->hasUserValue ? FindTag(group->code, uint32_t(entry->userValue)) : nullptr;
    if (!tag) {
      RegisterLocalTagFile(folder, entry);
      return;
    }
    TagHeader header;
    if (!ReadWatchedHeader(folder, entry, &header)) {
      UnregisterLocalTagFile(folder, entry);
      return;
    }
    if (tag->localSource && tag->localSource->localHeader.tagId == header.tagId &&
        IsSourceOf(tag->localSource, FolderIndexOf(folder), entry->name)) {
      tag->localSource->localHeader = header;
      NotifyCodexListeners(TagChanged, tag, nullptr);
    } else {
      UnregisterLocalTagFile(folder, entry);
      RegisterLocalTagFile(folder, entry);
    }
  }
}

void RegisterLocalTagFile(WatchedFolder* folder, FolderEntry* entry) {
  TagHeader header;
  if (!ReadWatchedHeader(folder, entry, &header)) return;
  Tag* tag;
  const uint16_t folderIndex = FolderIndexOf(folder);
  if (TagSource* source = RegisterLocalSource(&header, entry->name, folderIndex)) {
    tag = source->owner;
  } else {
    // Either the Codex wrote this file itself and already registered it, or
    // it is a duplicate id (already logged).
    tag = FindTagAny(header.group, header.tagId);
    if (!tag || !IsSourceOf(tag->localSource, folderIndex, entry->name)) return;
  }
  entry->hasUserValue = true;
  entry->userValue = header.tagId;
  NotifyCodexListeners(HasEnabledArchiveCopy(tag) ? TagChanged : TagAdded, tag, nullptr);
}

void UnregisterLocalTagFile(WatchedFolder* folder, FolderEntry* entry) {
  if (!entry->hasUserValue) return;
  const auto* group = static_cast<const TagGroup*>(folder->userData);
  uint32_t tagId = uint32_t(entry->userValue);
  entry->hasUserValue = false;
  Tag* tag = FindTag(group->code, tagId);
  if (!tag || !tag->localSource) return;
  // Only the source registered from this very file goes.
  if (!IsSourceOf(tag->localSource, FolderIndexOf(folder), entry->name)) return;
  DetachLocalSource(tag);
}

TagSource* RegisterLocalSource(const TagHeader* header, const std::string& fileName, uint16_t folderIndex) {
  Tag* tag = GetOrCreateTag(header->group, header->tagId);
  if (!tag->localSource) {
    auto* source = MakeLocalTagSource();
    source->localHeader = *header;
    source->priority = kLocalSourcePriority;
    source->fileName = fileName;
    source->folderIndex = folderIndex;
    AttachTagSource(tag, source);
    return source;
  }
  const LocalTagSource* held = tag->localSource;
  if (held->folderIndex != folderIndex && FindTagGroup(header->group)) {
    // Folders of one group that differ in case: each file with its folder.
    const GroupFolders& g = State().groups[RowIndex(FindTagGroup(header->group))];
    std::string newPath = folderIndex < g.paths.size() ? g.paths[folderIndex] + "/" + fileName : fileName;
    LogToChannel(kLogWarning, "Codex",
                 "duplicate tagids detected: in the '%s' folder, '%s' and '%s' have the same tagids.\n",
                 TagGroupName(header->group), newPath.c_str(), LocalSourcePath(held).c_str());
  } else if (held->fileName != fileName) {
    LogToChannel(kLogWarning, "Codex",
                 "duplicate tagids detected: in the '%s' folder, '%s' and '%s' have the same tagids.\n",
                 TagGroupName(header->group), fileName.c_str(), held->fileName.c_str());
  }
  return nullptr;
}

bool ValidateTagFile(const char* fileName, FILE* stream, const TagGroup* folderGroup, TagHeader* out) {
  FileInfo info;
  if (!GetOpenFileInfo(&info, stream)) return false;
  if (ReadTagHeaders(out, stream, 1) == 0) return false;
  std::string why;
  return AcceptHeader(fileName, info.size, folderGroup, out, &why);
}

bool OpenWatchedTagFile(const TagGroup* folderGroup, const std::string& fileName, FILE** stream, TagHeader* out) {
  *stream = nullptr;
  if (!State().named || !folderGroup) return false;
  std::string path = GroupFolderIn(State().folder, folderGroup->code) + "/" + fileName;
  *stream = OpenRegularFile(path, nullptr);
  if (!*stream) return false;
  if (ValidateTagFile(fileName.c_str(), *stream, folderGroup, out)) return true;
  std::fclose(*stream);
  *stream = nullptr;
  return false;
}

// Opens path and validates it without a group test; the file's header goes
// to header.
static bool OpenLocalPath(const std::string& path, const std::string& name, TagHeader* header, FILE** stream) {
  if (*stream) {
    std::fclose(*stream);
    *stream = nullptr;
  }
  if (!State().named) return false;
  *stream = OpenRegularFile(path, nullptr);
  if (!*stream) return false;
  TagHeader fresh;
  if (ValidateTagFile(name.c_str(), *stream, nullptr, &fresh)) {
    *header = fresh;
    return true;
  }
  std::fclose(*stream);
  *stream = nullptr;
  return false;
}

bool OpenLocalTagFile(TagHeader* header, const char* fileName, FILE** stream) {
  std::string path;
  LocalTagPath(header, fileName, &path);
  return OpenLocalPath(path, fileName ? fileName : TagHeaderName(*header), header, stream);
}

bool OpenLocalSourceFile(const LocalTagSource* source, TagHeader* header, FILE** stream) {
  return OpenLocalPath(LocalSourcePath(source), source->fileName, header, stream);
}

void LocalTagPath(const TagHeader* header, const char* fileName, std::string* out) {
  std::string name = fileName ? fileName : TagHeaderName(*header);
  *out = GroupFolderIn(State().folder, header->group) + "/" + name;
}

bool LocalTagFileExists(uint32_t group, const char* name) {
  if (!FindTagGroup(group) || !State().named) return false;
  TagHeader h;
  std::memset(&h, 0, sizeof h);
  SanitizeTagName(&h, name);
  return PathExists(GroupFolderIn(State().folder, group) + "/" + h.name, 0);
}

void SanitizeTagName(TagHeader* header, const char* name) {
  char* field = header->name;
  std::memset(field, 0, sizeof header->name);
  CopyStringLimited(field, name ? name : "", sizeof header->name);
  size_t len = std::strlen(field);
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = uint8_t(field[i]);
    if (std::strchr("\\/|\"<>*?:", c) || c < 0x20 || c == 0x7F) field[i] = '_';
  }
  while (len > 1 && (field[len - 1] == '.' || field[len - 1] == ' ')) field[--len] = 0;
  // A name must never climb out of its folder.
  if (len >= 2 && field[0] == '.' && field[1] == '.') field[0] = field[1] = '_';
}
