// Files and folders by path: the folder walker, existence tests, file
// information, full paths, whole-file reads and folder creation. Every
// operation reports failure by its result only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/DynArray.h"
#include "core/StringArray.h"
#include "core/StringUtil.h"

enum FileInfoFlags : uint32_t { kFileReadable = 1, kFileWritable = 2, kFileFolder = 4 };

// What the walker and the information calls report of one path.
struct FileInfo {
  uint32_t flags;       // FileInfoFlags
  uint32_t size;        // bytes; 0 for folders; files of 2 GiB or more are not described
  int64_t accessTime;   // seconds since 1970-01-01 UTC
  int64_t modifyTime;
  int64_t changeTime;
};

// One walked entry: folder is the normalised folder being listed (ending in
// '/'), name the entry's own name. Returning 0 stops the whole walk.
using FolderFileCallback = int (*)(const FileInfo* info, const std::string& folder, const std::string& name,
                                   void* user);

// Walks the folder's entries sorted by name (ignoring case, then byte order),
// skipping ".", "..", ".ds_store", "thumbs.db", "desktop.ini" (any case), the
// safe replacement's temporary files (IsReplaceTempName) and entries whose
// information cannot be had. Folders go to onFolder and, when
// recursive, are walked in turn (a folder reached again through a link is not
// walked twice); other entries go to onFile. Either callback may be null.
// True when the walk ran to its end (also for a missing or unreadable
// folder), false when a callback returned 0.
bool WalkFolder(const std::string& folder, bool recursive, FolderFileCallback onFile, FolderFileCallback onFolder,
                void* user);

// Every entry name of the folder that the walker looks at (".", "..", the
// system files and the temporary files it skips left out), in the walker's order, also those it
// passes over because they cannot be described: links to nothing, links in
// a loop, files of 2 GiB or more. False when the folder cannot be listed.
bool ListFolderNames(const std::string& folder, std::vector<std::string>* names);

// Appends the walker's files (names, or the normalised folder followed by the
// name with fullPaths) to out, which is not cleared; returns out's length.
uint32_t ListFolderFiles(const std::string& folder, StringArray* out, bool recursive, bool fullPaths);

// kind 0: an existing non-folder; 1: an existing folder; other: either.
// False for an empty path.
bool PathExists(StringRef path, int kind);

// Information on a path (one trailing separator ignored); false when it does
// not exist or is a file of 2 GiB or more.
bool GetFileInfo(FileInfo* out, StringRef path);
// Readable/writable flags and size of an open stream (no folder flag, no
// times); false when it cannot be asked or is 2 GiB or more.
bool GetOpenFileInfo(FileInfo* out, FILE* file);
// Bytes from the stream's position to its end (the position is kept), or -1
// when unknown.
int64_t StreamBytesLeft(FILE* stream);

// The absolute form of the path: relative paths are taken from the working
// folder, "." and ".." are folded in the text (the path need not exist; links
// are not resolved). A trailing '/' is kept. Empty when the path is empty or
// the working folder cannot be had.
std::string GetFullPath(StringRef path);

// Reads the whole file into out (with addNul one 0 byte follows the data and
// counts in the length). False when the file cannot be opened or fully read,
// or is no regular file (a named pipe is refused without waiting).
bool ReadWholeFile(StringRef path, DynArrayOf<uint8_t>* out, bool addNul);

// One mkdir; true when created or already there.
bool MakeFolder(StringRef path);
// Creates the folder path (isFolder) or the folder that will hold the file
// path, with every missing ancestor.
bool MakeFolders(StringRef path, bool isFolder);
// MakeFolders(path, false).
bool MakeParentFolders(StringRef path);

// The name of parent's sub-folder that equals name ignoring case (an exact
// match first, otherwise the first in walker order); name itself when there
// is none, so a folder created from the result gets the name as given.
std::string FindFolderNoCase(const std::string& parent, const std::string& name);
