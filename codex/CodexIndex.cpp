/*
 * Keeps the process-wide index of tags: a map from group code to a per-group map from tag id to
 * Tag, with tags made from a pool on demand and freed once they hold neither source nor reference.
 * Archive entries and local files are attached to tags as sources, and the active source is chosen
 * anew on each query. Detaching the last source or releasing the last reference sends TagRemoved
 * to listeners before the tag is freed. A run depth with end hooks lets listeners batch work over
 * many events, and a flag records that sources changed since it was last cleared.
 */
#include "codex/CodexIndex.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "codex/Archive.h"
#include "codex/IntMap.h"
#include "codex/RecordPool.h"

namespace {

// A listener is identified by the pair of callback and userData, and each pair is registered at
// most once.
struct Listener {
  CodexListenerCallback callback;
  void* userData;
};

// All index state is reached through State(). localSources must follow every change of a tag's
// localSource, which is why AttachTagSource, RemoveSource and FreeTag each adjust it.
struct IndexState {
  RecordPool<Tag> tags;
  RecordPool<LocalTagSource> localSourcePool;
  IntMap groups;  // group code -> IntMap* (tag id -> Tag*)
  // The group looked up last: archive entries come sorted by group.
  uint32_t lastGroup = 0;
  IntMap* lastGroupMap = nullptr;
  std::vector<Listener> listeners;
  std::vector<std::pair<void (*)(void*), void*>> runEndHooks;
  int runDepth = 0;
  std::vector<Archive*> archives;
  bool sourcesChanged = false;
  uint32_t localSources = 0;  // tags whose localSource is set
};

// Never destroyed: a process may end without taking its index apart, and
// what the index holds stays reachable until then.
IndexState& State() {
  // The function-local static is initialised on the first call, so every caller gets the same heap
  // object.
  static IndexState& state = *new IndexState;
  return state;
}

IntMap* GroupMap(uint32_t group) {
  IndexState& st = State();
  // Only successful lookups are cached, so a missing group is searched each time. FreeTag clears
  // the cache before it destroys the cached map.
  if (st.lastGroupMap && st.lastGroup == group) return st.lastGroupMap;
  auto* map = static_cast<IntMap*>(IntMapFind(&st.groups, group));
  if (map) {
    st.lastGroup = group;
    st.lastGroupMap = map;
  }
  return map;
}

int CompareBytes(const std::string& a, const std::string& b) {
  // std::string compares char_traits<char>, which compares as unsigned bytes.
  return a.compare(b);
}

}  // namespace

// ---------------------------------------------------------------- index

Tag* FindTagAny(uint32_t group, uint32_t tagId) {
  IntMap* tags = GroupMap(group);
  return tags ? static_cast<Tag*>(IntMapFind(tags, tagId)) : nullptr;
}

static IntMap* GetOrCreateGroupMap(uint32_t group) {
  IntMap* tags = GroupMap(group);
  if (!tags) {
    tags = IntMapCreate();
    // The new map is not cached here; the next GroupMap call finds it and caches it.
    IntMapInsert(&State().groups, group, tags);
  }
  return tags;
}

static Tag* GetOrCreateTagIn(IntMap* tags, uint32_t group, uint32_t tagId) {
  Tag* tag = static_cast<Tag*>(IntMapFind(tags, tagId));
  if (!tag) {
    // A pooled tag starts with its key set and no sources, and it is entered in its group map so
    // that FreeTag can erase it.
    tag = State().tags.make();
    tag->group = group;
    tag->tagId = tagId;
    IntMapInsert(tags, tagId, tag);
  }
  return tag;
}

LocalTagSource* MakeLocalTagSource() { return State().localSourcePool.make(); }

Tag* GetOrCreateTag(uint32_t group, uint32_t tagId) {
  return GetOrCreateTagIn(GetOrCreateGroupMap(group), group, tagId);
}

void AttachTagSources(Archive* archive) {
  TagSource* sources = archive->entries.data();
  const ArchiveEntryKey* keys = archive->keys.data();
  // Entries beyond the shorter of the two vectors are not attached.
  size_t count = std::min(archive->entries.size(), archive->keys.size());
  // The group maps met in this batch, by a hash of the code: an archive's
  // entries usually come sorted by group, but need not be.
  struct GroupSlot {
    uint32_t group;
    IntMap* tags;
  };
  // A collision only replaces the slot; the next lookup of the evicted group falls back to the
  // index.
  GroupSlot groups[16] = {};
  auto groupMap = [&](uint32_t group, bool create) -> IntMap* {
    // Keeping the top 4 bits of the 32-bit product selects one of the 16 slots.
    GroupSlot& slot = groups[(group * 0x9E3779B1u) >> 28];
    if (slot.tags && slot.group == group) return slot.tags;
    // The prefetch stage passes create=false, so it never makes a group map; an entry without a
    // map just skips its prefetch.
    IntMap* tags = create ? GetOrCreateGroupMap(group) : GroupMap(group);
    if (tags) slot = GroupSlot{group, tags};
    return tags;
  };
  // Four stages run kAhead entries apart: fetch the entry's slot in its
  // group map; find or create its tag and fetch the tag; fetch the tag's
  // last source, which is linked to the new one; attach. Entries are attached in order, as by
  // the one-at-a-time calls.
  constexpr size_t kAhead = 8;
  // The 3 * kAhead extra iterations drain the pipeline. For example, with count 10, the loop runs
  // i = 0..33, and entry 9 gets its tag at i = 17, its last-source prefetch at i = 25 and is
  // attached at i = 33.
  for (size_t i = 0; i < count + 3 * kAhead; ++i) {
    if (i < count) {
      if (IntMap* tags = groupMap(keys[i].group, false)) tags->prefetch(keys[i].tagId);
    }
    if (i >= kAhead && i - kAhead < count) {
      TagSource& s = sources[i - kAhead];
      const ArchiveEntryKey& key = keys[i - kAhead];
      s.owner = GetOrCreateTagIn(groupMap(key.group, true), key.group, key.tagId);
      __builtin_prefetch(s.owner);
    }
    if (i >= 2 * kAhead && i - 2 * kAhead < count) {
      // A tag with no source yet gives a null last source, which is skipped.
      if (TagSource* last = sources[i - 2 * kAhead].owner->sources.back()) __builtin_prefetch(last);
    }
    if (i >= 3 * kAhead) {
      TagSource& s = sources[i - 3 * kAhead];
      AttachTagSource(s.owner, &s);
    }
  }
}

Tag* FindTag(uint32_t group, uint32_t tagId) {
  if (tagId == kNoTagId) return nullptr;
  Tag* tag = FindTagAny(group, tagId);
  // Unlike FindTagAny, this treats a tag whose sources are all in disabled or missing archives as
  // absent.
  return TagHasSource(tag) ? tag : nullptr;
}

// A local source always wins. Otherwise only sources in enabled archives compete, by higher
// priority, then higher archive header version, then the greater file name by bytes, and a full
// tie keeps the first one met. For example, with equal priorities and versions 3 and 5, the
// version 5 source wins.
TagSource* ActiveSource(Tag* tag) {
  if (!tag) return nullptr;
  if (tag->localSource) return tag->localSource;
  TagSource* best = nullptr;
  const Archive* bestArchive = nullptr;
  for (TagSource* s : tag->sources) {
    const Archive* archive = s->archive();
    if (!archive || !archive->enabled) continue;
    if (!best) {
      best = s;
      bestArchive = archive;
      continue;
    }
    bool better;
    if (s->priority != best->priority) {
      better = s->priority > best->priority;
    } else if (archive->header.version != bestArchive->header.version) {
      better = archive->header.version > bestArchive->header.version;
    } else {
      better = CompareBytes(archive->fileName, bestArchive->fileName) > 0;
    }
    if (better) {
      best = s;
      bestArchive = archive;
    }
  }
  return best;
}

bool TagHasSource(Tag* tag) { return tag && ActiveSource(tag) != nullptr; }
bool TagHasLocalFile(Tag* tag) { return tag && tag->localSource != nullptr; }
// Unlike the two functions above, these need a non-null tag.
uint32_t TagSourceCount(Tag* tag) { return uint32_t(tag->sources.size()); }
void ListTagSources(Tag* tag, std::vector<TagSource*>* out) { *out = tag->sources.toVector(); }

void GetTagHeader(Tag* tag, TagHeader* out) {
  if (!tag) return;
  if (TagSource* s = ActiveSource(tag)) {
    *out = s->header();
    return;
  }
  // A tag with no active source gets a zeroed header carrying only its group, its id and
  // NameMarker.
  std::memset(out, 0, sizeof *out);
  out->group = tag->group;
  out->tagId = tag->tagId;
  SetTagHeaderName(out, NameMarker);
}

void AttachTagSource(Tag* tag, TagSource* source) {
  source->owner = tag;
  tag->sources.append(source);
  // Each attach sets the flag that local-folder polls clear.
  SetSourcesChanged();
}

void AttachTagSource(Tag* tag, LocalTagSource* source) {
  // The count rises only when the tag had no local source before, so it counts tags rather than
  // local sources.
  if (!tag->localSource) ++State().localSources;
  tag->localSource = source;
  AttachTagSource(tag, static_cast<TagSource*>(source));
}

static void RemoveSource(TagSource* source) {
  Tag* tag = source->owner;
  tag->sources.remove(source);
  if (tag->localSource == source) {
    if (tag->localSource) State().localSourcePool.release(tag->localSource);
    tag->localSource = nullptr;
    --State().localSources;
  }
  SetSourcesChanged();
  // FreeTag refuses while the tag is referenced, so such a tag stays indexed without sources until
  // ReleaseTagReference frees it.
  if (tag->sources.empty()) FreeTag(tag);
}

void DetachTagSourceQuietly(TagSource* source) {
  if (source && source->owner) RemoveSource(source);
}

void DetachTagSource(TagSource* source) {
  if (!source || !source->owner) return;
  Tag* tag = source->owner;
  // Listeners keep Tag pointers: they hear about a tag before it is freed.
  if (tag->sources.front() == source && tag->sources.back() == source && !tag->referenced())
    NotifyCodexListeners(TagRemoved, tag, nullptr);
  RemoveSource(source);
}

int FreeTag(Tag* tag) {
  if (tag->referenced()) return 0;
  if (IntMap* tags = GroupMap(tag->group)) {
    // The entry is erased only when the map holds this very tag.
    if (IntMapFind(tags, tag->tagId) == tag) IntMapErase(tags, tag->tagId);
    if (IntMapSize(tags) == 0) {
      // Clearing the cache keeps GroupMap from returning the map destroyed on the next line.
      if (State().lastGroupMap == tags) State().lastGroupMap = nullptr;
      IntMapDestroy(static_cast<IntMap*>(IntMapErase(&State().groups, tag->group)));
    }
  }
  if (tag->localSource) --State().localSources;
  if (tag->localSource) State().localSourcePool.release(tag->localSource);
  if (tag->readFile) std::fclose(tag->readFile);
  State().tags.release(tag);
  return 1;
}

const char* SourceLocationName(Tag* tag, TagSource* source) {
  // The source must belong to the tag. An archive's name points into its fileName string and is
  // only as valid as that archive.
  if (!tag || !source || source->owner != tag) return "unknown";
  if (source == tag->localSource) return "local folder";
  if (const Archive* archive = source->archive()) return archive->fileName.c_str();
  return "unknown";
}

const char* TagLocationName(Tag* tag) { return SourceLocationName(tag, ActiveSource(tag)); }

// ---------------------------------------------------------------- lists

template <typename F>
static void ForEachTag(F f) {
  State().groups.forEach([&](uint32_t, void* tags) {
    static_cast<IntMap*>(tags)->forEach([&](uint32_t, void* tag) { f(static_cast<Tag*>(tag)); });
  });
}

// The count is read from a running counter instead of walking the index.
uint32_t LocalTagCount() { return State().localSources; }

uint32_t IndexedTagCount() {
  uint32_t n = 0;
  // This counts unsourced tags too.
  State().groups.forEach([&](uint32_t, void* tags) { n += IntMapSize(static_cast<IntMap*>(tags)); });
  return n;
}

void DropUnsourcedTags(std::vector<Tag*>* tags) {
  tags->erase(std::remove_if(tags->begin(), tags->end(), [](Tag* t) { return !TagHasSource(t); }), tags->end());
}

void ListTags(std::vector<Tag*>* out, bool includeUnsourced) {
  ForEachTag([&](Tag* t) { out->push_back(t); });
  // The filter runs over the whole of out, so unsourced tags that were already in it are removed
  // as well.
  if (!includeUnsourced) DropUnsourcedTags(out);
}

// As with ListTags, unsourced tags already in out are dropped as well.
void ListGroupTags(std::vector<Tag*>* out, uint32_t group) {
  if (IntMap* tags = GroupMap(group)) IntMapCollectValues(tags, out);
  DropUnsourcedTags(out);
}

void ListLocalTags(std::vector<Tag*>* out) {
  ForEachTag([&](Tag* t) {
    if (t->localSource && TagHasSource(t)) out->push_back(t);
  });
}

// A tag qualifies when any of its sources has priority 0, even if that source is not the active
// one or its archive is disabled.
void ListFoundationTags(std::vector<Tag*>* out) {
  ForEachTag([&](Tag* t) {
    if (!TagHasSource(t)) return;
    for (TagSource* s : t->sources)
      if (s->priority == 0) {
        out->push_back(t);
        return;
      }
  });
  DropUnsourcedTags(out);
}

// ---------------------------------------------------------------- references

static TagReference* MatchReference(Tag* tag, uint32_t key, void* object, size_t* index) {
  if (!tag->extra) return nullptr;
  std::vector<TagReference>& list = tag->extra->references;
  for (size_t i = 0; i < list.size(); ++i) {
    TagReference& r = list[i];
    if (r.key == key && (r.object == object || !r.object || !object)) {
      *index = i;
      return &r;
    }
  }
  return nullptr;
}

uint32_t AddTagReference(Tag* tag, uint32_t key, void* object) {
  size_t i;
  if (TagReference* r = MatchReference(tag, key, object, &i)) return ++r->count;
  tag->more().references.push_back({key, 1, object});
  return 1;
}

int32_t ReleaseTagReference(Tag* tag, uint32_t key, void* object) {
  size_t i;
  TagReference* r = MatchReference(tag, key, object, &i);
  if (!r) return -1;
  int32_t left = int32_t(--r->count);
  if (left == 0) {
    std::vector<TagReference>& list = tag->extra->references;
    // Removal swaps the last entry into place, so the indices used by GetTagReference and
    // TagReferenceAt can shift.
    list[i] = list.back();
    list.pop_back();
    if (!tag->referenced() && tag->sources.empty()) {
      // Listeners may still hold the tag from before it lost its sources.
      NotifyCodexListeners(TagRemoved, tag, nullptr);
      // This is checked again because a listener may have taken a reference or attached a source
      // in response; if so, the tag is kept.
      if (!tag->referenced() && tag->sources.empty()) FreeTag(tag);
    }
  }
  return left;
}

// Returns the object of the first entry with the key, and null both when the key is missing and
// when the stored object is null.
void* FindTagReference(Tag* tag, uint32_t key) {
  if (!tag->extra) return nullptr;
  for (const TagReference& r : tag->extra->references)
    if (r.key == key) return r.object;
  return nullptr;
}

bool GetTagReference(Tag* tag, int32_t index, uint32_t* key, void** object) {
  // TagReferenceCount returns 0 for a tag without extra, so the range check also guards the
  // dereference below.
  if (index < 0 || size_t(index) >= TagReferenceCount(tag)) return false;
  const TagReference& r = tag->extra->references[size_t(index)];
  if (key) *key = r.key;
  if (object) *object = r.object;
  return true;
}

uint32_t TagReferenceCount(Tag* tag) { return tag->extra ? uint32_t(tag->extra->references.size()) : 0; }

const TagReference* TagReferenceAt(Tag* tag, uint32_t index) {
  return index < TagReferenceCount(tag) ? &tag->extra->references[index] : nullptr;
}

// Only sourced tags are counted, and each reference entry counts once whatever its share count.
uint32_t CountTagReferences() {
  uint32_t n = 0;
  ForEachTag([&](Tag* t) {
    if (TagHasSource(t)) n += TagReferenceCount(t);
  });
  return n;
}

// ---------------------------------------------------------------- listeners

void SetCodexListener(CodexListenerCallback callback, void* userData, bool enable) {
  auto& list = State().listeners;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Listener& l) { return l.callback == callback && l.userData == userData; });
  // Enabling a pair that is already present, or disabling an absent one, changes nothing.
  if (enable) {
    if (it == list.end()) list.push_back({callback, userData});
  } else if (it != list.end()) {
    list.erase(it);
  }
}

void NotifyCodexListeners(int32_t event, Tag* tag, Archive* archive) {
  // A listener may register or remove listeners while it runs.
  std::vector<Listener> snapshot = State().listeners;
  for (const Listener& l : snapshot) {
    auto& live = State().listeners;
    // A listener removed by an earlier one in this round is skipped, and one added in this round
    // is first called on the next notification.
    bool still = std::any_of(live.begin(), live.end(),
                             [&](const Listener& x) { return x.callback == l.callback && x.userData == l.userData; });
    if (still) l.callback(l.userData, archive, tag, event);
  }
}

// ---------------------------------------------------------------- runs of tag events

void BeginTagEventRun() { ++State().runDepth; }

void EndTagEventRun() {
  IndexState& st = State();
  // An End without a matching Begin leaves the depth at zero and still runs the hooks.
  if (st.runDepth > 0) --st.runDepth;
  if (st.runDepth > 0 || std::uncaught_exceptions() > 0) return;
  // A hook may remove hooks while it runs.
  auto snapshot = st.runEndHooks;
  for (const auto& hook : snapshot)
    if (std::find(st.runEndHooks.begin(), st.runEndHooks.end(), hook) != st.runEndHooks.end()) hook.first(hook.second);
}

bool InTagEventRun() { return State().runDepth > 0; }

void SetTagEventRunEndHook(void (*hook)(void*), void* userData, bool enable) {
  auto& list = State().runEndHooks;
  auto it = std::find(list.begin(), list.end(), std::make_pair(hook, userData));
  // Duplicate pairs are not added.
  if (enable && it == list.end()) list.emplace_back(hook, userData);
  if (!enable && it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------- flag, archives

void SetSourcesChanged() { State().sourcesChanged = true; }
bool SourcesChanged() { return State().sourcesChanged; }
void ClearSourcesChanged() { State().sourcesChanged = false; }

// Callers edit this live vector directly, and its order is the archive-list order.
std::vector<Archive*>& CodexArchives() { return State().archives; }
