// The index of every tag the program can see: tags by (group, id), their
// sources and the active-source rule, references, and listeners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codex/Tag.h"

struct Archive;

enum CodexEvent : int32_t {
  TagAdded = 1,
  TagChanged = 2,
  TagDataChanged = 3,
  TagRemoved = 4,
  ArchivesReordered = 5,
  ArchiveAdded = 6,
  ArchiveRemoving = 7,
};

using CodexListenerCallback = void (*)(void* userData, Archive* archive, Tag* tag, int32_t event);

// --- index and tags ---

// The tag of that key, created empty when missing.
Tag* GetOrCreateTag(uint32_t group, uint32_t tagId);
// The tag when it exists and has an active source; tag id -1 gives null.
Tag* FindTag(uint32_t group, uint32_t tagId);
// The tag of that key whether or not it has a source, or null.
Tag* FindTagAny(uint32_t group, uint32_t tagId);
// The active source (computed on every call), or null.
TagSource* ActiveSource(Tag* tag);
bool TagHasSource(Tag* tag);
bool TagHasLocalFile(Tag* tag);
uint32_t TagSourceCount(Tag* tag);
void ListTagSources(Tag* tag, std::vector<TagSource*>* out);
// Copies the active source's header, or a placeholder header (group, id and
// NameMarker as name); a null tag leaves out untouched.
void GetTagHeader(Tag* tag, TagHeader* out);
// A new, empty local source; the index frees it when it is detached or its
// tag is freed.
LocalTagSource* MakeLocalTagSource();
// Appends the source and sets its owner: an archive entry, or the tag's
// local file, which becomes its localSource.
void AttachTagSource(Tag* tag, TagSource* source);
void AttachTagSource(Tag* tag, LocalTagSource* source);
// Attaches the archive's entries in order to the tags of their keys
// (archive->keys), creating missing tags: GetOrCreateTag and
// AttachTagSource for each, with the memory of the entries further on
// fetched ahead.
void AttachTagSources(Archive* archive);
// Removes the source from its tag (a local source is freed). A tag left with
// no source and no reference hears TagRemoved and is freed.
void DetachTagSource(TagSource* source);
// The same without the TagRemoved notice (the caller already sent it).
void DetachTagSourceQuietly(TagSource* source);
// 0 while referenced; else removes the tag from the index, frees it, 1.
int FreeTag(Tag* tag);
// "local folder", the archive's file name, or "unknown".
const char* SourceLocationName(Tag* tag, TagSource* source);
const char* TagLocationName(Tag* tag);

// --- lists (index order) ---

void ListTags(std::vector<Tag*>* out, bool includeUnsourced);
void ListGroupTags(std::vector<Tag*>* out, uint32_t group);
void ListLocalTags(std::vector<Tag*>* out);
void ListFoundationTags(std::vector<Tag*>* out);
void DropUnsourcedTags(std::vector<Tag*>* tags);
// Number of tags in the index, sourced or not.
uint32_t IndexedTagCount();
// Number of tags that have a local source (kept as sources come and go).
uint32_t LocalTagCount();

// --- references ---

uint32_t AddTagReference(Tag* tag, uint32_t key, void* object);
// Remaining count, or -1 when no entry matches. A tag left with neither
// reference nor source hears TagRemoved and is freed.
int32_t ReleaseTagReference(Tag* tag, uint32_t key, void* object);
void* FindTagReference(Tag* tag, uint32_t key);
bool GetTagReference(Tag* tag, int32_t index, uint32_t* key, void** object);
uint32_t TagReferenceCount(Tag* tag);
// The index-th reference entry (its key, share count and object), or null.
const TagReference* TagReferenceAt(Tag* tag, uint32_t index);
uint32_t CountTagReferences();

// --- listeners ---

void SetCodexListener(CodexListenerCallback callback, void* userData, bool enable);
void NotifyCodexListeners(int32_t event, Tag* tag, Archive* archive);

// --- runs of tag events ---
// A poll of the local folder and the unloading of an archive send their tag
// events inside a run. A listener may put off work that every event would
// repeat (sorting a list of rows) while InTagEventRun, and do it once in its
// run-end hook, called when the outermost run ends (not while an exception
// unwinds it).

void BeginTagEventRun();
void EndTagEventRun();
bool InTagEventRun();
void SetTagEventRunEndHook(void (*hook)(void* userData), void* userData, bool enable);

// Begins a run for as long as it lives.
class TagEventRun {
 public:
  TagEventRun() { BeginTagEventRun(); }
  ~TagEventRun() { EndTagEventRun(); }
  TagEventRun(const TagEventRun&) = delete;
  TagEventRun& operator=(const TagEventRun&) = delete;
};

// --- change flag: set by source changes, cleared by local-folder polls ---

void SetSourcesChanged();
bool SourcesChanged();
void ClearSourcesChanged();

// --- archives list (kept in archive-list order) ---

std::vector<Archive*>& CodexArchives();
