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
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "core/StringUtil.h"


namespace {

struct LocalState {
  std::string folder = "local";  // normalised, ends with '/', once SetLocalFolder named it
  bool named = false;             // SetLocalFolder gave a folder: the group paths are resolved
  std::string groupPaths[kTagGroupCount];  // resolved, without trailing '/'
  FolderWatcher watcher;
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

// Finds the group folder without regard to case: its first level among the
// local folder's sub-folders (listed once for all groups: an exact match
// first, else the first in walker order), deeper levels with
// FindFolderNoCase. A level that does not exist keeps its lower-case name.
std::string ResolveGroupFolder(const std::string& local, const std::vector<std::string>& localFolders,
                               const std::string& relative) {
  size_t slash = relative.find('/');
  std::string first = relative.substr(0, slash);
  std::string chosen = first;
  if (std::find(localFolders.begin(), localFolders.end(), first) == localFolders.end()) {
    for (const std::string& name : localFolders)
      if (EqualNoCase(name, first)) {
        chosen = name;
        break;
      }
  }
  std::string base = local + chosen;
  while (slash != std::string::npos) {
    size_t start = slash + 1;
    slash = relative.find('/', start);
    std::string level = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    base += "/" + FindFolderNoCase(base + "/", level);
  }
  return base;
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
    LogToChannel(1, "Codex", "'%s', a '%s' file, was found in the '%s' folder.\n", fileName, TagGroupName(out->group),
                 folderGroup->pluralName);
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
    bool described = entry->described || FolderWatcher::Describe(entry, st);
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
    LogToChannel(1, "Codex", "the tag file '%s/%s' was skipped: %s.\n", folder->path.c_str(), entry->name.c_str(),
                 why.c_str());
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
  if (row && st.named && folder == st.folder) return st.groupPaths[RowIndex(row)];
  std::string out;
  LocalGroupFolder(&out, folder, group);
  return out;
}

void SetLocalFolder(const std::string& path) {
  LocalState& st = State();
  std::string folder = path;
  NormalizeFolderPath(folder);
  DropLocalSources();
  st.watcher.clear();
  st.folder = folder;
  st.named = !folder.empty();
  std::vector<std::string> localFolders;
  if (!folder.empty()) WalkFolder(folder, false, nullptr, CollectFolderName, &localFolders);
  for (int i = 0; i < kTagGroupCount; ++i) {
    st.groupPaths[i] =
        folder.empty() ? std::string() : ResolveGroupFolder(folder, localFolders, GroupFolderName(TagGroupTable[i].code));
    st.watcher.add(st.groupPaths[i], &TagGroupTable[i], true);
  }
  st.watcher.poll(OnLocalFolderChange, nullptr);
  ClearSourcesChanged();
}

void PollLocalFolder(int32_t force) {
  if (!force && !SourcesChanged()) return;
  State().watcher.poll(OnLocalFolderChange, nullptr);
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

void ClearLocalWatcher() { State().watcher.clear(); }

// Removes the temporary file of a save whose process no longer runs (it was
// killed before its commit). A save of a running process is left alone.
static void RemoveStaleSaveTemp(WatchedFolder* folder, FolderEntry* entry) {
  if (!IsStaleReplaceTemp(entry->name)) return;
  std::remove((folder->path + "/" + entry->name).c_str());
}

void OnLocalFolderChange(FolderWatcher*, int32_t code, void*, WatchedFolder* folder, FolderEntry* entry) {
  if (!entry) return;
  if (IsSaveTempName(entry->name)) {
    if (code == FileAdded) RemoveStaleSaveTemp(folder, entry);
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
        tag->localSource->fileName == entry->name) {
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
  if (TagSource* source = RegisterLocalSource(&header, entry->name)) {
    tag = source->owner;
  } else {
    // Either the Codex wrote this file itself and already registered it, or
    // it is a duplicate id (already logged).
    tag = FindTagAny(header.group, header.tagId);
    if (!tag || !tag->localSource || tag->localSource->fileName != entry->name) return;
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
  if (tag->localSource->fileName != entry->name) return;
  DetachLocalSource(tag);
}

TagSource* RegisterLocalSource(const TagHeader* header, const std::string& fileName) {
  Tag* tag = GetOrCreateTag(header->group, header->tagId);
  if (!tag->localSource) {
    auto* source = MakeLocalTagSource();
    source->localHeader = *header;
    source->priority = kLocalSourcePriority;
    source->fileName = fileName;
    AttachTagSource(tag, source);
    return source;
  }
  if (tag->localSource->fileName != fileName)
    LogToChannel(1, "Codex", "duplicate tagids detected: in the '%s' folder, '%s' and '%s' have the same tagids.\n",
                 TagGroupName(header->group), fileName.c_str(), tag->localSource->fileName.c_str());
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
  std::string path = State().groupPaths[RowIndex(folderGroup)] + "/" + fileName;
  *stream = OpenRegularFile(path, nullptr);
  if (!*stream) return false;
  if (ValidateTagFile(fileName.c_str(), *stream, folderGroup, out)) return true;
  std::fclose(*stream);
  *stream = nullptr;
  return false;
}

bool OpenLocalTagFile(TagHeader* header, const char* fileName, FILE** stream) {
  if (*stream) {
    std::fclose(*stream);
    *stream = nullptr;
  }
  if (!State().named) return false;
  std::string path;
  LocalTagPath(header, fileName, &path);
  std::string name = fileName ? fileName : TagHeaderName(*header);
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
