// Replacing a file so that it always holds either its old or its new
// complete content: the bytes go to a temporary file beside the target,
// which is flushed to the disk and only then renamed over it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

// Temporary files are named kReplaceTempPrefix + a random part. They are
// never data: every reader of a folder skips the names IsReplaceTempName
// accepts. Its writer holds a lock (flock) on a temporary file from before it
// has its name until it is renamed over the target; one whose lock can be
// taken is stale (its writer was killed before its commit, on this machine or
// another sharing the folder). The name says nothing of the writer.
extern const char* const kReplaceTempPrefix;
bool IsReplaceTempName(const std::string& name);
// Removes the temporary file at path when it is stale: true when removed.
// One in use, or anything that is not a regular file, stays.
bool RemoveStaleReplaceTemp(const std::string& path);
// Removes the stale temporary files of the folder (those in use stay);
// returns how many. Every replacement does this for the folder it writes in;
// the start does it for the folders it reads archives from.
int RemoveStaleReplaceTemps(const std::string& folder);

// Why a target is not replaced, from what stands there: its own mode (as
// lstat gives it) and, for a symbolic link, the mode of the file it names or
// the error of following it. Empty for a regular file or a link to one;
// "it is not a regular file" for a device, pipe, socket, folder or a link to
// one of these; for a link that leads nowhere, what it is ("it is a symbolic
// link to nothing", "it is a symbolic link in a loop").
std::string ReplaceRefusal(mode_t mode, mode_t namedMode, int followError);

class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Abandons a replacement that was begun and not committed.
  ~FileReplacement();

  // Creates the temporary file beside target, locked and open for reading
  // and writing at its start, after removing the stale temporary files of
  // that folder. A name already taken is passed over for another.
  // Only a regular file is replaced: a symbolic link to one is replaced at
  // the file it names (the link stays); any other existing target (a device,
  // a pipe, a socket, a folder, a link to nothing) is refused with
  // ReplaceRefusal's reason. false (with error()) when the target is refused
  // or the temporary file cannot be made.
  bool begin(const std::string& target);
  // The stream to write; null when nothing was begun.
  FILE* stream() const { return stream_; }
  const std::string& target() const { return target_; }
  // Flushes and syncs the temporary file: every byte written is on the disk.
  // false (with error()) when it is not, or when the writer reported a
  // failure. A command that replaces several files prepares each before it
  // commits any, so that a full disk cannot leave some replaced and some not.
  bool prepare();
  // Prepares the temporary file (as above), gives it the target's mode (a new
  // file gets 0666 less the umask), renames it over the target and syncs the
  // folder. On failure the temporary file is removed and the target is as
  // it was. false (with error()) when the target was not replaced.
  bool commit();
  // Closes and removes the temporary file; the target is untouched.
  void abandon();
  // Why the last begin or commit failed: the file and the system's reason.
  const std::string& error() const { return error_; }
  // The reason alone, without the file ("File too large").
  const std::string& reason() const { return reason_; }
  // Records a failure found by the writer (a write that failed in a way the
  // stream did not see): error() names the target and the reason.
  void fail(const std::string& reason);

 private:
  static ssize_t cookieRead(void* self, char* buffer, size_t size);
  static ssize_t cookieWrite(void* self, const char* buffer, size_t size);
  static int cookieSeek(void* self, off64_t* offset, int whence);
  bool setError(const std::string& path, int code);
  void closeAll();

  std::string target_;
  std::string path_;  // the regular file replaced: target_, or what its link names
  std::string temp_;
  FILE* stream_ = nullptr;
  int fd_ = -1;
  int held_ = -1;  // keeps the temporary file locked from its close to its rename
  bool tempsInUse_ = false;  // another writer's temporary file stayed in the folder
  int writeErrno_ = 0;  // first failed write or read, kept for the reason
  std::string error_;
  std::string reason_;
};

// Writes target through write (false when it failed) as one replacement.
// false, with *error (when given) set to the file and the reason, when the
// target was not replaced.
bool ReplaceFile(const std::string& target, const std::function<bool(FILE*)>& write, std::string* error);
