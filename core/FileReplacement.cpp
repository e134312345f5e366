#include "core/FileReplacement.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

const char* const kReplaceTempPrefix = ".varn-save-";

namespace {

unsigned long g_tempCounter = 0;

// A name for a new temporary file in folder: random, so that no other
// writer (of this machine or another sharing the folder, in any pid
// namespace) is likely to pick it; one that exists anyway is passed over.
std::string NewTempName(const std::string& folder) {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^ (uint64_t(getpid()) << 20);
  }
  bits += ++g_tempCounter * 0x9e3779b97f4a7c15ULL;  // two names of one process differ even without getrandom
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return folder + "/" + kReplaceTempPrefix + hex;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the folder entry `name` (relative to dir) is the file open at fd.
bool NameIsFile(int dir, const char* name, int fd) {
  struct stat named, open;
  return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 && SameFile(named, open);
}

// Links the unnamed file at fd as path; errno as linkat leaves it. Linking
// by the descriptor needs a capability that most users lack; the link of its
// /proc entry does the same for anyone, where /proc is mounted.
bool LinkUnnamed(int fd, const std::string& path) {
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Makes a temporary file in folder that this process holds locked from
// before it can be seen under its name, so that no cleaner takes it for
// stale: created unnamed, locked and then linked; where the file system
// cannot make unnamed files, created and locked, and made again when a
// cleaner removed it in between. The descriptor, with *path its name, or
// -1 with errno.
int MakeLockedTemp(const std::string& folder, std::string* path) {
  bool unnamed = true;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = NewTempName(folder);
    if (unnamed) {
      int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (LinkUnnamed(fd, *path)) return fd;
        int code = errno;
        ::close(fd);
        if (code == EEXIST) continue;
      } else if (fd >= 0) {
        ::close(fd);
      }
      unnamed = false;  // not here: named files from now on
    }
    int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A cleaner may take the file for stale before it is locked here: it
    // then holds the lock or has removed the name, and another is made. A
    // file system that cannot lock at all leaves the file unlocked, and its
    // cleaners remove nothing.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (held && NameIsFile(AT_FDCWD, path->c_str(), fd)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder entry of a rename reaches the disk only with the folder synced.
// File systems that cannot sync a folder say so; the rename stands anyway.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Where the new content of target goes: target itself when it is missing or
// a regular file, the file a symbolic link names when that is a regular
// file. Anything else is never renamed over: false with *refusal saying why.
bool ResolveTarget(const std::string& target, std::string* path, std::string* refusal) {
  *path = target;
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return true;  // missing: made new (a missing folder fails at the open)
  mode_t named = 0;
  int followError = 0;
  if (S_ISLNK(st.st_mode)) {
    struct stat namedSt;
    char* real = ::realpath(target.c_str(), nullptr);
    if (!real) {
      followError = errno;
    } else {
      *path = real;
      std::free(real);
      if (::stat(path->c_str(), &namedSt) != 0)
        followError = errno;
      else
        named = namedSt.st_mode;
    }
  }
  *refusal = ReplaceRefusal(st.st_mode, named, followError);
  return refusal->empty();
}

// True when path may still be renamed over: missing or a regular file.
bool StillReplaceable(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
}

const char* const kNotRegular = "it is not a regular file";

// The folders whose stale temporary files were removed, each with its
// status as this process's last replacement there left it. Only a folder
// that something else changed since can hold new ones, so a run of writes
// into one large folder (an extraction) lists it once, not once a file.
struct FolderStamp {
  dev_t device;
  ino_t inode;
  timespec changed;
};
std::map<std::string, FolderStamp> g_cleanedFolders;

bool SameStamp(const struct stat& st, const FolderStamp& stamp) {
  return st.st_dev == stamp.device && st.st_ino == stamp.inode && st.st_mtim.tv_sec == stamp.changed.tv_sec &&
         st.st_mtim.tv_nsec == stamp.changed.tv_nsec;
}

// Removes the temporary file `name` of dir when no writer holds it: the
// cleaner takes its lock (a writer holds it until its rename) and removes
// it only while the name is still that file. 1 when removed, 0 when it is in
// use, -1 when it is no regular file, is gone, cannot be opened (another
// account's) or cannot be locked (a file system without locks). Another
// program's file of this name (a link, a folder, a device) is never opened.
int RemoveIfStale(int dir, const char* name) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened;
  int result = -1;
  if (::fstat(fd, &opened) == 0 && SameFile(st, opened)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      result = errno == EWOULDBLOCK ? 0 : -1;
    else if (NameIsFile(dir, name, fd) && ::unlinkat(dir, name, 0) == 0)
      result = 1;
  }
  ::close(fd);
  return result;
}

// Removes the stale temporary files of folder; *inUse tells whether one
// held by a running writer stayed.
int CleanFolder(const std::string& folder, bool* inUse) {
  *inUse = false;
  // Only the names are read (the status of temporary files alone), so that a
  // folder of many exported files costs little at every write into it.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* d = readdir(dir)) {
    if (!IsReplaceTempName(d->d_name)) continue;
    int result = RemoveIfStale(dirfd(dir), d->d_name);
    if (result == 1) ++removed;
    if (result == 0) *inUse = true;
  }
  closedir(dir);
  return removed;
}

// true when a temporary file in use stayed in folder: the folder is then
// listed again at the next write, as that file goes stale without changing
// the folder.
bool RemoveStaleTempsBeforeWriting(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return false;
  auto known = g_cleanedFolders.find(folder);
  if (known != g_cleanedFolders.end() && SameStamp(st, known->second)) return false;
  bool inUse = false;
  CleanFolder(folder, &inUse);
  return inUse;
}

void RememberFolder(const std::string& folder, bool tempsInUse) {
  struct stat st;
  if (tempsInUse || ::stat(folder.c_str(), &st) != 0)
    g_cleanedFolders.erase(folder);
  else
    g_cleanedFolders[folder] = FolderStamp{st.st_dev, st.st_ino, st.st_mtim};
}

}  // namespace

std::string ReplaceRefusal(mode_t mode, mode_t namedMode, int followError) {
  if (S_ISREG(mode)) return "";
  if (!S_ISLNK(mode)) return kNotRegular;
  if (followError == ENOENT || followError == ENOTDIR) return "it is a symbolic link to nothing";
  if (followError == ELOOP) return "it is a symbolic link in a loop";
  if (followError != 0) return std::string("it is a symbolic link that cannot be followed (") + std::strerror(followError) + ")";
  return S_ISREG(namedMode) ? "" : kNotRegular;
}

bool IsReplaceTempName(const std::string& name) {
  return name.compare(0, std::strlen(kReplaceTempPrefix), kReplaceTempPrefix) == 0;
}

bool RemoveStaleReplaceTemp(const std::string& path) {
  size_t slash = path.rfind('/');
  return IsReplaceTempName(slash == std::string::npos ? path : path.substr(slash + 1)) &&
         RemoveIfStale(AT_FDCWD, path.c_str()) == 1;
}

int RemoveStaleReplaceTemps(const std::string& folder) {
  bool inUse = false;
  return CleanFolder(folder, &inUse);
}

FileReplacement::~FileReplacement() { abandon(); }

// The stream goes through these so that the reason of a failed write is
// kept: by the commit, errno has long been overwritten.
ssize_t FileReplacement::cookieRead(void* self, char* buffer, size_t size) {
  auto* r = static_cast<FileReplacement*>(self);
  for (;;) {
    ssize_t n = ::read(r->fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && r->writeErrno_ == 0) r->writeErrno_ = errno;
    return n;
  }
}

// A cookie's write returns the bytes it took, fewer on error, and never a
// negative count: glibc takes a negative one as a count and copies from
// before and past the caller's buffer.
ssize_t FileReplacement::cookieWrite(void* self, const char* buffer, size_t size) {
  auto* r = static_cast<FileReplacement*>(self);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(r->fd_, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (r->writeErrno_ == 0) r->writeErrno_ = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  return ssize_t(done);
}

int FileReplacement::cookieSeek(void* self, off64_t* offset, int whence) {
  auto* r = static_cast<FileReplacement*>(self);
  off64_t at = ::lseek64(r->fd_, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

bool FileReplacement::setError(const std::string& path, int code) {
  reason_ = std::strerror(code);
  error_ = "'" + path + "': " + reason_;
  return false;
}

void FileReplacement::fail(const std::string& reason) {
  if (!error_.empty()) return;
  // A writer that stopped at a failed write fails for the system's reason.
  if (writeErrno_ != 0)
    setError(target_, writeErrno_);
  else
    error_ = "'" + target_ + "': " + (reason_ = reason);
}

bool FileReplacement::begin(const std::string& target) {
  abandon();
  error_.clear();
  reason_.clear();
  writeErrno_ = 0;
  target_ = target;
  if (!ResolveTarget(target, &path_, &reason_)) {
    error_ = "'" + target + "': " + reason_;
    return false;
  }
  std::string folder = FolderOf(path_);
  // What replacements killed before their commit left there goes first.
  tempsInUse_ = RemoveStaleTempsBeforeWriting(folder);
  fd_ = MakeLockedTemp(folder, &temp_);
  if (fd_ < 0) {
    int code = errno;
    temp_.clear();
    return setError(target, code);
  }
  cookie_io_functions_t io = {cookieRead, cookieWrite, cookieSeek, nullptr};
  stream_ = fopencookie(this, "w+", io);
  if (!stream_) {
    int code = errno;
    abandon();
    return setError(target, code);
  }
  return true;
}

void FileReplacement::closeAll() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (held_ >= 0) ::close(held_);
  held_ = -1;
}

void FileReplacement::abandon() {
  // Removed while still locked, so that no cleaner can remove it as well.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  closeAll();
}

bool FileReplacement::prepare() {
  if (!stream_) {
    if (error_.empty()) error_ = "'" + target_ + "': " + (reason_ = "nothing was written");
    return false;
  }
  bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  int code = writeErrno_ != 0 ? writeErrno_ : errno;
  if (flushed && ::fsync(fd_) != 0) {
    flushed = false;
    code = errno;
  }
  if (!flushed && error_.empty()) setError(target_, code != 0 ? code : EIO);
  return error_.empty();  // also false when the writer reported a failure of its own
}

bool FileReplacement::commit() {
  if (!prepare()) {
    if (stream_) abandon();
    return false;
  }
  // A replaced file keeps its permissions; a new one has the mode of open.
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
  bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  int code = errno;
  // The lock stays held through the rename, on a second descriptor of the
  // same open file: the close below still reports what the file system
  // could not store.
  held_ = ::dup(fd_);
  if (held_ < 0 && closed) {
    closed = false;
    code = errno;
  }
  if (::close(fd_) != 0 && closed) {
    closed = false;
    code = errno;
  }
  fd_ = -1;
  if (!closed) {
    abandon();
    return setError(target_, code);
  }
  // Something else may have been put there while the data was written.
  if (!StillReplaceable(path_)) {
    abandon();
    error_ = "'" + target_ + "': " + (reason_ = kNotRegular);
    return false;
  }
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    code = errno;
    abandon();
    return setError(target_, code);
  }
  temp_.clear();
  closeAll();
  SyncFolder(FolderOf(path_));
  RememberFolder(FolderOf(path_), tempsInUse_);
  return true;
}

bool ReplaceFile(const std::string& target, const std::function<bool(FILE*)>& write, std::string* error) {
  FileReplacement replacement;
  bool done = replacement.begin(target);
  if (done) {
    if (!write(replacement.stream())) replacement.fail("the data could not be written");
    done = replacement.commit();
  }
  if (!done && error) *error = replacement.error();
  return done;
}
