// Reading, writing, creating, renaming, duplicating, copying and deleting
// tags. Every message goes to the "Codex" log channel.
//
// Saves never lose a file: the bytes go to a temporary file in the group
// folder (a name the local-folder scan ignores); the commit fixes its header,
// flushes it and renames it over the tag's file. Any failure removes the
// temporary file and leaves the previous file and its registration as they were.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "codex/FolderWatcher.h"
#include "codex/Tag.h"
#include "core/OpResult.h"

// *out = a stream at the body of the tag's active source, or null; header
// (may be null) receives that source's header. Failed with the file and the
// reason when no stream was opened (no words for a tag without a source).
OpResult OpenTag(FILE** out, Tag* tag, TagHeader* header);
// The same for a given source of the tag (null when it belongs to another tag).
OpResult OpenTagSource(FILE** out, Tag* tag, TagSource* source, TagHeader* header);
// Closes the tag's read stream if open; returns 0.
int CloseTag(Tag* tag);

// The write operations below fail with the file and the system's reason.
// *out = a write stream positioned after a freshly written new local header,
// or null. The caller writes the body, then always calls CommitTagWrite.
OpResult OpenTagForWriting(FILE** out, Tag* tag, TagHeader* header, const char* fileName);
// Fixes the header and writes everything out to the temporary file, so that
// the commit that must follow has only to sync and rename it: a command that
// writes several tags finishes all before it commits any. Failed when the
// body or the header could not be written; the commit then refuses.
OpResult FinishTagWrite(Tag* tag, const TagHeader* writerHeader, bool ok);
// Completes the write: done when the file replaced the tag's file and is its
// local source. Takes only user and version from writerHeader.
OpResult CommitTagWrite(Tag* tag, const TagHeader* writerHeader, bool ok);
// Opens a temporary file in the group folder of folder and writes the header.
OpResult CreateLocalTagFile(const std::string& folder, Tag* tag, TagHeader* header, const char* fileName);
// Closes the write stream of CreateLocalTagFile and renames the file into
// place (no registration). written false (the body could not be copied)
// removes it instead and fails. Used by extraction.
OpResult FinishLocalTagFile(Tag* tag, bool written);

// Stamps of a tag's file, so that an editor can tell whether another program
// replaced the file since the editor read or wrote it. An empty stamp
// (inode 0) stands for "no file": an archive entry, or nothing there.
// The local file the tag's open read stream (OpenTag) reads.
EntryStamp TagReadStamp(Tag* tag);
// The tag's local file as it is on disk now.
EntryStamp TagLocalFileStamp(Tag* tag);
// The file that the tag's pending write (OpenTagForWriting) will replace, as
// it is on disk now.
EntryStamp TagWriteTargetStamp(Tag* tag);

// A new tag without source (written later), or null with a logged reason,
// which *why (when given) receives too. With allowOverwrite, an earlier
// local tag of that name (or id) that nothing holds is given instead:
// nothing is removed now, the new tag's write replaces the earlier file when
// it commits.
Tag* CreateTag(uint32_t group, uint32_t tagId, const char* name, TagHeader* out, bool allowOverwrite,
               std::string* why = nullptr);
// Renames the tag's file and/or gives it a new id; the tag now holding the file, or null.
Tag* ChangeTagInfo(Tag* tag, uint32_t newTagId, const char* newName);
// A local copy named name, "<name> copy" or "<name> copy N"; null on failure.
Tag* DuplicateTag(Tag* tag, const char* name);
// Writes an archive-only tag into the local folder.
bool CopyTagToLocal(Tag* tag);
// Removes the tag's local file; refused while the tag is referenced.
bool DeleteTag(Tag* tag);
// Appends count bytes read from from to to, in bounded chunks: count, or 0.
uint32_t CopyBytes(FILE* to, FILE* from, uint32_t count);

// The new local header values: identifier 0xFFFF, type 0, data offset 64,
// size 0, indexes 0xFF, signature 'vyr2'; group and id from the tag.
void MakeNewLocalHeader(TagHeader* header, const Tag* tag);
// The tag id made from the words of a name ("Red Fox Scout" gives 'ReFS').
uint32_t TagIdFromName(const char* name);
// A file name safe to create: '/', '\\' and control bytes become '_', a
// leading ".." becomes "__". Empty for names that can never be a file.
std::string SafeFileName(const std::string& name);
