#include "codex/TagOperations.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "codex/TagReader.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/RegularFile.h"
#include "core/Log.h"
#include "core/StringUtil.h"

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse by itself.
  if (PathExists(to, 2)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Drops a local source whose file is gone when no poll could see it go (the
// file was written and removed between two polls).
void DropVanishedLocalSource(uint32_t group, uint32_t tagId, const std::string& fileName) {
  Tag* tag = FindTagAny(group, tagId);
  if (!tag || !tag->localSource || tag->localSource->fileName != fileName) return;
  if (PathExists(LocalSourcePath(tag->localSource), 2)) return;
  DetachLocalSource(tag);
  ClearSourcesChanged();
}

// The stamp of the regular file at path; empty when there is none.
EntryStamp StampOfFile(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return EntryStamp{};
  return FolderWatcher::StampOf(st);
}

}  // namespace

// ---------------------------------------------------------------- reading

OpResult OpenTagSource(FILE** out, Tag* tag, TagSource* source, TagHeader* header) {
  *out = nullptr;
  if (!tag || !source || source->owner != tag) return OpResult::Failed(std::string());
  CloseTag(tag);
  if (header) *header = source->header();
  if (source == tag->localSource) {
    TagHeader fresh = tag->localSource->localHeader;
    FILE* stream = nullptr;
    if (!OpenLocalSourceFile(tag->localSource, &fresh, &stream)) {
      LogToChannel(kLogInfo, "Codex", "couldn't open local file '%s' for reading\n",
                   tag->localSource->fileName.c_str());
      return OpResult::Failed("'" + LocalSourcePath(tag->localSource) +
                              "': it cannot be opened or is no longer a tag file");
    }
    tag->localSource->localHeader = fresh;
    if (header) *header = fresh;
    tag->readFile = stream;
    ++tag->readOpens;
  } else if (source->archive()) {
    // The archive may have gone (or been replaced) since it was loaded.
    const std::string& path = source->archive()->path;
    std::string why;
    FILE* stream = OpenRegularFile(path, &why);
    if (!stream) return OpResult::Failed("'" + path + "': " + why);
    if (std::fseek(stream, long(source->dataOffset), SEEK_SET) != 0) {
      const std::string reason = std::strerror(errno);
      std::fclose(stream);
      return OpResult::Failed("'" + path + "': it cannot be positioned at the tag's data (" + reason + ")");
    }
    tag->readFile = stream;
    ++tag->readOpens;
  }
  *out = tag->readFile;
  return *out ? OpResult::Done() : OpResult::Failed(std::string());
}

OpResult OpenTag(FILE** out, Tag* tag, TagHeader* header) {
  *out = nullptr;
  TagSource* source = ActiveSource(tag);
  return source ? OpenTagSource(out, tag, source, header) : OpResult::Failed(std::string());
}

EntryStamp TagReadStamp(Tag* tag) {
  struct stat st;
  if (!tag || !tag->readFile || !tag->localSource || tag->localSource != ActiveSource(tag) ||
      fstat(fileno(tag->readFile), &st) != 0 || !S_ISREG(st.st_mode))
    return EntryStamp{};
  return FolderWatcher::StampOf(st);
}

EntryStamp TagLocalFileStamp(Tag* tag) {
  if (!tag || !tag->localSource) return EntryStamp{};
  std::string path;
  LocalTagPath(&tag->localSource->localHeader, tag->localSource->fileName.c_str(), &path);
  return StampOfFile(path);
}

EntryStamp TagWriteTargetStamp(Tag* tag) {
  if (!tag || !tag->write().stream()) return EntryStamp{};
  return StampOfFile(tag->write().target());
}

int CloseTag(Tag* tag) {
  if (tag && tag->readFile) {
    std::fclose(tag->readFile);
    tag->readFile = nullptr;
  }
  return 0;
}

// ---------------------------------------------------------------- writing

void MakeNewLocalHeader(TagHeader* header, const Tag* tag) {
  header->identifier = 0xFFFF;
  header->type = 0;
  header->group = tag->group;
  header->tagId = tag->tagId;
  header->dataOffset = kTagHeaderSize;
  header->size = 0;
  header->foundationIndex = 0xFF;
  header->ownerIndex = 0xFF;
  header->signature = kTagSignature;
}

std::string SafeFileName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    unsigned char u = uint8_t(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') c = '_';
  }
  if (safe.size() >= 2 && safe[0] == '.' && safe[1] == '.') safe[0] = safe[1] = '_';
  if (safe.empty() || safe == ".") return std::string();
  return safe;
}

// Logs why the tag file at path could not be begun, the reason last.
static void LogBeginFailure(const std::string& path, const std::string& reason) {
  LogToChannel(kLogInfo, "Codex", "couldn't open tag file '%s' for writing: %s\n", path.c_str(), reason.c_str());
}

// Begins the replacement of groupFolder + '/' + name and writes the header.
// In the local folder, a group folder that is not there any more is looked
// for again in any letter case (one made or renamed since the last poll), so
// that the save goes into the folder of the group that exists now; a group
// folder still missing is made.
static OpResult BeginTagFile(const std::string& folder, Tag* tag, TagHeader* header, std::string groupFolder,
                             const std::string& name) {
  tag->writeName() = name;
  bool begun = tag->write().begin(groupFolder + "/" + name);
  if (!begun && !PathExists(groupFolder, 1) && folder == GetLocalFolderPath()) {
    RefreshLocalGroupFolders();
    std::string found = LocalGroupFolderFor(header->group, name);
    if (found != groupFolder) {
      groupFolder = found;  // a folder of another case, or else the lower-case name to make
      begun = tag->write().begin(groupFolder + "/" + name);
    }
  }
  if (!begun && !PathExists(groupFolder, 1)) {
    // The folders are made only when missing (a missing parent, as for
    // "quicktime/mp3", is made too).
    if (MakeFolders(folder, true) && MakeFolders(groupFolder, true)) {
      begun = tag->write().begin(groupFolder + "/" + name);
    } else {
      // The folder that could not be made says why, not the missing file.
      const std::string reason = std::strerror(errno);
      LogBeginFailure(groupFolder + "/" + name, "its folder '" + groupFolder + "' cannot be made: " + reason);
      return OpResult::Failed("'" + groupFolder + "': " + reason);
    }
  }
  if (begun && WriteTagHeaders(header, tag->write().stream(), 1) == 0) {
    tag->write().fail("the header could not be written");
    tag->write().abandon();
    begun = false;
  }
  if (!begun) {
    LogBeginFailure(tag->write().target(), tag->write().reason());
    return OpResult::Failed(tag->write().error());
  }
  return OpResult::Done();
}

OpResult CreateLocalTagFile(const std::string& folder, Tag* tag, TagHeader* header, const char* fileName) {
  tag->write().abandon();
  // No local folder yet: never write into the working folder.
  if (folder.empty()) return OpResult::Failed("no local folder is set");
  std::string name = fileName ? std::string(fileName) : TagHeaderName(*header);
  std::string safe = SafeFileName(name);
  tag->writeName() = safe;
  if (safe.empty()) {
    LogBeginFailure(name, "not a usable file name");
    return OpResult::Failed("'" + name + "': not a usable file name");
  }
  return BeginTagFile(folder, tag, header, GroupFolderIn(folder, header->group), safe);
}

OpResult FinishLocalTagFile(Tag* tag, bool written) {
  OpResult done = OpResult::Failed("no tag write was begun");
  if (tag->write().stream()) {
    // A copy that stopped at a failed write fails for the system's reason.
    if (!written) tag->write().fail("the tag's data could not be written");
    done = tag->write().commit() ? OpResult::Done() : OpResult::Failed(tag->write().error());
    tag->write().abandon();
  }
  tag->writeName().clear();
  return done;
}

OpResult OpenTagForWriting(FILE** out, Tag* tag, TagHeader* header, const char* fileName) {
  *out = nullptr;
  MakeNewLocalHeader(header, tag);
  // A tag that takes over an earlier one's file under another name.
  std::string takeOver;
  if (!fileName && tag->extra) takeOver = std::move(tag->extra->overwriteName);
  if (!takeOver.empty()) fileName = takeOver.c_str();
  OpResult begun = OpResult::Done();
  if (!fileName && tag->localSource && !GetLocalFolderPath().empty()) {
    // The tag's own file is replaced where it is, under its own name:
    // whatever that name holds, it was found in the folder, so it is safe.
    tag->write().abandon();
    std::string path = LocalSourcePath(tag->localSource);
    begun = BeginTagFile(GetLocalFolderPath(), tag, header, path.substr(0, path.rfind('/')),
                         tag->localSource->fileName);
  } else {
    std::string name = fileName ? fileName : TagHeaderName(*header);
    begun = CreateLocalTagFile(GetLocalFolderPath(), tag, header, name.c_str());
  }
  if (!begun) {
    // The previous file stays; only a tag that nothing holds is forgotten.
    if (tag->sources.empty() && !tag->referenced()) FreeTag(tag);
    return begun;
  }
  *out = tag->write().stream();
  return begun;
}

// Fixes the header of a written tag file (its size, its name, the writer's
// user and version). A failure marks the replacement, which then refuses
// to commit; false then.
static bool FixWrittenHeader(Tag* tag, const TagHeader* writerHeader, bool ok, TagHeader* header) {
  FILE* stream = tag->write().stream();
  if (!ok) {
    tag->write().fail("the tag's data could not be written");
  } else if (std::fseek(stream, 0, SEEK_END) == 0) {
    long length = std::ftell(stream);
    if (length < long(kTagHeaderSize) || uint64_t(length) - kTagHeaderSize > 0xFFFFFFFFull) {
      tag->write().fail("the tag is too large");
    } else {
      std::rewind(stream);
      if (ReadTagHeaders(header, stream, 1) != 0 && HasTagSignature(header)) {
        if (HasNameMarker(header)) SetTagHeaderName(header, tag->writeName().c_str());
        header->size = uint32_t(length - long(kTagHeaderSize));
        if (writerHeader) {
          header->user = writerHeader->user;
          header->version = writerHeader->version;
        }
        if (std::fseek(stream, 0, SEEK_SET) != 0 || WriteTagHeaders(header, stream, 1) == 0)
          tag->write().fail("the header could not be written");
        else
          return true;
      } else {
        tag->write().fail("the header could not be read back");
      }
    }
  } else {
    tag->write().fail("the tag's length could not be found");
  }
  return false;
}

OpResult FinishTagWrite(Tag* tag, const TagHeader* writerHeader, bool ok) {
  if (!tag->write().stream()) return OpResult::Failed("no tag write was begun");
  TagHeader header;
  bool done = FixWrittenHeader(tag, writerHeader, ok, &header);
  // Every byte goes to the disk now: a full disk shows here, before any of
  // the tags written together is committed.
  if (done && !tag->write().prepare()) done = false;
  return done ? OpResult::Done() : OpResult::Failed(tag->write().error());
}

OpResult CommitTagWrite(Tag* tag, const TagHeader* writerHeader, bool ok) {
  if (!tag->write().stream()) return OpResult::Failed("no tag write was begun");
  TagHeader header;
  bool committed = false;
  std::string error;
  FixWrittenHeader(tag, writerHeader, ok, &header);
  std::string path = tag->write().target();
  const std::string groupFolder = path.substr(0, path.rfind('/'));
  // The commit refuses a replacement that a failure above marked.
  if (tag->write().commit()) {
    committed = true;
    if (LocalTagSource* local = tag->localSource) {
      // Written elsewhere than the tag's file (into its group folder of
      // another letter case, or under the name of a tag it took over): the
      // new file is the tag's source now, and a file under another name
      // that it took over goes.
      const std::string previous = LocalSourcePath(local);
      if (previous != path) {
        const bool otherName = local->fileName != tag->writeName();
        local->fileName = tag->writeName();
        local->folderIndex = LocalFolderIndexOfPath(header.group, groupFolder);
        if (otherName && std::remove(previous.c_str()) != 0 && errno != ENOENT)
          LogToChannel(kLogInfo, "Codex", "couldn't remove tag file '%s': %s\n", previous.c_str(),
                       std::strerror(errno));
      }
      local->localHeader = header;
    } else if (!RegisterLocalSource(&header, tag->writeName(), LocalFolderIndexOfPath(header.group, groupFolder))) {
      committed = false;  // cannot happen: the tag has no local file
    }
  } else {
    error = tag->write().error();
  }
  tag->write().abandon();
  tag->writeName().clear();
  SetSourcesChanged();
  if (!committed) {
    if (ok) LogToChannel(kLogInfo, "Codex", "couldn't write tag file %s\n", error.c_str());
    if (tag->sources.empty() && !tag->referenced()) FreeTag(tag);
  }
  return committed ? OpResult::Done() : OpResult::Failed(error);
}

uint32_t CopyBytes(FILE* to, FILE* from, uint32_t count) {
  if (count == 0 || !to || !from) return 0;
  std::vector<uint8_t> buffer(count < kCopyChunk ? count : kCopyChunk);
  uint32_t left = count;
  while (left > 0) {
    size_t n = left < buffer.size() ? left : buffer.size();
    if (std::fread(buffer.data(), 1, n, from) != n) return 0;
    if (std::fwrite(buffer.data(), 1, n, to) != n) return 0;
    left -= uint32_t(n);
  }
  return count;
}

// ---------------------------------------------------------------- managing

uint32_t TagIdFromName(const char* name) {
  char id[4] = {' ', ' ', ' ', ' '};
  static const char* const kDelimiters = " \t\n()[]{}?!:;-";
  std::vector<std::string> words;
  std::string current;
  for (const char* p = name; ; ++p) {
    if (*p == 0 || std::strchr(kDelimiters, *p)) {
      if (!current.empty()) words.push_back(current);
      current.clear();
      if (*p == 0) break;
    } else {
      current += *p;
    }
  }
  if (words.size() > 0)
    for (size_t i = 0; i < 4 && i < words[0].size(); ++i) id[i] = words[0][i];
  if (words.size() > 1)
    for (size_t i = 0; i < 2 && i < words[1].size(); ++i) id[2 + i] = words[1][i];
  if (words.size() > 2) id[3] = words[2][0];
  return (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) | (uint32_t(uint8_t(id[2])) << 8) |
         uint8_t(id[3]);
}

// An id is taken by a tag with a source, and by an unsaved new tag that
// something already holds.
static bool TagIdTaken(uint32_t group, uint32_t tagId) {
  Tag* tag = FindTagAny(group, tagId);
  return tag && (TagHasSource(tag) || tag->referenced());
}

// A tag whose local file a new tag may replace: one that has the file and
// that nothing holds open.
static bool CanBeOverwritten(const Tag* tag) { return tag && tag->localSource && !tag->referenced(); }

Tag* CreateTag(uint32_t group, uint32_t tagId, const char* name, TagHeader* out, bool allowOverwrite,
               std::string* why) {
  TagHeader header;
  std::memset(&header, 0, sizeof header);
  SanitizeTagName(&header, name);
  header.group = group;
  header.version = 1;
  header.ownerIndex = 0xFF;
  header.signature = kTagSignature;
  const char* reason = nullptr;
  uint32_t id = tagId;
  if (tagId == kNoTagId) {
    id = TagIdFromName(header.name);
    while (id != kNoTagId && TagIdTaken(group, id)) ++id;
    if (id == kNoTagId) reason = "No free tagid is left";
  } else if (Tag* held = FindTagAny(group, id); held && !TagHasSource(held) && held->referenced()) {
    reason = "A file with the same tagid already exists";
  }
  // Overwriting removes nothing here: the new tag's write replaces the
  // earlier file (through a temporary file renamed over it), so a write
  // that fails leaves the earlier tag as it was.
  if (!reason) {
    if (Tag* existing = FindTag(group, id)) {
      if (!allowOverwrite)
        reason = "A file with the same tagid already exists";
      else if (!CanBeOverwritten(existing))
        reason = "An existing file could not be overwritten";
    }
  }
  if (!reason) {
    TagHeader onDisk = header;
    FILE* stream = nullptr;
    if (OpenLocalTagFile(&onDisk, header.name, &stream)) {
      std::fclose(stream);
      std::string path;
      LocalTagPath(&onDisk, header.name, &path);
      Tag* other = FindTag(onDisk.group, onDisk.tagId);
      if (!allowOverwrite)
        reason = "A file with the same name already exists";
      else if (!CanBeOverwritten(other) || LocalSourcePath(other->localSource) != path)
        reason = "An existing file could not be overwritten";
      else
        id = onDisk.tagId;
    }
  }
  if (reason) {
    LogToChannel(kLogError, "Codex", "CreateTag(name='%s', tagid='%s', type='%s', allow_overwrite='%s') failed because '%s'.\n",
                 name ? name : "", FourCCToText(tagId).c_str(), TagGroupName(group), allowOverwrite ? "True" : "False",
                 reason);
    if (why) *why = reason;
    return nullptr;
  }
  header.tagId = id;
  Tag* tag = GetOrCreateTag(group, id);
  // An earlier tag of this id whose file has another name: the new tag's
  // file takes the new name, and the earlier file goes once it is written.
  const std::string fileName = SafeFileName(header.name);
  if (tag->localSource && tag->localSource->fileName != fileName) tag->more().overwriteName = fileName;
  if (out) *out = header;
  return tag;
}

bool DeleteTag(Tag* tag) {
  if (!tag || tag->referenced()) return false;
  if (tag->localSource) {
    uint32_t group = tag->group, tagId = tag->tagId;
    std::string fileName = tag->localSource->fileName;
    std::string path = LocalSourcePath(tag->localSource);
    bool removed = std::remove(path.c_str()) == 0;
    if (!removed) LogToChannel(kLogInfo, "Codex", "couldn't remove tag file '%s'\n", path.c_str());
    SetSourcesChanged();
    PollLocalFolder(1);  // drops the local source and tells the listeners; may free the tag
    if (removed) DropVanishedLocalSource(group, tagId, fileName);
    return removed;
  }
  if (tag->sources.empty()) FreeTag(tag);
  if (SourcesChanged()) PollLocalFolder(1);
  return false;
}

static std::string CutName(const std::string& base, size_t room) { return base.substr(0, room); }

Tag* DuplicateTag(Tag* tag, const char* name) {
  TagHeader source;
  GetTagHeader(tag, &source);
  std::string base = name ? std::string(name) : TagHeaderName(source);
  Tag* copy = nullptr;
  TagHeader header;
  for (int attempt = 0; attempt <= 100 && !copy; ++attempt) {
    // The base is shortened so that the suffix always fits in 31 characters.
    std::string candidate;
    if (attempt == 0) {
      candidate = name ? CutName(base, 31) : CutName(base, 31 - 5) + " copy";
    } else {
      std::string suffix = " copy " + std::to_string(attempt);
      candidate = CutName(base, 31 - suffix.size()) + suffix;
    }
    copy = CreateTag(source.group, kNoTagId, candidate.c_str(), &header, false);
  }
  if (!copy) return nullptr;
  MakeNewLocalHeader(&header, copy);
  if (!CreateLocalTagFile(GetLocalFolderPath(), copy, &header, header.name)) {
    DeleteTag(copy);
    return nullptr;
  }
  TagHeader read = source;
  uint32_t copied = 0;
  {
    TagReader in(tag, &read);
    if (in.isOpen()) copied = CopyBytes(copy->write().stream(), in.stream(), read.size);
  }
  return CommitTagWrite(copy, &read, copied != 0) ? copy : nullptr;
}

bool CopyTagToLocal(Tag* tag) {
  if (!TagHasSource(tag) || tag->localSource) return false;
  TagHeader read;
  TagReader in(tag, &read);
  if (!in.isOpen()) return false;
  TagHeader header = read;
  MakeNewLocalHeader(&header, tag);
  if (!CreateLocalTagFile(GetLocalFolderPath(), tag, &header, nullptr)) return false;
  uint32_t copied = CopyBytes(tag->write().stream(), in.stream(), read.size);
  in.close();
  return CommitTagWrite(tag, nullptr, copied != 0).done();
}

Tag* ChangeTagInfo(Tag* tag, uint32_t newTagId, const char* newName) {
  if (newTagId == kNoTagId && !newName) return tag;
  if (!tag->localSource) {
    Tag* copy = DuplicateTag(tag, nullptr);
    PollLocalFolder(1);
    if (!copy || !copy->localSource) return nullptr;
    tag = copy;
  }
  LocalTagSource* local = tag->localSource;
  TagHeader header = local->localHeader;
  const bool keepsId = newTagId == kNoTagId || newTagId == header.tagId;
  std::string path = LocalSourcePath(local);
  if (newName) {
    SanitizeTagName(&header, newName);
    // Renamed inside the folder the file lies in.
    std::string newPath = path.substr(0, path.rfind('/')) + "/" + header.name;
    if (newPath != path) {
      if (!RenameNoReplace(path, newPath)) {
        LogToChannel(kLogInfo, "Codex", "ChangeTagInfo: rename('%s','%s') failed.\n", path.c_str(), newPath.c_str());
        return nullptr;
      }
      path = newPath;
    }
    // A renamed file that keeps its id stays this tag's source. One that
    // gets a new id must leave this tag when the poll sees the old name go,
    // which finds the source by its old file name.
    if (keepsId) local->fileName = header.name;
  }
  if (newTagId != kNoTagId) header.tagId = newTagId;
  header.signature = kTagSignature;  // an old-layout file is rewritten in the current layout
  FILE* stream = std::fopen(path.c_str(), "rb+");
  bool ok = stream && std::fseek(stream, 0, SEEK_SET) == 0 && WriteTagHeaders(&header, stream, 1) != 0;
  if (stream && std::fclose(stream) != 0) ok = false;
  if (!ok) {
    LogToChannel(kLogInfo, "Codex", "ChangeTagInfo: header update failed on '%s'.\n", path.c_str());
    return nullptr;
  }
  // A source that stays with this tag takes the header just written: the
  // poll recognises the file by its name and would keep the old one.
  if (keepsId) local->localHeader = header;
  SetSourcesChanged();
  PollLocalFolder(1);
  Tag* result = FindTag(header.group, header.tagId);
  if (!result)
    LogToChannel(kLogInfo, "Codex", "ChangeTagInfo: FindTag('%s', '%s') failed '%s'.\n", FourCCToText(header.group).c_str(),
                 FourCCToText(header.tagId).c_str(), path.c_str());
  return result;
}
