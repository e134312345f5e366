#include "core/FileReplacement.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempTree.h"

namespace {

class FileReplacementTest : public TempTree {
 protected:
  std::string contents(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR* d = opendir(root.c_str());
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
    return out;
  }
  mode_t mode(const std::string& rel) const {
    struct stat st;
    return stat(path(rel).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

bool WriteText(FILE* f, const std::string& text) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }

TEST_F(FileReplacementTest, ReplacesKeepingTheModeAndLeavesNoTemporaryFile) {
  file("old", "old bytes");
  ASSERT_EQ(chmod(path("old").c_str(), 0640), 0);
  std::string error;
  EXPECT_TRUE(ReplaceFile(path("old"), [](FILE* f) { return WriteText(f, "new"); }, &error)) << error;
  EXPECT_TRUE(ReplaceFile(path("fresh"), [](FILE* f) { return WriteText(f, "made"); }, &error)) << error;
  EXPECT_EQ(contents("old"), "new");
  EXPECT_EQ(mode("old"), 0640u);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(mode("fresh"), 0666u & ~mask);
  EXPECT_EQ(contents("fresh"), "made");
  EXPECT_EQ(names().size(), 2u);
}

// Every failure leaves the target as it was, removes the temporary file and
// names the file with the reason.
TEST_F(FileReplacementTest, FailuresLeaveTheTargetAndSayWhy) {
  folder("dir");
  file("dir/inside", "x");
  file("old", "old bytes");
  struct Case {
    const char* name;
    std::string target;
    std::function<bool(FILE*)> write;
    std::string reason;
  };
  const Case cases[] = {
      {"writer fails", path("old"), [](FILE* f) { return WriteText(f, "half") && false; },
       "the data could not be written"},
      {"rename fails", path("dir"), [](FILE* f) { return WriteText(f, "x"); }, std::strerror(EISDIR)},
      {"folder missing", path("gone/file"), [](FILE* f) { return WriteText(f, "x"); }, std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ReplaceFile(c.target, c.write, &error));
    EXPECT_EQ(error, "'" + c.target + "': " + c.reason);
    EXPECT_EQ(contents("old"), "old bytes");
    EXPECT_TRUE(isFolder("dir"));
    EXPECT_EQ(names().size(), 2u);  // "dir" and "old", no temporary file
  }
}

// A full disk, as a file-size limit makes it: the write fails with EFBIG
// (the signal it would raise is ignored, as the programs do).
TEST_F(FileReplacementTest, AFullDiskFailsWithTheReason) {
  file("old", "old bytes");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    bool done = ReplaceFile(path("old"), [](FILE* f) { return WriteText(f, std::string(1 << 20, 'z')); }, &error);
    ssize_t n = write(fds[1], error.data(), error.size());
    _exit(done || n < 0 ? 1 : 0);
  }
  close(fds[1]);
  std::string error;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) error.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(error, "'" + path("old") + "': " + std::strerror(EFBIG));
  EXPECT_EQ(contents("old"), "old bytes");
  EXPECT_EQ(names().size(), 1u);
}

TEST_F(FileReplacementTest, StaleTemporaryFilesAreThoseOfEndedProcesses) {
  EXPECT_TRUE(IsReplaceTempName(std::string(kReplaceTempPrefix) + "1-1"));
  EXPECT_FALSE(IsReplaceTempName("save-1-1"));
  EXPECT_FALSE(IsStaleReplaceTemp(std::string(kReplaceTempPrefix) + std::to_string(getpid()) + "-1"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(IsStaleReplaceTemp(std::string(kReplaceTempPrefix) + std::to_string(child) + "-1"));
}

}  // namespace
