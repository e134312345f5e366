#include "core/FileReplacement.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>

const char* const kReplaceTempPrefix = ".varn-save-";

namespace {

unsigned long g_tempCounter = 0;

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

void RemoveStaleTempsBeforeWriting(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return;
  auto known = g_cleanedFolders.find(folder);
  if (known != g_cleanedFolders.end() && SameStamp(st, known->second)) return;
  RemoveStaleReplaceTemps(folder);
}

void RememberFolder(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) g_cleanedFolders[folder] = FolderStamp{st.st_dev, st.st_ino, st.st_mtim};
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

bool IsStaleReplaceTemp(const std::string& name) {
  if (!IsReplaceTempName(name)) return false;
  long pid = std::strtol(name.c_str() + std::strlen(kReplaceTempPrefix), nullptr, 10);
  if (pid <= 0 || pid == long(getpid())) return false;
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int RemoveStaleReplaceTemps(const std::string& folder) {
  // Only the names are read (no status of each entry), so that a folder of
  // many exported files costs little at every write into it.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* d = readdir(dir))
    if (IsStaleReplaceTemp(d->d_name) && unlinkat(dirfd(dir), d->d_name, 0) == 0) ++removed;
  closedir(dir);
  return removed;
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
  RemoveStaleTempsBeforeWriting(folder);
  temp_ = folder + "/" + kReplaceTempPrefix + std::to_string(getpid()) + "-" + std::to_string(++g_tempCounter);
  fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
}

void FileReplacement::abandon() {
  closeAll();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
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
  SyncFolder(FolderOf(path_));
  RememberFolder(FolderOf(path_));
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
