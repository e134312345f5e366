// A loaded archive file: header and one tag source per entry. Its mesh
// records stay in the file until asked for (ReadArchiveMeshes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "codex/Tag.h"

struct ArchiveHeader {
  uint16_t type;     // ArchiveType
  uint16_t version;  // AddOn priority, else version; working-set number in memory
  char name[32];
  char url[64];
  uint16_t meshCount;
  uint16_t entryCount;
  uint32_t checksum;
  uint32_t reserved;
  uint32_t totalSize;         // length of the whole file
  uint32_t headerCrc;         // written, never verified
  uint32_t entryTableOffset;  // written 0; recomputed on reading
  uint32_t signature;         // 'dng2' ('vyrm' for a converted old archive)
};
static_assert(sizeof(ArchiveHeader) == 128, "archive header is 128 bytes");
static_assert(offsetof(ArchiveHeader, url) == 36 && offsetof(ArchiveHeader, meshCount) == 100 &&
                  offsetof(ArchiveHeader, checksum) == 104 && offsetof(ArchiveHeader, totalSize) == 112 &&
                  offsetof(ArchiveHeader, headerCrc) == 116 && offsetof(ArchiveHeader, signature) == 124,
              "archive header offsets follow the file");

struct OldArchiveHeader {
  uint16_t one1;
  uint16_t one2;
  char name[32];
  uint32_t unused;
  uint32_t tableOffset;
  uint16_t entryCount;
  uint16_t unused2;
};
static_assert(sizeof(OldArchiveHeader) == 48, "old archive header is 48 bytes");
static_assert(offsetof(OldArchiveHeader, tableOffset) == 40 && offsetof(OldArchiveHeader, entryCount) == 44,
              "old archive header offsets follow the file");

struct ArchiveMeshRecord {
  uint32_t meshId;
  uint32_t zero[3];
  char name[32];
  char longName[64];
};
static_assert(sizeof(ArchiveMeshRecord) == 112, "mesh record is 112 bytes");
static_assert(offsetof(ArchiveMeshRecord, name) == 16 && offsetof(ArchiveMeshRecord, longName) == 48,
              "mesh record offsets follow the file");

enum ArchiveType : uint16_t {
  kArchivePlugin = 1,
  kArchivePatch = 2,
  kArchiveFoundation = 3,
  kArchiveCache = 4,
  kArchiveInterface = 5,
  kArchiveAddOn = 6,
  kArchiveMetaserver = 7,
};

constexpr uint32_t kArchiveSignature = MakeFourCC("dng2");
constexpr uint32_t kArchiveHeaderSize = 128;
constexpr uint32_t kArchiveMeshRecordSize = 112;

// The header fields of an archive entry that the index does not use and
// that entries seldom differ in: an archive keeps each distinct set once.
struct ArchiveEntryFields {
  uint16_t identifier;
  uint8_t flags;
  uint8_t type;
  uint32_t user;
  uint16_t version;
  uint8_t foundationIndex;
  uint8_t ownerIndex;
  uint32_t signature;
};
static_assert(sizeof(ArchiveEntryFields) == 16, "entry fields are 16 bytes");

// The key of an archive entry that is not attached to a tag yet.
struct ArchiveEntryKey {
  uint32_t group;
  uint32_t tagId;
};

struct Archive {
  Archive() = default;
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive();  // gives its slot back

  ArchiveHeader header{};
  std::vector<TagSource> entries;  // never resized once attached
  // The entries' keys, by entry: kept until the entries are attached, after
  // which an entry's owner has them (LoadArchive frees them then).
  std::vector<ArchiveEntryKey> keys;
  std::vector<char> names;         // the entries' names, one after the other
  std::vector<ArchiveEntryFields> entryFields;  // the distinct sets, by TagSource::fieldsIndex
  std::string path;
  std::string fileName;  // after the last '/' or '\\' of path
  std::string realPath;  // the resolved path, to find the file under other spellings
  int32_t enabled = 0;
  uint16_t slot = 0;  // its number for its entries (ArchiveInSlot) once it has entries; 0 before
};

// Sets an archive entry (in archive->entries, or being put there) from its
// decoded header: the key goes to archive->keys, the name to the name pool,
// the fields the index does not use to the archive's table of them.
// TagSource::header() gives the same header back.
class ArchiveEntryMaker {
 public:
  // entries: how many entries will be made, to size the name pool once.
  ArchiveEntryMaker(Archive* archive, size_t entries);
  // False, leaving the entry unset, when the archive can have no slot (every
  // one is taken) or the name pool is full.
  bool set(TagSource* entry, const TagHeader& header, int32_t priority);

 private:
  Archive* archive_;
  std::map<std::array<uint8_t, sizeof(ArchiveEntryFields)>, uint16_t> known_;
};

// ---------------------------------------------------------------- reading

// CRC-32 (reflected 0xEDB88320, start 0xFFFFFFFF) without the final inversion.
uint32_t ArchiveHeaderCrc(const uint8_t* data, int32_t length);
// Decodes the first 128 bytes of a file of fileSize bytes, current or old
// layout. Refuses a header whose tables do not fit in the file.
bool DecodeArchiveHeader(ArchiveHeader* out, const uint8_t* raw, uint32_t fileSize);
// Writes the 128-byte header with its CRC: 128, or 0.
uint32_t WriteArchiveHeader(const ArchiveHeader* header, FILE* stream);
uint32_t WriteArchiveMeshRecords(const ArchiveMeshRecord* records, FILE* stream, uint32_t count);
// The mesh record of a 'mesh' tag: its id, and its name (at most 31
// characters) as both the short and the long name.
ArchiveMeshRecord ArchiveMeshRecordOf(const TagHeader& header);
// Entry priority of an archive type, or -1 for types that are not loaded.
int32_t ArchiveEntryPriority(uint16_t type);
// Reads an archive file (not attached to any tag), or null. Entries whose
// body does not lie between the end of the tables and the end of the file
// are dropped with a warning on the "Codex" channel. Only a regular file is
// read (a named pipe or device is refused without waiting); on a refusal
// *why, when given, says why ("it is a named pipe").
Archive* ReadArchiveFile(const char* path, std::string* why = nullptr);
// The mesh records of a loaded archive, read from its file: the index does
// not need them, and keeping them would cost every archive of a game folder
// memory at start-up. False, with *why when given, when the file cannot be
// read or no longer has the tables it had when it was loaded.
bool ReadArchiveMeshes(const Archive* archive, std::vector<ArchiveMeshRecord>* out, std::string* why = nullptr);

// ---------------------------------------------------------------- loading

// The loaded archive of that path, or a newly loaded one (disabled), or null
// with a warning on the "Codex" channel naming the file and why.
Archive* LoadArchive(const char* path);
// LoadArchive of every entry of the folder that is not a folder, in the
// walker's order: an entry that cannot be an archive (a link to nothing or
// in a loop, a file of 2 GiB or more) is logged as every other refusal.
// The safe replacement's temporary files are no archives: never loaded nor
// reported, and those of processes that no longer run are removed.
void LoadArchivesIn(const std::string& folder);
// Sends ArchiveRemoving, then unloads, removes from the list and frees the
// archive; false (still loaded) while a tag of it is referenced.
bool UnloadArchive(Archive* archive);
// Unloads what can go; true when all went.
bool UnloadArchives();
// Unloads archives, drops local sources, clears the watcher; false when
// something is still referenced.
bool UnloadCodex();
// True when any tag of the archive is referenced.
bool ArchiveInUse(const Archive* archive);

// ---------------------------------------------------------------- working set

// Enables exactly the listed archives, numbers Plugin, Interface and
// Metaserver archives 0, 1, 2... in list order, re-sorts, notifies.
void ApplyWorkingSet(std::vector<Archive*> archives);
// The working set of every Patch, Foundation and AddOn archive.
void ApplyDefaultWorkingSet();
// -1, 0 or 1: the archive-list order.
int CompareArchiveOrder(const Archive* a, const Archive* b);
void ListEnabledArchives(std::vector<Archive*>* out);
void ListArchiveTags(std::vector<Tag*>* out, Archive* archive);
Archive* GetArchive(uint32_t index);
const char* ArchiveFileName(Archive* archive);
bool ArchiveIsEnabled(Archive* archive);
Archive* FindLoadedArchive(const char* path);
Archive* FindArchiveByFileName(const std::string& name);
// True when the game folder's "plugins/" holds a regular file of that name.
bool PluginArchiveExists(const char* name);
