// Sequence choices: the collection a tag member names, decoded once and
// shared through the 'sedi' reference, its sequences offered sorted after
// "<no sequence>", reset when the collection changes, resolved through a
// 'core' collection reference, and the sequence names of sub-structure lists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

#include "StructEditorSupport.h"
#include "codex/Archive.h"
#include "tagedit/SequenceNameCache.h"
#include "tagedit/SubStructArrayEdit.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"

namespace {

constexpr uint32_t k256 = 0x2E323536, kCore = 0x636F7265;
constexpr uint32_t kBeasts = 0x00400001, kPlants = 0x00400002, kBroken = 0x00400003, kNoBody = 0x00400004;
constexpr uint32_t kRefPlants = 0x00500001, kShortRef = 0x00500002;

// The test's stand-in for a decoded collection: names one per line.
int g_decoded = 0, g_alive = 0;
// Each instance adds to g_alive while it lives, and DecodeLines adds to g_decoded, so tests can
// count live decoded copies and decodes separately.
class LineSequences : public CollectionSequences {
 public:
  explicit LineSequences(std::vector<std::string> names) : names_(std::move(names)) { ++g_alive; }
  ~LineSequences() override { --g_alive; }
  uint32_t sequenceCount() const override { return uint32_t(names_.size()); }
  // An index past the end gives null rather than reading outside the vector.
  const char* sequenceName(uint32_t i) const override { return i < names_.size() ? names_[i].c_str() : nullptr; }

 private:
  std::vector<std::string> names_;
};

// Installed by SetUp as the collection decoder. It reads header->size bytes from the stream and
// returns null if fewer arrive or the body lacks the "seqs\n" prefix. Otherwise it counts a decode
// and takes each later line as a name, so "seqs\nsway\nbloom" gives sway and bloom.
std::unique_ptr<CollectionSequences> DecodeLines(FILE* stream, const TagHeader* header) {
  std::string body(header->size, '\0');
  if (std::fread(&body[0], 1, body.size(), stream) != body.size() || body.rfind("seqs\n", 0) != 0) return nullptr;
  ++g_decoded;
  std::vector<std::string> names;
  // substr(5) skips the five-character "seqs\n" prefix.
  std::istringstream in(body.substr(5));
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return std::make_unique<LineSequences>(names);
}

class SequenceChoicesTest : public StructEditorTest {
 protected:
  void SetUp() override {
    StructEditorTest::SetUp();
    g_decoded = 0;
    // The old decoder is kept so TearDown can put it back.
    previous_ = SetCollectionDecoder(DecodeLines);
    // One archive file holding every body.
    path_ = testing::TempDir() + "sequence_bodies_" + std::to_string(getpid()) + ".bin";
    std::string file;
    auto body = [&](uint32_t group, uint32_t id, const char* name, const std::string& bytes) {
      // Each body is appended to one buffer, and its header records where the body starts and how
      // long it is: Beasts has 21 bytes at offset 0, so Plants starts at 21 and Broken at 36.
      TagHeader h{};
      h.group = group;
      h.tagId = id;
      h.dataOffset = uint32_t(file.size());
      h.size = uint32_t(bytes.size());
      SetTagHeaderName(&h, name);
      ArchiveEntryMaker(archive_.get(), 1).set(&archive_->entries.emplace_back(), h, 1);
      file += bytes;
    };
    archive_->path = path_;
    archive_->enabled = true;
    // Reserving room keeps entries already passed to set() at the same address while later ones
    // are added.
    archive_->entries.reserve(8);
    body(k256, kBeasts, "Beasts", "seqs\nwalk\nidle\nattack");
    body(k256, kPlants, "Plants", "seqs\nsway\nbloom");
    body(k256, kBroken, "Broken", "not a collection");
    std::string reference(384, '\0');
    reference[0] = 0x00, reference[1] = 0x40, reference[2] = 0x00, reference[3] = 0x02;  // Plants
    body(kCore, kRefPlants, "Plant reference", reference);
    // This body keeps only the first 100 of the 384 bytes a collection reference needs, so it
    // names no collection.
    body(kCore, kShortRef, "Short reference", reference.substr(0, 100));
    // The file is written once, after every offset is known; the temporary stream closes the file
    // at the end of the statement, before the archive is attached.
    std::ofstream(path_, std::ios::binary) << file;
    AttachTagSources(archive_.get());
    // A collection tag whose archive file is gone.
    missing_->path = testing::TempDir() + "no_such_archive.bin";
    missing_->enabled = true;
    // A header of size 10 is attached straight to a tag while the archive path names no file, so
    // reading its body fails.
    TagHeader h{};
    h.group = k256;
    h.tagId = kNoBody;
    h.size = 10;
    TagSource& s = missing_->entries.emplace_back();
    ArchiveEntryMaker(missing_.get(), 1).set(&s, h, 0);
    AttachTagSource(GetOrCreateTag(k256, kNoBody), &s);
  }
  void TearDown() override {
    StructEditorTest::TearDown();  // editors go first and give their shares back
    // The cache is destroyed before the sources are detached and the decoder is restored.
    DestroySequenceCache();
    for (Archive* a : {archive_.get(), missing_.get()})
      for (TagSource& s : a->entries) DetachTagSourceQuietly(&s);
    SetCollectionDecoder(previous_);
    std::remove(path_.c_str());
  }
  static std::vector<std::string> Texts(ComboBox* combo) {
    std::vector<std::string> out;
    for (ListItem* i = combo->list()->firstItem(); i; i = i->next) out.push_back(i->text);
    return out;
  }
  // Reads the combo's user data as an integer: the sequence index, with -1 for "<no sequence>" as
  // the tests show.
  static intptr_t Selected(ComboBox* combo) { return reinterpret_cast<intptr_t>(combo->selectedUserData()); }
  static void Choose(ComboBox* combo, const char* text) {
    // Emits selectionChanged with the first item whose text matches, which drives the editor's
    // handlers without any input events.
    for (ListItem* i = combo->list()->firstItem(); i; i = i->next)
      if (std::string(i->text) == text) return combo->selectionChanged.emit(i, i->userData);
    // Reached only when no item's text matched.
    FAIL() << "no entry " << text;
  }
  StructEditor* showing(uint32_t collection, int16_t sequence) {
    return open("every", [&](StructEditor* e) {
      put<uint32_t>(e, "collection", collection);
      put<int16_t>(e, "sequence", sequence);
    });
  }
  static void destroy(StructEditor* e) {
    // close() alone leaves the window for later deletion; flushing deletes it, and that is when
    // the sharing test sees its share given back.
    e->close();
    FlushDeferredDeletions();
  }

  std::unique_ptr<Archive> archive_ = std::make_unique<Archive>();
  std::unique_ptr<Archive> missing_ = std::make_unique<Archive>();
  std::string path_;
  CollectionDecoder previous_ = nullptr;
};

TEST_F(SequenceChoicesTest, TheNamedCollectionsSequencesAreOfferedSortedAfterNoSequence) {
  StructEditor* e = showing(kBeasts, 1);
  auto* combo = control<ComboBox>(e, "sequence");
  ASSERT_NE(combo, nullptr);
  // The names are offered in name order, not in the collection order walk, idle, attack; the
  // stored 1 is idle's place in the collection, and the selection reports that value.
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"<no sequence>", "attack", "idle", "walk"}));
  EXPECT_EQ(Selected(combo), 1);
  EXPECT_EQ(listener(e, "sequence")->collectionMember, e->findMember("collection"));
  Choose(combo, "attack");
  // attack is index 2 in the collection, and "<no sequence>" stores -1.
  EXPECT_EQ(get<int16_t>(e, "sequence"), 2);
  Choose(combo, "<no sequence>");
  EXPECT_EQ(get<int16_t>(e, "sequence"), -1);
}

TEST_F(SequenceChoicesTest, ChangingTheCollectionResetsTheSequencesBoundToIt) {
  StructEditor* e = showing(kBeasts, 2);
  put<int16_t>(e, "ref_sequence", 1);
  auto* sequence = control<ComboBox>(e, "sequence");
  Choose(control<ComboBox>(e, "collection"), "Plants");
  EXPECT_EQ(get<uint32_t>(e, "collection"), kPlants);
  // Choosing Plants resets the sequence bound to "collection" to -1 and refills its list, while
  // ref_sequence, which is bound to the reference, keeps 1.
  EXPECT_EQ(get<int16_t>(e, "sequence"), -1);
  EXPECT_EQ(Texts(sequence), (std::vector<std::string>{"<no sequence>", "bloom", "sway"}));
  EXPECT_EQ(Selected(sequence), -1);
  EXPECT_EQ(get<int16_t>(e, "ref_sequence"), 1) << "bound to another member";
  // A tag of another group resets nothing.
  put<int16_t>(e, "sequence", 1);
  // The tag combo belongs to another group, so clearing it leaves the sequence at 1.
  Choose(control<ComboBox>(e, "tag"), "<no tag>");
  EXPECT_EQ(get<int16_t>(e, "sequence"), 1);
}

TEST_F(SequenceChoicesTest, ACoreReferenceLeadsToTheCollectionItNames) {
  StructEditor* e = open("every", [](StructEditor* ed) {
    put<uint32_t>(ed, "reference", kRefPlants);
    put<int16_t>(ed, "ref_sequence", 0);
  });
  auto* combo = control<ComboBox>(e, "ref_sequence");
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"<no sequence>", "bloom", "sway"}));
  EXPECT_EQ(Selected(combo), 0);
  // A reference body shorter than 384 bytes names nothing.
  Choose(control<ComboBox>(e, "reference"), "Short reference");
  // With no collection, only "<no sequence>" remains and the stored 0 becomes -1.
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"<no sequence>"}));
  EXPECT_EQ(get<int16_t>(e, "ref_sequence"), -1);
}

TEST_F(SequenceChoicesTest, WithoutADecodableCollectionOnlyNoSequenceIsOffered) {
  // An id with no tag, a body the decoder rejects and an archive file that is absent each leave
  // only "<no sequence>" with a -1 selection.
  struct Case {
    const char* what;
    uint32_t collection;
  } cases[] = {{"no such tag", 0x01020304}, {"undecodable body", kBroken}, {"unreadable archive", kNoBody}};
  for (const Case& c : cases) {
    StructEditor* e = showing(c.collection, 1);
    EXPECT_EQ(Texts(control<ComboBox>(e, "sequence")), (std::vector<std::string>{"<no sequence>"})) << c.what;
    EXPECT_EQ(Selected(control<ComboBox>(e, "sequence")), -1) << c.what;
    destroy(e);
  }
  // No decoder registered: nothing is decoded.
  SetCollectionDecoder(nullptr);
  StructEditor* e = showing(kBeasts, 1);
  EXPECT_EQ(Texts(control<ComboBox>(e, "sequence")), (std::vector<std::string>{"<no sequence>"}));
  EXPECT_EQ(g_decoded, 0);
  // A sequence item whose `tag` names no member.
  LayoutElement item;
  // The item is built by hand so that its tag names no member: the combo still appears with only
  // "<no sequence>", and its listener gets no collection member.
  item.kind = LayoutElement::kItem;
  item.target = "sequence";
  item.tag = "nowhere";
  auto* combo = dynamic_cast<ComboBox*>(CreateMemberControl(e, item));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"<no sequence>"}));
  EXPECT_EQ(e->listeners().back()->collectionMember, nullptr);
  combo->setParent(e);
}

TEST_F(SequenceChoicesTest, EditorsShowingOneCollectionShareOneDecodedCopy) {
  Tag* beasts = FindTag(k256, kBeasts);
  StructEditor* a = showing(kBeasts, 0);
  StructEditor* b = showing(kBeasts, 1);
  // Two editors on Beasts produce one decode and one live copy.
  EXPECT_EQ(g_decoded, 1);
  EXPECT_EQ(g_alive, 1);
  ASSERT_NE(FindTagReference(beasts, kRefStructEditor), nullptr);
  EXPECT_EQ(TagReferenceAt(beasts, 0)->count, 2u) << "one share per editor and member";
  // Re-reading the same member only compares (group, id).
  GetCachedCollection(a, a->findMember("collection"), 0);
  // The re-read neither decodes again nor adds a share.
  EXPECT_EQ(g_decoded, 1);
  EXPECT_EQ(TagReferenceAt(beasts, 0)->count, 2u);
  destroy(a);
  EXPECT_EQ(g_alive, 1);
  EXPECT_EQ(TagReferenceAt(beasts, 0)->count, 1u);
  destroy(b);
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(FindTagReference(beasts, kRefStructEditor), nullptr);
  // Once the last share is gone, the decoded copy is freed and the cache holds no entry, so the
  // next editor decodes again.
  EXPECT_EQ(SequenceCacheSize(), 0u);
  // Showing it again decodes it again.
  StructEditor* c = showing(kBeasts, 0);
  EXPECT_EQ(g_decoded, 2);
  destroy(c);
  EXPECT_EQ(g_alive, 0);
}

TEST_F(SequenceChoicesTest, ListRowsNameTheSequenceOfEveryEntryInUse) {
  StructEditor* e = open("every", [](StructEditor* ed) {
    put<uint32_t>(ed, "collection", kBeasts);
    // Index 5 is past Beasts' three names, so its row shows "Sequence #" followed by the row
    // number counted from 1, here "Sequence #2" for row 1; each row's user data is its index.
    const int16_t seqs[3] = {0, 5, 2};
    for (int i = 0; i < 3; ++i) put<int16_t>(ed, "seqs", seqs[i], i);
    put<int16_t>(ed, "seq_count", 3);
  });
  auto* list = control<SubStructArrayEdit>(e, "seqs");
  ASSERT_NE(list, nullptr);
  std::vector<std::string> rows;
  for (ListItem* i = list->list()->firstItem(); i; i = i->next)
    rows.push_back(std::string(i->text) + "#" + std::to_string(reinterpret_cast<intptr_t>(i->userData)));
  EXPECT_EQ(rows, (std::vector<std::string>{"walk#0", "Sequence #2#1", "attack#2"}));
}

}  // namespace
