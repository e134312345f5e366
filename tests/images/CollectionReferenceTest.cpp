/*
 * Checks the fixed 384-byte collection reference body and its lookup. The tests read a hand-built
 * body, refuse a short one, and write the importer defaults with the reserved bytes zeroed. The
 * last test resolves a reference tag to the collection tag whose id it holds. ReferenceBody and
 * TagFile build the bytes with ByteBuilder, and StreamOf turns them into a readable stream. In the
 * lookup test the tag files are written into their group folders before SetLocalFolder is called.
 */
#include "images/CollectionReference.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ByteBuilder.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"

namespace {

// Layout: a 4-byte collection tag id, 166 16-bit values where value i is i * 7, then 48 reserved
// bytes, so 4 + 332 + 48 = 384.
Bytes ReferenceBody(uint32_t id) {
  ByteBuilder b;
  b.u32(id);
  for (int i = 0; i < 166; ++i) b.u16(static_cast<uint32_t>(i * 7));
  b.zeros(48);
  return b.bytes;
}

// The bytes go into a tmpfile, which is rewound so reads start at byte 0; the caller closes it.
FILE* StreamOf(const Bytes& bytes) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

TEST(CollectionReference, ReadsAHandAssembledBody) {
  Bytes body = ReferenceBody(0x41424344);
  // Offset 336 = 4 + 166 * 2 is the first reserved byte; the reader must hand it back as zero
  // whatever the file holds.
  body[336] = 0x55;  // reserved bytes read as zero
  FILE* f = StreamOf(body);
  CollectionReference r;
  // ReadCollectionReference returns the number of bytes taken, 384 for a full body.
  ASSERT_EQ(ReadCollectionReference(&r, f), 384u);
  EXPECT_EQ(r.collectionTagId, 0x41424344u);
  EXPECT_EQ(r.values[0], 0);
  EXPECT_EQ(r.values[165], 165 * 7);
  EXPECT_EQ(r.reserved[0], 0);
  std::fclose(f);
}

TEST(CollectionReference, ABodyShorterThan384BytesCannotBeRead) {
  Bytes body = ReferenceBody(1);
  // One byte short of 384 is enough for the read to return 0.
  body.resize(383);
  FILE* f = StreamOf(body);
  CollectionReference r;
  EXPECT_EQ(ReadCollectionReference(&r, f), 0u);
  std::fclose(f);
}

TEST(CollectionReference, WritesTheImporterValuesAndZeroReservedBytes) {
  CollectionReference r;
  // The expected bytes below show the importer values: value 0 is 1, value 1 is 0, values 2 to 164
  // are 0xFFFF and value 165 is 0.
  MakeCollectionReference(&r, 0x0A0B0C0D);
  // Filling the reserved bytes with 0xEE shows that the writer emits zeros there regardless.
  std::memset(r.reserved, 0xEE, sizeof r.reserved);
  FILE* f = std::tmpfile();
  ASSERT_EQ(WriteCollectionReference(r, f), 384u);
  std::rewind(f);
  Bytes written(384);
  ASSERT_EQ(std::fread(written.data(), 1, 384, f), 384u);
  ByteBuilder expected;
  expected.u32(0x0A0B0C0D).u16(1).u16(0);
  for (int i = 0; i < 163; ++i) expected.u16(0xFFFF);
  expected.u16(0).zeros(48);
  EXPECT_EQ(written, expected.bytes);
  std::rewind(f);
  CollectionReference back;
  ASSERT_EQ(ReadCollectionReference(&back, f), 384u);
  EXPECT_EQ(std::memcmp(back.values, r.values, sizeof r.values), 0);
  EXPECT_EQ(back.reserved[47], 0);
  std::fclose(f);
}

// A tag file: the 64-byte current header and the body.
Bytes TagFile(const char* name, uint32_t group, uint32_t id, const Bytes& body) {
  ByteBuilder b;
  // Header fields: 0xFFFF, two zero bytes, a 32-byte name, group, id, body offset 64 and body
  // size. Then come a zero word, a u16 of 1, two 0xFF bytes and a final word: 52 + 12 = 64 bytes.
  b.u16(0xFFFF).u8(0).u8(0).text(name, 32).u32(group).u32(id).u32(64).u32(static_cast<uint32_t>(body.size()));
  b.u32(0).u16(1).u8(0xFF).u8(0xFF).u32(0x76797232);
  return b.append(body).bytes;
}

TEST(CollectionReference, FindsTheCollectionTheReferenceNames) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("varn-ref-" + std::to_string(::getpid()));
  const fs::path local = root / "local";
  const uint32_t kCore = kCollectionReferenceGroup, kCollection = CollectionLayout::kGroup;
  fs::create_directories(local / GroupFolderName(kCore));
  fs::create_directories(local / GroupFolderName(kCollection));
  auto put = [](const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  // "ref" holds the id of "col", "dangling" holds 99, which no tag has, and "short" has a 10-byte
  // body, far below 384.
  put(local / GroupFolderName(kCore) / "ref", TagFile("ref", kCore, 0x72656631, ReferenceBody(0x636F6C31)));
  put(local / GroupFolderName(kCore) / "dangling", TagFile("dangling", kCore, 0x72656632, ReferenceBody(99)));
  put(local / GroupFolderName(kCore) / "short", TagFile("short", kCore, 0x72656633, Bytes(10, 0)));
  put(local / GroupFolderName(kCollection) / "col", TagFile("col", kCollection, 0x636F6C31, Bytes(4, 0)));
  SetLocalFolder(local.string() + "/");

  Tag* collection = FindTag(kCollection, 0x636F6C31);
  ASSERT_NE(collection, nullptr);
  // A lookup yields nullptr for an unknown id, for a body too short to read and for a null tag.
  EXPECT_EQ(FindReferencedCollection(FindTag(kCore, 0x72656631)), collection);
  EXPECT_EQ(FindReferencedCollection(FindTag(kCore, 0x72656632)), nullptr);
  EXPECT_EQ(FindReferencedCollection(FindTag(kCore, 0x72656633)), nullptr);
  EXPECT_EQ(FindReferencedCollection(nullptr), nullptr);

  DropLocalSources();
  ClearLocalWatcher();
  fs::remove_all(root);
}

}  // namespace
