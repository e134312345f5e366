// The index's records: a tag, the places its data lives, and the objects
// attached to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codex/TagHeader.h"
#include "core/FileReplacement.h"

struct Archive;
struct Tag;

// The archive that holds that slot number (1 and up), or null.
Archive* ArchiveInSlot(uint16_t slot);

// Keys of the objects that attach themselves to a tag.
constexpr uint32_t kRefEditor = MakeFourCC("edit");
constexpr uint32_t kRefResource = MakeFourCC("tres");
constexpr uint32_t kRefInfoWindow = MakeFourCC("info");
constexpr uint32_t kRefStructEditor = MakeFourCC("sedi");

// Priority of a local file; archive entries get 2, 1 or 0 by archive type.
constexpr int32_t kLocalSourcePriority = 3;

// Records of the index are laid out to be small: a large game folder has
// tens of thousands of archive entries, and much of what indexing costs is
// the first touch of the memory they take. So an archive entry keeps only
// what indexing and listing use, its name lies in its archive's name pool,
// and the header fields that entries seldom differ in are shared through
// the archive's table of them (ArchiveEntryFields); header() puts the
// whole header back together. An attached entry takes its group and tag id
// from its owner, and names its archive by the archive's slot number
// (ArchiveInSlot). The local file keeps its whole header.
struct TagSource {
  // The source's tag header: built from the entry's fields for an archive
  // entry, the stored one for the local file.
  TagHeader header() const;
  // The archive of an archive entry; null for the local file (always a
  // LocalTagSource).
  Archive* archive() const { return archiveSlot ? ArchiveInSlot(archiveSlot) : nullptr; }
  // Makes the source an entry of that archive (null: none), giving the
  // archive its slot when it has none yet; false, leaving the source as it
  // was, when every slot is taken.
  bool setArchive(Archive* archive);

  Tag* owner = nullptr;
  TagSource* next = nullptr;  // the owner's next source, in the order they were attached
  // An archive entry's own header fields (unused for the local file).
  uint32_t dataOffset = 0;
  uint32_t size = 0;
  // Where the name's bytes lie in the archive's name pool, and how many
  // (up to the last non-zero byte of the name field). A pool holds at most
  // 65,535 names of at most 31 bytes, under kMaxArchiveNamePool.
  uint32_t nameOffset : 22;
  uint32_t nameLength : 6;
  int32_t priority : 4;  // 0 to 3: kLocalSourcePriority, or by archive type
  uint16_t archiveSlot = 0;  // 0 for the local file
  uint16_t fieldsIndex = 0;  // of the other fields in the archive's table of them

  TagSource() : nameOffset(0), nameLength(0), priority(0) {}
};
static_assert(sizeof(TagSource) == 2 * sizeof(void*) + 16, "an archive entry is two links and 16 bytes");
constexpr uint32_t kMaxArchiveNamePool = uint32_t(1) << 22;

// The source that is a tag's file in the local folder (priority 3). Only it
// has a file name: archive entries, tens of thousands of them, carry none.
struct LocalTagSource : TagSource {
  TagHeader localHeader{};  // the local file's header, as read or written
  std::string fileName;      // the local file's name inside its group folder
  // Which of the group's folders holds the file: two folders of one group
  // may differ only in letter case (LocalSourcePath gives the whole path).
  uint16_t folderIndex = 0;
};

// A tag's sources in the order they were attached, linked through the
// sources themselves: a tag allocates no list of its own.
class TagSourceList {
 public:
  class iterator {
   public:
    explicit iterator(TagSource* s) : s_(s) {}
    TagSource* operator*() const { return s_; }
    iterator& operator++() {
      s_ = s_->next;
      return *this;
    }
    bool operator!=(const iterator& o) const { return s_ != o.s_; }
    bool operator==(const iterator& o) const { return s_ == o.s_; }

   private:
    TagSource* s_;
  };
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(nullptr); }
  bool empty() const { return first_ == nullptr; }
  size_t size() const {
    size_t n = 0;
    for (TagSource* s = first_; s; s = s->next) ++n;
    return n;
  }
  TagSource* front() const { return first_; }
  TagSource* back() const { return last_; }
  // The i-th source (counted along the list), or null.
  TagSource* operator[](size_t i) const {
    TagSource* s = first_;
    while (s && i--) s = s->next;
    return s;
  }
  std::vector<TagSource*> toVector() const {
    std::vector<TagSource*> out;
    for (TagSource* s = first_; s; s = s->next) out.push_back(s);
    return out;
  }
  void append(TagSource* s) {
    s->next = nullptr;
    if (last_) last_->next = s;
    else first_ = s;
    last_ = s;
  }
  // Unlinks s; false when it is not in the list.
  bool remove(TagSource* s) {
    TagSource* prev = nullptr;
    for (TagSource* at = first_; at; prev = at, at = at->next) {
      if (at != s) continue;
      (prev ? prev->next : first_) = s->next;
      if (last_ == s) last_ = prev;
      s->next = nullptr;
      return true;
    }
    return false;
  }

 private:
  TagSource* first_ = nullptr;
  TagSource* last_ = nullptr;
};

struct TagReference {
  uint32_t key;
  uint32_t count;
  void* object;
};

// What only a few tags at a time have: the objects attached to them and a
// local file being written. Made on first use, freed with the tag.
struct TagExtra {
  std::vector<TagReference> references;
  FileReplacement write;  // begun while the local file is being written
  std::string writeName;  // file name being written
  // Set by CreateTag when it lets a new tag take over an earlier tag of the
  // same id under another file name: the next write goes to this name, and
  // the earlier file goes only once the new one is in place.
  std::string overwriteName;
};

struct Tag {
  Tag() = default;
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag&) = delete;
  ~Tag() { delete extra; }

  uint32_t group = 0;
  uint32_t tagId = 0;
  TagSourceList sources;
  LocalTagSource* localSource = nullptr;  // also in sources
  FILE* readFile = nullptr;               // open between OpenTag and CloseTag
  // Counts the opens of readFile: a freed FILE's address can come back for
  // the next open, so a reader tells its own stream by this count.
  uint32_t readOpens = 0;
  TagExtra* extra = nullptr;

  bool referenced() const { return extra && !extra->references.empty(); }
  TagExtra& more() {
    if (!extra) extra = new TagExtra;
    return *extra;
  }
  FileReplacement& write() { return more().write; }
  std::string& writeName() { return more().writeName; }
};
