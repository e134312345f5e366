// A save never loses the previous file: failures of the body writer, of the
// commit, and a writer killed halfway all leave it byte-identical and still
// the tag's active source.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "CodexFolderFixture.h"
#include "codex/TagOperations.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;
using fixture::kText;

namespace {

class SaveSafety : public CodexFolderTest {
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
  void expectUntouched() {
    EXPECT_EQ(fixture::ReadFile(path), before);
    ASSERT_NE(FindTag(kText, FourCC("prec")), nullptr);
    EXPECT_EQ(tag->localSource, ActiveSource(tag));
    ASSERT_NE(tag->localSource, nullptr);
    EXPECT_EQ(tag->localSource->fileName, "Precious");
    EXPECT_EQ(tag->localSource->localHeader.size, 17u);
    EXPECT_EQ(tag->localSource->localHeader.version, 4);
  }
  std::string path;
  Tag* tag = nullptr;
  Bytes before;
  TagHeader header;
};

// Runs body in a child process and returns its wait status.
template <typename F>
int InChild(F body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST_F(SaveSafety, FailingBodyWriterKeepsThePreviousFile) {
  EventRecorder events;
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &header, nullptr);
  ASSERT_NE(out, nullptr);
  std::fputs("half a new bo", out);
  EXPECT_FALSE(CommitTagWrite(tag, &header, false));
  expectUntouched();
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"}) << "the temporary file is gone";
  PollLocalFolder(0);
  EXPECT_TRUE(events.take().empty());
  expectUntouched();
}

TEST_F(SaveSafety, WriterKilledHalfwayLeavesThePreviousFile) {
  int status = InChild([&] {
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    FILE* out = nullptr;
    OpenTagForWriting(&out, tag, &header, nullptr);
    if (!out) _exit(3);
    std::string chunk(1024, 'z');
    for (int i = 0; i < 100; ++i) std::fwrite(chunk.data(), 1, chunk.size(), out);
    std::fflush(out);  // passes the limit: the process is killed here
    CommitTagWrite(tag, &header, true);
    _exit(4);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  std::vector<std::string> files = filesIn(local + "text");
  ASSERT_EQ(files.size(), 2u) << "the dead writer's temporary file remains";
  EXPECT_TRUE(IsSaveTempName(files[0])) << files[0];
  PollLocalFolder(1);
  expectUntouched();
  EXPECT_EQ(IndexedTagCount(), 1u) << "the temporary file is not registered";
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"})
      << "the dead writer's temporary file is removed when found";
}

TEST_F(SaveSafety, CommitThatCannotFlushFailsAndKeepsThePreviousFile) {
  int status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    FILE* out = nullptr;
    OpenTagForWriting(&out, tag, &header, nullptr);
    if (!out) _exit(3);
    std::string chunk(1024, 'z');
    for (int i = 0; i < 100; ++i) std::fwrite(chunk.data(), 1, chunk.size(), out);
    bool committed = CommitTagWrite(tag, &header, true);
    _exit(committed ? 5 : 0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit reported its failure";
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"});
  PollLocalFolder(1);
  expectUntouched();
}

TEST_F(SaveSafety, SuccessfulSaveReplacesTheFile) {
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &header, nullptr);
  ASSERT_NE(out, nullptr);
  std::fputs("new", out);
  header.version = 5;
  ASSERT_TRUE(CommitTagWrite(tag, &header, true));
  Bytes after = fixture::ReadFile(path);
  ASSERT_EQ(after.size(), 67u);
  EXPECT_EQ(std::string(after.begin() + 64, after.end()), "new");
  EXPECT_EQ(fixture::GetU16(after, 56), 5);
  EXPECT_EQ(tag->localSource->localHeader.size, 3u);
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"});
  PollLocalFolder(0);
}

TEST_F(SaveSafety, FailedSaveOfANewTagLeavesNoFile) {
  TagHeader h;
  Tag* fresh = CreateTag(kText, kNoTagId, "Brand new", &h, false);
  ASSERT_NE(fresh, nullptr);
  FILE* out = nullptr;
  OpenTagForWriting(&out, fresh, &h, nullptr);
  ASSERT_NE(out, nullptr);
  std::fputs("partial", out);
  EXPECT_FALSE(CommitTagWrite(fresh, &h, false));
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Precious"});
  EXPECT_EQ(FindTagAny(kText, FourCC("Brne")), nullptr) << "an unheld sourceless tag is forgotten";
  PollLocalFolder(0);
}
