/*
 * Tests the archive code against files that the fixture builds byte by byte, so a fault in the
 * program's own writer cannot hide one in its reader. The Archives fixture writes each file into
 * the game folder with put, loads it with LoadArchive and expects every archive to unload on
 * teardown. The tests cover header decoding in both layouts, rebuilding each entry's header from
 * shared fields and a name pool, the limit on archive slots, re-reading mesh records from the
 * file, and rejected files and entries with their warnings. They also cover working-set ordering
 * and priority, and refusing an unload while a tag is referenced.
 */
#include "codex/Archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ArchiveFixture.h"
#include "CodexFolderFixture.h"
#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;
using fixture::kText;

namespace {

// Leaves dataOffset, size and keepOffset at their defaults, so CurrentArchive places the body
// right after the previous one and writes its real length.
fixture::ArchiveEntry Entry(const char* id, const std::string& name, const std::string& body, uint32_t group = kText) {
  fixture::ArchiveEntry e;
  e.fields.name = name;
  e.fields.group = group;
  e.fields.tagId = FourCC(id);
  e.body = fixture::Text(body);
  return e;
}

// All other fields keep the fixture defaults: the total size and both counts are computed from the
// real file, and the signature is "dng2".
fixture::ArchiveFields Fields(uint16_t type, uint16_t version = 0, const std::string& name = "arc") {
  fixture::ArchiveFields a;
  a.type = type;
  a.version = version;
  a.name = name;
  return a;
}

class Archives : public CodexFolderTest {
 protected:
  // The EXPECT means a test must release everything that would block an unload, such as tag
  // references, before it ends.
  void TearDown() override {
    EXPECT_TRUE(UnloadArchives());
    CodexFolderTest::TearDown();
  }
  // Writing under a name already used replaces that file, which the mesh test relies on to change
  // a file after it was loaded.
  std::string put(const std::string& name, const Bytes& bytes) {
    std::string path = game + name;
    EXPECT_TRUE(fixture::WriteFile(path, bytes));
    return path;
  }
  // The file name is also written as the archive's header name, and the archive has no mesh
  // records.
  Archive* load(const std::string& name, uint16_t type, uint16_t version, std::vector<fixture::ArchiveEntry> entries) {
    return LoadArchive(put(name, fixture::CurrentArchive(Fields(type, version, name), {}, entries)).c_str());
  }
};

}  // namespace

// "123456789" is the usual CRC check string, and 0x340BC6D9 is the complement of the standard
// CRC-32 check value 0xCBF43926.
TEST(ArchiveCrc, IsTheComplementOfTheStandardCrc) {
  const char* check = "123456789";
  EXPECT_EQ(ArchiveHeaderCrc(reinterpret_cast<const uint8_t*>(check), 9), 0x340BC6D9u);
  uint8_t data[128];
  // i * 37 + 1 wraps in uint8_t, so the 128 bytes vary.
  for (int i = 0; i < 128; ++i) data[i] = uint8_t(i * 37 + 1);
  EXPECT_EQ(ArchiveHeaderCrc(data, 128), ~uint32_t(crc32(0, data, 128)));
}

TEST(ArchiveHeaderDecoding, AcceptsCurrentAndOldLayoutsByTheirRules) {
  Bytes good = fixture::CurrentArchive(Fields(1), {}, {Entry("aaaa", "A", "xyz")});
  fixture::ArchiveFields off = Fields(2);
  // A total size one past the file's real length must reject the header; type 2 shows the rule
  // does not depend on the type.
  off.totalSize = int64_t(good.size()) + 1;
  Bytes offByOne = fixture::CurrentArchive(off, {}, {Entry("aaaa", "A", "xyz")});
  // Type 1 and version 1 put the words 1 and 1 at offsets 0 and 2, the start of an old header.
  // Read as old, the table offset at 40 and the count at 44 fall inside the empty url field, so
  // they give 0 + 0 × 64, not the file's length, and the header must still be rejected.
  fixture::ArchiveFields offOnes = Fields(1, 1);
  offOnes.totalSize = int64_t(good.size()) - 1;
  Bytes offByOneOnes = fixture::CurrentArchive(offOnes, {}, {Entry("aaaa", "A", "xyz")});
  fixture::ArchiveFields tooMany = Fields(1);
  // A count of 50 rows would put the table at 128 to 3328, far past the end of a file that has one
  // row and a three-byte body.
  tooMany.entryCount = 50;
  Bytes countPastEnd = fixture::CurrentArchive(tooMany, {}, {Entry("aaaa", "A", "xyz")});
  fixture::ArchiveFields badSig = Fields(1);
  badSig.signature = FourCC("dng3");
  Bytes wrongSignature = fixture::CurrentArchive(badSig, {}, {});

  // An old header with three entries and its table at 48.
  Bytes old48(240, 0);
  // The old header: words 1 and 1, table at 48, three rows. 48 + 3 × 64 = 240, so the table ends
  // exactly at the end of the buffer; the rows are left as zeros.
  fixture::PutU16(old48, 0, 1);
  fixture::PutU16(old48, 2, 1);
  fixture::PutU32(old48, 40, 48);
  fixture::PutU16(old48, 44, 3);

  // type is checked only for accepted cases, because a rejected decode leaves nothing to compare.
  struct Case {
    const char* what;
    const Bytes* bytes;
    uint32_t fileSize;
    bool accepted;
    uint16_t type;
  } cases[] = {
      {"current", &good, uint32_t(good.size()), true, 1},
      {"total size one more than the file", &offByOne, uint32_t(offByOne.size()), false, 0},
      {"total size off, first words 1 and 1, not an old length", &offByOneOnes, uint32_t(offByOneOnes.size()), false, 0},
      {"entry count past the end", &countPastEnd, uint32_t(countPastEnd.size()), false, 0},
      {"wrong signature", &wrongSignature, uint32_t(wrongSignature.size()), false, 0},
      {"old, 48 + 3 x 64 bytes", &old48, 240, true, 1},
      {"old, one byte short", &old48, 239, false, 0},
      {"old, one byte more", &old48, 241, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveHeader h;
    // The file size is passed apart from the buffer, so the same 240 bytes can be judged as a file
    // of 239 or 241 bytes; only an exact fit of the old table is accepted.
    EXPECT_EQ(DecodeArchiveHeader(&h, c.bytes->data(), c.fileSize), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(h.type, c.type);
    }
  }
  // An old header stores neither a total size nor a signature, so the decoder supplies them: the
  // total size comes from the file size given, and the signature is kOldTagSignature.
  ArchiveHeader h;
  ASSERT_TRUE(DecodeArchiveHeader(&h, old48.data(), 240));
  EXPECT_EQ(h.entryCount, 3);
  EXPECT_EQ(h.entryTableOffset, 48u);
  EXPECT_EQ(h.totalSize, 240u);
  EXPECT_EQ(h.signature, kOldTagSignature);
}

TEST_F(Archives, CurrentArchiveLoadsDisabledWithItsMeshesAndEntries) {
  fixture::ArchiveFields a = Fields(kArchiveFoundation, 3, "Base");
  a.url = "http://example.org/base";
  // Decoding computes the table position as 128 + 112 per mesh record, here 240, whatever the
  // field holds.
  a.entryTableOffset = 12345;  // stored value is ignored
  std::vector<fixture::MeshFields> meshes = {{FourCC("msh1"), "Mesh one", "Mesh one long"}};
  // The second entry is in the "mesh" group under the same id as the mesh record.
  std::string path = put("base.arc", fixture::CurrentArchive(a, meshes, {Entry("aaaa", "Alpha", "alpha body"),
                                                                        Entry("msh1", "Mesh one", "m", FourCC("mesh"))}));
  // The recorder sees only events raised after it is made, so the first load shows exactly one
  // ArchiveAdded.
  EventRecorder events;
  Archive* archive = LoadArchive(path.c_str());
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{ArchiveAdded, archive, nullptr}}));
  // Loading the same path again gives back the archive already loaded, not a second copy.
  EXPECT_EQ(LoadArchive(path.c_str()), archive) << "already loaded";
  EXPECT_EQ(archive->fileName, "base.arc");
  EXPECT_STREQ(archive->header.name, "Base");
  EXPECT_STREQ(archive->header.url, "http://example.org/base");
  EXPECT_EQ(archive->header.entryTableOffset, 128u + 112u);
  std::vector<ArchiveMeshRecord> meshRecords;
  // Mesh records are not kept in the archive; this reads them from the file.
  ASSERT_TRUE(ReadArchiveMeshes(archive, &meshRecords));
  ASSERT_EQ(meshRecords.size(), 1u);
  EXPECT_EQ(meshRecords[0].meshId, FourCC("msh1"));
  EXPECT_STREQ(meshRecords[0].name, "Mesh one");
  EXPECT_STREQ(meshRecords[0].longName, "Mesh one long");
  ASSERT_EQ(archive->entries.size(), 2u);
  // Entries of this Foundation archive get priority 0; the old-archive test below expects 2 for a
  // plugin.
  EXPECT_EQ(int(archive->entries[0].priority), 0);
  EXPECT_FALSE(ArchiveIsEnabled(archive));
  // FindTagAny also finds tags whose only source is a disabled archive; FindTag finds only enabled
  // ones, as the next lines show.
  Tag* alpha = FindTagAny(kText, FourCC("aaaa"));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(FindTag(kText, FourCC("aaaa")), nullptr) << "disabled until a working set enables it";
  // The default working set enables Foundation archives, as the working-set test below also shows.
  ApplyDefaultWorkingSet();
  EXPECT_EQ(FindTag(kText, FourCC("aaaa")), alpha);
  EXPECT_EQ(TagBodyOf(alpha), "alpha body");
}

// An entry keeps only some of its header's fields; the rest are shared
// between entries and the name lies in a pool. The header it gives back is
// the one its row holds, field for field and byte for byte, in both layouts:
// fields that every entry shares, that a few share and that each has alone,
// names of every length, and bytes after a name's first zero.
TEST_F(Archives, EveryEntryGivesBackTheHeaderItsRowHolds) {
  // A fixed linear congruential generator makes every run build the same files; each call returns
  // the upper 24 bits of the new state.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::vector<fixture::ArchiveEntry> entries;
  std::vector<fixture::OldArchiveEntry> oldEntries;
  // Rules on i modulo 2, 3, 5, 7, 9, 11, 13, 17 and 19 make some fields shared by most entries,
  // some by a few, and some unique to each entry.
  for (uint32_t i = 0; i < 600; ++i) {
    fixture::ArchiveEntry e;
    fixture::TagFields& f = e.fields;
    // Names are "entry N" followed by 0 to 22 'x's, so their lengths vary.
    std::string name = "entry " + std::to_string(i) + std::string(i % 23, 'x');
    // Every seventh name keeps "entry", then a zero byte, then more text, so bytes after the first
    // zero must survive. Multiples of 77 take the next rule instead.
    if (i % 7 == 0) name = name.substr(0, 5) + std::string(1, '\0') + "after its zero";
    if (i % 11 == 0) name = std::string(32, char('A' + i % 26));  // the field full: byte 35 is dropped
    f.name = name;
    // Two of every three entries are in the text group, and every third is in mesh.
    f.group = FourCC(i % 3 ? "text" : "mesh");
    f.tagId = next();
    // Only every fifth entry has its own identifier; the rest share 0xFFFF.
    f.identifier = i % 5 == 0 ? uint16_t(next()) : 0xFFFF;
    f.flags = uint8_t(i % 4);
    f.type = uint8_t(i % 9 == 0 ? next() : 0);
    f.user = i % 2 ? next() : 0x100;  // half of them each their own
    f.version = uint16_t(i % 3);
    // The foundation index, owner index and signature are shared, except on every 13th, 17th and
    // 19th entry respectively.
    f.foundationIndex = uint8_t(i % 13 == 0 ? 3 : 0xFF);
    f.ownerIndex = uint8_t(i % 17 == 0 ? 4 : 0xFF);
    f.signature = i % 19 == 0 ? FourCC("odd!") : FourCC("vyr2");
    // Bodies are 0 to 39 bytes of 'b', so some entries are empty.
    e.body = fixture::Text(std::string(next() % 40, 'b'));
    entries.push_back(e);
    // The old entry uses the same name, group, tag id and body, with a random version word, so
    // both files hold the same tags.
    fixture::OldArchiveEntry o;
    o.fields.name = name;
    o.fields.group = f.group;
    o.fields.tagId = f.tagId;
    o.fields.versionWord = next();
    o.body = e.body;
    oldEntries.push_back(o);
  }
  // With one mesh record, the current table starts at 128 + 112 = 240.
  Bytes current = fixture::CurrentArchive(Fields(kArchivePlugin), {{FourCC("msh1"), "Mesh", "Mesh long"}}, entries);
  // The 40 padding bytes push the bodies to 88. The old table's offset is only known after the
  // bodies are placed, so the case reads it back from offset 40 of the built file.
  Bytes old = fixture::OldArchive("Old", oldEntries, 40);
  struct Case {
    const char* file;
    const Bytes* bytes;
    size_t table;
    bool oldLayout;
  } cases[] = {{"current.arc", &current, 128 + 112, false}, {"old.arc", &old, fixture::GetU32(old, 40), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = put(c.file, *c.bytes);
    // The expected headers come from decoding each table row straight from the file bytes,
    // independently of how entries store them.
    std::vector<TagHeader> rows(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      // A current row is taken whatever its signature says.
      const uint8_t* raw = c.bytes->data() + c.table + 64 * i;
      // Old rows must decode; current rows are decoded without a check on the result.
      if (c.oldLayout) ASSERT_TRUE(DecodeAnyTagHeader(&rows[i], raw));
      else DecodeTagHeader(&rows[i], raw);
    }
    // Read without being loaded, the entries have no tags and keep their keys.
    std::unique_ptr<Archive> read(ReadArchiveFile(path.c_str()));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      // header() rebuilds the header from the entry's shared fields and pooled name. memcmp
      // compares the whole struct, including any padding and the name bytes after its zero, so
      // both sides must fill every byte the same way.
      TagHeader got = read->entries[i].header();
      // Entries do not point at their archive; archive() finds it through the archive's slot, as
      // the slot test shows.
      EXPECT_EQ(read->entries[i].archive(), read.get());
      EXPECT_EQ(std::memcmp(&got, &rows[i], sizeof got), 0) << "entry " << i << " read";
    }
    Archive* archive = LoadArchive(path.c_str());
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->entries.size(), entries.size());
    // Because many entries have identical field sets, the loader keeps each set once and entries
    // refer to it.
    EXPECT_LT(archive->entryFields.size(), entries.size()) << "shared fields are kept once";
    // Loaded, an entry's key is its tag's; the pool holds the names' bytes only.
    EXPECT_EQ(archive->keys.capacity(), 0u);
    // nameLength is summed over all entries so it can be compared with the pool's size.
    size_t nameBytes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const TagHeader& row = rows[i];
      const TagSource& entry = archive->entries[i];
      TagHeader got = entry.header();
      EXPECT_EQ(std::memcmp(&got, &row, sizeof row), 0) << "entry " << i;
      EXPECT_EQ(entry.archive(), archive);
      EXPECT_EQ(entry.owner->group, row.group);
      EXPECT_EQ(entry.owner->tagId, row.tagId);
      EXPECT_EQ(entry.dataOffset, row.dataOffset);
      EXPECT_EQ(entry.size, row.size);
      nameBytes += entry.nameLength;
    }
    // The pool is exactly the sum of the name lengths: no terminators and no padding between
    // names.
    EXPECT_EQ(archive->names.size(), nameBytes);
    // Enabling the archive makes its entries the active sources of their tags.
    ApplyWorkingSet({archive});
    TagHeader active;
    // Entry 7 falls under the zero-in-name rule, so its active header must keep the bytes after
    // the zero too.
    Tag* tag = archive->entries[7].owner;
    GetTagHeader(tag, &active);
    TagHeader row7 = archive->entries[7].header();
    EXPECT_EQ(std::memcmp(&active, &row7, sizeof row7), 0);
    EXPECT_EQ(TagBodyOf(tag), std::string(entries[7].body.begin(), entries[7].body.end()));
    // Each case unloads its archive, so the next case loads into a codex without it.
    EXPECT_TRUE(UnloadArchive(archive));
  }
}

// An archive's entries name it by its slot: a slot an archive gives back
// goes to the next archive, and when all 65,535 are taken an archive is
// refused with the reason, never given a slot another archive holds.
TEST_F(Archives, SlotsAreGivenBackAndTheirEndIsARefusal) {
  // A real file, read only once the slots have run out.
  std::string path = put("one.arc", fixture::CurrentArchive(Fields(kArchivePatch), {}, {Entry("one1", "One", "1")}));
  TagHeader h{};
  h.group = kText;
  h.tagId = FourCC("slot");
  std::vector<std::unique_ptr<Archive>> held;
  // Archives are made here without files. set gives an archive a slot when it stores an entry and
  // fails once none is left, which ends the loop; each slot stays taken until its archive is
  // destroyed.
  for (;;) {
    auto archive = std::make_unique<Archive>();
    archive->entries.emplace_back();
    if (!ArchiveEntryMaker(archive.get(), 1).set(&archive->entries[0], h, 2)) break;
    // Slot 0 is never given, so it can mean "no archive".
    ASSERT_NE(archive->slot, 0);
    ASSERT_EQ(ArchiveInSlot(archive->slot), archive.get());
    held.push_back(std::move(archive));
    // Stops the test if set never fails, rather than looping forever.
    ASSERT_LE(held.size(), 0xFFFFu);
  }
  // Only requires that more than 0xFF00 slots were handed out before the refusal.
  EXPECT_GT(held.size(), 0xFF00u);
  std::string why;
  // With no free slot, reading a real file is refused and the reason is passed back.
  EXPECT_EQ(ReadArchiveFile(path.c_str(), &why), nullptr);
  EXPECT_EQ(why, "too many archives are loaded (at most 65,535 at a time)");
  // Destroying an archive gives back its slot at once, and the next read takes that slot.
  uint16_t freed = held[1234]->slot;
  held[1234].reset();
  EXPECT_EQ(ArchiveInSlot(freed), nullptr);
  std::unique_ptr<Archive> read(ReadArchiveFile(path.c_str(), &why));
  ASSERT_NE(read, nullptr) << why;
  EXPECT_EQ(read->slot, freed);
  // The entry now resolves to the new archive, never to the one destroyed.
  EXPECT_EQ(read->entries[0].archive(), read.get());
  EXPECT_EQ(read->entries[0].header().tagId, FourCC("one1"));
}

// The mesh records stay in the file and are read on request, only from the
// file the archive was loaded from.
TEST_F(Archives, MeshRecordsAreReadFromTheFileOnlyWhileItKeepsItsTables) {
  // Two mesh records and one entry; after loading, the file is changed in ways that no longer fit
  // the archive.
  std::vector<fixture::MeshFields> two = {{FourCC("msh1"), "One", "One long"}, {FourCC("msh2"), "Two", "Two long"}};
  std::vector<fixture::ArchiveEntry> entries = {Entry("aaaa", "Alpha", "alpha body")};
  std::string path = put("meshes.arc", fixture::CurrentArchive(Fields(kArchivePlugin), two, entries));
  Archive* archive = LoadArchive(path.c_str());
  ASSERT_NE(archive, nullptr);
  std::vector<ArchiveMeshRecord> records;
  std::string why;
  ASSERT_TRUE(ReadArchiveMeshes(archive, &records, &why)) << why;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].meshId, FourCC("msh2"));
  EXPECT_STREQ(records[1].name, "Two");
  EXPECT_STREQ(records[1].longName, "Two long");

  struct Case {
    const char* what;
    Bytes bytes;  // empty: the file is removed
  };
  // Removing the last byte cuts off the end of the only body, so the file's length no longer
  // matches its header.
  Bytes truncated = fixture::CurrentArchive(Fields(kArchivePlugin), two, entries);
  truncated.resize(truncated.size() - 1);
  // Each case changes the file after loading. "removed" comes last, because the earlier cases
  // write the file again and a removed file would stay removed.
  const Case cases[] = {
      {"one mesh fewer", fixture::CurrentArchive(Fields(kArchivePlugin), {two[0]}, entries)},
      {"one byte shorter", truncated},
      {"not an archive", Bytes(1000, 0x55)},
      {"removed", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes.empty()) ASSERT_EQ(std::remove(path.c_str()), 0);
    else put("meshes.arc", c.bytes);
    // The vector is filled first, so the test shows that a failed read clears it.
    records.assign(3, ArchiveMeshRecord{});
    why.clear();
    EXPECT_FALSE(ReadArchiveMeshes(archive, &records, &why));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(why.empty());
  }
}

TEST_F(Archives, OldArchiveWithItsTableAtTheEndLoadsAsAPlugin) {
  fixture::OldArchiveEntry e1, e2;
  e1.fields.name = "Old one";
  e1.fields.group = kText;
  e1.fields.tagId = FourCC("old1");
  // Only the lower word, 4, becomes the entry's header version.
  e1.fields.versionWord = 0x00030004;
  e1.body = fixture::Text("first old body");
  e2.fields.name = "Old two";
  e2.fields.group = kText;
  e2.fields.tagId = FourCC("old2");
  e2.body = fixture::Text("second");
  // Padding of 40 puts the first body at 48 + 40 = 88; the two 64-byte rows end the file.
  Archive* archive = LoadArchive(put("old.arc", fixture::OldArchive("Old archive", {e1, e2}, 40)).c_str());
  ASSERT_NE(archive, nullptr);
  // An old archive has no type field of its own and is loaded as a plugin.
  EXPECT_EQ(archive->header.type, kArchivePlugin);
  EXPECT_STREQ(archive->header.name, "Old archive");
  ASSERT_EQ(archive->entries.size(), 2u);
  EXPECT_EQ(int(archive->entries[0].priority), 2);
  EXPECT_EQ(archive->entries[0].header().version, 4);
  // Old rows have no signature, so entries get kOldTagSignature.
  EXPECT_EQ(archive->entries[0].header().signature, kOldTagSignature);
  ApplyWorkingSet({archive});
  EXPECT_EQ(TagBodyOf(FindTag(kText, FourCC("old1"))), "first old body");
  EXPECT_EQ(TagBodyOf(FindTag(kText, FourCC("old2"))), "second");
}

TEST_F(Archives, FilesThatAreNotLoadableArchivesAreSkippedWithOneWarningEach) {
  fixture::OldArchiveEntry e;
  e.fields.name = "x";
  e.fields.group = kText;
  e.fields.tagId = FourCC("shrt");
  e.body = fixture::Text("b");
  struct Case {
    const char* what;
    Bytes bytes;
    std::string why;
  } cases[] = {
      {"empty file", {}, "it is shorter than an archive header (0 bytes)"},
      {"short old archive", fixture::OldArchive("short", {e}), "it is shorter than an archive header (113 bytes)"},
      {"type 0", fixture::CurrentArchive(Fields(0), {}, {Entry("aaaa", "A", "a")}),
       "it is an archive of type 0, which is not loaded"},
      {"cache", fixture::CurrentArchive(Fields(kArchiveCache), {}, {Entry("aaaa", "A", "a")}),
       "it is an archive of type 4, which is not loaded"},
      {"type 8", fixture::CurrentArchive(Fields(8), {}, {Entry("aaaa", "A", "a")}),
       "it is an archive of type 8, which is not loaded"},
      {"text file", fixture::Text(std::string(300, 'x')),
       "it is not an archive: its header's total size, signature and tables do not match the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = put("bad.arc", c.bytes);
    EXPECT_EQ(LoadArchive(path.c_str()), nullptr);
    // Each rejected file leaves exactly one log line, which gives the path and the reason.
    EXPECT_EQ(log.take(), std::vector<std::string>{"1: the archive '" + path + "' was not loaded: " + c.why + ".\n"});
  }
  // No rejected file leaves a tag in the index.
  EXPECT_EQ(IndexedTagCount(), 0u);
}

TEST_F(Archives, EntriesWhoseBodiesLieOutsideTheFileAreDroppedWithAWarning) {
  std::vector<fixture::ArchiveEntry> entries = {Entry("good", "Good", "fine"), Entry("past", "Past", "p"),
                                                Entry("huge", "Huge", "h"), Entry("tabl", "Table", "t"),
                                                Entry("good", "Second good", "ok")};
  // Bodies start at 128 + 5 × 64 = 448; an offset of 100000 lies far past the end of the file.
  entries[1].fields.dataOffset = 100000;
  entries[1].keepOffset = true;
  // Entry 2's body starts at 448 + 4 + 1 = 453, and 453 + 0xFFFFFFFF wraps to 452 in 32 bits. The
  // entry must still be dropped.
  entries[2].fields.size = 0xFFFFFFFF;
  // 130 lies inside the entry table (128 to 448), which no body may overlap.
  entries[3].fields.dataOffset = 130;  // inside the entry table
  entries[3].keepOffset = true;
  // A different id keeps the last entry from sharing its tag with the first.
  entries[4].fields.tagId = FourCC("gd2 ");
  Archive* archive = LoadArchive(put("mixed.arc", fixture::CurrentArchive(Fields(1), {}, entries)).c_str());
  ASSERT_NE(archive, nullptr);
  // Only the two valid entries remain, and the warnings come in table order.
  ASSERT_EQ(archive->entries.size(), 2u);
  EXPECT_EQ(log.take(), (std::vector<std::string>{
                            "1: entry 'Past' of the archive 'mixed.arc' lies outside its file and was skipped.\n",
                            "1: entry 'Huge' of the archive 'mixed.arc' lies outside its file and was skipped.\n",
                            "1: entry 'Table' of the archive 'mixed.arc' lies outside its file and was skipped.\n"}));
  ApplyWorkingSet({archive});
  EXPECT_EQ(TagBodyOf(FindTag(kText, FourCC("good"))), "fine");
  EXPECT_EQ(TagBodyOf(FindTag(kText, FourCC("gd2 "))), "ok");
}

TEST_F(Archives, WorkingSetsEnableNumberAndOrderTheArchives) {
  // tag1 is in Foundation, Patch and two plugins, tag2 is in two add-ons, and tag3 is only in the
  // interface archive.
  Archive* foundation = load("found.arc", kArchiveFoundation, 9, {Entry("tag1", "F", "from foundation")});
  Archive* patch = load("patch.arc", kArchivePatch, 9, {Entry("tag1", "P", "from patch")});
  Archive* plugB = load("b-plugin.arc", kArchivePlugin, 50, {Entry("tag1", "B", "from plugin b")});
  Archive* plugA = load("a-plugin.arc", kArchivePlugin, 60, {Entry("tag1", "A", "from plugin a")});
  Archive* addon = load("addon.arc", kArchiveAddOn, 1, {Entry("tag2", "Add", "from addon")});
  Archive* addon2 = load("zaddon.arc", kArchiveAddOn, 1, {Entry("tag2", "Add2", "from zaddon")});
  Archive* iface = load("iface.arc", kArchiveInterface, 0, {Entry("tag3", "I", "from interface")});
  Tag* tag1 = FindTagAny(kText, FourCC("tag1"));
  Tag* tag2 = FindTagAny(kText, FourCC("tag2"));

  ApplyDefaultWorkingSet();
  EXPECT_TRUE(foundation->enabled && patch->enabled && addon->enabled && addon2->enabled);
  EXPECT_FALSE(plugA->enabled || plugB->enabled || iface->enabled) << "the default leaves these disabled";
  EXPECT_EQ(TagBodyOf(tag1), "from patch") << "a Patch entry beats a Foundation entry";
  // Both add-ons have version 1, so the greater file name, "zaddon.arc", wins.
  EXPECT_EQ(TagBodyOf(tag2), "from zaddon") << "equal add-on priorities: the greater file name";
  EXPECT_EQ(CodexArchives(), (std::vector<Archive*>{foundation, patch, plugA, addon, plugB, iface, addon2}))
      << "Foundation, Patch, then disabled archives and add-ons by file name";

  EventRecorder events;
  // plugB is listed twice; once the repeat is dropped, plugB, plugA and iface are numbered 0, 1
  // and 2 by position, while the Foundation archive keeps version 9.
  ApplyWorkingSet({plugB, plugA, plugB, foundation, iface});
  // One ArchivesReordered event announces the whole change.
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{ArchivesReordered, nullptr, nullptr}}));
  EXPECT_EQ(plugB->header.version, 0) << "numbered in list order, duplicates removed";
  EXPECT_EQ(plugA->header.version, 1);
  EXPECT_EQ(iface->header.version, 2);
  EXPECT_EQ(foundation->header.version, 9) << "other types keep their version";
  // An archive missing from the list is disabled, even though the default set enabled it.
  EXPECT_FALSE(patch->enabled);
  // plugA's number 1 is higher than plugB's 0, and beats the Foundation entry as well.
  EXPECT_EQ(TagBodyOf(tag1), "from plugin a") << "the higher working-set number wins";
  EXPECT_EQ(CodexArchives(), (std::vector<Archive*>{foundation, addon, patch, addon2, plugB, plugA, iface}));
  std::vector<Archive*> enabled;
  ListEnabledArchives(&enabled);
  // The enabled archives are listed in codex order.
  EXPECT_EQ(enabled, (std::vector<Archive*>{foundation, plugB, plugA, iface}));

  // An add-on's priority word competes with the plugins' numbers.
  addon->header.version = 1;
  // Only the add-on holds tag2 here, with priority 1 from its version word.
  ApplyWorkingSet({plugB, plugA, addon});
  EXPECT_EQ(TagBodyOf(tag2), "from addon");
  // plugC is stored with version 0 but becomes number 2 when listed third.
  Archive* plugC = load("c-plugin.arc", kArchivePlugin, 0, {Entry("tag2", "C", "from plugin c")});
  ApplyWorkingSet({plugB, plugA, plugC, addon});
  EXPECT_EQ(TagBodyOf(tag2), "from plugin c") << "plugin number 2 beats add-on priority 1";
  addon->header.version = 100;
  ApplyWorkingSet({plugB, plugA, plugC, addon});
  EXPECT_EQ(TagBodyOf(tag2), "from addon") << "add-on priority 100 beats plugin number 2";

  // An empty list disables every archive.
  ApplyWorkingSet({});
  for (Archive* a : CodexArchives()) EXPECT_FALSE(a->enabled);
  EXPECT_EQ(FindTag(kText, FourCC("tag1")), nullptr);
  EXPECT_EQ(FindArchiveByFileName("patch.arc"), patch);
  EXPECT_EQ(FindArchiveByFileName("nope.arc"), nullptr);
  // Paths are matched as the same file, not as the same string.
  EXPECT_EQ(FindLoadedArchive((game + "./patch.arc").c_str()), patch) << "another spelling of the same file";
}

TEST_F(Archives, UnloadIsRefusedWhileATagIsReferencedButAnnouncedAnyway) {
  Archive* archive = load("p.arc", kArchivePlugin, 0, {Entry("held", "Held", "h"), Entry("free", "Free", "f")});
  ApplyWorkingSet({archive});
  Tag* held = FindTag(kText, FourCC("held"));
  Tag* other = FindTag(kText, FourCC("free"));
  int editor;
  // An editor reference on one tag is enough to block the unload of its archive.
  AddTagReference(held, kRefEditor, &editor);
  EventRecorder events;
  // The refusal still announces ArchiveRemoving, and the archive stays at index 0.
  EXPECT_FALSE(UnloadArchive(archive));
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{ArchiveRemoving, archive, nullptr}}));
  EXPECT_EQ(GetArchive(0), archive);
  EXPECT_FALSE(UnloadCodex());
  // Discards the events from the refused UnloadCodex, so the next check sees only the successful
  // unload.
  events.take();
  ReleaseTagReference(held, kRefEditor, &editor);
  // Once the reference is released, the unload raises ArchiveRemoving, then TagRemoved for each
  // tag in entry order.
  EXPECT_TRUE(UnloadArchive(archive));
  auto seen = events.take();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].event, ArchiveRemoving);
  EXPECT_EQ(seen[1], (RecordedEvent{TagRemoved, nullptr, held}));
  EXPECT_EQ(seen[2], (RecordedEvent{TagRemoved, nullptr, other}));
  EXPECT_EQ(IndexedTagCount(), 0u);
  EXPECT_EQ(GetArchive(0), nullptr);
}

TEST_F(Archives, UnloadCodexEmptiesArchivesLocalSourcesAndTheWatcher) {
  load("p.arc", kArchivePlugin, 0, {Entry("arch", "A", "a")});
  // A local tag file, picked up by the next poll, so that both an archive and a local source are
  // indexed.
  writeLocal("text", "Local", kText, FourCC("locl"), "l");
  PollLocalFolder(1);
  ASSERT_EQ(IndexedTagCount(), 2u);
  EXPECT_TRUE(UnloadCodex());
  EXPECT_EQ(IndexedTagCount(), 0u);
  EXPECT_EQ(GetArchive(0), nullptr);
  // UnloadCodex also empties the local-folder watcher.
  EXPECT_TRUE(LocalWatcher().folders().empty());
  // Sets the local folder again, since the unload emptied the watcher.
  SetLocalFolder(local);
}
