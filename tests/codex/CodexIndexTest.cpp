/*
 * Tests the tag index: how a tag's active source is chosen among archive entries and a local file,
 * when tags are found, created and freed, how per-key references keep sourceless tags alive, how
 * listeners receive events, and that attaching a batch of entries matches attaching them one at a
 * time. Tests build archives in memory with FakeArchive and local sources with AddLocal, then
 * attach them to tags from GetOrCreateTag. A tag is freed when it loses its last source, unless it
 * is referenced. Each test must detach every source and release every reference it made, because
 * TearDown expects an empty index and no local tags.
 */
#include "codex/CodexIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "CodexTestSupport.h"
#include "TagFixture.h"
#include "codex/Archive.h"
#include "codex/LocalFolder.h"

using fixture::FourCC;

namespace {

const uint32_t kSoun = FourCC("soun");

// Archives made in memory: only what the active-source rule reads.
struct FakeArchive {
  // Held by pointer so the Archive keeps one address, the one that s->archive() is compared
  // against in the batch test.
  std::unique_ptr<Archive> archive = std::make_unique<Archive>();
  FakeArchive(const char* name, uint16_t version, bool enabled) {
    archive->fileName = name;
    archive->path = std::string("/x/") + name;
    archive->header.version = version;
    archive->enabled = enabled;
    // Reserving keeps emplace_back in add from reallocating, which would move TagSource objects
    // already attached to tags. No test here adds more than two entries to one FakeArchive.
    archive->entries.reserve(16);
  }
  // Appends one entry carrying the tag's group and id, named after the archive file, with the
  // given priority, and attaches it to the tag.
  TagSource* add(Tag* tag, int32_t priority) {
    archive->entries.emplace_back();
    TagSource* s = &archive->entries.back();
    TagHeader h{};
    h.group = tag->group;
    h.tagId = tag->tagId;
    // The header name is the archive file name, so the header read back for a tag active in this
    // archive reports it, as in "p.arc".
    SetTagHeaderName(&h, archive->fileName.c_str());
    ArchiveEntryMaker(archive.get(), 1).set(s, h, priority);
    AttachTagSource(tag, s);
    return s;
  }
};

// Always gives the source kLocalSourcePriority. In the priority table, the priority and version of
// the null-archive row are never read.
TagSource* AddLocal(Tag* tag, const char* fileName) {
  auto* s = MakeLocalTagSource();
  s->priority = kLocalSourcePriority;
  s->fileName = fileName;
  s->localHeader.group = tag->group;
  s->localHeader.tagId = tag->tagId;
  SetTagHeaderName(&s->localHeader, fileName);
  AttachTagSource(tag, s);
  return s;
}

// Detaches every source; the tag is freed with the last one unless referenced.
void DetachAll(Tag* tag) {
  // Copies the list first because each detach removes an item from tag->sources, and the last
  // detach may free the tag itself.
  std::vector<TagSource*> sources = tag->sources.toVector();
  for (TagSource* s : sources) DetachTagSourceQuietly(s);
}

class CodexIndex : public ::testing::Test {
 protected:
  // Fails here, and not later in confusing counts, if an earlier test left tags in the index.
  void SetUp() override { ASSERT_EQ(IndexedTagCount(), 0u); }
  void TearDown() override {
    EXPECT_EQ(IndexedTagCount(), 0u) << "every test leaves the index empty";
    EXPECT_EQ(LocalTagCount(), 0u);
    // Resets the flag that SourcesChanged reports, so a later test that expects it set is not
    // passing on leftovers.
    ClearSourcesChanged();
  }
};

}  // namespace

// The winner is the enabled source with the highest priority. Ties go to the higher version,
// compared unsigned, then to the greater file name, compared as unsigned bytes, then to the source
// attached first. In "add-on priority 100 beats plugin 99", both archives have priority 2, and the
// values 99 and 100 are header versions, so version decides.
TEST_F(CodexIndex, ActiveSourceFollowsPriorityThenVersionThenFileNameThenFirstMet) {
  struct Src {
    const char* archive;  // null: the local file
    int32_t priority;
    uint16_t version;
    bool enabled;
  };
  struct Case {
    const char* what;
    std::vector<Src> sources;
    int winner;  // index into sources, -1 none
  };
  // In "version compares unsigned", 0x8000 would be negative as a signed 16-bit value, yet it
  // beats 0x7FFF.
  const Case cases[] = {
      {"local beats enabled archives", {{"p.arc", 2, 5, true}, {nullptr, 3, 0, true}, {"f.arc", 0, 0, true}}, 1},
      {"plugin beats foundation", {{"f.arc", 0, 0, true}, {"p.arc", 2, 0, true}}, 1},
      {"patch beats foundation", {{"f.arc", 0, 0, true}, {"pa.arc", 1, 0, true}}, 1},
      {"higher working-set number wins", {{"p1.arc", 2, 3, true}, {"p0.arc", 2, 1, true}}, 0},
      {"add-on priority 100 beats plugin 99", {{"plug.arc", 2, 99, true}, {"addon.arc", 2, 100, true}}, 1},
      {"equal add-ons: greater file name", {{"b.arc", 2, 100, true}, {"a.arc", 2, 100, true}}, 0},
      {"file names compare as unsigned bytes", {{"z.arc", 2, 1, true}, {"\xE9.arc", 2, 1, true}}, 1},
      {"version compares unsigned", {{"a.arc", 2, 0x7FFF, true}, {"b.arc", 2, 0x8000, true}}, 1},
      {"complete tie keeps the first met", {{"same.arc", 2, 4, true}, {"same.arc", 2, 4, true}}, 0},
      {"disabled archives do not count", {{"p.arc", 2, 9, false}, {"f.arc", 0, 0, true}}, 1},
      {"only disabled archives: none", {{"p.arc", 2, 9, false}, {"q.arc", 1, 0, false}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reuses one key. This works because DetachAll at the end of the case frees the tag,
    // so the next case starts with a fresh object.
    Tag* tag = GetOrCreateTag(kSoun, FourCC("test"));
    std::vector<std::unique_ptr<FakeArchive>> archives;
    std::vector<TagSource*> made;
    for (const Src& s : c.sources) {
      if (!s.archive) {
        made.push_back(AddLocal(tag, "local file"));
      } else {
        archives.push_back(std::make_unique<FakeArchive>(s.archive, s.version, s.enabled));
        made.push_back(archives.back()->add(tag, s.priority));
      }
    }
    TagSource* expected = c.winner < 0 ? nullptr : made[c.winner];
    EXPECT_EQ(ActiveSource(tag), expected);
    // FindTag needs an active source. In the all-disabled case the tag still exists, but FindTag
    // returns null.
    EXPECT_EQ(FindTag(kSoun, FourCC("test")), c.winner < 0 ? nullptr : tag);
    // Must run before archives goes out of scope at the end of the loop body, since the entries
    // live inside those archives.
    DetachAll(tag);
  }
}

TEST_F(CodexIndex, TagOnlyInDisabledArchiveIsNotFoundAndGetsThePlaceholderHeader) {
  FakeArchive plugin("p.arc", 0, false);
  Tag* tag = GetOrCreateTag(kSoun, FourCC("hidn"));
  plugin.add(tag, 2);
  EXPECT_EQ(FindTag(kSoun, FourCC("hidn")), nullptr);
  EXPECT_FALSE(TagHasSource(tag));
  TagHeader h;
  // Fills the header with garbage so each checked field must be written by GetTagHeader, instead
  // of being left from zero-initialisation.
  std::memset(&h, 0x5A, sizeof h);
  GetTagHeader(tag, &h);
  EXPECT_EQ(h.group, kSoun);
  EXPECT_EQ(h.tagId, FourCC("hidn"));
  EXPECT_STREQ(h.name, NameMarker);
  EXPECT_EQ(h.size, 0u);
  EXPECT_EQ(h.signature, 0u);
  EXPECT_TRUE(HasNameMarker(&h));

  // Enabling is read when the lookup runs. Without any reattach, the entry becomes active and its
  // name replaces the placeholder.
  plugin.archive->enabled = 1;
  EXPECT_EQ(FindTag(kSoun, FourCC("hidn")), tag);
  GetTagHeader(tag, &h);
  EXPECT_STREQ(h.name, "p.arc");
  GetTagHeader(nullptr, &h);
  EXPECT_STREQ(h.name, "p.arc") << "a null tag leaves the header untouched";
  EXPECT_EQ(FindTag(kSoun, kNoTagId), nullptr);
  DetachAll(tag);
}

TEST_F(CodexIndex, GetOrCreateTagHandsOutTheSameObjectUntilItIsFreed) {
  Tag* a = GetOrCreateTag(kSoun, FourCC("same"));
  EXPECT_EQ(GetOrCreateTag(kSoun, FourCC("same")), a);
  EXPECT_EQ(FindTagAny(kSoun, FourCC("same")), a);
  // FindTagAny returns any indexed tag, while FindTag only returns one with an active source.
  EXPECT_EQ(FindTag(kSoun, FourCC("same")), nullptr) << "no source yet";
  AddLocal(a, "f");
  EXPECT_EQ(FindTag(kSoun, FourCC("same")), a);
  EXPECT_TRUE(SourcesChanged());
  // Detaching the only source of an unreferenced tag frees it.
  DetachTagSource(a->localSource);
  EXPECT_EQ(FindTagAny(kSoun, FourCC("same")), nullptr) << "freed with its last source";
}

// An entry is keyed by (key, object), and AddTagReference returns that entry's own count. After
// these adds the entries are [editor,&a]=2, [resource,&b]=1 and [editor,&b]=1, so there are three
// entries. Position 1 is [resource,&b].
TEST_F(CodexIndex, ReferencesCountPerKeyAndObject) {
  Tag* tag = GetOrCreateTag(kSoun, FourCC("refs"));
  TagSource* local = AddLocal(tag, "f");
  int a, b;
  EXPECT_EQ(AddTagReference(tag, kRefEditor, &a), 1u);
  EXPECT_EQ(AddTagReference(tag, kRefEditor, &a), 2u);
  EXPECT_EQ(AddTagReference(tag, kRefResource, &b), 1u);
  EXPECT_EQ(AddTagReference(tag, kRefEditor, &b), 1u) << "another object is another entry";
  EXPECT_EQ(TagReferenceCount(tag), 3u);
  EXPECT_EQ(CountTagReferences(), 3u) << "entries are counted, not counts";
  EXPECT_EQ(FindTagReference(tag, kRefEditor), &a);
  EXPECT_EQ(FindTagReference(tag, kRefInfoWindow), nullptr);

  uint32_t key = 0;
  void* object = nullptr;
  EXPECT_TRUE(GetTagReference(tag, 1, &key, &object));
  EXPECT_EQ(key, kRefResource);
  EXPECT_EQ(object, &b);
  EXPECT_TRUE(GetTagReference(tag, 2, nullptr, nullptr));
  // Positions are 0 to count-1, so both 3 and -1 are out of range.
  EXPECT_FALSE(GetTagReference(tag, 3, &key, &object));
  EXPECT_FALSE(GetTagReference(tag, -1, &key, &object));

  // Lowers [editor,&a] from 2 to 1, then to 0, which removes the entry. A third release finds no
  // entry and returns -1.
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, &a), 1);
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, &a), 0);
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, &a), -1) << "the entry is gone";
  // The last entry moved into the freed place.
  EXPECT_TRUE(GetTagReference(tag, 0, &key, &object));
  EXPECT_EQ(key, kRefEditor);
  EXPECT_EQ(object, &b);
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, &b), 0);
  EXPECT_EQ(ReleaseTagReference(tag, kRefResource, &b), 0);
  // With every reference gone, the local source alone keeps the tag. The detach on the next line
  // frees it.
  EXPECT_EQ(FindTagAny(kSoun, FourCC("refs")), tag) << "a tag with a source stays";
  DetachTagSource(local);
}

TEST_F(CodexIndex, NullObjectMatchesTheFirstEntryOfItsKey) {
  Tag* tag = GetOrCreateTag(kSoun, FourCC("null"));
  TagSource* local = AddLocal(tag, "f");
  int a;
  // A null object on add matches the first entry of its key. Here [editor,&a] goes to 2 while the
  // entry count stays 1.
  EXPECT_EQ(AddTagReference(tag, kRefEditor, &a), 1u);
  EXPECT_EQ(AddTagReference(tag, kRefEditor, nullptr), 2u);
  EXPECT_EQ(TagReferenceCount(tag), 1u);
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, nullptr), 1);
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, &a), 0);
  // The reverse also holds: an entry stored with a null object matches a later &a, so both adds
  // and both releases use that one entry.
  EXPECT_EQ(AddTagReference(tag, kRefInfoWindow, nullptr), 1u);
  EXPECT_EQ(AddTagReference(tag, kRefInfoWindow, &a), 2u) << "an entry with a null object matches any object";
  EXPECT_EQ(ReleaseTagReference(tag, kRefInfoWindow, &a), 1);
  EXPECT_EQ(ReleaseTagReference(tag, kRefInfoWindow, &a), 0);
  DetachTagSource(local);
}

TEST_F(CodexIndex, ReleasingTheLastReferenceFreesASourcelessTag) {
  Tag* tag = GetOrCreateTag(kSoun, FourCC("free"));
  int a;
  AddTagReference(tag, kRefEditor, &a);
  // FreeTag returns 0 and leaves the tag indexed while any reference remains.
  EXPECT_EQ(FreeTag(tag), 0) << "a referenced tag is not freed";
  EXPECT_EQ(FindTagAny(kSoun, FourCC("free")), tag);
  EXPECT_EQ(CountTagReferences(), 0u) << "tags without an active source are not counted";
  // The tag has no source, so releasing its last reference frees it.
  EXPECT_EQ(ReleaseTagReference(tag, kRefEditor, &a), 0);
  EXPECT_EQ(FindTagAny(kSoun, FourCC("free")), nullptr);
}

TEST_F(CodexIndex, ReferencedTagSurvivesLosingItsSources) {
  Tag* tag = GetOrCreateTag(kSoun, FourCC("kept"));
  int a;
  AddTagReference(tag, kRefEditor, &a);
  DetachTagSource(AddLocal(tag, "f"));
  EXPECT_EQ(FindTagAny(kSoun, FourCC("kept")), tag);
  EXPECT_EQ(FindTag(kSoun, FourCC("kept")), nullptr);
  // GetOrCreateTag returns the kept object, not a new one, so a new source joins the tag that
  // reference holders already point to.
  TagSource* again = AddLocal(GetOrCreateTag(kSoun, FourCC("kept")), "g");
  EXPECT_EQ(again->owner, tag) << "a later source lands on the object its holders have";
  DetachTagSource(again);
  ReleaseTagReference(tag, kRefEditor, &a);
}

TEST_F(CodexIndex, ListsDropUnsourcedTagsAndFilterBySourceKind) {
  // The setup is: local has only a local source; both is in a disabled and an enabled archive;
  // hidden is only in the disabled one; bare has no source and is held only by a reference.
  FakeArchive foundation("f.arc", 0, false);
  FakeArchive plugin("p.arc", 0, true);
  Tag* local = GetOrCreateTag(kSoun, FourCC("locl"));
  AddLocal(local, "l");
  Tag* both = GetOrCreateTag(kSoun, FourCC("both"));
  foundation.add(both, 0);
  plugin.add(both, 2);
  Tag* hidden = GetOrCreateTag(FourCC("text"), FourCC("hidn"));
  foundation.add(hidden, 0);
  Tag* bare = GetOrCreateTag(FourCC("text"), FourCC("bare"));
  int ref;
  AddTagReference(bare, kRefEditor, &ref);

  auto sorted = [](std::vector<Tag*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<Tag*> out;
  // True lists every indexed tag. False lists only tags with an active source, which excludes
  // hidden and bare.
  ListTags(&out, true);
  EXPECT_EQ(sorted(out), sorted({local, both, hidden, bare}));
  out.clear();
  ListTags(&out, false);
  EXPECT_EQ(sorted(out), sorted({local, both}));
  out.clear();
  // Group listing also skips tags with no active source, so the text group gives nothing.
  ListGroupTags(&out, FourCC("text"));
  EXPECT_TRUE(out.empty());
  ListGroupTags(&out, kSoun);
  EXPECT_EQ(sorted(out), sorted({local, both}));
  out.clear();
  ListLocalTags(&out);
  EXPECT_EQ(out, std::vector<Tag*>{local});
  out.clear();
  ListFoundationTags(&out);
  EXPECT_EQ(out, std::vector<Tag*>{both}) << "a disabled Foundation entry counts when the tag is active elsewhere";

  std::vector<Tag*> mixed = {nullptr, hidden, local, nullptr, both, bare};
  // Removes nulls and tags without an active source, and keeps the order of the rest.
  DropUnsourcedTags(&mixed);
  EXPECT_EQ(mixed, (std::vector<Tag*>{local, both}));

  EXPECT_STREQ(TagLocationName(local), "local folder");
  EXPECT_STREQ(TagLocationName(both), "p.arc");
  EXPECT_STREQ(SourceLocationName(both, both->sources[0]), "f.arc");
  // A source the given tag does not own gives "unknown", just as a tag with no active source does.
  EXPECT_STREQ(SourceLocationName(local, both->sources[0]), "unknown");
  EXPECT_STREQ(TagLocationName(hidden), "unknown");
  EXPECT_EQ(TagSourceCount(both), 2u);
  std::vector<TagSource*> sources;
  ListTagSources(both, &sources);
  EXPECT_EQ(sources, both->sources.toVector());

  // Released first so bare, which has no source, is freed now. The other tags go with DetachAll.
  ReleaseTagReference(bare, kRefEditor, &ref);
  DetachAll(local);
  DetachAll(both);
  DetachAll(hidden);
}

namespace {
struct OrderLog {
  std::vector<std::string> calls;
};
// Records the event number, and whether a tag and an archive were passed, so the test can check
// both order and arguments.
void ListenerA(void* user, Archive* archive, Tag* tag, int32_t event) {
  static_cast<OrderLog*>(user)->calls.push_back("A " + std::to_string(event) + (tag ? " tag" : "") +
                                               (archive ? " archive" : ""));
}
void ListenerB(void* user, Archive*, Tag*, int32_t event) {
  static_cast<OrderLog*>(user)->calls.push_back("B " + std::to_string(event));
}
// Unregisters itself while a notification is running. The test checks that it is called only once
// and that the listeners after it in that round still run.
void SelfRemoving(void* user, Archive*, Tag*, int32_t) {
  static_cast<OrderLog*>(user)->calls.push_back("S");
  SetCodexListener(SelfRemoving, user, false);
}
}  // namespace

// A registration is a (function, data) pair. Adding an existing pair does nothing, the same
// function with other data is a separate entry, and removing a pair that was never added does
// nothing. B was registered first, so it is called first. The expected strings carry the event
// values.
TEST_F(CodexIndex, ListenersAreCalledInRegistrationOrderWithTheirData) {
  OrderLog log, other;
  SetCodexListener(ListenerB, &log, true);
  SetCodexListener(ListenerA, &log, true);
  SetCodexListener(ListenerB, &log, true);  // already registered
  SetCodexListener(ListenerA, &other, true);
  SetCodexListener(ListenerA, &other, false);
  SetCodexListener(ListenerB, &other, false);  // never registered
  Tag* tag = GetOrCreateTag(kSoun, FourCC("lstn"));
  FakeArchive plugin("p.arc", 0, true);
  NotifyCodexListeners(TagChanged, tag, nullptr);
  NotifyCodexListeners(ArchiveAdded, nullptr, plugin.archive.get());
  EXPECT_EQ(log.calls, (std::vector<std::string>{"B 2", "A 2 tag", "B 6", "A 6 archive"}));
  EXPECT_TRUE(other.calls.empty());

  log.calls.clear();
  SetCodexListener(SelfRemoving, &log, true);
  NotifyCodexListeners(ArchivesReordered, nullptr, nullptr);
  NotifyCodexListeners(ArchivesReordered, nullptr, nullptr);
  // S was registered last, so it runs after A in the first round and is gone in the second.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"B 5", "A 5", "S", "B 5", "A 5"}));
  SetCodexListener(ListenerA, &log, false);
  SetCodexListener(ListenerB, &log, false);
  // The tag never had a source or reference, so FreeTag removes it. The plugin archive was never
  // attached to anything.
  FreeTag(tag);
}

namespace {
struct RemovalWitness {
  Tag* tag = nullptr;
  bool stillIndexed = false;
  size_t sourcesAtNotice = 0;
  int notices = 0;
};
void WitnessRemoval(void* user, Archive*, Tag* tag, int32_t event) {
  auto* w = static_cast<RemovalWitness*>(user);
  if (event != TagRemoved || tag != w->tag) return;
  ++w->notices;
  // Checked during the notice, to show the tag is still indexed and to see how many sources it
  // still lists.
  w->stillIndexed = FindTagAny(tag->group, tag->tagId) == tag;
  w->sourcesAtNotice = tag->sources.size();
}
}  // namespace

TEST_F(CodexIndex, TagLosingItsLastSourceIsAnnouncedRemovedBeforeItIsFreed) {
  RemovalWitness w;
  SetCodexListener(WitnessRemoval, &w, true);
  FakeArchive plugin("p.arc", 0, true);
  Tag* tag = GetOrCreateTag(kSoun, FourCC("gone"));
  w.tag = tag;
  TagSource* a = plugin.add(tag, 2);
  TagSource* b = AddLocal(tag, "f");
  DetachTagSource(b);
  EXPECT_EQ(w.notices, 0) << "the archive copy remains";
  DetachTagSource(a);
  EXPECT_EQ(w.notices, 1);
  EXPECT_TRUE(w.stillIndexed);
  // One source is still listed at the notice, so the announcement comes before the last source is
  // removed.
  EXPECT_EQ(w.sourcesAtNotice, 1u);
  EXPECT_EQ(FindTagAny(kSoun, FourCC("gone")), nullptr);

  // A referenced tag is not freed, so it is not announced here.
  Tag* kept = GetOrCreateTag(kSoun, FourCC("kept"));
  w.tag = kept;
  int ref;
  AddTagReference(kept, kRefEditor, &ref);
  DetachTagSource(AddLocal(kept, "k"));
  EXPECT_EQ(w.notices, 1);
  // Freed when its last reference goes: announced first.
  ReleaseTagReference(kept, kRefEditor, &ref);
  EXPECT_EQ(w.notices, 2);
  EXPECT_TRUE(w.stillIndexed);
  // On the reference path the source was already gone, so the notice sees 0 sources.
  EXPECT_EQ(w.sourcesAtNotice, 0u);
  EXPECT_EQ(FindTagAny(kSoun, FourCC("kept")), nullptr);
  SetCodexListener(WitnessRemoval, &w, false);
}

namespace {
// Takes a reference on the tag it hears removed, as a listener may.
struct Rescuer {
  Tag* tag = nullptr;
  int object = 0;
};
void RescueRemoved(void* user, Archive*, Tag* tag, int32_t event) {
  auto* r = static_cast<Rescuer*>(user);
  if (event == TagRemoved && tag == r->tag) AddTagReference(tag, kRefInfoWindow, &r->object);
}
}  // namespace

TEST_F(CodexIndex, ListenerTakingAReferenceOnARemovedTagKeepsItAlive) {
  Rescuer r;
  SetCodexListener(RescueRemoved, &r, true);
  Tag* tag = GetOrCreateTag(kSoun, FourCC("resc"));
  r.tag = tag;
  DetachTagSource(AddLocal(tag, "f"));
  EXPECT_EQ(FindTagAny(kSoun, FourCC("resc")), tag) << "referenced during the notice: not freed";
  SetCodexListener(RescueRemoved, &r, false);
  // The listener is removed first. Otherwise the removal notice sent by this release would take a
  // new reference and keep the tag again.
  EXPECT_EQ(ReleaseTagReference(tag, kRefInfoWindow, &r.object), 0);
  EXPECT_EQ(FindTagAny(kSoun, FourCC("resc")), nullptr);
}

TEST_F(CodexIndex, AttachingSourcesInABatchMatchesAttachingThemOneByOne) {
  // Keys as (group index, id): runs of one group, alternating groups,
  // repeated keys inside the batch, keys already indexed, and batches
  // shorter and longer than the distance the batch looks ahead.
  const uint32_t groups[] = {kSoun, FourCC("text"), FourCC("scri")};
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint32_t>> before;  // attached one by one first
    std::vector<std::pair<int, uint32_t>> batch;
  };
  std::vector<Case> cases = {
      {"empty batch", {{0, 1}}, {}},
      {"one entry", {}, {{0, 1}}},
      {"one group, sorted", {}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {"repeated keys", {}, {{0, 7}, {1, 7}, {0, 7}, {0, 7}, {1, 7}}},
      {"keys already indexed", {{0, 5}, {2, 9}}, {{2, 9}, {0, 5}, {0, 6}}},
  };
  Case longer{"alternating groups, longer than the look-ahead", {{1, 3}}, {}};
  // Group i%3 cycles through the three groups. The id is 1000+i/2, plus i%5 unless i%7 is 0, which
  // repeats keys. For example, i=1 gives group 1, id 1001, and i=7 gives group 1, id 1003.
  for (uint32_t i = 0; i < 300; ++i) longer.batch.push_back({int(i % 3), 1000 + i / 2 + (i % 7 == 0 ? 0 : i % 5)});
  cases.push_back(longer);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every source of every key, in attach order, once by batch and once
    // one by one; both must give the same tags with the same source lists.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> results;
    for (bool batch : {true, false}) {
      // Both archives are rebuilt on each pass, so the batch pass and the one-by-one pass start
      // from the same state.
      FakeArchive first("first.dat", 0, true);
      auto entries = std::make_unique<Archive>();
      for (auto [g, id] : c.before) {
        Tag* tag = GetOrCreateTag(groups[g], id);
        first.add(tag, 1);
      }
      for (auto [g, id] : c.batch) {
        TagHeader h{};
        h.group = groups[g];
        h.tagId = id;
        // Every entry is created before any is attached, so growth of this unreserved vector
        // cannot move an attached source.
        ArchiveEntryMaker(entries.get(), 1).set(&entries->entries.emplace_back(), h, 2);
      }
      if (batch) {
        AttachTagSources(entries.get());
      } else {
        for (size_t i = 0; i < entries->entries.size(); ++i) {
          const ArchiveEntryKey& key = entries->keys[i];
          AttachTagSource(GetOrCreateTag(key.group, key.tagId), &entries->entries[i]);
        }
      }
      // A source's place is its index in the batch archive, or 100000 plus its index in the first
      // archive. The tags are sorted by key and sources are listed in order, so equal results mean
      // the same tags with the same sources in the same order.
      std::vector<std::pair<uint32_t, uint32_t>> seen;  // per tag: (key hash, index of the source)
      std::vector<Tag*> tags;
      ListTags(&tags, true);
      std::sort(tags.begin(), tags.end(), [](Tag* a, Tag* b) {
        return std::make_pair(a->group, a->tagId) < std::make_pair(b->group, b->tagId);
      });
      for (Tag* tag : tags) {
        for (TagSource* s : tag->sources) {
          EXPECT_EQ(s->owner, tag);
          EXPECT_EQ(s->header().group, tag->group);
          EXPECT_EQ(s->header().tagId, tag->tagId);
          uint32_t where = s->archive() == entries.get() ? uint32_t(s - entries->entries.data())
                                                       : 100000 + uint32_t(s - first.archive->entries.data());
          seen.push_back({tag->group ^ tag->tagId, where});
        }
      }
      results.push_back(seen);
      EXPECT_EQ(seen.size(), c.before.size() + c.batch.size());
      // Detaches every entry before the archives are destroyed at the end of the pass. Each tag is
      // freed with its last entry, so the next pass starts with an empty index.
      for (TagSource& s : entries->entries) DetachTagSourceQuietly(&s);
      for (TagSource& s : first.archive->entries) DetachTagSourceQuietly(&s);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST_F(CodexIndex, LocalTagCountFollowsLocalSourcesAsTheyComeAndGo) {
  Tag* a = GetOrCreateTag(kSoun, 1);
  Tag* b = GetOrCreateTag(kSoun, 2);
  FakeArchive archive("p.dat", 0, true);
  archive.add(a, 2);
  EXPECT_EQ(LocalTagCount(), 0u) << "an archive entry is no local source";
  AddLocal(a, "A");
  TagSource* localB = AddLocal(b, "B");
  EXPECT_EQ(LocalTagCount(), 2u);
  DetachTagSourceQuietly(localB);  // b goes with its only source
  EXPECT_EQ(LocalTagCount(), 1u);
  // Removes a's local source. Here it returns 1, while it returns 0 below when a referenced tag
  // stops the drop.
  EXPECT_EQ(DropLocalSources(), 1);
  EXPECT_EQ(LocalTagCount(), 0u);
  ASSERT_EQ(FindTagAny(kSoun, 1), a) << "the archive entry keeps the tag";
  EXPECT_EQ(a->localSource, nullptr);
  Tag* c = GetOrCreateTag(kSoun, 3);
  AddLocal(c, "C");
  // A null object, so the null release below matches this entry.
  AddTagReference(c, kRefEditor, nullptr);
  EXPECT_EQ(DropLocalSources(), 0) << "a referenced tag stops the drop";
  EXPECT_EQ(LocalTagCount(), 1u);
  ReleaseTagReference(c, kRefEditor, nullptr);
  // With the reference gone, the drop goes through and frees c, whose only source was local.
  EXPECT_EQ(DropLocalSources(), 1);
  // Removes a's remaining archive entry, which frees a before TearDown checks that the index is
  // empty.
  DetachAll(a);
  EXPECT_EQ(LocalTagCount(), 0u);
}
