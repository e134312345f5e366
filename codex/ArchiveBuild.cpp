#include "codex/ArchiveBuild.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "codex/TagReader.h"
#include "core/FileReplacement.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/RegularFile.h"
#include "core/GameFolder.h"
#include "core/Log.h"

namespace {

constexpr uint64_t kMaxArchiveSize = 0xFFFFFFFFull;
constexpr size_t kMaxArchiveEntries = 0xFFFF;
OpResult BuildFailed(const std::string& reason) { return OpResult::Failed(reason); }

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = real;
  std::free(real);
  return out;
}

// A link that cannot be followed, in the replacement's words.
std::string BrokenLink(int code) {
  if (code == ENOENT || code == ENOTDIR) return "a symbolic link to nothing";
  if (code == ELOOP) return "a symbolic link in a loop";
  return std::string("a symbolic link that cannot be followed (") + std::strerror(code) + ")";
}

// Why a file written at path (which need not exist yet) would not land
// inside root, a real path; empty when it lands there: the deepest part of
// path that exists, followed through any links, is root or lies under it.
std::string LeavesFolder(const std::string& path, const std::string& root, const std::string& folder) {
  std::string existing = path;
  struct stat st;
  while (lstat(existing.c_str(), &st) != 0) {
    // A file where a folder of the path should be: nothing can be written
    // there, and the write says so.
    if (errno == ENOTDIR) return "";
    if (errno != ENOENT) return "'" + path + "' leads through " + BrokenLink(errno);
    size_t slash = existing.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : existing.rfind('/', slash);
    if (slash == std::string::npos || slash == 0) return "'" + path + "' leads out of '" + folder + "'";
    existing.resize(slash);
  }
  std::string real = RealPath(existing);
  if (real.empty()) {
    const std::string link = BrokenLink(errno);
    return existing == path ? "'" + path + "': it is " + link : "'" + path + "' leads through " + link;
  }
  if (root == "/" || real == root ||
      (real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/'))
    return "";
  return "'" + path + "' leads out of '" + folder + "' through a link";
}

}  // namespace

void SortTagsForArchive(std::vector<Tag*>* tags) {
  std::vector<std::pair<TagHeader, Tag*>> keyed;
  keyed.reserve(tags->size());
  for (Tag* t : *tags) {
    TagHeader h;
    GetTagHeader(t, &h);
    keyed.emplace_back(h, t);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first.group != b.first.group) return a.first.group < b.first.group;
    int c = std::strncmp(a.first.name, b.first.name, sizeof a.first.name);
    // strncmp compares as unsigned char
    if (c != 0) return c < 0;
    return a.first.tagId < b.first.tagId;
  });
  for (size_t i = 0; i < keyed.size(); ++i) (*tags)[i] = keyed[i].second;
}

// Writes the archive into stream; false on any failure, with *why set when
// a tag could not be read.
static bool WriteArchiveBody(FILE* stream, std::vector<Tag*>& tags, const ArchiveHeader& base, std::string* why) {
  std::vector<ArchiveMeshRecord> meshes;
  for (Tag* t : tags) {
    TagHeader h;
    GetTagHeader(t, &h);
    if (h.group != MakeFourCC("mesh")) continue;
    meshes.push_back(ArchiveMeshRecordOf(h));
  }
  if (meshes.size() > kMaxArchiveEntries) return false;
  uint64_t tableStart = kArchiveHeaderSize + uint64_t(kArchiveMeshRecordSize) * meshes.size();
  uint64_t bodyPos = tableStart + uint64_t(kTagHeaderSize) * tags.size();
  if (bodyPos > kMaxArchiveSize) return false;
  if (std::fseek(stream, long(kArchiveHeaderSize), SEEK_SET) != 0) return false;
  if (!meshes.empty() && WriteArchiveMeshRecords(meshes.data(), stream, uint32_t(meshes.size())) == 0) return false;

  std::vector<TagHeader> rows(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    Tag* tag = tags[i];
    TagReader in(tag, &rows[i]);
    if (!in.isOpen()) {
      *why = "a tag cannot be read: " + in.error();
      return false;
    }
    if (bodyPos + rows[i].size > kMaxArchiveSize) return false;
    rows[i].dataOffset = uint32_t(bodyPos);
    rows[i].signature = kTagSignature;  // an old-layout tag is packed in the current layout
    // A header-only tag packs as an entry of no bytes.
    bool ok = std::fseek(stream, long(bodyPos), SEEK_SET) == 0 &&
              (rows[i].size == 0 || CopyBytes(stream, in.stream(), rows[i].size) != 0);
    in.close();
    if (!ok) return false;
    bodyPos += rows[i].size;
  }
  if (!rows.empty() && (std::fseek(stream, long(tableStart), SEEK_SET) != 0 ||
                        WriteTagHeaders(rows.data(), stream, uint32_t(rows.size())) == 0))
    return false;

  ArchiveHeader header = base;
  header.meshCount = uint16_t(meshes.size());
  header.entryCount = uint16_t(tags.size());
  header.totalSize = uint32_t(bodyPos);
  return std::fseek(stream, 0, SEEK_SET) == 0 && WriteArchiveHeader(&header, stream) != 0 &&
         std::fflush(stream) == 0;
}

OpResult BuildArchive(std::vector<Tag*>* tags, uint16_t type, const char* name, const char* url, uint16_t version,
                      uint32_t checksum) {
  std::string plugins = GetPluginsFolder();
  std::string fileName = SafeFileName(name ? name : "");
  if (fileName.empty()) return BuildFailed(std::string("'") + (name ? name : "") + "': not a usable file name");
  if (!MakeFolder(plugins)) return BuildFailed("'" + plugins + "': " + std::strerror(errno));
  std::string path = plugins + fileName;
  if (tags->size() > kMaxArchiveEntries) return BuildFailed("more than 65535 tags");
  for (Tag* t : *tags)
    if (!TagHasSource(t)) return BuildFailed("a tag has no data");
  // A loaded archive of that path must be able to go before anything is written.
  Archive* previous = FindLoadedArchive(path.c_str());
  if (previous && ArchiveInUse(previous)) return BuildFailed("'" + path + "': the archive is in use");

  SortTagsForArchive(tags);
  ArchiveHeader base;
  std::memset(&base, 0, sizeof base);
  base.type = type;
  base.version = version;
  std::strncpy(base.name, name ? name : "", 31);
  std::strncpy(base.url, url ? url : "", 63);
  base.checksum = checksum;
  base.signature = kArchiveSignature;

  FileReplacement replacement;
  if (!replacement.begin(path)) return BuildFailed(replacement.error());
  std::string why;
  bool written = WriteArchiveBody(replacement.stream(), *tags, base, &why);
  if (!written) replacement.fail(why.empty() ? "the tags could not be packed" : why);
  // Written and flushed: now the old archive may go before the rename.
  if (written && !std::ferror(replacement.stream()) && std::fflush(replacement.stream()) == 0) {
    previous = FindLoadedArchive(path.c_str());
    if (previous && !UnloadArchive(previous)) replacement.fail("the loaded archive could not be unloaded");
  }
  if (!replacement.commit()) return BuildFailed(replacement.error());
  LoadArchive(path.c_str());
  return OpResult::Done();
}

OpResult ExtractArchive(Archive* archive, const std::string& folder, uint32_t* notWritten) {
  uint32_t failed = 0;
  std::string firstError;  // the file and the reason of the first entry not written
  std::string why;
  FILE* in = OpenRegularFile(archive->path, &why);
  if (!in) {
    failed = uint32_t(archive->entries.size());
    firstError = "'" + archive->path + "': " + why;
  }
  // Nothing is written outside the chosen folder, also not through a link
  // that is already inside it. A folder that cannot be made fails each entry
  // when its file is created.
  MakeFolders(folder, true);
  const std::string root = RealPath(folder);
  uint32_t place = 0;
  for (TagSource& entry : archive->entries) {
    if (!in) break;
    ++place;
    Tag* tag = entry.owner;
    if (!tag) continue;
    TagHeader header = entry.header();
    MakeNewLocalHeader(&header, tag);
    header.size = entry.size;
    const std::string name = TagHeaderName(header);
    // An entry without a name is named by its place among the entries.
    const std::string entryName = name.empty() ? "entry " + std::to_string(place) : "'" + name + "'";
    const std::string path = GroupFolderIn(folder, header.group) + "/" + SafeFileName(name);
    OpResult written = OpResult::Done();
    std::string reason;  // for the log, when the result's message says more
    std::string leaves;
    if (name.empty()) {
      reason = "an empty name is not a usable file name";
      written = OpResult::Failed(entryName + " of '" + archive->fileName + "': " + reason);
    } else if (!root.empty() && !(leaves = LeavesFolder(path, root, folder)).empty()) {
      written = OpResult::Failed(leaves);
    } else {
      written = CreateLocalTagFile(folder, tag, &header, name.c_str());
      if (written) {
        std::clearerr(in);
        bool copied = entry.size == 0 || (std::fseek(in, long(entry.dataOffset), SEEK_SET) == 0 &&
                                          CopyBytes(tag->write().stream(), in, entry.size) != 0);
        // The archive changed on disk since it was loaded (a failed write
        // keeps its own reason, which comes first).
        if (!copied && (std::ferror(in) || std::feof(in)))
          tag->write().fail("its data cannot be read from '" + archive->path + "'");
        written = FinishLocalTagFile(tag, copied);
      }
    }
    if (!written) {
      if (failed++ == 0) firstError = written.message();
      LogToChannel(kLogWarning, "Codex", "couldn't extract %s from '%s': %s\n", entryName.c_str(),
                   archive->fileName.c_str(), reason.empty() ? written.message().c_str() : reason.c_str());
    }
  }
  if (in) std::fclose(in);
  if (notWritten) *notWritten = failed;
  if (failed == 0) return OpResult::Done();
  if (failed == 2) firstError += "\nand 1 more entry could not be written.";
  if (failed > 2) firstError += "\nand " + std::to_string(failed - 1) + " more entries could not be written.";
  return OpResult::Failed(firstError);
}
