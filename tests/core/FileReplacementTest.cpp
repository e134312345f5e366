#include "core/FileReplacement.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TempTree.h"
#include "tests/ChildProcess.h"
#include "tests/LockedFile.h"

namespace {

class FileReplacementTest : public TempTree {
 protected:
  std::string contents(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The entries of the folder (the test's own by default), sorted.
  std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> out;
    DIR* d = opendir(path(rel).c_str());
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
    std::sort(out.begin(), out.end());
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

// The kind of target that is replaced, decided from its status alone: no
// device is needed to show that one is refused.
TEST(ReplaceRefusal, OnlyARegularFileOrALinkToOneIsReplacedAndALinkThatLeadsNowhereSaysSo) {
  const std::string notRegular = "it is not a regular file";
  const struct {
    const char* what;
    mode_t mode;
    mode_t named;  // of the file a link names
    int followError;
    std::string refusal;
  } cases[] = {
      {"regular file", S_IFREG | 0644, 0, 0, ""},
      {"link to a regular file", S_IFLNK | 0777, S_IFREG | 0644, 0, ""},
      {"character device", S_IFCHR | 0666, 0, 0, notRegular},
      {"block device", S_IFBLK | 0660, 0, 0, notRegular},
      {"named pipe", S_IFIFO | 0644, 0, 0, notRegular},
      {"socket", S_IFSOCK | 0755, 0, 0, notRegular},
      {"folder", S_IFDIR | 0755, 0, 0, notRegular},
      {"link to a device", S_IFLNK | 0777, S_IFCHR | 0666, 0, notRegular},
      {"link to a folder", S_IFLNK | 0777, S_IFDIR | 0755, 0, notRegular},
      {"link to nothing", S_IFLNK | 0777, 0, ENOENT, "it is a symbolic link to nothing"},
      {"link through a file", S_IFLNK | 0777, 0, ENOTDIR, "it is a symbolic link to nothing"},
      {"link loop", S_IFLNK | 0777, 0, ELOOP, "it is a symbolic link in a loop"},
      {"link into a closed folder", S_IFLNK | 0777, 0, EACCES,
       std::string("it is a symbolic link that cannot be followed (") + std::strerror(EACCES) + ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceRefusal(c.mode, c.named, c.followError), c.refusal) << c.what;
}

// A device node of the test's own, never the machine's: made in the test's
// folder where the system allows it (as root), so that nothing a faulty
// replacement does to it, or through a link to it, reaches a device the
// machine uses. The number is that of the null device: a write into it
// goes nowhere.
bool MakeOwnDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

// Where no device can be made (not root), a child in its own user and mount
// namespace shows the machine's null device at a file of the test's folder
// (a bind mount that ends with the child); the namespace's root is the
// unprivileged caller and has no power over the device itself (never tried
// as root, whose namespace's root would be the machine's). check runs there;
// the child's exit code is check's, or 77 when there is no such namespace.
int WithBoundDevice(const std::string& path, const std::function<int()>& check) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (uid == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
    auto writeFile = [](const char* file, const std::string& text) {
      int fd = open(file, O_WRONLY);
      bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(77);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) _exit(77);
    close(fd);
    if (mount("/dev/null", path.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
    _exit(check());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Only regular files are replaced: a link to one is written through and
// stays a link; every other kind of target is refused with what it is and
// left as it was, so that a write "to" a device or a pipe never renames a
// file over it.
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
  const bool ownDevice = MakeOwnDevice(path("device"));
  const struct {
    const char* link;
    const char* to;
  } links[] = {{"to-plain", "plain"},   {"to-pipe", "pipe"},     {"dangling", "nothing"},
               {"to-folder", "folder"}, {"to-device", "device"}, {"loop", "loop"}};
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
  const std::string notRegular = "it is not a regular file";
  struct Case {
    const char* name;
    std::string refusal;  // empty: replaced
  };
  const Case cases[] = {{"pipe", notRegular},
                        {"socket", notRegular},
                        {"folder", notRegular},
                        {"dangling", "it is a symbolic link to nothing"},
                        {"to-pipe", notRegular},
                        {"to-folder", notRegular},
                        {"loop", "it is a symbolic link in a loop"},
                        {"to-plain", ""}};
  const Case deviceCases[] = {{"device", notRegular}, {"to-device", notRegular}};
  // Each case leaves every entry as it was, and no temporary file anywhere.
  // Returns the number of cases that did not (the child reports by its code).
  auto tryCases = [&](const Case* begin, const Case* end) {
    int failed = 0;
    const size_t entries = names().size();
    for (const Case* c = begin; c != end; ++c) {
      SCOPED_TRACE(c->name);
      const mode_t before = kind(c->name);
      const std::string link = linkText(c->name);
      std::string error;
      const bool replaced = ReplaceFile(path(c->name), [](FILE* f) { return WriteText(f, "new bytes"); }, &error);
      const std::string expected = c->refusal.empty() ? "" : "'" + path(c->name) + "': " + c->refusal;
      EXPECT_EQ(replaced, c->refusal.empty());
      EXPECT_EQ(error, expected);
      EXPECT_EQ(kind(c->name), before);
      EXPECT_EQ(linkText(c->name), link);
      EXPECT_EQ(names().size(), entries);
      if (replaced != c->refusal.empty() || error != expected || kind(c->name) != before ||
          linkText(c->name) != link || names().size() != entries)
        ++failed;
    }
    return failed;
  };
  tryCases(std::begin(cases), std::end(cases));
  if (ownDevice) {
    tryCases(std::begin(deviceCases), std::end(deviceCases));
    EXPECT_EQ(kind("device"), mode_t(S_IFCHR));
  } else {
    const int code = WithBoundDevice(path("device"), [&] {
      return tryCases(std::begin(deviceCases), std::end(deviceCases));
    });
    if (code == 77)
      std::printf("no device could be made here: the device's refusal is shown by ReplaceRefusal's test alone\n");
    else
      EXPECT_EQ(code, 0) << "failures with the machine's null device seen from a private mount namespace";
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

// Every replacement removes what replacements killed before their commit
// left in the folder it writes in, so that no writer has to remember it; a
// replacement still under way (its file locked) keeps its file, and other
// folders are left.
TEST_F(FileReplacementTest, RemovesTheStaleTemporaryFilesOfItsFolderBeforeItWrites) {
  const std::string stale = kReplaceTempPrefix + std::string("left-");
  const std::string live = kReplaceTempPrefix + std::string("held");
  folder("out");
  folder("other");
  file("out/" + stale + "1", "left by a killed write");
  file("out/" + live, "a write under way");
  file("other/" + stale + "1", "not where the write goes");
  LockedFile underWay(path("out/" + live));
  ASSERT_TRUE(underWay.locked());
  auto write = [&] {
    std::string error;
    EXPECT_TRUE(ReplaceFile(path("out/new"), [](FILE* f) { return WriteText(f, "new"); }, &error)) << error;
  };
  write();
  const std::vector<std::string> after = names("out");
  EXPECT_EQ(after, (std::vector<std::string>{live, "new"}));
  EXPECT_EQ(names("other"), std::vector<std::string>{stale + "1"});

  // One left later by another process: the folder changed since this
  // process last wrote there. (Its time is set apart, as a clock coarser
  // than the two steps might not show the change.)
  file("out/" + stale + "2", "left by another killed write");
  const timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path("out").c_str(), times, 0), 0);
  write();
  EXPECT_EQ(names("out"), after);
}

// A temporary file is stale when no process holds its lock, whatever its
// name says: pids repeat (a container's first process is always 1) and
// differ between pid namespaces.
TEST_F(FileReplacementTest, ATemporaryFileIsStaleWhenNoProcessHoldsItsLock) {
  const pid_t ended = EndedProcessId();
  ASSERT_GT(ended, 0);
  const std::string prefix = kReplaceTempPrefix;
  struct Case {
    std::string name;
    bool locked;
    bool removed;
  };
  const Case cases[] = {
      {prefix + std::to_string(ended) + "-1", false, true},   // its process has ended
      {prefix + std::to_string(getpid()) + "-1", false, true},  // this process's pid, no lock
      {prefix + "1-1", false, true},                           // a container's first process
      {prefix + "0123456789abcdef", false, true},
      {prefix + std::to_string(ended) + "-2", true, false},   // held by a writer under another pid
      {prefix + std::to_string(getpid()) + "-2", true, false},
      {"save-1-1", false, false},                              // no temporary file
  };
  folder("all");
  folder("each");
  std::vector<std::string> kept;
  for (const Case& c : cases) {
    file("all/" + c.name, "bytes");
    file("each/" + c.name, "bytes");
    if (!c.removed) kept.push_back(c.name);
  }
  // Never another program's: a link (nor what it names) and a folder stay.
  for (const char* sub : {"all/", "each/"}) {
    ASSERT_EQ(symlink("../target", path(std::string(sub) + prefix + "link").c_str()), 0);
    folder(std::string(sub) + prefix + "folder");
  }
  file("target", "named by the links");
  kept.push_back(prefix + "folder");
  kept.push_back(prefix + "link");
  std::sort(kept.begin(), kept.end());
  std::vector<std::unique_ptr<LockedFile>> locks;
  for (const Case& c : cases)
    for (const char* sub : {"all/", "each/"})
      if (c.locked) {
        locks.push_back(std::make_unique<LockedFile>(path(sub + c.name)));
        ASSERT_TRUE(locks.back()->locked()) << c.name;
      }

  EXPECT_EQ(RemoveStaleReplaceTemps(path("all")), 4);
  EXPECT_EQ(names("all"), kept);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveStaleReplaceTemp(path("each/" + c.name)), c.removed);
  }
  EXPECT_FALSE(RemoveStaleReplaceTemp(path("each/" + prefix + "link")));
  EXPECT_FALSE(RemoveStaleReplaceTemp(path("each/" + prefix + "folder")));
  EXPECT_EQ(names("each"), kept);
  EXPECT_EQ(contents("target"), "named by the links");
  // Once their writers end, the held ones go too.
  locks.clear();
  EXPECT_EQ(RemoveStaleReplaceTemps(path("all")), 2);
}

// A stale temporary file with the very name this process would give its
// next one (that of a process killed earlier under the same pid) blocks
// nothing: the write makes another and the stale one goes. Run in a process
// of its own that has made no temporary file yet.
TEST_F(FileReplacementTest, AStaleTemporaryFileWithTheWritersOwnNameBlocksNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto writeBesideOwnName = [this] {
    file(kReplaceTempPrefix + std::to_string(getpid()) + "-1", "left by a killed write");
    std::string error;
    const bool done = ReplaceFile(path("new"), [](FILE* f) { return WriteText(f, "new"); }, &error);
    if (!done) std::fprintf(stderr, "%s\n", error.c_str());
    const bool clean = names() == std::vector<std::string>{"new"} && contents("new") == "new";
    if (!clean) std::fprintf(stderr, "left: %zu entries\n", names().size());
    TearDown();
    std::exit(done && clean ? 0 : 1);
  };
  EXPECT_EXIT(writeBesideOwnName(), testing::ExitedWithCode(0), "");
}

// A temporary file locked by a running process that does not run under the
// pid in its name (another pid namespace, another machine) stays while that
// process holds it, and goes at a write once it has ended.
TEST_F(FileReplacementTest, ATemporaryFileLockedByARunningProcessStaysUntilItEnds) {
  const pid_t ended = EndedProcessId();
  ASSERT_GT(ended, 0);
  const std::string held = kReplaceTempPrefix + std::to_string(ended) + "-1";
  folder("out");
  file("out/" + held, "a write under way");
  LockedFile lock(path("out/" + held));
  ASSERT_TRUE(lock.locked());
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the lock it shares with the test until the test closes the gate.
    close(gate[1]);
    char c;
    while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(gate[0]);
  lock.release();  // the child alone holds it now
  auto write = [&] {
    std::string error;
    EXPECT_TRUE(ReplaceFile(path("out/new"), [](FILE* f) { return WriteText(f, "new"); }, &error)) << error;
  };
  write();
  EXPECT_EQ(names("out"), (std::vector<std::string>{held, "new"}));
  close(gate[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  write();
  EXPECT_EQ(names("out"), std::vector<std::string>{"new"});
}

}  // namespace
