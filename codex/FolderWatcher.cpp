#include "codex/FolderWatcher.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Names the folder walker never lists.
bool IsSkippedName(const std::string& name) {
  return name.empty() || name == "." || name == ".." || strcasecmp(name.c_str(), ".ds_store") == 0 ||
         strcasecmp(name.c_str(), "thumbs.db") == 0 || strcasecmp(name.c_str(), "desktop.ini") == 0;
}

// Fills an entry's information from one stat: FileInfo (flags 1 readable,
// 2 writable, 4 folder, from the mode bits) and the finer stamp. An entry of
// 2 GiB or more, whose size FileInfo cannot hold, keeps size 0 and is
// marked tooLarge; false for it.
bool DescribeEntry(const struct stat& st, FolderEntry* e) {
  e->info = FileInfo{};
  e->info.flags = ((st.st_mode & 0444) ? 1u : 0u) | ((st.st_mode & 0222) ? 2u : 0u) | (S_ISDIR(st.st_mode) ? 4u : 0u);
  e->tooLarge = st.st_size >= 0x80000000LL;
  e->info.size = e->tooLarge ? 0 : uint32_t(st.st_size);
  e->info.accessTime = st.st_atime;
  e->info.modifyTime = st.st_mtime;
  e->info.changeTime = st.st_ctime;
  e->stamp = FolderWatcher::StampOf(st);
  return !e->tooLarge;
}

// For an entry that cannot be described through its link (a link to
// nothing, or in a loop): true, with the link's own status in *st. Such an
// entry is listed like a file, so that its user can say why it is skipped.
bool IsUnfollowableLink(int dirFd, const char* name, struct stat* st) {
  return fstatat(dirFd, name, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st->st_mode);
}

bool IsFolder(const FolderEntry* e) { return (e->info.flags & 4) != 0; }

bool EntryDiffers(const FolderEntry* a, const FolderEntry* b) {
  return a->info.flags != b->info.flags || a->info.size != b->info.size || a->info.modifyTime != b->info.modifyTime ||
         a->tooLarge != b->tooLarge || !(a->stamp == b->stamp);
}

void FreeEntries(std::vector<FolderEntry*>& entries) {
  for (FolderEntry* e : entries) delete e;
  entries.clear();
}

// Exact-name lookup in a sorted snapshot.
std::vector<FolderEntry*>::iterator FindEntry(std::vector<FolderEntry*>& entries, const std::string& name) {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const FolderEntry* e, const std::string& n) { return FolderWatcher::CompareNames(e->name, n); });
  return (it != entries.end() && (*it)->name == name) ? it : entries.end();
}

}  // namespace

EntryStamp FolderWatcher::StampOf(const struct stat& st) {
  EntryStamp stamp;
  stamp.inode = uint64_t(st.st_ino);
  stamp.modifyNanos = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changeNanos = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

bool FolderWatcher::Describe(FolderEntry* entry, const struct stat& st) {
  entry->described = true;
  return DescribeEntry(st, entry);
}

// A byte string whose order is the natural order of names (as
// CompareNatural: letters without case, digit runs by value after every
// other character, bytes 0x80-0xFF before ASCII), then the bytes of the name.
// Sorting by keys saves the natural comparison of every pair.
std::string FolderWatcher::SortKey(const std::string& name) {
  std::string key;
  key.reserve(name.size() * 2 + 8);
  for (size_t i = 0; i < name.size();) {
    unsigned char c = uint8_t(name[i]);
    if (c >= '0' && c <= '9') {
      size_t start = i;
      while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
      size_t first = start;
      while (first < i && name[first] == '0') ++first;  // leading zeros do not count
      size_t digits = std::min<size_t>(i - first, 255);
      key += char(2);
      key += char(uint8_t(digits));
      key.append(name, first, digits);
    } else {
      if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
      key += char(1);
      key += char(uint8_t(int(int8_t(c)) + 128));
      ++i;
    }
  }
  key += char(0);
  key += name;
  return key;
}

bool FolderWatcher::CompareNames(const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); }

static void SortEntries(std::vector<FolderEntry*>& entries) {
  std::vector<std::pair<std::string, FolderEntry*>> keyed;
  keyed.reserve(entries.size());
  for (FolderEntry* e : entries) keyed.emplace_back(FolderWatcher::SortKey(e->name), e);
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
}

FolderWatcher::FolderWatcher() { inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

FolderWatcher::~FolderWatcher() {
  clear();
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
}

void FolderWatcher::disableNotifications() {
  clear();
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  inotifyFd_ = -1;
}

void FolderWatcher::clear() {
  for (WatchedFolder* f : folders_) {
    if (f->changeHandle >= 0) dropWatch(f, true);
    if (f->dirFd >= 0) ::close(f->dirFd);
    FreeEntries(f->entries);
    delete f;
  }
  folders_.clear();
  byWatch_.clear();
  // Events of the watches just removed may still be queued; they name
  // descriptors that no folder uses any more and are ignored.
}

void FolderWatcher::ensureWatch(WatchedFolder* folder) {
  if (inotifyFd_ < 0) {
    folder->noWatch = true;
    return;
  }
  int wd = inotify_add_watch(inotifyFd_, folder->path.c_str(), kWatchMask);
  if (wd < 0) {
    folder->noWatch = true;  // out of watches or descriptors: list on every poll
    return;
  }
  folder->changeHandle = wd;
  byWatch_[wd].push_back(folder);
}

void FolderWatcher::dropWatch(WatchedFolder* folder, bool removeFromKernel) {
  int wd = folder->changeHandle;
  folder->changeHandle = -1;
  auto it = byWatch_.find(wd);
  if (it == byWatch_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), folder), list.end());
  if (list.empty()) {
    byWatch_.erase(it);
    if (removeFromKernel && inotifyFd_ >= 0) inotify_rm_watch(inotifyFd_, wd);
  }
}

bool FolderWatcher::statFolder(WatchedFolder* folder, FileInfo* info, uint64_t* device, uint64_t* inode) {
  // One stat gives what GetFileInfo gives and the folder's identity.
  struct stat st;
  if (::stat(folder->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *info = FileInfo{};
  info->flags = ((st.st_mode & S_IRUSR) ? 1u : 0u) | ((st.st_mode & S_IWUSR) ? 2u : 0u) | 4u;
  info->accessTime = st.st_atime;
  info->modifyTime = st.st_mtime;
  info->changeTime = st.st_ctime;
  *device = uint64_t(st.st_dev);
  *inode = uint64_t(st.st_ino);
  return true;
}

WatchedFolder* FolderWatcher::add(const std::string& path, void* userData, bool reportExisting) {
  auto* folder = new WatchedFolder;
  folder->path = path;
  while (folder->path.size() > 1 && folder->path.back() == '/') folder->path.pop_back();
  folder->userData = userData;
  folders_.push_back(folder);
  FileInfo info;
  uint64_t device = 0, inode = 0;
  if (!reportExisting && statFolder(folder, &info, &device, &inode)) {
    // Watch before listing, so that nothing changing meanwhile is lost.
    folder->device = device;
    folder->inode = inode;
    ensureWatch(folder);
    folder->info = info;
    folder->entries = listFolder(folder, false);
    folder->valid = 1;
  }
  return folder;
}

void FolderWatcher::rescanAll() {
  for (WatchedFolder* f : folders_) f->notified = f->rescan = true;
}

void FolderWatcher::drainNotifications() {
  if (inotifyFd_ < 0) return;
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(inotifyFd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: the queue is empty
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event)) + ev->len;
      if (ev->mask & IN_Q_OVERFLOW) {
        rescanAll();
        continue;
      }
      auto it = byWatch_.find(ev->wd);
      if (it == byWatch_.end()) continue;
      std::vector<WatchedFolder*> targets = it->second;
      for (WatchedFolder* f : targets) {
        f->notified = true;
        if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          f->rescan = true;
          dropWatch(f, !(ev->mask & IN_IGNORED));
        } else if (ev->len > 0) {
          f->touched.insert(std::string(ev->name));
        }
      }
    }
  }
}

// Lists the folder as the folder walker does (same names skipped), with one
// stat per entry that also gives the stamp the walker's FileInfo lacks. A
// link that cannot be followed, which the walker passes over, is listed.
// With deferStat, entries whose kind the listing gives are described later.
std::vector<FolderEntry*> FolderWatcher::listFolder(WatchedFolder* folder, bool deferStat) {
  ++examinations_;
  std::vector<FolderEntry*> entries;
  DIR* dir = opendir(folder->path.c_str());
  if (!dir) return entries;
  if (folder->dirFd >= 0) ::close(folder->dirFd);
  folder->dirFd = fcntl(dirfd(dir), F_DUPFD_CLOEXEC, 0);
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (IsSkippedName(name)) continue;
    if (deferStat && (d->d_type == DT_REG || d->d_type == DT_DIR)) {
      auto* e = new FolderEntry;
      e->info.flags = d->d_type == DT_DIR ? 4u : 0u;
      e->described = false;
      e->name = std::move(name);
      entries.push_back(e);
      continue;
    }
    struct stat st;
    if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0 && !IsUnfollowableLink(dirfd(dir), d->d_name, &st)) continue;
    auto* e = new FolderEntry;
    DescribeEntry(st, e);  // one too large is kept, so that its user can say so
    e->name = std::move(name);
    entries.push_back(e);
  }
  closedir(dir);
  SortEntries(entries);
  return entries;
}

FolderEntry* FolderWatcher::examine(WatchedFolder* folder, const std::string& name) {
  ++examinations_;
  if (IsSkippedName(name)) return nullptr;
  std::string full = folder->path + "/" + name;
  struct stat st;
  if (::stat(full.c_str(), &st) != 0 && !IsUnfollowableLink(AT_FDCWD, full.c_str(), &st)) return nullptr;
  auto* e = new FolderEntry;
  DescribeEntry(st, e);
  e->name = name;
  return e;
}

void FolderWatcher::poll(Callback callback, void* context) {
  if (polling_) return;
  polling_ = true;
  drainNotifications();
  // A callback may not add or remove folders, so the list is stable here.
  for (size_t i = 0; i < folders_.size(); ++i) pollFolder(folders_[i], callback, context);
  polling_ = false;
}

void FolderWatcher::pollFolder(WatchedFolder* folder, Callback callback, void* context) {
  FileInfo info;
  uint64_t device = 0, inode = 0;
  bool exists = statFolder(folder, &info, &device, &inode);
  if (exists && (device != folder->device || inode != folder->inode)) {
    // Another folder under the same path (or the first sight of one): the
    // old watch and descriptor describe nothing any more.
    if (folder->changeHandle >= 0) dropWatch(folder, true);
    if (folder->dirFd >= 0) ::close(folder->dirFd);
    folder->dirFd = -1;
    folder->device = device;
    folder->inode = inode;
    if (folder->valid) folder->rescan = true;
  }
  if (exists && folder->changeHandle < 0 && !folder->noWatch) {
    ensureWatch(folder);
    if (folder->valid) folder->rescan = true;  // changes made while unwatched
  } else if (!exists && folder->changeHandle >= 0) {
    dropWatch(folder, true);
  }
  bool appeared = exists && !folder->valid;
  bool changed = folder->notified || folder->rescan || folder->noWatch;
  bool fullListing = appeared || folder->rescan || folder->noWatch;
  std::vector<std::string> names(folder->touched.begin(), folder->touched.end());
  folder->notified = folder->rescan = false;
  folder->touched.clear();
  if (!exists) {
    folder->info = FileInfo{};
    if (folder->dirFd >= 0) ::close(folder->dirFd);
    folder->dirFd = -1;
    if (folder->valid) {
      folder->valid = 0;
      for (FolderEntry* e : folder->entries) callback(this, IsFolder(e) ? SubfolderRemoved : FileRemoved, context, folder, e);
      FreeEntries(folder->entries);
      callback(this, FolderVanished, context, folder, nullptr);
    }
    folder->noWatch = false;  // try again when it comes back
    return;
  }
  folder->info = info;
  if (!appeared && !changed) return;
  folder->valid = 1;
  int32_t headerCode = appeared ? FolderAppeared : FolderChanged;
  if (fullListing) {
    // A full listing (no watch, an overflow, a watch lost) reports the
    // folder changed only when the listing differs.
    bool onlyWhenDifferent = !appeared;
    // A first listing has nothing to compare with: entries are described
    // when reported, and those the callback did not describe right after.
    merge(folder, listFolder(folder, appeared), nullptr, headerCode, onlyWhenDifferent, callback, context);
    std::string path = folder->path + "/";
    const size_t prefix = path.size();
    for (FolderEntry* e : folder->entries) {
      if (e->described) continue;
      path.resize(prefix);
      path += e->name;
      struct stat st;
      if (::stat(path.c_str(), &st) != 0) e->described = true;
      else Describe(e, st);
    }
    return;
  }
  std::sort(names.begin(), names.end(), CompareNames);
  std::vector<FolderEntry*> fresh;
  for (const std::string& n : names)
    if (FolderEntry* e = examine(folder, n)) fresh.push_back(e);
  merge(folder, std::move(fresh), &names, headerCode, false, callback, context);
}

// Compares the old entries (all of them, or those named in onlyNames) with
// fresh ones and reports removals, changes and additions in that order.
void FolderWatcher::merge(WatchedFolder* folder, std::vector<FolderEntry*> fresh,
                          const std::vector<std::string>* onlyNames, int32_t headerCode, bool onlyWhenDifferent,
                          Callback callback, void* context) {
  std::vector<FolderEntry*> old;
  if (onlyNames) {
    for (const std::string& n : *onlyNames) {
      auto it = FindEntry(folder->entries, n);
      if (it != folder->entries.end()) old.push_back(*it);
    }
  } else {
    old = folder->entries;
  }
  std::vector<FolderEntry*> removed, added;
  std::vector<std::pair<FolderEntry*, FolderEntry*>> kept;
  size_t i = 0, j = 0;
  while (i < old.size() || j < fresh.size()) {
    if (j == fresh.size() || (i < old.size() && CompareNames(old[i]->name, fresh[j]->name))) {
      removed.push_back(old[i++]);
    } else if (i == old.size() || CompareNames(fresh[j]->name, old[i]->name)) {
      added.push_back(fresh[j++]);
    } else {
      kept.emplace_back(old[i++], fresh[j++]);
    }
  }

  bool different = !removed.empty() || !added.empty();
  for (auto& [was, now] : kept) different = different || EntryDiffers(was, now);
  if (different || !onlyWhenDifferent) callback(this, headerCode, context, folder, nullptr);
  for (FolderEntry* e : removed) callback(this, IsFolder(e) ? SubfolderRemoved : FileRemoved, context, folder, e);
  for (auto& [was, now] : kept) {
    now->hasUserValue = was->hasUserValue;
    now->userValue = was->userValue;
    if (EntryDiffers(was, now)) callback(this, IsFolder(now) ? SubfolderChanged : FileChanged, context, folder, now);
  }
  for (FolderEntry* e : added) callback(this, IsFolder(e) ? SubfolderAdded : FileAdded, context, folder, e);

  if (!onlyNames) {
    folder->entries = std::move(fresh);
  } else {
    // A changed entry takes its old entry's place; only names that come or
    // go move the rest of the snapshot.
    auto& entries = folder->entries;
    for (auto& [was, now] : kept) {
      auto it = FindEntry(entries, was->name);
      if (it != entries.end()) *it = now;
    }
    for (FolderEntry* e : removed) {
      auto it = FindEntry(entries, e->name);
      if (it != entries.end()) entries.erase(it);
    }
    for (FolderEntry* e : added) {
      auto at = std::lower_bound(entries.begin(), entries.end(), e,
                                 [](const FolderEntry* a, const FolderEntry* b) { return CompareNames(a->name, b->name); });
      entries.insert(at, e);
    }
  }
  for (FolderEntry* e : removed) delete e;
  for (auto& pair : kept) delete pair.first;
}
