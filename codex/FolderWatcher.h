// Reports what changed in a list of folders since the previous poll: entries
// added, changed and removed, and folders appearing or vanishing. Polled from
// the main loop; it never blocks and starts no thread.
//
// Change notification comes from inotify, read without waiting at the start
// of every poll. Names the kernel reports are re-examined alone, so a poll
// costs the same however many files a folder holds. A folder is listed in
// full when it appears, when the event queue overflowed, or on every poll
// when no watch could be made for it. Folder timestamps are never trusted.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "core/FileSystem.h"

// What the watcher tells apart beyond FileInfo: the inode and the times to
// the nanosecond, so a same-size rewrite within one second is still seen.
struct EntryStamp {
  uint64_t inode = 0;
  int64_t modifyNanos = 0;
  int64_t changeNanos = 0;
  bool operator==(const EntryStamp& o) const {
    return inode == o.inode && modifyNanos == o.modifyNanos && changeNanos == o.changeNanos;
  }
};

struct FolderEntry {
  FileInfo info{};
  // Only the name: the folder is the WatchedFolder's path, which a large
  // local folder's thousands of entries would otherwise each carry a copy of.
  std::string name;
  bool hasUserValue = false;  // userValue is "none" until set
  // False while info and stamp wait for the first look at the entry: the
  // first listing of a folder takes only the kind of each entry from the
  // listing, and the entry is described once reported (see Describe).
  // (Beside the other flag, so that the two share one word.)
  bool described = true;
  // The entry is 2 GiB or larger: its size in info is 0 (FileInfo holds 32
  // bits). It stays in the snapshot, so that it is reported like any other.
  bool tooLarge = false;
  int64_t userValue = 0;  // carried to the next snapshot's entry of the same name
  EntryStamp stamp;
};

struct WatchedFolder {
  int changeHandle = -1;  // inotify watch descriptor, -1 when none
  FileInfo info{};
  std::string path;  // without trailing '/'
  void* userData = nullptr;
  std::vector<FolderEntry*> entries;  // sorted by FolderWatcher::CompareNames
  int32_t valid = 0;
  // The folder opened at its last full listing, for opening its entries
  // without walking the whole path again; -1 when none.
  int dirFd = -1;
  // The folder (device and inode) that the watch and dirFd belong to: a
  // folder deleted and made again under the same path between two polls is
  // another folder, which a watch on the old one never reports.
  uint64_t device = 0;
  uint64_t inode = 0;
  // Notification state gathered since the last poll.
  bool notified = false;
  bool rescan = false;   // the whole folder must be listed again
  bool noWatch = false;  // no watch could be made: list on every poll
  std::set<std::string> touched;
};

enum FolderChange : int32_t {
  FolderAppeared = 0,
  FolderChanged = 1,
  FolderVanished = 2,
  FileAdded = 3,
  SubfolderAdded = 4,
  FileChanged = 5,
  SubfolderChanged = 6,
  FileRemoved = 7,
  SubfolderRemoved = 8,
};

class FolderWatcher {
 public:
  using Callback = void (*)(FolderWatcher* watcher, int32_t code, void* context, WatchedFolder* folder,
                            FolderEntry* entry);

  FolderWatcher();
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Appends a folder. Without reportExisting an existing folder's snapshot is
  // taken at once; with it the first poll reports the folder (0) and every
  // entry as added.
  WatchedFolder* add(const std::string& path, void* userData, bool reportExisting);

  // Polls every folder in order: removals, then changes, then additions, each
  // in name order. A poll started from inside a callback does nothing.
  void poll(Callback callback, void* context);

  // Drops every watch, snapshot and folder.
  void clear();

  const std::vector<WatchedFolder*>& folders() const { return folders_; }

  // Folder listings plus single-entry examinations made so far (for tests
  // and benchmarks that check what a poll touches).
  uint64_t examinations() const { return examinations_; }

  // Lists every folder again at the next poll, as after an overflow of the
  // notification queue; only real differences are reported.
  void rescanAll();

  // Turns inotify off (before any add), as when no watch can be made.
  void disableNotifications();

  // Fills an entry's info and stamp from a stat of it (for a user that has
  // the file open anyway). False for entries of 2 GiB or more (tooLarge).
  static bool Describe(FolderEntry* entry, const struct stat& st);
  // The stamp of a file from a stat of it.
  static EntryStamp StampOf(const struct stat& st);

  // Snapshot order: natural order, ties broken by the bytes, so that names
  // that differ only in case or leading zeros stay distinct.
  static bool CompareNames(const std::string& a, const std::string& b);
  // The byte string whose order is that of CompareNames.
  static std::string SortKey(const std::string& name);

 private:
  void drainNotifications();
  void ensureWatch(WatchedFolder* folder);
  // Reads the folder's information; false when it is not a folder.
  static bool statFolder(WatchedFolder* folder, FileInfo* info, uint64_t* device, uint64_t* inode);
  void dropWatch(WatchedFolder* folder, bool removeFromKernel);
  std::vector<FolderEntry*> listFolder(WatchedFolder* folder, bool deferStat);
  FolderEntry* examine(WatchedFolder* folder, const std::string& name);
  void pollFolder(WatchedFolder* folder, Callback callback, void* context);
  void merge(WatchedFolder* folder, std::vector<FolderEntry*> fresh, const std::vector<std::string>* onlyNames,
             int32_t headerCode, bool onlyWhenDifferent, Callback callback, void* context);

  int inotifyFd_ = -1;
  std::unordered_map<int, std::vector<WatchedFolder*>> byWatch_;
  std::vector<WatchedFolder*> folders_;
  uint64_t examinations_ = 0;
  bool polling_ = false;
};
