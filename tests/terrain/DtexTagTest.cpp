// Detail-texture tags: bodies assembled by hand, the new-texture board, the
// shared resource through a temporary local folder, and the revision of its pixels.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../images/ByteBuilder.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "terrain/DetailImage.h"
#include "terrain/DtexTag.h"

namespace {

// A stream that decodes to one pixel (1,2,3); the tests place it after a 16-byte header of four
// 32-bit words, and dropping its last byte makes a cut-short stream.
const Bytes kStream1x1 = {0x0C, 0, 0, 0, 0x0A, 0x01, 0x10, 0x00, 0, 0, 0x60, 0x4A, 0, 0, 0, 0};  // (1,2,3)

// Collects every (tag, event) pair the Codex listener delivers, in order; callback turns the user
// pointer back into the Events it was registered with.
struct Events {
  std::vector<std::pair<Tag*, int32_t>> seen;
  static void callback(void* user, Archive*, Tag* tag, int32_t event) {
    static_cast<Events*>(user)->seen.push_back({tag, event});
  }
};

// A temporary local folder for the Codex, removed at the end.
class DtexCodex : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // The process id and the test's name keep concurrent runs and different tests out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("varn-dtex-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run of the same test before the folder is made again.
    fs::remove_all(root_);
    fs::create_directories(root_ / "local");
    SetLocalFolder((root_ / "local").string() + "/");
  }
  void TearDown() override {
    // The Codex is unloaded before its folder is deleted, so nothing loaded still points into the
    // removed files.
    UnloadCodex();
    std::filesystem::remove_all(root_);
  }
  // A new local tag of the group, without a file yet.
  Tag* newTag(const char* name) {
    TagHeader header;
    // Each call makes a distinct tag with a fresh header and kNoTagId; no body file exists until
    // one is written.
    return CreateTag(kDtexGroup, kNoTagId, name, &header, false);
  }
  std::filesystem::path root_;
};

TEST_F(DtexCodex, TheHeaderSizeGivesWayToTheStreamsSize) {
  ByteBuilder b;
  // The header says 64x64 but the stream holds 1x1, and the parsed size follows the stream; the
  // fourth word becomes reserved.
  b.u32(64).u32(64).u32(0x12345678).u32(0xCAFEF00D).append(kStream1x1);
  DtexTag dtex(newTag("t"));
  ASSERT_TRUE(dtex.parseBody(b.bytes.data(), b.size()));
  EXPECT_EQ(dtex.width, 1);
  EXPECT_EQ(dtex.height, 1);
  EXPECT_EQ(dtex.pixels, (Bytes{1, 2, 3}));
  EXPECT_EQ(dtex.reserved, 0xCAFEF00Du);
}

TEST_F(DtexCodex, DamagedBodiesAreRefusedAndLeaveNoImage) {
  const Bytes head = ByteBuilder().u32(1).u32(1).u32(0).u32(0).bytes;
  std::vector<std::pair<const char*, Bytes>> cases;
  cases.push_back({"header only", head});
  // Twelve bytes, one word short of the 16-byte header.
  cases.push_back({"header cut short", Bytes(head.begin(), head.begin() + 12)});
  Bytes shortStream = head;
  shortStream.insert(shortStream.end(), kStream1x1.begin(), kStream1x1.end() - 1);
  cases.push_back({"stream cut short", shortStream});
  Bytes badPredictor = head;
  badPredictor.insert(badPredictor.end(), kStream1x1.begin(), kStream1x1.end());
  // Byte 20 lies 4 bytes into the stream after the 16-byte header; setting its top two bits gives
  // the predictor value 3 the case is named for.
  badPredictor[16 + 4] |= 0xC0;
  cases.push_back({"predictor 3", badPredictor});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    DtexTag dtex(newTag("t"));
    // A prior image is set so that each refusal is seen to clear the pixels and the width, not
    // just leave them as they were.
    dtex.pixels = {9, 9, 9};
    dtex.width = dtex.height = 1;
    EXPECT_FALSE(dtex.parseBody(c.second.data(), c.second.size()));
    EXPECT_TRUE(dtex.pixels.empty());
    EXPECT_EQ(dtex.width, 0);
  }
}

TEST_F(DtexCodex, AWrittenBodyHoldsTheSizeAZeroWordAndTheReservedWord) {
  DtexTag dtex(newTag("t"));
  // 5 by 3 RGB is 45 bytes; i * 17 wraps in the cast, so for example i = 16 gives 272, stored as
  // 16.
  Bytes rgb(5 * 3 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 17);
  dtex.setImage(rgb.data(), 5, 3);
  dtex.reserved = 0x01020304;
  FILE* f = std::tmpfile();
  // Eight bytes come before the body and dataOffset is 8, so the body is read back from offset 8
  // to the end of the file.
  std::fwrite("header..", 1, 8, f);
  TagHeader header{};
  header.dataOffset = 8;
  ASSERT_TRUE(dtex.writeBody(f, &header));
  const long end = std::ftell(f);
  Bytes body(static_cast<size_t>(end - 8));
  std::fseek(f, 8, SEEK_SET);
  ASSERT_EQ(std::fread(body.data(), 1, body.size(), f), body.size());
  std::fclose(f);
  // Width 5 and height 3 as big-endian words, then a zero word, then the reserved word 0x01020304
  // as bytes 1, 2, 3, 4.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 16), (Bytes{0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0, 1, 2, 3, 4}));
  DtexTag back(newTag("back"));
  ASSERT_TRUE(back.parseBody(body.data(), body.size()));
  EXPECT_EQ(back.pixels, rgb);
  EXPECT_EQ(back.reserved, 0x01020304u);
}

TEST_F(DtexCodex, AnImageTheCodecCannotHoldIsNotWritten) {
  DtexTag empty(newTag("empty"));
  FILE* f = std::tmpfile();
  TagHeader header{};
  // A tag with no image has nothing to write and is refused.
  EXPECT_FALSE(empty.writeBody(f, &header));
  DtexTag wide(newTag("wide"));
  const Bytes rgb(4096 * 3, 7);
  // A row 4096 pixels wide is beyond what the codec holds, so the write is refused.
  wide.setImage(rgb.data(), 4096, 1);
  EXPECT_FALSE(wide.writeBody(f, &header));
  std::fclose(f);
}

TEST_F(DtexCodex, ANewTextureIsABoardOfSixteenPixelSquares) {
  Events events;
  // The listener is switched on only around createTag, so only the events of creating the board
  // are recorded.
  SetCodexListener(&Events::callback, &events, true);
  DtexManager manager;
  auto* dtex = static_cast<DtexTag*>(manager.createTag(kDtexGroup, "Board", kNoTagId));
  SetCodexListener(&Events::callback, &events, false);
  ASSERT_NE(dtex, nullptr);
  EXPECT_STREQ(dtex->className(), "DtexTag");
  EXPECT_EQ(dtex->width, 256);
  EXPECT_EQ(dtex->height, 256);
  // Pixels are row-major with 3 bytes each: (16, 0) starts at byte (0 * 256 + 16) * 3 = 48.
  auto at = [&](int x, int y) { return &dtex->pixels[(static_cast<size_t>(y) * 256 + x) * 3]; };
  EXPECT_EQ(Bytes(at(0, 0), at(0, 0) + 3), (Bytes{0, 0, 0}));
  EXPECT_EQ(Bytes(at(16, 16), at(16, 16) + 3), (Bytes{0, 0, 0}));
  EXPECT_EQ(Bytes(at(16, 0), at(16, 0) + 3), (Bytes{255, 255, 255}));
  EXPECT_EQ(Bytes(at(0, 16), at(0, 16) + 3), (Bytes{255, 255, 255}));
  // (15, 15) is the last pixel of the first square, still black; (255, 0) lies in square 15 of row
  // 0, an odd square, so white.
  EXPECT_EQ(Bytes(at(15, 15), at(15, 15) + 3), (Bytes{0, 0, 0}));
  EXPECT_EQ(Bytes(at(255, 0), at(255, 0) + 3), (Bytes{255, 255, 255}));
  bool dataChanged = false;
  for (const auto& e : events.seen)
    if (e.first == dtex->tag && e.second == TagDataChanged) dataChanged = true;
  EXPECT_TRUE(dataChanged);
  manager.release(dtex);
}

TEST_F(DtexCodex, ASavedTextureIsSharedAndReadsBack) {
  DtexManager& manager = DtexResources();
  // Every call to DtexResources answers the same manager.
  EXPECT_EQ(&manager, &DtexResources());
  auto* dtex = static_cast<DtexTag*>(manager.createTag(kDtexGroup, "Grass", kNoTagId));
  ASSERT_NE(dtex, nullptr);
  Bytes rgb(37 * 21 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  dtex->setImage(rgb.data(), 37, 21);
  ASSERT_TRUE(dtex->save());
  const uint32_t id = dtex->tag->tagId;
  // A second holder gets the same resource.
  auto* again = static_cast<DtexTag*>(manager.acquire(kDtexGroup, id));
  EXPECT_EQ(again, dtex);
  manager.release(again);
  manager.release(dtex);
  // With both holders released the manager keeps no entry, so the next acquire has to read the
  // saved file.
  EXPECT_EQ(manager.size(), 0u);

  auto* loaded = static_cast<DtexTag*>(manager.acquire(kDtexGroup, id));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width, 37);
  EXPECT_EQ(loaded->height, 21);
  EXPECT_EQ(loaded->pixels, rgb);
  manager.release(loaded);
}

TEST_F(DtexCodex, ATagWhoseBodyDoesNotDecodeGivesNoResource) {
  TagHeader header;
  // A fixed id lets the manager be asked for this tag below.
  Tag* tag = CreateTag(kDtexGroup, 0x62616421, "Bad", &header, false);
  ASSERT_NE(tag, nullptr);
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &header, "Bad");
  ASSERT_NE(out, nullptr);
  // The header says 8x8, but the stream after it does not decode; the tag commits, yet acquire
  // gives null and keeps nothing.
  const Bytes body = ByteBuilder().u32(8).u32(8).u32(0).u32(0).u32(0x0C000000).zeros(4).bytes;
  std::fwrite(body.data(), 1, body.size(), out);
  ASSERT_TRUE(CommitTagWrite(tag, &header, true));
  DtexManager manager;
  EXPECT_EQ(manager.acquire(kDtexGroup, 0x62616421), nullptr);
  EXPECT_EQ(manager.size(), 0u);
}

TEST_F(DtexCodex, ThePixelsRevisionChangesWithEveryNewImage) {
  DtexTag dtex(newTag("t")), other(newTag("u"));
  const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  // The starting revision; every later step must give a value unlike all before it, including the
  // same pixels in another resource.
  std::vector<uint64_t> seen = {dtex.pixelsRevision()};
  dtex.setImage(rgb.data(), 2, 2);
  seen.push_back(dtex.pixelsRevision());
  other.setImage(rgb.data(), 2, 2);  // the same pixels in another resource
  seen.push_back(other.pixelsRevision());
  dtex.pixelsChanged();  // after an edit in place
  seen.push_back(dtex.pixelsRevision());
  ByteBuilder b;
  b.u32(1).u32(1).u32(0).u32(0).append(kStream1x1);
  ASSERT_TRUE(dtex.parseBody(b.bytes.data(), b.size()));
  seen.push_back(dtex.pixelsRevision());
  // Each pair is compared, and a failure reports the indices of the matching pair.
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
}

}  // namespace
