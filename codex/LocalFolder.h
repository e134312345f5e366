// The local folder: one sub-folder per tag group holding single tag files,
// watched and turned into local tag sources and listener events.
//
// Group folders are found without regard to letter case at every scan and
// forced poll: each folder of a group (the lower-case name, and any other
// case of it found) is watched from when it is first seen, and a tag's file
// is read and saved in the folder it was found in. New files of a group go
// into its lower-case folder when that exists, else into the first other
// that does. Two folders of one group are both read, with a warning.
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

// The folder of a group inside folder: where new files of the group go when
// folder is the local folder, else LocalGroupFolder. No trailing '/'.
std::string GroupFolderIn(const std::string& folder, uint32_t group);
// The whole path of a local source's file, in the folder it was found in.
std::string LocalSourcePath(const LocalTagSource* source);
// The index of a group folder among the group's folders (0 when unknown).
uint16_t LocalFolderIndexOfPath(uint32_t group, const std::string& folder);
// Looks for group folders made since the last poll (in any letter case).
void RefreshLocalGroupFolders();
// The group's existing folder that holds a file of that name, else
// GroupFolderIn of the local folder: where a save of that file goes.
std::string LocalGroupFolderFor(uint32_t group, const std::string& fileName);

// The watcher's reaction to file changes (codes 3, 5 and 7).
void OnLocalFolderChange(FolderWatcher* watcher, int32_t code, void* context, WatchedFolder* folder,
                         FolderEntry* entry);
void RegisterLocalTagFile(WatchedFolder* folder, FolderEntry* entry);
void UnregisterLocalTagFile(WatchedFolder* folder, FolderEntry* entry);
// Attaches a new local source to the tag of the header, its file in the
// group's folder of that index; null when the tag already has a local file
// (a different one is logged as a duplicate id).
TagSource* RegisterLocalSource(const TagHeader* header, const std::string& fileName, uint16_t folderIndex = 0);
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
// The same for the file of a local source, in its own folder.
bool OpenLocalSourceFile(const LocalTagSource* source, TagHeader* header, FILE** stream);
// Group folder + '/' + (fileName or the header's name).
void LocalTagPath(const TagHeader* header, const char* fileName, std::string* out);
// True when the group folder holds a regular file of the sanitised name.
bool LocalTagFileExists(uint32_t group, const char* name);
// Fills the header's name with the safe form of name.
void SanitizeTagName(TagHeader* header, const char* name);
