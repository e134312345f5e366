// The scoped tag reader closes its stream on every way out of its scope and
// says why it could not open one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "CodexFolderFixture.h"
#include "codex/TagReader.h"

using fixture::FourCC;
using fixture::kText;

namespace {

// The number of file descriptors this process has open.
size_t OpenDescriptors() {
  size_t count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    ++count;
  return count;
}

class TagReaders : public CodexFolderTest {
 protected:
  void SetUp() override {
    CodexFolderTest::SetUp();
    path = writeLocal("text", "Letter", kText, FourCC("lett"), "dear reader", 0, 3);
    PollLocalFolder(1);
    tag = FindTag(kText, FourCC("lett"));
    ASSERT_NE(tag, nullptr);
  }
  std::string path;
  Tag* tag = nullptr;
};

}  // namespace

TEST_F(TagReaders, ReadsTheBodyAndGivesTheFreshHeader) {
  TagHeader header{};
  TagReader reader(tag, &header);
  ASSERT_TRUE(reader.isOpen()) << reader.error();
  EXPECT_TRUE(reader.error().empty());
  EXPECT_EQ(header.size, 11u);
  EXPECT_EQ(header.version, 3);
  char body[11];
  ASSERT_TRUE(reader.read(body, sizeof body));
  EXPECT_EQ(std::string(body, sizeof body), "dear reader");
  EXPECT_FALSE(reader.read(body, 1)) << "nothing is left after the body";
  EXPECT_FALSE(reader.stamp() == EntryStamp{});
  EXPECT_EQ(reader.stamp(), TagLocalFileStamp(tag));
}

TEST_F(TagReaders, ClosesItsStreamOnEveryWayOutOfTheScope) {
  const size_t baseline = OpenDescriptors();
  size_t whileOpen = 0;
  auto opened = [&](TagReader& reader) {
    whileOpen = reader.isOpen() ? OpenDescriptors() : 0;
    return reader.isOpen();
  };
  struct Case {
    const char* path;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"end of the scope", [&] { TagReader reader(tag); opened(reader); }},
      {"early return", [&] {
         TagReader reader;
         if (!reader.open(tag)) return;
         if (opened(reader)) return;
         reader.close();
       }},
      {"exception", [&] {
         try {
           TagReader reader(tag);
           if (opened(reader)) throw std::runtime_error("body unreadable");
         } catch (const std::runtime_error&) {
         }
       }},
      {"second open of another tag", [&] {
         TagReader reader(tag);
         opened(reader);
         reader.open(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    whileOpen = 0;
    c.run();
    EXPECT_EQ(whileOpen, baseline + 1) << "the stream was open inside the scope";
    EXPECT_EQ(OpenDescriptors(), baseline) << "and is closed after it";
    EXPECT_EQ(tag->readFile, nullptr);
  }
}

TEST_F(TagReaders, SaysWhyItDidNotOpen) {
  std::filesystem::remove(path);
  TagHeader header{};
  TagReader reader(tag, &header);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(reader.stream(), nullptr);
  EXPECT_EQ(reader.error(), "'" + path + "': it cannot be opened or is no longer a tag file");
  char byte;
  EXPECT_FALSE(reader.read(&byte, 1));
  EXPECT_EQ(reader.stamp(), EntryStamp{});
  // The reason is that open's alone: a later reader that opens nothing does
  // not give it again.
  TagReader none(nullptr);
  EXPECT_FALSE(none.isOpen());
  EXPECT_EQ(none.error(), "");
  PollLocalFolder(1);
}

TEST_F(TagReaders, OpensNothingForASourceOfAnotherTagOrNoTag) {
  writeLocal("text", "Other", kText, FourCC("othr"), "x");
  PollLocalFolder(1);
  Tag* other = FindTag(kText, FourCC("othr"));
  ASSERT_NE(other, nullptr);
  TagReader reader(tag, other->localSource, nullptr);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_FALSE(reader.open(nullptr));
  EXPECT_TRUE(reader.openSource(other, other->localSource));
}

// Opening a tag closes its earlier stream (a tag has one); the first reader
// then leaves the second one's stream alone.
TEST_F(TagReaders, AnOuterReaderLeavesTheStreamOfAnInnerReaderOfTheSameTag) {
  TagReader outer(tag);
  ASSERT_TRUE(outer.isOpen());
  TagReader inner(tag);
  ASSERT_TRUE(inner.isOpen());
  outer.close();
  EXPECT_EQ(tag->readFile, inner.stream());
  char body[4];
  EXPECT_TRUE(inner.read(body, sizeof body));
}

// The next open's FILE can have the address of the one an open closed (the
// allocator reuses it): the reader still leaves the newer stream alone and
// reads nothing through it.
TEST_F(TagReaders, AReaderWhoseStreamWasReopenedAtTheSameAddressLeavesIt) {
  TagReader outer(tag);
  ASSERT_TRUE(outer.isOpen());
  FILE* stream = outer.stream();
  ++tag->readOpens;  // another open of the tag that got the same FILE back
  char byte;
  EXPECT_FALSE(outer.read(&byte, 1));
  outer.close();
  EXPECT_EQ(tag->readFile, stream);
  CloseTag(tag);
}
