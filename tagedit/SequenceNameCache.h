// The sequence names that the structure editors show for `sequence_index`
// members: the collection ('.256' tag) a `tag` member currently names is
// decoded once, shared by every editor that shows it through the tag
// reference 'sedi', and found again per (editor, member) without decoding.
//
// The collection decoder belongs to the images layer, above this one; the
// program registers it at start-up (SetCollectionDecoder). Without one, no
// collection is decoded and sequence choices offer "<no sequence>" only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

class ComboBox;
class StructEditor;
class StructMember;
struct Tag;
struct TagHeader;

// A decoded collection as far as the structure editors use it.
class CollectionSequences {
 public:
  virtual ~CollectionSequences() = default;
  virtual uint32_t sequenceCount() const = 0;
  // The name of the sequence at index, or null beyond the count.
  virtual const char* sequenceName(uint32_t index) const = 0;
};

// Decodes a '.256' body (stream at the body) without its bitmaps; null when
// the body cannot be read.
using CollectionDecoder = std::unique_ptr<CollectionSequences> (*)(FILE* stream, const TagHeader* header);
// Sets the decoder; returns the previous one.
CollectionDecoder SetCollectionDecoder(CollectionDecoder decoder);

struct SequenceCacheEntry {
  uint32_t group = 0;
  int32_t id = 0;  // -1 = none
  Tag* tag = nullptr;
  CollectionSequences* collection = nullptr;

  // The collection for the tag id of the group ('core' ids are resolved
  // through the collection reference they name).
  CollectionSequences* resolve(uint32_t group, int32_t id);
  // Gives back the entry's share of its collection.
  void release();
};

// The collection named by the tag member's element, through the cache.
CollectionSequences* GetCachedCollection(StructEditor* editor, const StructMember* tagMember, int32_t index);
// "<no sequence>" (-1) first, then the collection's sequences sorted by name.
void FillSequenceChoices(ComboBox* combo, CollectionSequences* collection);
// Releases and drops every entry of the editor (when it is destroyed).
void ReleaseSequenceCacheOf(const StructEditor* editor);
// Releases and drops every entry (at exit).
void DestroySequenceCache();
// Entries held (for tests).
size_t SequenceCacheSize();
