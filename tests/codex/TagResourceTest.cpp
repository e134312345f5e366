/*
 * Tests the tag resource manager through a text resource. Each tag gets one shared,
 * reference-counted resource. Nothing is made for an id or tag with no active source, a failed
 * load is never kept, a created tag that is never saved goes away on release, and saving goes
 * through the tag operations. A global Counters, reset in SetUp, is raised by TextManager::make,
 * TextResource::readBody and the destructor, so each test can count objects made, loaded and
 * deleted. Its failRead and failWrite flags make the body reader or writer report failure.
 */
#include "codex/TagResource.h"

#include <gtest/gtest.h>

#include "ArchiveFixture.h"
#include "CodexFolderFixture.h"
#include "codex/Archive.h"
#include "codex/TagOperations.h"
#include "codex/TagResourceManager.h"

using fixture::FourCC;

namespace {

const uint32_t kDtex = FourCC("dtex");

// made counts make calls, loads counts readBody calls and deleted counts destructor runs. The two
// flags force readBody or writeBody to fail.
struct Counters {
  int made = 0, loads = 0, deleted = 0;
  bool failRead = false, failWrite = false;
};
// Shared by every resource and the manager; SetUp replaces it with a fresh Counters before each
// test.
Counters counters;

// A resource holding its body as text.
class TextResource : public TagResource {
 public:
  using TagResource::TagResource;
  ~TextResource() override { ++counters.deleted; }
  const char* className() const override { return "TextResource"; }
  void initNew() override { text = "fresh"; }
  // The whole body is read into text, sized from the header's size. A short read counts as
  // failure, just like failRead, and the load is still counted first.
  bool readBody(FILE* stream, TagHeader* h) override {
    ++counters.loads;
    if (counters.failRead) return false;
    text.assign(h->size, '\0');
    return std::fread(text.data(), 1, text.size(), stream) == text.size();
  }
  // The version is set in the header the writer is given, so the saved file shows it. The body is
  // written even when failWrite is set; only the result says it failed.
  bool writeBody(FILE* stream, TagHeader* h) override {
    h->version = 9;
    std::fwrite(text.data(), 1, text.size(), stream);
    return !counters.failWrite;
  }
  std::string text;
};

class TextManager : public TagResourceManagerBase {
 public:
  TagResource* make(Tag* tag) override {
    ++counters.made;
    return new TextResource(tag);
  }
};

class TagResources : public CodexFolderTest {
 protected:
  void SetUp() override {
    CodexFolderTest::SetUp();
    counters = Counters();
  }
  TextManager manager;
};

}  // namespace

// The second acquisition, by tag, returns the same object without a second load. The resource
// counts 2 references, while the tag records a single kRefResource reference, which is enough to
// stop DeleteTag.
TEST_F(TagResources, OneResourcePerTagSharedAndCountedUntilReleased) {
  writeLocal("detail textures", "Grass", kDtex, FourCC("gras"), "green");
  PollLocalFolder(1);
  Tag* tag = FindTag(kDtex, FourCC("gras"));
  auto* a = static_cast<TextResource*>(manager.acquire(kDtex, FourCC("gras")));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text, "green");
  EXPECT_EQ(manager.acquireTag(tag), a);
  EXPECT_EQ(a->referenceCount, 2u);
  EXPECT_EQ(counters.loads, 1);
  EXPECT_EQ(FindTagReference(tag, kRefResource), a);
  EXPECT_EQ(TagReferenceCount(tag), 1u);
  EXPECT_FALSE(DeleteTag(tag)) << "the resource holds the tag";
  // The first release only lowers the count. The second deletes the resource and drops its
  // reference on the tag, so the manager holds nothing.
  manager.release(a);
  EXPECT_EQ(counters.deleted, 0);
  manager.release(a);
  EXPECT_EQ(counters.deleted, 1);
  EXPECT_EQ(TagReferenceCount(tag), 0u);
  EXPECT_EQ(manager.size(), 0u);
  TagResource* again = manager.acquire(kDtex, FourCC("gras"));
  EXPECT_EQ(counters.loads, 2) << "a third acquisition loads a new object";
  manager.release(again);
}

// The archive is loaded disabled, so its tag has no active source. Every acquisition here must
// fail before make is called, as counters.made stays 0.
TEST_F(TagResources, NothingIsMadeForIdMinusOneOrATagWithoutActiveSource) {
  fixture::ArchiveEntry entry;
  entry.fields.name = "Packed";
  entry.fields.group = kDtex;
  entry.fields.tagId = FourCC("pack");
  entry.body = fixture::Text("packed");
  std::string path = game + "disabled.arc";
  ASSERT_TRUE(fixture::WriteFile(path, fixture::CurrentArchive({}, {}, {entry})));
  ASSERT_NE(LoadArchive(path.c_str()), nullptr);  // loaded disabled
  EXPECT_EQ(manager.acquire(kDtex, kNoTagId), nullptr);
  EXPECT_EQ(manager.acquire(kDtex, FourCC("none")), nullptr);
  EXPECT_EQ(manager.acquire(kDtex, FourCC("pack")), nullptr) << "only a disabled archive holds it";
  EXPECT_EQ(manager.acquireTag(nullptr), nullptr);
  EXPECT_EQ(counters.made, 0);
  EXPECT_TRUE(UnloadArchives());
}

// make runs once, the failed load deletes the object at once, and neither the manager nor the tag
// keeps a reference to it.
TEST_F(TagResources, ResourceThatFailsToLoadIsNeverCached) {
  writeLocal("detail textures", "Bad", kDtex, FourCC("badd"), "x");
  PollLocalFolder(1);
  counters.failRead = true;
  EXPECT_EQ(manager.acquire(kDtex, FourCC("badd")), nullptr);
  EXPECT_EQ(counters.made, 1);
  EXPECT_EQ(counters.deleted, 1);
  EXPECT_EQ(manager.size(), 0u);
  EXPECT_EQ(TagReferenceCount(FindTag(kDtex, FourCC("badd"))), 0u);
}

// initNew fills the body, and the id is taken from the name because kNoTagId was passed. Releasing
// the only reference without a save removes the tag from the codex.
TEST_F(TagResources, CreatedResourceReleasedWithoutSaveTakesItsTagAlong) {
  TagResource* r = manager.createTag(kDtex, "Sand", kNoTagId);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(static_cast<TextResource*>(r)->text, "fresh");
  EXPECT_EQ(r->header.tagId, FourCC("Sand"));
  EXPECT_NE(FindTagAny(kDtex, FourCC("Sand")), nullptr);
  manager.release(r);
  EXPECT_EQ(FindTagAny(kDtex, FourCC("Sand")), nullptr);
}

// The saved file is 68 bytes: the 64-byte header plus the 4 bytes of "grey". The u16 at offset 56
// holds the version 9 that writeBody set.
TEST_F(TagResources, SaveWritesThroughTheTagOperationsAndReportsTheCommit) {
  auto* r = static_cast<TextResource*>(manager.createTag(kDtex, "Rock", kNoTagId));
  ASSERT_NE(r, nullptr);
  r->text = "grey";
  ASSERT_TRUE(r->save());
  Tag* tag = FindTag(kDtex, FourCC("Rock"));
  ASSERT_EQ(tag, r->tag);
  fixture::Bytes file = fixture::ReadFile(local + "detail textures/Rock");
  ASSERT_EQ(file.size(), 68u);
  EXPECT_EQ(fixture::GetU16(file, 56), 9) << "the body writer's version reaches the file";
  EXPECT_EQ(r->header.size, 4u) << "the resource keeps the header as saved";

  // With failWrite, save reports failure and the file from the first save is left byte for byte.
  // The tag's local source stays its active one.
  counters.failWrite = true;
  r->text = "broken";
  EXPECT_FALSE(r->save());
  EXPECT_EQ(fixture::ReadFile(local + "detail textures/Rock"), file) << "the saved file survives";
  EXPECT_EQ(tag->localSource, ActiveSource(tag));
  manager.release(r);
  PollLocalFolder(0);
}
