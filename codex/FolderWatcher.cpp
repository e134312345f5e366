#include "codex/FolderWatcher.h"

#include <errno.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/StringUtil.h"

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Names the folder walker never lists.
bool IsSkippedName(const std::string& name) {
  return name.empty() || name == "." || name == ".." || strcasecmp(name.c_str(), ".ds_store") == 0 ||
         strcasecmp(name.c_str(), "thumbs.db") == 0 || strcasecmp(name.c_str(), "desktop.ini") == 0;
}

EntryStamp StampOf(const std::string& path) {
  EntryStamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    s.inode = uint64_t(st.st_ino);
    s.modifyNanos = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changeNanos = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  }
  return s;
}

bool IsFolder(const FolderEntry* e) { return (e->info.flags & 4) != 0; }

bool EntryDiffers(const FolderEntry* a, const FolderEntry* b) {
  return a->info.flags != b->info.flags || a->info.size != b->info.size || a->info.modifyTime != b->info.modifyTime ||
         !(a->stamp == b->stamp);
}

struct ListContext {
  std::vector<FolderEntry*>* out;
};

int CollectEntry(const FileInfo* info, const std::string& folder, const std::string& name, void* user) {
  auto* e = new FolderEntry;
  e->info = *info;
  e->folder = folder;
  e->name = name;
  static_cast<ListContext*>(user)->out->push_back(e);
  return 1;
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

bool FolderWatcher::CompareNames(const std::string& a, const std::string& b) {
  int c = CompareNatural(a.c_str(), b.c_str());
  if (c != 0) return c < 0;
  return a < b;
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

WatchedFolder* FolderWatcher::add(const std::string& path, void* userData, bool reportExisting) {
  auto* folder = new WatchedFolder;
  folder->path = path;
  while (folder->path.size() > 1 && folder->path.back() == '/') folder->path.pop_back();
  folder->userData = userData;
  folders_.push_back(folder);
  FileInfo info;
  if (!reportExisting && GetFileInfo(&info, folder->path) && (info.flags & 4)) {
    // Watch before listing, so that nothing changing meanwhile is lost.
    ensureWatch(folder);
    folder->info = info;
    folder->entries = listFolder(folder);
    folder->valid = 1;
  }
  return folder;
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
        for (WatchedFolder* f : folders_) f->notified = f->rescan = true;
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

std::vector<FolderEntry*> FolderWatcher::listFolder(WatchedFolder* folder) {
  ++examinations_;
  std::vector<FolderEntry*> entries;
  ListContext ctx{&entries};
  WalkFolder(folder->path, false, CollectEntry, CollectEntry, &ctx);
  for (FolderEntry* e : entries) e->stamp = StampOf(e->folder + e->name);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry* a, const FolderEntry* b) { return CompareNames(a->name, b->name); });
  return entries;
}

FolderEntry* FolderWatcher::examine(WatchedFolder* folder, const std::string& name) {
  ++examinations_;
  if (IsSkippedName(name)) return nullptr;
  std::string full = folder->path + "/" + name;
  FileInfo info;
  if (!GetFileInfo(&info, full)) return nullptr;
  auto* e = new FolderEntry;
  e->info = info;
  e->folder = folder->path + "/";
  e->name = name;
  e->stamp = StampOf(full);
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
  bool exists = GetFileInfo(&info, folder->path) && (info.flags & 4);
  if (exists && folder->changeHandle < 0 && !folder->noWatch) {
    ensureWatch(folder);
    if (folder->valid) folder->rescan = true;  // changes made while unwatched
  } else if (!exists && folder->changeHandle >= 0) {
    dropWatch(folder, true);
  }
  bool appeared = exists && !folder->valid;
  bool changed = folder->notified || folder->rescan || folder->noWatch;
  bool fullListing = appeared || folder->rescan || folder->noWatch;
  bool wasNotified = folder->notified || folder->rescan;
  std::vector<std::string> names(folder->touched.begin(), folder->touched.end());
  folder->notified = folder->rescan = false;
  folder->touched.clear();
  if (!exists) {
    folder->info = FileInfo{};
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
    // Without notification every poll lists the folder; it is reported
    // changed only when the listing differs.
    bool onlyWhenDifferent = !appeared && !wasNotified;
    merge(folder, listFolder(folder), nullptr, headerCode, onlyWhenDifferent, callback, context);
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
    auto& entries = folder->entries;
    std::vector<FolderEntry*> gone(removed);
    for (auto& pair : kept) gone.push_back(pair.first);
    for (FolderEntry* e : gone) {
      auto it = FindEntry(entries, e->name);
      if (it != entries.end()) entries.erase(it);
    }
    for (FolderEntry* e : fresh) {
      auto at = std::lower_bound(entries.begin(), entries.end(), e,
                                 [](const FolderEntry* a, const FolderEntry* b) { return CompareNames(a->name, b->name); });
      entries.insert(at, e);
    }
  }
  for (FolderEntry* e : removed) delete e;
  for (auto& pair : kept) delete pair.first;
}
