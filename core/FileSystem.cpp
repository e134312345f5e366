/*
 * Implements the path-level file operations on POSIX calls: folder listing and recursive walking,
 * stat-based file information, path folding, whole-file reads and folder creation. ListNames reads
 * and sorts one folder's entries. Walk filters them through IsSkippedName, describes each with
 * GetFileInfo and recurses, keeping a stack of (device, inode) pairs for the folders above it.
 * ListFolderFiles drives that walk with AppendFile and a ListState passed as the user pointer.
 * Results are the only failure report; errno is read only after the mkdir calls.
 */
#include "core/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/FileReplacement.h"
#include "core/PathUtil.h"
#include "core/RegularFile.h"

namespace {

// A size of zero or less gives an empty string without reading text.
std::string ToString(StringRef ref) {
  int32_t n = ref.size();
  return n > 0 ? std::string(ref.text, static_cast<size_t>(n)) : std::string();
}

// GetFileInfo and GetOpenFileInfo refuse larger files before FillFromStat narrows st_size to the
// 32-bit size field.
constexpr int64_t kMaxDescribedSize = 0x7FFFFFFF;  // files of 2 GiB or more are not described

// Flags are ORed into out, so both callers zero it first. Only the owner's read and write bits are
// tested, not the current process's access. A folder's size is always 0. Without
// withFolderAndTimes the folder flag and the times stay zero.
void FillFromStat(FileInfo* out, const struct stat& st, bool withFolderAndTimes) {
  if (st.st_mode & S_IRUSR) out->flags |= kFileReadable;
  if (st.st_mode & S_IWUSR) out->flags |= kFileWritable;
  bool folder = S_ISDIR(st.st_mode);
  if (withFolderAndTimes) {
    if (folder) out->flags |= kFileFolder;
    out->accessTime = st.st_atime;
    out->modifyTime = st.st_mtime;
    out->changeTime = st.st_ctime;
  }
  out->size = folder ? 0 : static_cast<uint32_t>(st.st_size);
}

// Case-insensitive (ASCII) order, then byte order: the same on every file system.
bool NameBefore(const std::string& a, const std::string& b) {
  // Names equal but for case are ordered by bytes, so "A.txt" (0x41) precedes "a.txt" (0x61) and
  // the order is total.
  int c = CompareNoCase(a.c_str(), b.c_str());
  if (c != 0) return c < 0;
  return a < b;
}

// The system's files, and the safe replacement's temporary files, which are
// never data (a half-written one, or a whole one a killed write left).
bool IsSkippedName(const std::string& name) {
  // "." and ".." match exactly; the others match in any case, so "Thumbs.DB" is skipped too.
  return name == "." || name == ".." || CompareNoCase(name.c_str(), ".ds_store") == 0 ||
         CompareNoCase(name.c_str(), "thumbs.db") == 0 || CompareNoCase(name.c_str(), "desktop.ini") == 0 ||
         IsReplaceTempName(name);
}

// Every entry name of the folder, sorted; false when it cannot be listed.
bool ListNames(const std::string& folder, std::vector<std::string>* names) {
  // The names are appended to what the vector holds and all of it is sorted; "." and ".." are
  // included.
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (struct dirent* entry = readdir(dir)) names->emplace_back(entry->d_name);
  closedir(dir);
  std::sort(names->begin(), names->end(), NameBefore);
  return true;
}

using FolderId = std::pair<dev_t, ino_t>;

// A folder that cannot be normalised, stat'ed or listed ends this level with true, so a missing
// folder does not stop the walk. On false the ancestor stack is not popped, but every caller then
// returns at once.
bool Walk(const std::string& folderIn, bool recursive, FolderFileCallback onFile, FolderFileCallback onFolder,
          void* user, std::vector<FolderId>* ancestors) {
  std::string folder = folderIn;
  NormalizeFolderPath(folder);
  if (folder.empty()) return true;
  struct stat self;
  if (stat(folder.c_str(), &self) != 0) return true;
  std::vector<std::string> names;
  if (!ListNames(folder, &names)) return true;
  // Pushed only after listing succeeds, so the pop at the end matches it.
  ancestors->emplace_back(self.st_dev, self.st_ino);
  for (const std::string& name : names) {
    if (IsSkippedName(name)) continue;
    std::string full = folder + name;
    FileInfo info;
    // Entries GetFileInfo refuses (a link to nothing, a file of 2 GiB or more) are dropped
    // silently.
    if (!GetFileInfo(&info, full)) continue;
    if (info.flags & kFileFolder) {
      // onFolder sees each folder before it is entered, and also when not recursive.
      if (onFolder && onFolder(&info, folder, name, user) == 0) return false;
      if (!recursive) continue;
      struct stat st;
      // stat follows links, so a linked folder is identified by the folder it reaches. Only the
      // folders on the path from the start are compared, which stops a link back up the tree from
      // looping.
      if (stat(full.c_str(), &st) != 0) continue;
      if (std::find(ancestors->begin(), ancestors->end(), FolderId(st.st_dev, st.st_ino)) != ancestors->end())
        continue;  // a link back up the tree
      if (!Walk(full, true, onFile, onFolder, user, ancestors)) return false;
    } else if (onFile && onFile(&info, folder, name, user) == 0) {
      return false;
    }
  }
  ancestors->pop_back();
  return true;
}

// Carries the output array and its naming choice through the walker's void* user.
struct ListState {
  StringArray* out;
  bool fullPaths;
  bool failed;
};

// Returning 0 after a failed append stops the walk, so out keeps the files appended before it.
int AppendFile(const FileInfo*, const std::string& folder, const std::string& name, void* user) {
  auto* state = static_cast<ListState*>(user);
  if (!state->out->append(state->fullPaths ? folder + name : name)) {
    state->failed = true;
    return 0;
  }
  return 1;
}

}  // namespace

// Each walk starts with its own empty ancestor stack.
bool WalkFolder(const std::string& folder, bool recursive, FolderFileCallback onFile, FolderFileCallback onFolder,
                void* user) {
  std::vector<FolderId> ancestors;
  return Walk(folder, recursive, onFile, onFolder, user, &ancestors);
}

// Entries are not described here, so names the walker would drop (a link to nothing, a file of 2
// GiB or more) are still returned. Names are appended without clearing, and the moved-from entries
// of all are discarded.
bool ListFolderNames(const std::string& folderIn, std::vector<std::string>* names) {
  std::string folder = folderIn;
  NormalizeFolderPath(folder);
  std::vector<std::string> all;
  if (folder.empty() || !ListNames(folder, &all)) return false;
  for (std::string& name : all)
    if (!IsSkippedName(name)) names->push_back(std::move(name));
  return true;
}

// The walk's result is ignored, and the count is out's whole length, including entries it held
// before.
uint32_t ListFolderFiles(const std::string& folder, StringArray* out, bool recursive, bool fullPaths) {
  ListState state{out, fullPaths, false};
  WalkFolder(folder, recursive, AppendFile, nullptr, &state);
  return out->length;
}

// The path is normalised and its trailing separator is then dropped: "a/b" becomes "a/b/" and then
// "a/b", while "/" stays the root.
bool PathExists(StringRef path, int kind) {
  std::string p = ToString(path);
  if (p.empty()) return false;
  NormalizeFolderPath(p);
  if (p.size() > 1) p.pop_back();  // "/" stays the root
  FileInfo info;
  if (!GetFileInfo(&info, p)) return false;
  bool folder = (info.flags & kFileFolder) != 0;
  if (kind == 0) return !folder;
  if (kind == 1) return folder;
  return true;
}

bool GetFileInfo(FileInfo* out, StringRef path) {
  std::memset(out, 0, sizeof(*out));
  std::string p = ToString(path);
  // Only one separator is removed: "a//" becomes "a/", which stat still accepts for a folder.
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return false;
  // A folder is described whatever its st_size; only other files over the limit are refused.
  if (!S_ISDIR(st.st_mode) && st.st_size > kMaxDescribedSize) return false;
  FillFromStat(out, st, true);
  return true;
}

// fstat sees the file, not the stream's buffer, so bytes still buffered for writing are not in the
// size.
bool GetOpenFileInfo(FileInfo* out, FILE* file) {
  std::memset(out, 0, sizeof(*out));
  if (!file) return false;
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return false;
  if (st.st_size > kMaxDescribedSize) return false;
  FillFromStat(out, st, false);
  return true;
}

// Works by seeking to the end and back. For example, at position 10 of a 50-byte file the result
// is 40. A stream that cannot seek (a pipe) makes ftello or fseeko fail, which gives -1.
int64_t StreamBytesLeft(FILE* stream) {
  off_t here = ftello(stream);
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(stream);
  if (fseeko(stream, here, SEEK_SET) != 0 || end < here) return -1;
  return int64_t(end - here);
}

std::string GetFullPath(StringRef path) {
  std::string p = ToString(path);
  if (p.empty()) return std::string();
  std::string joined;
  if (p[0] == '/') {
    joined = p;
  } else {
    char* cwd = getcwd(nullptr, 0);  // any length
    if (!cwd) return std::string();
    joined = std::string(cwd) + "/" + p;
    std::free(cwd);
  }
  // Taken before folding, because folding drops a final empty, "." or ".." part. "/a/b/.." folds
  // to "/a" and gets the slash back as "/a/".
  bool trailing = joined.back() == '/' || (joined.size() >= 2 && joined.compare(joined.size() - 2, 2, "/.") == 0) ||
                  (joined.size() >= 3 && joined.compare(joined.size() - 3, 3, "/..") == 0);
  std::vector<std::string> parts;
  size_t pos = 0;
  // Using <= takes the part after the last '/'. The empty part at pos == size is skipped. A ".."
  // at the root pops nothing, so "/.." gives "/".
  while (pos <= joined.size()) {
    size_t next = joined.find('/', pos);
    if (next == std::string::npos) next = joined.size();
    std::string part = joined.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    pos = next + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  if (out.empty() || trailing) out += "/";
  return out;
}

bool ReadWholeFile(StringRef path, DynArrayOf<uint8_t>* out, bool addNul) {
  std::string p = ToString(path);
  // A named pipe or device where a file was expected is refused at once.
  FILE* f = OpenRegularFile(p, nullptr);
  if (!f) return false;
  struct stat st;
  // The size is read once, after opening. A failed fstat or an empty file reads nothing, and with
  // addNul the length is then 1. A file that shrinks before the read fails the fread check.
  uint64_t size = fstat(fileno(f), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  bool ok = size < UINT32_MAX;  // size + 1 must fit the array's 32-bit length
  // The array always gets size + 1 items, so the 0 byte fits whichever addNul asks for. The length
  // is set afterwards to the data alone or the data plus the 0.
  if (ok && out->length != size + 1) ok = out->setExactSize(static_cast<uint32_t>(size + 1));
  if (ok && size > 0) ok = std::fread(out->items(), 1, size, f) == size;
  std::fclose(f);
  if (!ok) return false;
  if (addNul) {
    (*out)[static_cast<uint32_t>(size)] = 0;
    out->length = static_cast<uint32_t>(size + 1);
  } else {
    out->length = static_cast<uint32_t>(size);
  }
  return true;
}

bool MakeFolder(StringRef path) {
  std::string p = ToString(path);
  // EEXIST counts as success whatever stands at the path.
  return mkdir(p.c_str(), 0777) == 0 || errno == EEXIST;
}

bool MakeFolders(StringRef path, bool isFolder) {
  std::string p = ToString(path);
  std::string target = p;
  if (!isFolder) {
    size_t sep = p.rfind('/');
    // A path without '/' and a file directly under "/" ("/x") give false, as there is no parent
    // text to create.
    if (sep == std::string::npos || sep == 0) return false;
    target = p.substr(0, sep);
  }
  if (target.empty()) return false;
  // One mkdir succeeds when the parent exists. Otherwise each prefix ending before a '/' is made
  // from the top down, starting at index 1 so a leading '/' gives no empty prefix: "a/b/c" makes
  // "a", "a/b", then "a/b/c".
  if (mkdir(target.c_str(), 0777) == 0 || errno == EEXIST) return true;
  for (size_t i = 1; i < target.size(); ++i) {
    if (target[i] != '/') continue;
    std::string prefix = target.substr(0, i);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return mkdir(target.c_str(), 0777) == 0 || errno == EEXIST;
}

bool MakeParentFolders(StringRef path) { return MakeFolders(path, false); }

// An empty parent means the working folder. An unlistable parent, or no folder matching in any
// case, returns name unchanged. An exact match returns at once. Otherwise the first match in
// sorted order wins: for entries "TAGS" and "Tags" and name "tags", "TAGS" is returned. Matching
// entries that are not folders are passed over.
std::string FindFolderNoCase(const std::string& parent, const std::string& name) {
  std::string folder = parent.empty() ? std::string("./") : parent;
  NormalizeFolderPath(folder);
  std::vector<std::string> names;
  if (!ListNames(folder, &names)) return name;
  std::string found;
  for (const std::string& entry : names) {
    if (CompareNoCase(entry.c_str(), name.c_str()) != 0) continue;
    FileInfo info;
    if (!GetFileInfo(&info, folder + entry) || !(info.flags & kFileFolder)) continue;
    if (entry == name) return entry;
    if (found.empty()) found = entry;
  }
  return found.empty() ? name : found;
}
