// Fuzzes the archive reader: header decoding, loading into the index, the
// working set, reading every entry's body, and the names extraction makes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "codex/TagOperations.h"
#include "core/Log.h"

static void Require(bool condition) {
  if (!condition) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SetLogSink([](int, const std::string&, const std::string&) {});
    return true;
  }();
  (void)quiet;
  if (size >= 128) {
    ArchiveHeader h;
    DecodeArchiveHeader(&h, data, uint32_t(size));
  }
  int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  Archive* archive = LoadArchive(path.c_str());
  if (archive) {
    std::vector<ArchiveMeshRecord> meshes;
    if (ReadArchiveMeshes(archive, &meshes)) Require(meshes.size() == archive->header.meshCount);
    // Each entry gives back the header of its row: the entries are the
    // rows in order, less the ones skipped.
    const bool old = archive->header.signature == kOldTagSignature;
    size_t row = 0;
    for (const TagSource& entry : archive->entries) {
      const TagHeader got = entry.header();
      bool found = false;
      while (!found && row < archive->header.entryCount) {
        TagHeader want;
        const uint8_t* raw = data + archive->header.entryTableOffset + size_t(kTagHeaderSize) * row++;
        if (old) {
          // Old rows are taken as old whatever their signature says.
          std::memcpy(&want, raw, sizeof want);
          DecodeOldTagHeaders(&want, 1);
        } else {
          DecodeTagHeader(&want, raw);
        }
        found = std::memcmp(&got, &want, sizeof want) == 0;
      }
      Require(found);
      Require(got.group == entry.owner->group && got.tagId == entry.owner->tagId && got.size == entry.size &&
              got.dataOffset == entry.dataOffset && entry.archive() == archive);
    }
    // Read without loading, the entries (no tags: their keys kept apart)
    // give back the same headers.
    Archive* read = ReadArchiveFile(path.c_str());
    Require(read && read->entries.size() == archive->entries.size());
    for (size_t i = 0; i < read->entries.size(); ++i) {
      const TagHeader a = read->entries[i].header(), b = archive->entries[i].header();
      Require(std::memcmp(&a, &b, sizeof a) == 0 && !read->entries[i].owner);
    }
    delete read;
    ApplyWorkingSet({archive});
    std::vector<Tag*> tags;
    ListArchiveTags(&tags, archive);
    for (Tag* tag : tags) {
      FILE* in = nullptr;
      TagHeader header;
      OpenTag(&in, tag, &header);
      if (in) {
        // Every body lies inside the file.
        Require(uint64_t(header.dataOffset) + header.size <= size);
        char buffer[4096];
        uint64_t left = header.size;
        while (left > 0) {
          size_t n = left < sizeof buffer ? size_t(left) : sizeof buffer;
          Require(std::fread(buffer, 1, n, in) == n);
          left -= n;
        }
        CloseTag(tag);
      }
      std::string name(header.name, strnlen(header.name, sizeof header.name));
      std::string safe = SafeFileName(name);
      Require(safe.find('/') == std::string::npos && safe.compare(0, 2, "..") != 0);
      std::string folder = GroupFolderName(header.group);
      if (!FindTagGroup(header.group)) Require(folder.find('/') == std::string::npos && folder.compare(0, 2, "..") != 0);
    }
    Require(UnloadArchive(archive));
  }
  Require(IndexedTagCount() == 0);
  close(fd);
  return 0;
}
