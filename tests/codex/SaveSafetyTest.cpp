// A save never loses the previous file: failures of the body writer, of the
// commit, and a writer killed halfway all leave it byte-identical and still
// the tag's active source.
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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

// While it lives, this thread obeys permission bits as any user does, also
// when the tests run as root (its capabilities to override them are out of
// effect; other threads keep theirs).
class PermissionBitsObeyed {
 public:
  PermissionBitsObeyed() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    active_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionBitsObeyed() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  PermissionBitsObeyed(const PermissionBitsObeyed&) = delete;
  PermissionBitsObeyed& operator=(const PermissionBitsObeyed&) = delete;

 private:
  __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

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
  EXPECT_TRUE(IsReplaceTempName(files[0])) << files[0];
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
    const bool committed = CommitTagWrite(tag, &header, true).done();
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

// A save refused by a read-only folder: the reason is the folder that cannot
// be made (not the file that is not there), and the log line names the tag
// file with the reason last.
TEST_F(SaveSafety, ASaveIntoAReadOnlyFolderGivesTheRealReason) {
  struct Case {
    const char* what;
    std::string lockedFolder;  // made read-only
    uint32_t group;
    std::string error, line;
  } const cases[] = {
      {"missing group folder", local, FourCC("scri"), "'" + local + "scripts': " + std::strerror(EACCES),
       "0: couldn't open tag file '" + local + "scripts/Fresh' for writing: its folder '" + local +
           "scripts' cannot be made: " + std::strerror(EACCES) + "\n"},
      {"read-only group folder", local + "text", kText, "'" + local + "text/Fresh': " + std::strerror(EACCES),
       "0: couldn't open tag file '" + local + "text/Fresh' for writing: " + std::strerror(EACCES) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.take();
    ASSERT_EQ(chmod(c.lockedFolder.c_str(), 0555), 0);
    TagHeader h;
    Tag* fresh = CreateTag(c.group, kNoTagId, "Fresh", &h, false);
    ASSERT_NE(fresh, nullptr);
    FILE* out = nullptr;
    OpResult begun = OpResult::Done();
    {
      PermissionBitsObeyed obeyed;
      begun = OpenTagForWriting(&out, fresh, &h, nullptr);
    }
    ASSERT_EQ(chmod(c.lockedFolder.c_str(), 0755), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(begun.failed());
    EXPECT_EQ(begun.message(), c.error);
    EXPECT_EQ(log.take(), std::vector<std::string>{c.line});
    EXPECT_EQ(filesIn(local), std::vector<std::string>{"text"});
    expectUntouched();
  }
}
