// The tag choice box: entries from the index at construction, sorted by
// name, read back and restored by tag id.
#include "codexui/CodexGroupBox.h"

#include "CodexWindowFixture.h"
#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowPersistence.h"

using fixture::FourCC;
using fixture::kSound;
using fixture::kText;

namespace {

// Test fixture adding a host window shared by every box a test builds, plus helpers that read back
// a box's list rows and its text field.
class CodexGroupBoxTest : public CodexWindowTest {
 protected:
  // The ProbeWindow is built on the first call only, at 400 by 300, and each later call in the
  // same test returns that same window.
  Window* host() {
    if (!host_) {
      host_ = new tk::ProbeWindow(kWinVisible, nullptr, "host");
      host_->setBounds(0, 0, 400, 300);
    }
    return host_;
  }
  // Walks the root's children through firstChild and next, so the result keeps the list's display
  // order; a row with null text is recorded as "?".
  std::vector<std::string> entries(CodexGroupBox* box) {
    std::vector<std::string> out;
    for (ListItem* r = box->list()->root()->firstChild; r; r = r->next) out.push_back(r->text ? r->text : "?");
    return out;
  }
  // Reads the box's text field, which shows the selected tag's name once selectTagId succeeds.
  std::string field(CodexGroupBox* box) {
    std::string s;
    box->textField()->getContents(&s);
    return s;
  }
  tk::ProbeWindow* host_ = nullptr;
};

// Counts selectionChanged emissions; the tests expect zero after selectTagId or a restore, which
// shows that selecting by id is silent.
struct SelectionProbe : SignalListener {
  void changed(ListItem*, void*) { ++count; }
  int count = 0;
};

// The only tag is in kText, so a kSound box lists nothing, and having no selection reads back as
// nullptr and -1.
TEST_F(CodexGroupBoxTest, AGroupWithoutTagsGivesAnEmptyBoxAndIdMinusOne) {
  writeLocal(GroupFolderName(kText), "Only Text", kText, FourCC("only"), "x");
  CodexGroupBox* box = new CodexGroupBox(kSound, host(), 0);
  EXPECT_STREQ(box->className(), "CodexGroupBox");
  EXPECT_EQ(box->group(), kSound);
  EXPECT_TRUE(entries(box).empty());
  EXPECT_EQ(box->selectedTag(), nullptr);
  EXPECT_EQ(box->selectedTagId(), -1);
}

// With kNoTagId as the group, group() reports 0 and the box stays empty, so selecting an id that
// exists in kText still leaves -1.
TEST_F(CodexGroupBoxTest, MinusOneLeavesTheBoxEmptyWithoutAGroup) {
  writeLocal(GroupFolderName(kText), "Some Text", kText, FourCC("some"), "x");
  CodexGroupBox* box = new CodexGroupBox(kNoTagId, host(), 1);
  EXPECT_EQ(box->group(), 0u);
  EXPECT_TRUE(entries(box).empty());
  box->selectTagId(static_cast<int32_t>(FourCC("some")));
  EXPECT_EQ(box->selectedTagId(), -1);
}

// The expected order ignores case and compares digit runs by value: "apple" comes before "Mango",
// and "banana 9" comes before "banana 10". The kSound tag is left out because only the box's own
// group is listed.
TEST_F(CodexGroupBoxTest, EntriesAreSortedByNameWhateverTheIndexOrder) {
  const char* names[] = {"Zebra", "apple", "Mango", "banana 10", "banana 9"};
  const char* ids[] = {"zzzz", "aaaa", "mmmm", "bb10", "bb09"};
  for (int i = 0; i < 5; ++i) writeLocal(GroupFolderName(kText), names[i], kText, FourCC(ids[i]), "body");
  writeLocal(GroupFolderName(kSound), "Other Group", kSound, FourCC("othr"), "x");
  CodexGroupBox* box = new CodexGroupBox(kText, host(), 1);
  EXPECT_EQ(entries(box), (std::vector<std::string>{"apple", "banana 9", "banana 10", "Mango", "Zebra"}));
  // Each row's userData holds the Tag pointer, and its header name must equal the row text.
  for (ListItem* r = box->list()->root()->firstChild; r; r = r->next) {
    TagHeader h;
    GetTagHeader(static_cast<Tag*>(r->userData), &h);
    EXPECT_STREQ(h.name, r->text) << "each entry carries its own tag";
  }
}

// selectTagId finds the row by id, selects it and fills the text field with the tag's name, all
// without emitting selectionChanged.
TEST_F(CodexGroupBoxTest, SelectTagIdSelectsSilentlyAndReadsBack) {
  writeLocal(GroupFolderName(kText), "First", kText, FourCC("frst"), "1");
  writeLocal(GroupFolderName(kText), "Second", kText, FourCC("scnd"), "2");
  CodexGroupBox* box = new CodexGroupBox(kText, host(), 0);
  SelectionProbe probe;
  box->selectionChanged.connect(&probe, &SelectionProbe::changed);
  box->selectTagId(static_cast<int32_t>(FourCC("scnd")));
  EXPECT_EQ(box->selectedTag(), FindTag(kText, FourCC("scnd")));
  EXPECT_EQ(box->selectedTagId(), static_cast<int32_t>(FourCC("scnd")));
  EXPECT_EQ(field(box), "Second");
  EXPECT_EQ(probe.count, 0);
}

// Both an id with no tag in the group and -1 leave the selection empty, and neither emits.
TEST_F(CodexGroupBoxTest, RestoringAnIdWhoseTagIsGoneLeavesNoSelectionAndEmitsNothing) {
  writeLocal(GroupFolderName(kText), "First", kText, FourCC("frst"), "1");
  CodexGroupBox* box = new CodexGroupBox(kText, host(), 0);
  SelectionProbe probe;
  box->selectionChanged.connect(&probe, &SelectionProbe::changed);
  box->selectTagId(static_cast<int32_t>(FourCC("gone")));
  box->selectTagId(-1);
  EXPECT_EQ(box->selectedTag(), nullptr);
  EXPECT_EQ(box->selectedTagId(), -1);
  EXPECT_EQ(probe.count, 0);
}

// The stored form of a choice: the id's four bytes as text, read back with
// ParseFourCC; no choice is -1, which restores to no selection.
TEST_F(CodexGroupBoxTest, TheStoredFourCharacterIdRestoresTheChoice) {
  writeLocal(GroupFolderName(kText), "First", kText, FourCC("frst"), "1");
  writeLocal(GroupFolderName(kText), "Second", kText, FourCC("scnd"), "2");
  CodexGroupBox* saved = new CodexGroupBox(kText, host(), 0);
  // With no choice, selectedTagId is -1, which is 0xFFFFFFFF as uint32_t, so this text is four
  // 0xFF bytes (the same value checked for "PickDialog.Other" below).
  const std::string none = FourCCToText(static_cast<uint32_t>(saved->selectedTagId())).c_str();
  saved->selectTagId(static_cast<int32_t>(FourCC("frst")));
  const std::string stored = FourCCToText(static_cast<uint32_t>(saved->selectedTagId())).c_str();
  EXPECT_EQ(stored, "frst");
  CodexGroupBox* restored = new CodexGroupBox(kText, host(), 0);
  restored->selectTagId(static_cast<int32_t>(ParseFourCC(stored)));
  EXPECT_EQ(restored->selectedTag(), FindTag(kText, FourCC("frst")));
  CodexGroupBox* empty = new CodexGroupBox(kText, host(), 0);
  // ParseFourCC of that text gives 0xFFFFFFFF again, and as int32_t that is -1, so the fresh box
  // stays unselected.
  empty->selectTagId(static_cast<int32_t>(ParseFourCC(none)));
  EXPECT_EQ(empty->selectedTagId(), -1);
}

// One "Twin" comes from the local folder and one from a patch archive. Both are listed, and only
// the id tells them apart when selecting.
TEST_F(CodexGroupBoxTest, TwoTagsOfTheSameNameBothAppearWithTheirOwnTag) {
  writeLocal(GroupFolderName(kText), "Twin", kText, FourCC("twn1"), "1");
  Archive* arc = loadArchive("twins.arc", kArchivePatch, {Entry(kText, "twn2", "Twin", "2")});
  ASSERT_NE(arc, nullptr);
  ApplyWorkingSet({arc});
  CodexGroupBox* box = new CodexGroupBox(kText, host(), 0);
  ASSERT_EQ(entries(box), (std::vector<std::string>{"Twin", "Twin"}));
  box->selectTagId(static_cast<int32_t>(FourCC("twn1")));
  EXPECT_EQ(box->selectedTag(), FindTag(kText, FourCC("twn1")));
  box->selectTagId(static_cast<int32_t>(FourCC("twn2")));
  EXPECT_EQ(box->selectedTag(), FindTag(kText, FourCC("twn2")));
  EXPECT_NE(FindTag(kText, FourCC("twn1")), FindTag(kText, FourCC("twn2")));
}

// The list is filled at construction only: the poll puts "late" into the index, but the open box
// still shows just "Early".
TEST_F(CodexGroupBoxTest, TagsAddedLaterDoNotChangeAnOpenBox) {
  writeLocal(GroupFolderName(kText), "Early", kText, FourCC("erly"), "1");
  CodexGroupBox* box = new CodexGroupBox(kText, host(), 0);
  writeLocal(GroupFolderName(kText), "Late", kText, FourCC("late"), "2");
  PollLocalFolder(1);
  ASSERT_NE(FindTag(kText, FourCC("late")), nullptr);
  EXPECT_EQ(entries(box), (std::vector<std::string>{"Early"}));
}

// A dialog field holding a box keeps the chosen tag's id under its key as
// four characters, through the preferences file, and brings the choice back
// silently; no choice is kept too and restores to none.
TEST_F(CodexGroupBoxTest, PersistWidgetsKeepsTheChoiceThroughThePreferencesFile) {
  writeLocal(GroupFolderName(kText), "First", kText, FourCC("frst"), "1");
  writeLocal(GroupFolderName(kText), "Second", kText, FourCC("scnd"), "2");
  CodexGroupBox* chosen = new CodexGroupBox(kText, host(), 0);
  chosen->selectTagId(static_cast<int32_t>(FourCC("scnd")));
  CodexGroupBox* unchosen = new CodexGroupBox(kText, host(), 0);
  // The true flag stores each name/widget pair under "PickDialog." plus the name, and nullptr ends
  // the pairs.
  PersistWidgets("PickDialog", true, "Tag", chosen, "Other", unchosen, nullptr);
  std::string stored;
  ASSERT_TRUE(GetPrefString("PickDialog.Tag", &stored));
  EXPECT_EQ(stored, "scnd");
  ASSERT_TRUE(GetPrefString("PickDialog.Other", &stored));
  EXPECT_EQ(stored, std::string(4, '\xFF'));

  // An unrelated key under the same prefix, used to check that the save, clear and load round trip
  // and the restore call leave it alone.
  SetPrefString("PickDialog.Zz", "after");
  const std::string file = game + "prefs.txt";
  ASSERT_TRUE(GlobalPrefStore().save(file.c_str()));
  // Clearing the store first ensures that every value read afterwards comes from the file.
  GlobalPrefStore().clear();
  ASSERT_TRUE(GlobalPrefStore().load(file.c_str()));

  CodexGroupBox* again = new CodexGroupBox(kText, host(), 0);
  CodexGroupBox* otherAgain = new CodexGroupBox(kText, host(), 0);
  // This box is preselected so the test can check that restoring "Other" keeps "frst" selected, as
  // the assertion message below states.
  otherAgain->selectTagId(static_cast<int32_t>(FourCC("frst")));
  SelectionProbe probe;
  again->selectionChanged.connect(&probe, &SelectionProbe::changed);
  // The false flag restores: "Tag" brings back "scnd" and its name without emitting, and "Other"
  // leaves the preselected choice in place.
  PersistWidgets("PickDialog", false, "Tag", again, "Other", otherAgain, nullptr);
  EXPECT_EQ(again->selectedTag(), FindTag(kText, FourCC("scnd")));
  EXPECT_EQ(field(again), "Second");
  EXPECT_EQ(probe.count, 0);
  EXPECT_EQ(otherAgain->selectedTag(), FindTag(kText, FourCC("frst"))) << "no stored tag: the choice stays";
  ASSERT_TRUE(GetPrefString("PickDialog.Zz", &stored));
  EXPECT_EQ(stored, "after");

  // A key never stored changes nothing; a stored id of a tag that is gone
  // selects nothing.
  CodexGroupBox* fresh = new CodexGroupBox(kText, host(), 0);
  // No value is stored under "Never", so the box keeps its state, which is still -1.
  PersistWidget("PickDialog.Never", fresh, false);
  EXPECT_EQ(fresh->selectedTagId(), -1);
  // "gone" parses to an id with no tag in kText, so restoring it selects nothing.
  SetPrefString("PickDialog.Gone", "gone");
  PersistWidget("PickDialog.Gone", fresh, false);
  EXPECT_EQ(fresh->selectedTagId(), -1);
}

// An id made of any bytes, zero bytes too, comes back through the file.
TEST_F(CodexGroupBoxTest, AnIdWithZeroBytesIsKeptWhole) {
  // The ids have a leading zero byte, trailing zero bytes and all zero bytes. Each tag name is
  // built from the decimal id, so every name differs.
  const uint32_t ids[] = {0x00010203u, 0x41000000u, 0x00000000u};
  for (uint32_t id : ids) writeLocal(GroupFolderName(kText), "Id " + std::to_string(id), kText, id, "x");
  for (uint32_t id : ids) {
    // Labels any failure in this pass with the id being tested.
    SCOPED_TRACE(id);
    ASSERT_NE(FindTag(kText, id), nullptr);
    CodexGroupBox* chosen = new CodexGroupBox(kText, host(), 0);
    chosen->selectTagId(static_cast<int32_t>(id));
    ASSERT_EQ(chosen->selectedTagId(), static_cast<int32_t>(id));
    // The single-widget form takes the full key, and true stores the box's current id under it.
    PersistWidget("PickDialog.Tag", chosen, true);
    const std::string file = game + "prefs.txt";
    ASSERT_TRUE(GlobalPrefStore().save(file.c_str()));
    GlobalPrefStore().clear();
    ASSERT_TRUE(GlobalPrefStore().load(file.c_str()));
    CodexGroupBox* again = new CodexGroupBox(kText, host(), 0);
    // Restores into a fresh box, and the test expects the same tag to be selected, so no byte of
    // the id is lost through the file.
    PersistWidget("PickDialog.Tag", again, false);
    EXPECT_EQ(again->selectedTag(), FindTag(kText, id));
  }
}

}  // namespace
