#include "core/FileReplacement.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Only regular files are replaced: a link to one is written through and
// stays a link; every other kind of target is refused and left as it was,
// so that a write "to" /dev/null or a pipe never renames a file over it.
TEST_F(FileReplacementTest, ReplacesOnlyRegularFiles) {
  file("plain", "old bytes");
  folder("folder");
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path("socket").size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path("socket").c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct {
    const char* link;
    const char* to;
  } links[] = {{"to-plain", "plain"},   {"to-pipe", "pipe"},       {"dangling", "nothing"},
               {"to-folder", "folder"}, {"to-device", "/dev/null"}, {"loop", "loop"}};
  for (const auto& l : links) ASSERT_EQ(symlink(l.to, path(l.link).c_str()), 0) << l.link;

  auto kind = [&](const std::string& name) {
    struct stat st;
    return lstat(path(name).c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
  };
  auto linkText = [&](const std::string& name) {
    char buffer[256];
    ssize_t n = readlink(path(name).c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, size_t(n));
  };
  const struct {
    const char* name;
    bool replaced;
  } cases[] = {{"pipe", false},     {"socket", false},    {"folder", false},   {"dangling", false}, {"to-pipe", false},
               {"to-folder", false}, {"to-device", false}, {"loop", false},     {"to-plain", true}};
  const size_t entries = names().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const mode_t before = kind(c.name);
    const std::string link = linkText(c.name);
    std::string error;
    EXPECT_EQ(ReplaceFile(path(c.name), [](FILE* f) { return WriteText(f, "new bytes"); }, &error), c.replaced);
    EXPECT_EQ(error, c.replaced ? "" : "'" + path(c.name) + "': it is not a regular file");
    EXPECT_EQ(kind(c.name), before);
    EXPECT_EQ(linkText(c.name), link);
    EXPECT_EQ(names().size(), entries);  // no temporary file left anywhere
  }
  EXPECT_EQ(contents("plain"), "new bytes");
  EXPECT_EQ(kind("pipe"), mode_t(S_IFIFO));
  close(listener);
}

// Bytes that end right at an unreadable page: a stream that reads past the
// caller's buffer faults at once instead of copying what follows it.
class GuardedBytes {
 public:
  GuardedBytes(size_t size, char fill) : size_(size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    span_ = (size + page - 1) / page * page + 2 * page;
    region_ = static_cast<char*>(mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(region_, page, PROT_NONE);
    mprotect(region_ + span_ - page, page, PROT_NONE);
    data_ = region_ + span_ - page - size;
    std::memset(data_, fill, size);
  }
  ~GuardedBytes() { munmap(region_, span_); }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char* region_;
  char* data_;
  size_t span_;
  size_t size_;
};

// A write that fails part-way, as a full disk or a file-size limit makes it
// (the write fails with EFBIG; the signal it would raise is ignored, as the
// programs do), whatever the writer's pattern of writes and seeks: the
// writer learns of it, nothing outside its buffers is read, the reason is
// the system's and the target keeps its old bytes.
TEST_F(FileReplacementTest, AWriteFailingPartWayFailsWithTheReason) {
  const struct {
    const char* name;
    rlim_t limit;
    std::function<bool(FILE*)> write;
  } cases[] = {
      {"one large write", 4096, [](FILE* f) {
         GuardedBytes bytes(1 << 20, 'z');
         return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
       }},
      {"a header, a seek, then a table", 70, [](FILE* f) {
         GuardedBytes header(40, 'h'), table(8192, 't');
         return std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
                std::fseek(f, 100, SEEK_SET) == 0 &&
                std::fwrite(table.data(), 1, table.size(), f) == table.size() && std::fflush(f) == 0;
       }},
      {"many small writes", 5000, [](FILE* f) {
         GuardedBytes record(24, 'r');
         for (int i = 0; i < 1000; ++i)
           if (std::fwrite(record.data(), 1, record.size(), f) != record.size()) return false;
         return true;
       }},
  };
  file("old", "old bytes");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string error;
      bool done = ReplaceFile(path("old"), c.write, &error);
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
