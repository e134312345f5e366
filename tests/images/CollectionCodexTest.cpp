// A collection saved and read through the Codex's tag streams, in a
// temporary local folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "images/Collection.h"

namespace {

TEST(CollectionCodex, ACollectionSavedThroughTheCodexReadsBack) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps parallel runs apart, and the whole tree is removed at
  // the end.
  const fs::path root = fs::temp_directory_path() / ("varn-col-" + std::to_string(::getpid()));
  const fs::path local = root / "local";
  fs::create_directories(local);
  SetLocalFolder(local.string() + "/");

  TagHeader created;
  Tag* tag = CreateTag(CollectionLayout::kGroup, 0x4865726F, "Hero", &created, false);
  ASSERT_NE(tag, nullptr);
  Collection c;
  // 0x102 must come back twice: in the read header's user field and in the flags of the collection
  // read back.
  c.flags = 0x102;
  uint8_t pairs[4] = {255, 7, 0, 0};
  c.addBitmap("frame", kBitmapRle, pairs, 2, 1, kIndexAlphaFormat, nullptr);
  // The only cell of the new sequence shows the bitmap just added, so reading back has to restore
  // that link as a pointer.
  c.addSequence("idle")->cell(0, 0).bitmap = c.bitmap(0);
  FILE* out = nullptr;
  // Writing uses a copy of the header CreateTag filled in, and CommitTagWrite is told whether the
  // write succeeded.
  TagHeader header = created;
  OpenTagForWriting(&out, tag, &header, "Hero");
  ASSERT_NE(out, nullptr);
  const bool written = c.write(out, &header);
  EXPECT_TRUE(written);
  ASSERT_TRUE(CommitTagWrite(tag, &header, written));

  FILE* in = nullptr;
  TagHeader read;
  OpenTag(&in, tag, &read);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(read.version, 4);
  EXPECT_EQ(read.user, 0x102u);
  Collection back;
  // true also reads the bitmaps; the second read below passes false.
  ASSERT_TRUE(back.read(in, &read, true));
  CloseTag(tag);
  EXPECT_STREQ(back.name, "Hero");
  EXPECT_EQ(back.flags, 0x102u);
  ASSERT_EQ(back.sequenceCount(), 1u);
  EXPECT_EQ(back.sequence(0)->cell(0, 0).bitmap, back.bitmap(0));
  EXPECT_STREQ(back.bitmap(0)->name, "frame");

  // The structure editors read without bitmaps, for the sequence names.
  OpenTag(&in, tag, &read);
  Collection names;
  ASSERT_TRUE(names.read(in, &read, false));
  CloseTag(tag);
  EXPECT_STREQ(names.sequence(0)->name, "idle");
  EXPECT_EQ(names.bitmapCount(), 0u);

  DropLocalSources();
  ClearLocalWatcher();
  fs::remove_all(root);
}

}  // namespace
