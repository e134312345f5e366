/*
 * Reads archive files into Archive objects whose entries are TagSources, keeps the loaded archives
 * and their enabled working set in order, and writes the header and mesh records that archive
 * building needs. ReadArchive decodes the big-endian header in either layout, reads the entry
 * table with pread, and passes each in-range row to ArchiveEntryMaker. The maker packs names into
 * one pool, stores each distinct field set once and keeps keys until LoadArchive attaches the
 * sources. A process-wide slot table gives each archive a 16-bit number that its entries store in
 * place of a pointer, and the destructor gives the slot back. ApplyWorkingSet enables a list,
 * numbers its plugin-like archives and re-sorts the loaded list with CompareArchiveOrder.
 */
#include "codex/Archive.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "core/BigEndianLayout.h"
#include "core/FileReplacement.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/GameFolder.h"
#include "core/LargeHeap.h"
#include "core/Log.h"
#include "core/RegularFile.h"

namespace {

// Size word, then (count, code) runs: 0 copy bytes, 1/2 swap 16/32-bit, 4 zero-fill.
constexpr uint16_t kArchiveHeaderWords[] = {128, 2, 1, 31, 0, 1, 4, 63, 0, 1, 4, 2, 1, 6, 2};
constexpr uint16_t kOldArchiveHeaderWords[] = {48, 2, 1, 31, 0, 1, 4, 2, 2, 2, 1};
constexpr uint16_t kMeshRecordWords[] = {112, 4, 2, 31, 0, 1, 4, 63, 0, 1, 4};
constexpr BigEndianLayout kArchiveHeaderLayout(kArchiveHeaderWords);
constexpr BigEndianLayout kOldArchiveHeaderLayout(kOldArchiveHeaderWords);
constexpr BigEndianLayout kMeshRecordLayout(kMeshRecordWords);
// Each layout must describe exactly its struct's bytes, so converting one struct can never read or
// write past it.
static_assert(kArchiveHeaderLayout.valid() && kArchiveHeaderLayout.memorySize() == sizeof(ArchiveHeader), "archive header layout");
static_assert(kOldArchiveHeaderLayout.valid() && kOldArchiveHeaderLayout.memorySize() == sizeof(OldArchiveHeader),
              "old archive header layout");
static_assert(kMeshRecordLayout.valid() && kMeshRecordLayout.memorySize() == sizeof(ArchiveMeshRecord), "mesh record layout");

// One entry of the reflected table: eight shifts, XORing the polynomial whenever the low bit falls
// out set.
uint32_t CrcTableEntry(uint32_t n) {
  uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const char* path) {
  char buffer[PATH_MAX];
  return realpath(path, buffer) ? std::string(buffer) : std::string();
}

}  // namespace

uint32_t ArchiveHeaderCrc(const uint8_t* data, int32_t length) {
  static uint32_t table[256];
  static bool made = false;
  // The table is built on the first call and reused after.
  if (!made) {
    for (uint32_t n = 0; n < 256; ++n) table[n] = CrcTableEntry(n);
    made = true;
  }
  uint32_t crc = 0xFFFFFFFFu;
  // One table step per byte, low byte of the running value first.
  for (int32_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

bool DecodeArchiveHeader(ArchiveHeader* out, const uint8_t* raw, uint32_t fileSize) {
  ConvertBigEndianStructs(out, raw, 1, kArchiveHeaderLayout);
  // The table offset is never taken from the file; it is recomputed as header plus mesh records,
  // e.g. meshCount 3 gives 128 + 3 * 112 = 464.
  out->entryTableOffset = kArchiveHeaderSize + kArchiveMeshRecordSize * uint32_t(out->meshCount);
  // The current layout is taken only when the stored total size equals the real file size and the
  // signature matches.
  if (out->totalSize == fileSize && out->signature == kArchiveSignature) {
    // Summed in 64 bits so that a large entryCount cannot wrap past the file size.
    uint64_t tablesEnd = uint64_t(out->entryTableOffset) + uint64_t(kTagHeaderSize) * out->entryCount;
    return tablesEnd <= fileSize;
  }
  // Otherwise the same bytes are reread as the old 48-byte layout, which has no signature: two
  // marker words must be 1 and the table must start after the header.
  OldArchiveHeader old;
  ConvertBigEndianStructs(&old, raw, 1, kOldArchiveHeaderLayout);
  if (old.one1 != 1 || old.one2 != 1) return false;
  if (old.tableOffset < sizeof(OldArchiveHeader) || old.tableOffset > fileSize) return false;
  // The table must end exactly at the end of the file, with no bytes left over.
  if (uint64_t(fileSize) - old.tableOffset != uint64_t(old.entryCount) * kTagHeaderSize) return false;
  // The old header is turned into a current one; kOldTagSignature later tells ReadArchive to look
  // for bodies between header and table.
  std::memset(out, 0, sizeof *out);
  out->type = kArchivePlugin;
  std::memcpy(out->name, old.name, sizeof out->name);
  out->entryCount = old.entryCount;
  out->entryTableOffset = old.tableOffset;
  out->totalSize = fileSize;
  out->signature = kOldTagSignature;
  return true;
}

uint32_t WriteArchiveHeader(const ArchiveHeader* header, FILE* stream) {
  uint8_t raw[kArchiveHeaderSize];
  ConvertBigEndianStructs(raw, header, 1, kArchiveHeaderLayout);
  // The CRC field (bytes 116 to 119) and the table offset after it (120 to 123) are zeroed first,
  // so the CRC covers the header with both at zero.
  std::memset(raw + 116, 0, 8);
  uint32_t crc = ArchiveHeaderCrc(raw, int32_t(sizeof raw));
  // The CRC is then stored big-endian over its own zeroed field.
  raw[116] = uint8_t(crc >> 24);
  raw[117] = uint8_t(crc >> 16);
  raw[118] = uint8_t(crc >> 8);
  raw[119] = uint8_t(crc);
  return std::fwrite(raw, 1, sizeof raw, stream) == sizeof raw ? kArchiveHeaderSize : 0;
}

uint32_t WriteArchiveMeshRecords(const ArchiveMeshRecord* records, FILE* stream, uint32_t count) {
  // Nothing written gives 0, the same value as a failed write.
  if (count == 0) return 0;
  return uint32_t(WriteBigEndianStructs(records, count, kMeshRecordLayout, stream));
}

ArchiveMeshRecord ArchiveMeshRecordOf(const TagHeader& header) {
  ArchiveMeshRecord r;
  // Zeroing first keeps the zero words and the last byte of each name zero, since only 31 name
  // bytes are copied.
  std::memset(&r, 0, sizeof r);
  r.meshId = header.tagId;
  std::memcpy(r.name, header.name, 31);
  std::memcpy(r.longName, header.name, 31);
  return r;
}

int32_t ArchiveEntryPriority(uint16_t type) {
  switch (type) {
    case kArchivePlugin:
    case kArchiveInterface:
    case kArchiveAddOn:
    case kArchiveMetaserver:
      return 2;
    case kArchivePatch:
      return 1;
    case kArchiveFoundation:
      return 0;
    default:
      // ReadArchive refuses an archive whose type gives -1.
      return -1;  // Cache, 0 and unknown types are not loaded
  }
}

// ---------------------------------------------------------------- entries

namespace {

// Archives by slot number; slot 0 stands for none. A slot freed by an
// archive is given to the next archive that needs one.
struct SlotTable {
  // Slot 0 is filled in advance with null, so real slots start at 1.
  std::vector<Archive*> archives{nullptr};
  // Freed slots, reused last-freed first.
  std::vector<uint16_t> free;
};

SlotTable& Slots() {
  // Allocated once and never freed, so the table still exists for any Archive destroyed at program
  // exit.
  static SlotTable& slots = *new SlotTable;
  return slots;
}

bool GiveArchiveSlot(Archive* archive) {
  // An archive keeps its slot for life; asking again changes nothing.
  if (archive->slot) return true;
  SlotTable& slots = Slots();
  if (!slots.free.empty()) {
    archive->slot = slots.free.back();
    slots.free.pop_back();
    slots.archives[archive->slot] = archive;
    return true;
  }
  // Slots run up to 65,535: with 65,535 entries in the table, slot 65,535 is the last handed out,
  // and at 65,536 entries nothing more is given.
  if (slots.archives.size() > 0xFFFF) return false;
  archive->slot = uint16_t(slots.archives.size());
  slots.archives.push_back(archive);
  return true;
}

}  // namespace

Archive* ArchiveInSlot(uint16_t slot) {
  const std::vector<Archive*>& archives = Slots().archives;
  // A slot out of range or given back reads as null.
  return slot < archives.size() ? archives[slot] : nullptr;
}

Archive::~Archive() {
  // An archive that never got a slot has nothing to give back.
  if (!slot) return;
  Slots().archives[slot] = nullptr;
  Slots().free.push_back(slot);
}

bool TagSource::setArchive(Archive* a) {
  // A null archive makes this a source of no archive (slot 0); on failure archiveSlot is left as
  // it was.
  if (a && !GiveArchiveSlot(a)) return false;
  archiveSlot = a ? a->slot : 0;
  return true;
}

ArchiveEntryMaker::ArchiveEntryMaker(Archive* archive, size_t entries) : archive_(archive) {
  // A name takes at most 31 bytes: the pool never moves while it fills, and
  // only the pages it fills are touched.
  archive_->names.reserve(archive_->names.size() + entries * 31);
  archive_->keys.reserve(archive_->keys.size() + entries);
}

bool ArchiveEntryMaker::set(TagSource* entry, const TagHeader& h, int32_t priority) {
  // Bytes after the name's first zero are kept too, so that the header
  // comes back as it was read.
  uint32_t length = 31;
  while (length > 0 && h.name[length - 1] == 0) --length;
  std::vector<char>& names = archive_->names;
  if (names.size() + length >= kMaxArchiveNamePool || !entry->setArchive(archive_)) return false;
  entry->priority = priority;
  // The entry's index comes from its address, so the entry must lie inside archive->entries.
  size_t index = size_t(entry - archive_->entries.data());
  // Keys grow to the highest index set, so entries may be set in any order.
  if (archive_->keys.size() <= index) archive_->keys.resize(index + 1);
  archive_->keys[index] = ArchiveEntryKey{h.group, h.tagId};
  entry->dataOffset = h.dataOffset;
  entry->size = h.size;
  entry->nameOffset = uint32_t(names.size());
  entry->nameLength = length;
  names.insert(names.end(), h.name, h.name + length);

  ArchiveEntryFields fields{h.identifier, h.flags, h.type, h.user, h.version, h.foundationIndex, h.ownerIndex, h.signature};
  std::vector<ArchiveEntryFields>& table = archive_->entryFields;
  // Neighbouring entries mostly share their fields: the last set is tried first.
  if (!table.empty() && std::memcmp(&table.back(), &fields, sizeof fields) == 0) {
    entry->fieldsIndex = uint16_t(table.size() - 1);
    return true;
  }
  // ArchiveEntryFields has no padding (16 bytes of fields), so its raw bytes serve as the map key
  // and memcmp compares exactly the fields.
  std::array<uint8_t, sizeof fields> key;
  std::memcpy(key.data(), &fields, sizeof fields);
  auto found = known_.find(key);
  if (found != known_.end()) {
    entry->fieldsIndex = found->second;
    return true;
  }
  // An archive has at most 65,535 entries, so at most as many sets.
  entry->fieldsIndex = uint16_t(table.size());
  known_.emplace(key, entry->fieldsIndex);
  table.push_back(fields);
  return true;
}

TagHeader TagSource::header() const {
  const Archive* archive = this->archive();
  // A source of no archive is taken to be a LocalTagSource, whose whole header is stored.
  if (!archive) return static_cast<const LocalTagSource*>(this)->localHeader;
  TagHeader h;
  // Zeroing first makes every name byte past nameLength, and any field not set below, come back
  // zero.
  std::memset(&h, 0, sizeof h);
  const ArchiveEntryFields& f = archive->entryFields[fieldsIndex];
  h.identifier = f.identifier;
  h.flags = f.flags;
  h.type = f.type;
  std::memcpy(h.name, archive->names.data() + nameOffset, nameLength);
  // Once attached, the owning tag holds group and tag id, since the archive's keys are freed after
  // attaching.
  if (owner) {
    h.group = owner->group;
    h.tagId = owner->tagId;
  } else {
    size_t index = size_t(this - archive->entries.data());
    // An unattached entry whose keys have been freed gets group and tag id zero.
    if (index < archive->keys.size()) {
      h.group = archive->keys[index].group;
      h.tagId = archive->keys[index].tagId;
    }
  }
  h.dataOffset = dataOffset;
  h.size = size;
  h.user = f.user;
  h.version = f.version;
  h.foundationIndex = f.foundationIndex;
  h.ownerIndex = f.ownerIndex;
  h.signature = f.signature;
  return h;
}

// ---------------------------------------------------------------- reading

static Archive* ReadArchive(const char* path, const std::string* realPath, std::string* why);

Archive* ReadArchiveFile(const char* path, std::string* why) { return ReadArchive(path, nullptr, why); }

// Reads size bytes at offset; false on an error or the end of the file.
// Closes a descriptor when the reader returns, whichever way.
struct FdCloser {
  int fd;
  // Runs on every return path of the reader that made it.
  ~FdCloser() { ::close(fd); }
};

static bool ReadAt(int fd, void* out, uint64_t size, uint64_t offset) {
  auto* at = static_cast<uint8_t*>(out);
  while (size > 0) {
    ssize_t n = ::pread(fd, at, size_t(size), off_t(offset));
    // An interrupted read is retried; any other error, or a read of 0 bytes at the end of the
    // file, fails the whole read.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= uint64_t(n);
    offset += uint64_t(n);
  }
  return true;
}

// realPath: the resolved path when the caller has it already. Plain calls
// on a descriptor: a game folder holds tens of archives, and loading them
// should cost little more than reading their tables. A refusal says why.
static Archive* ReadArchive(const char* path, const std::string* realPath, std::string* why) {
  std::string reason;
  // A local reason stands in when the caller gave none, so every refusal below can write *why.
  if (!why) why = &reason;
  // Only read with pread: the descriptor may stay non-blocking.
  struct stat st;
  int fd = OpenRegularFileStat(-1, path, &st, why);
  if (fd < 0) return nullptr;
  const FdCloser closer{fd};
  uint8_t raw[kArchiveHeaderSize];
  // Files of 2 GiB or more are not described, so not read.
  if (st.st_size > 0x7FFFFFFF) {
    *why = "it is 2 GiB or larger, more than an archive can be";
    return nullptr;
  }
  if (st.st_size < off_t(kArchiveHeaderSize) || !ReadAt(fd, raw, sizeof raw, 0)) {
    *why = "it is shorter than an archive header (" + std::to_string(st.st_size) + " bytes)";
    return nullptr;
  }
  // The file size fits in 32 bits after the check above.
  uint32_t fileSize = uint32_t(st.st_size);
  // Owned until the end, so each early return frees the archive, and its destructor gives back any
  // slot it got.
  auto archive = std::make_unique<Archive>();
  ArchiveHeader& h = archive->header;
  if (!DecodeArchiveHeader(&h, raw, fileSize)) {
    *why = "it is not an archive: its header's total size, signature and tables do not match the file";
    return nullptr;
  }
  int32_t priority = ArchiveEntryPriority(h.type);
  if (priority < 0) {
    *why = "it is an archive of type " + std::to_string(h.type) + ", which is not loaded";
    return nullptr;
  }
  archive->path = path;
  archive->fileName = FileNameOf(archive->path);
  // Empty when the path cannot be resolved; FindLoaded then matches it only by its path.
  archive->realPath = realPath ? *realPath : RealPath(path);

  bool old = h.signature == kOldTagSignature;
  // The header check put the table inside the file; the rows are read raw
  // (left uninitialised until then) and decoded as they are taken.
  std::unique_ptr<TagHeader[]> rows(new TagHeader[h.entryCount]);
  PrefaultMemory(rows.get(), sizeof(TagHeader) * h.entryCount);
  // No entries means no read; the byte count is computed in 64 bits.
  if (h.entryCount > 0 && !ReadAt(fd, rows.get(), uint64_t(kTagHeaderSize) * h.entryCount, h.entryTableOffset)) {
    *why = "its entry table cannot be read";
    return nullptr;
  }
  // Old rows are decoded all at once here; current rows are decoded one by one in the loop.
  if (old) DecodeOldTagHeaders(rows.get(), h.entryCount);

  // Bodies lie after the tables (current) or between header and table (old).
  uint64_t bodiesStart = old ? sizeof(OldArchiveHeader) : uint64_t(h.entryTableOffset) + uint64_t(kTagHeaderSize) * h.entryCount;
  uint64_t bodiesEnd = old ? h.entryTableOffset : fileSize;
  std::vector<TagSource>& entries = archive->entries;
  entries.reserve(h.entryCount);
  PrefaultMemory(entries.data(), sizeof(TagSource) * h.entryCount);
  ArchiveEntryMaker maker(archive.get(), h.entryCount);
  for (uint32_t i = 0; i < h.entryCount; ++i) {
    TagHeader& row = rows[i];
    if (!old) DecodeCurrentTagHeaders(&row, 1);
    // A body must lie wholly between bodiesStart and bodiesEnd; the end is summed in 64 bits so it
    // cannot wrap.
    if (row.dataOffset < bodiesStart || uint64_t(row.dataOffset) + row.size > bodiesEnd) {
      // The name is ended for the log; the row is skipped, so losing its last byte does not
      // matter.
      row.name[31] = 0;
      LogToChannel(kLogWarning, "Codex", "entry '%s' of the archive '%s' lies outside its file and was skipped.\n",
                   row.name, archive->fileName.c_str());
      continue;
    }
    // The entries were reserved for every row, so emplace_back never moves them and earlier
    // entries' indexes stay right. A failing set refuses the whole archive.
    if (!maker.set(&entries.emplace_back(), row, priority)) {
      *why = "too many archives are loaded (at most 65,535 at a time)";
      return nullptr;
    }
  }
  // The caller takes ownership.
  return archive.release();
}

bool ReadArchiveMeshes(const Archive* archive, std::vector<ArchiveMeshRecord>* out, std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  // Cleared first, and filled only on success, so out is empty on every false return.
  out->clear();
  const ArchiveHeader& loaded = archive->header;
  // No mesh records: nothing to read, and the file is not opened.
  if (loaded.meshCount == 0) return true;
  struct stat st;
  int fd = OpenRegularFileStat(-1, archive->path, &st, why);
  if (fd < 0) return false;
  const FdCloser closer{fd};
  // The records are only trusted while the file still has the tables it
  // had when it was loaded.
  uint8_t raw[kArchiveHeaderSize];
  ArchiveHeader now;
  // The file must still have the size, signature and counts it had at loading before its records
  // are read.
  if (st.st_size != off_t(loaded.totalSize) || !ReadAt(fd, raw, sizeof raw, 0) ||
      !DecodeArchiveHeader(&now, raw, loaded.totalSize) || now.signature != loaded.signature ||
      now.meshCount != loaded.meshCount || now.entryCount != loaded.entryCount) {
    *why = "the file changed since it was loaded";
    return false;
  }
  std::vector<uint8_t> records(size_t(loaded.meshCount) * kArchiveMeshRecordSize);
  // The records follow the 128-byte header directly.
  if (!ReadAt(fd, records.data(), records.size(), kArchiveHeaderSize)) {
    *why = "its mesh records cannot be read";
    return false;
  }
  out->resize(loaded.meshCount);
  ConvertBigEndianStructs(out->data(), records.data(), loaded.meshCount, kMeshRecordLayout);
  return true;
}

// ---------------------------------------------------------------- loading

static Archive* FindLoaded(const char* path, const std::string& real) {
  // The path as given is tried first, then the resolved path, which finds the same file under
  // another spelling.
  for (Archive* a : CodexArchives())
    if (a->path == path) return a;
  // An empty resolved path is not compared, or it would match every archive whose path could not
  // be resolved.
  if (real.empty()) return nullptr;
  for (Archive* a : CodexArchives())
    if (a->realPath == real) return a;
  return nullptr;
}

Archive* FindLoadedArchive(const char* path) { return FindLoaded(path, RealPath(path)); }

Archive* LoadArchive(const char* path) {
  std::string real = RealPath(path);
  // An archive already loaded is returned as it is; a new one starts disabled.
  if (Archive* loaded = FindLoaded(path, real)) return loaded;
  std::string why;
  Archive* archive = ReadArchive(path, &real, &why);
  if (!archive) {
    LogToChannel(kLogWarning, "Codex", "the archive '%s' was not loaded: %s.\n", path, why.c_str());
    return nullptr;
  }
  AttachTagSources(archive);
  // The owners hold the keys now; the next archive's keys take these pages.
  std::vector<ArchiveEntryKey>().swap(archive->keys);
  CodexArchives().push_back(archive);
  // Listeners hear of the archive only once it is in the list.
  NotifyCodexListeners(ArchiveAdded, nullptr, archive);
  return archive;
}

void LoadArchivesIn(const std::string& folder) {
  std::string base = folder;
  NormalizeFolderPath(base);
  // The replacement's temporary files are not listed; stale ones go.
  RemoveStaleReplaceTemps(base);
  std::vector<std::string> names;
  if (!ListFolderNames(base, &names)) return;
  for (const std::string& name : names) {
    const std::string path = base + name;
    struct stat st;
    // When stat fails the entry is still passed on, so LoadArchive logs why it was refused.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    LoadArchive(path.c_str());
  }
}

bool ArchiveInUse(const Archive* archive) {
  for (const TagSource& s : archive->entries)
    if (s.owner && s.owner->referenced()) return true;
  return false;
}

bool UnloadArchive(Archive* archive) {
  // Listeners are told even when the unload is then refused.
  NotifyCodexListeners(ArchiveRemoving, nullptr, archive);
  if (ArchiveInUse(archive)) return false;
  auto& list = CodexArchives();
  // Leaves the list before any source is detached.
  list.erase(std::remove(list.begin(), list.end(), archive), list.end());
  // Tags that keep a source elsewhere stay, and their active source may now
  // be another: they are announced as changed once the archive is gone.
  std::vector<Tag*> kept;  // in entry order
  std::unordered_set<Tag*> seen;
  for (TagSource& s : archive->entries) {
    // Each tag is looked at once, however many of its entries are here.
    if (!s.owner || seen.count(s.owner)) continue;
    for (TagSource* other : s.owner->sources)
      if (other->archiveSlot != s.archiveSlot) {
        kept.push_back(s.owner);
        seen.insert(s.owner);
        break;
      }
  }
  // Every source is detached before the archive is freed, so no tag keeps a source into freed
  // memory.
  for (TagSource& s : archive->entries)
    if (s.owner) DetachTagSource(&s);
  delete archive;
  TagEventRun run;
  for (Tag* tag : kept) NotifyCodexListeners(TagChanged, tag, nullptr);
  return true;
}

bool UnloadArchives() {
  // A copy, because UnloadArchive removes archives from the list while it is walked.
  std::vector<Archive*> all = CodexArchives();
  bool allGone = true;
  for (Archive* a : all)
    if (!UnloadArchive(a)) allGone = false;
  return allGone;
}

bool UnloadCodex() {
  if (!UnloadArchives()) return false;
  // Local sources are dropped only once every archive has gone.
  if (!DropLocalSources()) return false;
  ClearLocalWatcher();
  return true;
}

// ---------------------------------------------------------------- working set

static int OrderKey(const Archive* a) {
  // A null or disabled archive ranks -1, the same as an AddOn.
  if (!a || !a->enabled) return -1;
  switch (a->header.type) {
    case kArchiveFoundation:
      return -3;
    case kArchivePatch:
    case kArchiveCache:
      return -2;
    case kArchiveAddOn:
      return -1;
    default:
      // Foundation -3, then Patch and Cache -2, then AddOn -1; the rest rank by version, which
      // holds the working-set number once ApplyWorkingSet runs.
      return a->header.version;
  }
}

int CompareArchiveOrder(const Archive* a, const Archive* b) {
  int ka = OrderKey(a), kb = OrderKey(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  // Equal ranks are ordered by file name; a null archive counts as an empty name.
  int c = (a ? a->fileName : std::string()).compare(b ? b->fileName : std::string());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

static void SortArchives(std::vector<Archive*>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const Archive* a, const Archive* b) { return CompareArchiveOrder(a, b) < 0; });
}

void ApplyWorkingSet(std::vector<Archive*> archives) {
  std::vector<Archive*> unique;
  // Nulls are dropped and duplicates keep their first place, so numbering follows first
  // appearance.
  for (Archive* a : archives)
    if (a && std::find(unique.begin(), unique.end(), a) == unique.end()) unique.push_back(a);
  // Every loaded archive is disabled first; only the listed ones are enabled again.
  for (Archive* a : CodexArchives()) a->enabled = 0;
  uint16_t number = 0;
  for (Archive* a : unique) {
    a->enabled = 1;
    uint16_t t = a->header.type;
    // Only these three types are numbered: for [Patch A, Plugin B, Interface C], B gets 0 and C
    // gets 1, and A keeps its version.
    if (t == kArchivePlugin || t == kArchiveInterface || t == kArchiveMetaserver) a->header.version = number++;
  }
  SortArchives(CodexArchives());
  NotifyCodexListeners(ArchivesReordered, nullptr, nullptr);
}

void ApplyDefaultWorkingSet() {
  std::vector<Archive*> set;
  for (Archive* a : CodexArchives()) {
    uint16_t t = a->header.type;
    // Plugin, Interface, Metaserver and Cache archives are left out, so they end up disabled.
    if (t == kArchivePatch || t == kArchiveFoundation || t == kArchiveAddOn) set.push_back(a);
  }
  ApplyWorkingSet(set);
}

void ListEnabledArchives(std::vector<Archive*>* out) {
  // Appends to what out holds already, and the sort below orders those earlier items too.
  for (Archive* a : CodexArchives())
    if (a->enabled) out->push_back(a);
  SortArchives(*out);
}

void ListArchiveTags(std::vector<Tag*>* out, Archive* archive) {
  // An entry never attached adds a null tag.
  for (TagSource& s : archive->entries) out->push_back(s.owner);
}

Archive* GetArchive(uint32_t index) {
  auto& list = CodexArchives();
  return index < list.size() ? list[index] : nullptr;
}

// The archive must not be null, unlike in ArchiveIsEnabled.
const char* ArchiveFileName(Archive* archive) { return archive->fileName.c_str(); }
bool ArchiveIsEnabled(Archive* archive) { return archive && archive->enabled; }

Archive* FindArchiveByFileName(const std::string& name) {
  // The first archive in list order with that file name.
  for (Archive* a : CodexArchives())
    if (a->fileName == name) return a;
  return nullptr;
}

bool PluginArchiveExists(const char* name) { return PathExists(GetPluginsFolder() + name, 0); }
