// The tag writer changes nothing on disk unless its commit succeeds: every
// other way out (a failed body, an abandon, an early return, an exception,
// a commit that fails) leaves the previous file byte-identical.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "CodexFolderFixture.h"
#include "codex/TagWriter.h"

using fixture::Bytes;
using fixture::FourCC;
using fixture::kText;

namespace {

// Each test starts from one local text tag whose 17-byte body "the previous body" is written with
// user 0x10 and version 4. before keeps the file's bytes to compare against, and header is a copy
// of the tag's local header for begin.
class TagWriters : public CodexFolderTest {
 protected:
  void SetUp() override {
    CodexFolderTest::SetUp();
    path = writeLocal("text", "Precious", kText, FourCC("prec"), "the previous body", 0x10, 4);
    PollLocalFolder(1);
    tag = FindTag(kText, FourCC("prec"));
    ASSERT_NE(tag, nullptr);
    before = fixture::ReadFile(path);
    header = tag->localSource->localHeader;
  }
  std::string path;
  Tag* tag = nullptr;
  Bytes before;
  TagHeader header;
};

}  // namespace

// header.version is changed after begin and before commit, and the file gets 5. So the header is
// read when the commit is made, not when the write begins.
TEST_F(TagWriters, CommitReplacesTheFileWithTheHeaderAsItIsThen) {
  TagWriter writer;
  ASSERT_TRUE(writer.begin(tag, &header));
  ASSERT_NE(writer.stream(), nullptr);
  std::fputs("new", writer.stream());
  header.version = 5;
  OpResult result = writer.commit();
  ASSERT_TRUE(result.done()) << result.message();
  EXPECT_TRUE(result.message().empty());
  EXPECT_EQ(writer.stream(), nullptr);
  Bytes after = fixture::ReadFile(path);
  // 67 bytes: the 64-byte header and the 3 bytes of "new", which also become the local header's
  // size.
  ASSERT_EQ(after.size(), 67u);
  EXPECT_EQ(std::string(after.begin() + 64, after.end()), "new");
  EXPECT_EQ(fixture::GetU16(after, 56), 5);
  EXPECT_EQ(tag->localSource->localHeader.size, 3u);
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"});
  PollLocalFolder(0);
}

// Every case writes part of a new body, then leaves without a successful commit. The loop checks
// the old bytes, the folder holding only "Precious" with no temporary file, and the tag's local
// header still at size 17 and version 4.
TEST_F(TagWriters, EveryWayOutButACommitLeavesThePreviousFile) {
  // Each case begins a write of a new body and leaves without a good commit;
  // error is what its result says (none when no commit was made).
  struct Case {
    const char* path;
    std::function<std::string()> run;
    std::string error;
  };
  const std::string target = path;
  const Case cases[] = {
      {"the body writer failed", [&] {
         TagWriter writer;
         writer.begin(tag, &header);
         std::fputs("half a new bo", writer.stream());
         // commit(false) is the path for a body writer that failed: it replaces nothing and names
         // the target in its message.
         return writer.commit(false).message();
       }, "'" + target + "': the tag's data could not be written"},
      {"abandoned", [&] {
         TagWriter writer;
         writer.begin(tag, &header);
         std::fputs("a new body", writer.stream());
         // After abandon the writer holds no write, so a later commit reports that none was begun
         // instead of committing.
         writer.abandon();
         return writer.commit().message();
       }, "no tag write was begun"},
      {"early return", [&] {
         TagWriter writer;
         // Returning with the write still open leaves it to the writer's destructor, which must
         // discard the temporary file.
         if (!writer.begin(tag, &header)) return std::string("not begun");
         std::fputs("a new body", writer.stream());
         return std::string();
       }, ""},
      {"exception", [&] {
         try {
           TagWriter writer;
           writer.begin(tag, &header);
           std::fputs("a new bo", writer.stream());
           throw std::runtime_error("the body writer gave up");
         } catch (const std::runtime_error&) {
         }
         return std::string();
       }, ""},
      {"the commit fails", [&] {
         TagWriter writer;
         writer.begin(tag, &header);
         std::fputs("a new body", writer.stream());
         // The temporary file goes, so it cannot be renamed over the target.
         for (const auto& e : std::filesystem::directory_iterator(local + "text"))
           if (IsReplaceTempName(e.path().filename().string())) std::filesystem::remove(e.path());
         OpResult result = writer.commit();
         return result.done() ? std::string("committed") : result.message();
       }, "'" + target + "': " + std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.run(), c.error);
    EXPECT_EQ(fixture::ReadFile(path), before) << "byte-identical";
    EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"}) << "no temporary file is left";
    ASSERT_EQ(FindTag(kText, FourCC("prec")), tag);
    ASSERT_NE(tag->localSource, nullptr);
    EXPECT_EQ(tag->localSource->localHeader.size, 17u);
    EXPECT_EQ(tag->localSource->localHeader.version, 4);
  }
  PollLocalFolder(0);
}

// A tag made by CreateTag with false, given the unusable name ".", fails at begin with a reason.
// The failure also removes the new tag from the codex and writes nothing to the folder.
TEST_F(TagWriters, ABeginThatFailsSaysWhyAndForgetsAnUnheldNewTag) {
  TagHeader h;
  Tag* fresh = CreateTag(kText, kNoTagId, "Brand new", &h, false);
  ASSERT_NE(fresh, nullptr);
  TagWriter writer;
  OpResult result = writer.begin(fresh, &h, ".");
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.message(), "'.': not a usable file name");
  EXPECT_EQ(writer.stream(), nullptr);
  EXPECT_EQ(FindTagAny(kText, FourCC("Brne")), nullptr);
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"});
}
