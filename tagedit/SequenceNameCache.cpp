/*
 * Keeps, for each pair of structure editor and tag member, the sequence collection that member
 * points at, sharing decoded collections between entries through reference counts kept on the
 * collection tag. An id of the reference group is first turned into the collection id its tag body
 * holds. Collections are decoded by the function set with SetCollectionDecoder; without one, only
 * collections already registered on their tag are found. Entries are released per editor with
 * ReleaseSequenceCacheOf or all at once with DestroySequenceCache.
 */
#include "tagedit/SequenceNameCache.h"

#include <map>
#include <utility>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "codex/TagReader.h"
#include "tagedit/StructEditor.h"
#include "tagdata/StructMember.h"
#include "toolkit/ComboBox.h"

namespace {

constexpr uint32_t kCollectionGroup = 0x2E323536;  // '.256'
constexpr uint32_t kReferenceGroup = 0x636F7265;   // 'core'
constexpr uint32_t kReferenceBodySize = 384;

CollectionDecoder g_decoder = nullptr;

using Key = std::pair<const StructEditor*, const StructMember*>;
std::map<Key, SequenceCacheEntry>& Cache() {
  // A function-local static, so the map is built on first use.
  static std::map<Key, SequenceCacheEntry> cache;
  return cache;
}

// The '.256' id held by a 'core' tag's body, or -1.
int32_t CollectionOfReference(int32_t id) {
  Tag* tag = FindTag(kReferenceGroup, uint32_t(id));
  if (!tag) return -1;
  TagHeader header;
  TagReader reader(tag, &header);
  int32_t result = -1;
  // A missing tag, an unopened reader, a body shorter than kReferenceBodySize or a failed read all
  // give -1.
  if (reader.isOpen() && header.size >= kReferenceBodySize) {
    uint8_t bytes[4];
    if (reader.read(bytes, 4))
      result = int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
  }
  return result;
}

}  // namespace

// Returns the decoder that was set before.
CollectionDecoder SetCollectionDecoder(CollectionDecoder decoder) { return std::exchange(g_decoder, decoder); }

void SequenceCacheEntry::release() {
  if (collection) {
    // The collection is deleted only when this was its last struct-editor reference on the tag.
    if (ReleaseTagReference(tag, kRefStructEditor, collection) == 0) delete collection;
  }
  collection = nullptr;
  id = -1;
}

CollectionSequences* SequenceCacheEntry::resolve(uint32_t newGroup, int32_t newId) {
  // The reference id is mapped first, so the kept id is a collection id and switching between two
  // references to one collection keeps the held collection.
  if (newGroup == kReferenceGroup) newId = CollectionOfReference(newId);
  // Same group and id: the held collection comes back without touching reference counts.
  if (id == newId && group == newGroup) return collection;
  release();
  Tag* found = FindTag(kCollectionGroup, uint32_t(newId));
  // With no collection tag the entry stays released, with id -1, so the next lookup tries again.
  if (!found) return nullptr;
  auto* shared = static_cast<CollectionSequences*>(FindTagReference(found, kRefStructEditor));
  if (shared) {
    // A collection already registered on the tag is shared and its count raised.
    AddTagReference(found, kRefStructEditor, shared);
  } else if (g_decoder) {
    TagHeader header;
    TagReader reader(found, &header);
    if (reader.isOpen()) {
      std::unique_ptr<CollectionSequences> decoded = g_decoder(reader.stream(), &header);
      reader.close();
      if (decoded) {
        shared = decoded.release();
        // The decoded collection is registered on the tag, so later lookups share it and the last
        // release deletes it.
        AddTagReference(found, kRefStructEditor, shared);
      }
    }
  }
  // Group and id are kept even when nothing was decoded, so the same lookup then returns null at
  // once without another decode.
  group = newGroup;
  id = newId;
  tag = found;
  collection = shared;
  return shared;
}

CollectionSequences* GetCachedCollection(StructEditor* editor, const StructMember* tagMember, int32_t index) {
  auto* member = dynamic_cast<const TagMember*>(tagMember);
  if (!editor || !member) return nullptr;
  const int32_t id = editor->readMember(member, index);
  // operator[] makes a fresh entry on the first lookup of a pair.
  SequenceCacheEntry& entry = Cache()[Key(editor, member)];
  return entry.resolve(member->group, id);
}

void FillSequenceChoices(ComboBox* combo, CollectionSequences* collection) {
  combo->clear();
  if (collection) {
    for (uint32_t i = 0; i < collection->sequenceCount(); ++i) {
      const char* name = collection->sequenceName(i);
      // User data is the sequence's own index, so sorting by name keeps each item's index.
      combo->addItem(reinterpret_cast<void*>(intptr_t(i)), name ? name : "", 0);
    }
    combo->sort();
  }
  // "<no sequence>" is added after the sort and selected, matching the -1 written for no sequence.
  combo->addItem(reinterpret_cast<void*>(intptr_t(-1)), "<no sequence>", 1);
  combo->selectByUserData(reinterpret_cast<void*>(intptr_t(-1)));
  combo->setVisibleRows(16, 1);
}

void ReleaseSequenceCacheOf(const StructEditor* editor) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->first.first == editor) {
      it->second.release();
      // erase returns the next iterator, so no entry is skipped.
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

void DestroySequenceCache() {
  for (auto& item : Cache()) item.second.release();
  Cache().clear();
}

size_t SequenceCacheSize() { return Cache().size(); }
