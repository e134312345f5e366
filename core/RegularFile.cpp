/*
 * Opens a path with O_NONBLOCK, so that pipes and devices return at once, then checks the open
 * descriptor with fstat and keeps it only if it is a regular file. OpenRegularFileStat does the
 * opening and the check. OpenRegularFileFd clears the non-blocking flag on its result, and
 * OpenRegularFile wraps that descriptor in a stream. Each failure closes any descriptor already
 * opened and, when why is given, fills it with a clause.
 */
#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* NonRegularKind(unsigned mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

int OpenRegularFileStat(int dirFd, const std::string& path, struct stat* st, std::string* why) {
  // O_NONBLOCK: opening a pipe without a writer, or a device, returns at once.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  // A negative dirFd means the working folder.
  int fd = ::openat(dirFd >= 0 ? dirFd : AT_FDCWD, path.c_str(), kFlags);
  if (fd < 0) {
    // errno is saved here because the fstatat below can overwrite it.
    const int error = errno;
    struct stat link;
    // A link to nothing or in a loop says so: the name itself is listed.
    const bool isLink = why && ::fstatat(dirFd >= 0 ? dirFd : AT_FDCWD, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(link.st_mode);
    if (why)
      *why = std::string(isLink ? "it is a symbolic link that cannot be followed (" : "it cannot be opened (") +
             std::strerror(error) + ")";
    return -1;
  }
  // The status is read from the open descriptor, so the type tested is that of the very file that
  // was opened.
  if (::fstat(fd, st) != 0) {
    if (why) *why = std::string("it cannot be examined (") + std::strerror(errno) + ")";
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    if (why) *why = std::string("it is ") + NonRegularKind(st->st_mode);
    ::close(fd);
    return -1;
  }
  return fd;
}

int OpenRegularFileFd(int dirFd, const std::string& path, std::string* why) {
  struct stat st;
  int fd = OpenRegularFileStat(dirFd, path, &st, why);
  if (fd < 0) return -1;
  // Reads of a regular file block as usual again.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    if (why) *why = std::string("it cannot be opened (") + std::strerror(errno) + ")";
    ::close(fd);
    return -1;
  }
  return fd;
}

FILE* OpenRegularFile(const std::string& path, std::string* why) {
  int fd = OpenRegularFileFd(-1, path, why);
  if (fd < 0) return nullptr;
  // On success the stream owns fd; on failure fd is still open, so it is closed here.
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (why) *why = std::string("it cannot be opened (") + std::strerror(errno) + ")";
    ::close(fd);
  }
  return f;
}
