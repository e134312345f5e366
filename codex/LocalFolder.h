// The local folder: one sub-folder per tag group holding single tag files,
// watched and turned into local tag sources and listener events.
//
// Each group folder is resolved once when the local folder is set: an
// existing folder whose name matches the group folder name without regard to
// letter case, else the lower-case name. That one path serves watching,
// reading and writing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "codex/FolderWatcher.h"
#include "codex/Tag.h"

struct TagGroup;

// Makes path the local folder: drops local sources, watches the group folders
// and registers every valid tag file found.
void SetLocalFolder(const std::string& path);
// The local folder, normalised and ending with '/'; "local" until SetLocalFolder names one.
const std::string& GetLocalFolderPath();
// Polls the group folders when force is set or sources changed.
void PollLocalFolder(int32_t force);
// Detaches every local source; stops at a referenced tag and returns 0.
int DropLocalSources();
// Clears the watcher (after the local sources were dropped).
void ClearLocalWatcher();
// The watcher of the group folders.
FolderWatcher& LocalWatcher();

// The folder of a group inside folder: the resolved folder when folder is the
// local folder, else LocalGroupFolder. No trailing '/'.
std::string GroupFolderIn(const std::string& folder, uint32_t group);

// The watcher's reaction to file changes (codes 3, 5 and 7).
void OnLocalFolderChange(FolderWatcher* watcher, int32_t code, void* context, WatchedFolder* folder,
                         FolderEntry* entry);
void RegisterLocalTagFile(WatchedFolder* folder, FolderEntry* entry);
void UnregisterLocalTagFile(WatchedFolder* folder, FolderEntry* entry);
// Attaches a new local source to the tag of the header; null when the tag
// already has a local file (a different one is logged as a duplicate id).
TagSource* RegisterLocalSource(const TagHeader* header, const std::string& fileName);
// True when an enabled archive holds the tag besides its local file.
bool HasEnabledArchiveCopy(Tag* tag);
// Detaches the tag's local source: with an enabled archive copy the tag
// stays and is announced as changed, else it is announced as removed first.
void DetachLocalSource(Tag* tag);

// Reads and checks the header of an open tag file; on success the stream
// stands at the body. Refuses a missing signature, tag id -1 and, with
// folderGroup, a group other than the folder's (logged when known).
bool ValidateTagFile(const char* fileName, FILE* stream, const TagGroup* folderGroup, TagHeader* out);
// Opens a file of a watched group folder and validates it against the group.
bool OpenWatchedTagFile(const TagGroup* folderGroup, const std::string& fileName, FILE** stream, TagHeader* out);
// Closes *stream, then opens LocalTagPath(header, fileName) and validates it.
bool OpenLocalTagFile(TagHeader* header, const char* fileName, FILE** stream);
// Group folder + '/' + (fileName or the header's name).
void LocalTagPath(const TagHeader* header, const char* fileName, std::string* out);
// True when the group folder holds a regular file of the sanitised name.
bool LocalTagFileExists(uint32_t group, const char* name);
// Fills the header's name with the safe form of name.
void SanitizeTagName(TagHeader* header, const char* name);

// Temporary files of saves in progress carry this prefix; scans ignore them.
inline const char* const kSaveTempPrefix = kReplaceTempPrefix;
inline bool IsSaveTempName(const std::string& name) { return IsReplaceTempName(name); }
