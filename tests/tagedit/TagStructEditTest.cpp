// The tag editor of structure groups: 'core' and 'medi' tags (local and in an
// archive) opened, edited and saved back byte for byte; bodies of the wrong
// size; the dirty mark from nested editors and sub-structure lists; and which
// factory each group ends with after the start-up registrations.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../codex/ArchiveFixture.h"
#include "EditorTestSupport.h"
#include "../tagdata/TestSupport.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/MemberChangeListener.h"
#include "tagedit/StructEditor.h"
#include "tagdata/StructRegistry.h"
#include "tagedit/SubStructArrayEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "tagedit/TagStructEdit.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

// Each test starts from SetUp, which clears every group's factory, loads the XML structure
// definitions and registers the structure editors; TearDown unloads the definitions and empties
// the struct registry. Tags are written to the local folder with writeLocal or packed into an
// archive by packTag, then found with FindTag and opened with OpenTagEditor. That gives a TagEdit
// holding a StructEditor child, with one listener per member whose control the tests drive. OK,
// Cancel or tryClose then closes it, and after flush the tests check the saved file, the message
// boxes shown and that no tag references remain.
constexpr uint32_t kCore = MakeFourCC("core"), kMedi = MakeFourCC("medi");
// Two collection ids for the 'core' combo box: bodies start with kCollection and the edit selects
// kOtherCollection.
constexpr uint32_t kCollection = MakeFourCC("clA1"), kOtherCollection = MakeFourCC("clB2");

// A 'core' body from its byte layout: the collection's id at 0, 166 words
// from 4, 48 reserved bytes from 336 (filled here to see them zeroed).
fixture::Bytes CoreBody(uint32_t collection, uint8_t reservedFill) {
  // 4 bytes of id plus 2 × 166 = 332 bytes of words end at 336, and 48 reserved bytes make 384;
  // every byte starts as reservedFill, so only the reserved tail keeps it.
  fixture::Bytes b(384, reservedFill);
  fixture::PutU32(b, 0, collection);
  // Word i is 0x8001 + 0x0101 × i (word 0 is 0x8001, word 1 is 0x8102), so no two words are alike
  // and a misplaced word shows in the saved bytes.
  for (size_t i = 0; i < 166; ++i) fixture::PutU16(b, 4 + 2 * i, uint16_t(0x8001 + 0x0101 * i));
  return b;
}

// A 'medi' body: every byte different from its neighbours, the wave
// amplitudes (short, 1/512 world unit) at 104 and frequencies (1/65536 of a
// turn) at 110.
fixture::Bytes MediBody() {
  fixture::Bytes b(256);
  // Byte i is i × 37 + 11 modulo 256, so neighbouring bytes differ by 37 and a shifted copy of the
  // body would not match.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
  fixture::PutU16(b, 104, 0x0200);  // 1 world unit
  // As a signed short 0xFC00 is -1024, and -1024 / 512 = -2; this is wave_amplitude index 1, which
  // the test reads back.
  fixture::PutU16(b, 106, 0xFC00);  // -2
  fixture::PutU16(b, 108, 0x0100);  // 0.5
  fixture::PutU16(b, 110, 0x4000);  // 90 degrees
  fixture::PutU16(b, 112, 0x8000);  // 180
  // 0x2000 is 8192 of 65536, one eighth of a turn, or 45 degrees; this is wave_frequency index 2.
  fixture::PutU16(b, 114, 0x2000);  // 45
  return b;
}

// Returns the listener whose member has this name and array index, or null if none does; listeners
// with no member or an unnamed member are skipped.
MemberChangeListener* ListenerOf(StructEditor* e, const char* name, int32_t index = 0) {
  for (const auto& l : e->listeners())
    if (l->member && l->member->name && *l->member->name == name && l->index == index) return l.get();
  return nullptr;
}

class TagStructEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The factories are cleared first, so the only factories are the ones registered below.
    for (TagGroup& row : TagGroupTable) row.factory = nullptr;
    LoadXmlDefinitions(definitionFolder());
    // Must run after LoadXmlDefinitions: the registration test shows that the groups it binds
    // follow the loaded definitions.
    RegisterStructEditors();
  }
  void TearDown() override {
    EditorTest::TearDown();
    UnloadXmlDefinitions();
    GetStructRegistry().clear();
  }
  // Virtual so that a derived fixture can load another definition set, as NestedTagStructEditTest
  // does.
  virtual const char* definitionFolder() const { return VARN_RES_DIR; }

  // The body of a tag file as saved (after the 64-byte header).
  static fixture::Bytes BodyOf(const fixture::Bytes& file) {
    // A saved tag file has a 64-byte header, and anything shorter gives an empty body.
    return file.size() < 64 ? fixture::Bytes() : fixture::Bytes(file.begin() + 64, file.end());
  }
  static StructEditor* EditorOf(TagEdit* e) {
    auto* s = dynamic_cast<TagStructEdit*>(e);
    // Null when the editor is not a TagStructEdit, or when it has no StructEditor.
    return s ? s->editor() : nullptr;
  }
  // An archive in the game folder holding one tag, made the working set.
  Tag* packTag(uint32_t group, const char* name, const fixture::Bytes& body) {
    fixture::ArchiveEntry entry;
    entry.fields.name = name;
    entry.fields.group = group;
    entry.fields.tagId = kTestTagId;
    entry.body = body;
    fixture::ArchiveFields a;
    a.name = "pack";
    std::string path = game + "pack";
    // The helper returns a value, so EXPECT is used here, since gtest's ASSERT can only return
    // from void functions.
    EXPECT_TRUE(fixture::WriteFile(path, fixture::CurrentArchive(a, {}, {entry})));
    Archive* archive = LoadArchive(path.c_str());
    EXPECT_NE(archive, nullptr);
    // The archive joins the working set before FindTag looks up its one entry, which has tag id
    // kTestTagId.
    ApplyWorkingSet({archive});
    return FindTag(group, kTestTagId);
  }
  void removeLocal(const std::string& path) {
    std::filesystem::remove(path);
    // Polls after deleting, so the index drops the tag before the next case writes one with the
    // same id.
    PollLocalFolder(1);
  }
};

TEST_F(TagStructEditTest, CoreAndMediTagsAreEditedAndSavedBackByteForByteLocalOrArchived) {
  struct Case {
    const char* what;
    uint32_t group;
    const char* folder;
    fixture::Bytes body;
    std::function<void(StructEditor*)> edit;
    fixture::Bytes saved;
  };
  // Expected save for 'medi': offset 106 (amplitude 1) becomes 0x0500 = 1280, and 1280 / 512 =
  // 2.5; offset 114 (frequency 2) becomes 0xC000, which as a signed short is -16384, a quarter
  // turn back. Every other byte is kept.
  fixture::Bytes mediSaved = MediBody();
  fixture::PutU16(mediSaved, 106, 0x0500);  // 2.5 world units
  fixture::PutU16(mediSaved, 114, 0xC000);  // -90 degrees
  const Case cases[] = {
      {"core: another collection", kCore, "collection references", CoreBody(kCollection, 0xEE),
       [](StructEditor* e) {
         auto* combo = dynamic_cast<ComboBox*>(ListenerOf(e, "collection")->control);
         ASSERT_NE(combo, nullptr);
         // The new collection id travels as the item data pointer; the expected save has it at
         // offset 0 and the reserved bytes zeroed.
         combo->selectionChanged.emit(nullptr, reinterpret_cast<void*>(intptr_t(kOtherCollection)));
       },
       CoreBody(kOtherCollection, 0)},
      {"medi: one amplitude and one frequency typed", kMedi, "media types", MediBody(),
       [](StructEditor* e) {
         // Indexes 1 and 2 pick the array elements at offsets 106 and 114.
         auto* amplitude = dynamic_cast<TextBox*>(ListenerOf(e, "wave_amplitude", 1)->control);
         auto* frequency = dynamic_cast<TextBox*>(ListenerOf(e, "wave_frequency", 2)->control);
         ASSERT_NE(amplitude, nullptr);
         ASSERT_NE(frequency, nullptr);
         float shown = 0;
         EXPECT_TRUE(amplitude->getReal(&shown));
         EXPECT_FLOAT_EQ(shown, -2.0f) << "the body was read big-endian";
         EXPECT_TRUE(frequency->getReal(&shown));
         EXPECT_FLOAT_EQ(shown, 45.0f);
         amplitude->setContents("2.5");
         frequency->setContents("-90");
       },
       mediSaved},
  };
  for (const Case& c : cases) {
    // Each case runs twice, on a local file and on an archive entry; both save to the same local
    // path, which is checked and then removed.
    for (bool archived : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (archived ? " (archive)" : " (local)"));
      std::string path = local + c.folder + "/Item";
      Tag* tag;
      if (archived) {
        tag = packTag(c.group, "Item", c.body);
      } else {
        writeLocal(c.folder, "Item", c.group, kTestTagId, c.body);
        PollLocalFolder(1);
        tag = FindTag(c.group, kTestTagId);
      }
      ASSERT_NE(tag, nullptr);
      TagEdit* editor = OpenTagEditor(tag);
      ASSERT_NE(editor, nullptr);
      // The class name reported is TagEdit, yet EditorOf must still find a TagStructEdit through
      // dynamic_cast.
      EXPECT_STREQ(editor->className(), "TagEdit");
      StructEditor* structs = EditorOf(editor);
      ASSERT_NE(structs, nullptr);
      EXPECT_EQ(structs->parent(), editor);
      EXPECT_TRUE(structs->isVisible());
      EXPECT_EQ(editor->clientWidth(), structs->frameWidth());
      EXPECT_EQ(editor->clientHeight(), structs->frameHeight());
      EXPECT_EQ(editor->testFlags(kWinResizable | kWinDialogFrame | kWinFocusable), 0u) << "cannot be resized";
      const uint32_t added = kWinTitleBar | kWinThickBorder | kWinBackground | kWinCloseBox | kWinCollapseBox;
      EXPECT_EQ(editor->testFlags(added), added);
      EXPECT_TRUE(editor->isVisible());
      EXPECT_FALSE(editor->isDirty());
      EXPECT_STREQ(editor->getText(), "Item");
      // Before the edit the title is just the tag name; any edit made through the StructEditor
      // must mark the TagEdit dirty and add '*'.
      c.edit(structs);
      EXPECT_TRUE(editor->isDirty());
      EXPECT_STREQ(editor->getText(), "Item*");
      // OK saves and closes the editor; the reference count and the file are checked only after
      // flush.
      structs->okButton()->clicked.emit();
      flush();
      EXPECT_EQ(CountTagReferences(), 0u) << "OK closed the editor";
      fixture::Bytes file = readFile(path);
      // The file is the 64-byte header plus the body, and the header's 32-bit value at 48 holds
      // the body length (384 for 'core', 256 for 'medi').
      ASSERT_EQ(file.size(), 64 + c.saved.size());
      EXPECT_EQ(fixture::GetU32(file, 48), uint32_t(c.saved.size()));
      EXPECT_EQ(BodyOf(file), c.saved);
      EXPECT_EQ(listFolder(local + c.folder), (std::vector<std::string>{"Item"})) << "no temporary file left";
      if (archived) {
        // For the archived run, the archive is unloaded before the local copy made by the save is
        // removed.
        EXPECT_TRUE(UnloadArchives());
      }
      removeLocal(path);
    }
  }
  // None of the four runs showed a message box.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TagStructEditTest, OkOfACleanEditorStillSavesAndCancelClosesWithoutAskingOrSaving) {
  const std::string path = writeLocal("collection references", "Core", kCore, kTestTagId, CoreBody(kCollection, 0x5A));
  PollLocalFolder(1);
  TagEdit* editor = OpenTagEditor(FindTag(kCore, kTestTagId));
  ASSERT_NE(editor, nullptr);
  // The structure editor fills the client area whatever its size.
  editor->setClientSize(editor->clientWidth() + 30, editor->clientHeight() + 20);
  EXPECT_EQ(EditorOf(editor)->frameSize(), (Point{editor->clientWidth(), editor->clientHeight()}));
  EXPECT_EQ(EditorOf(editor)->position(), (Point{0, 0}));
  // The editor is clean here, yet OK still writes: the reserved bytes, filled with 0x5A, come back
  // as zero.
  EditorOf(editor)->okButton()->clicked.emit();
  flush();
  EXPECT_EQ(BodyOf(readFile(path)), CoreBody(kCollection, 0)) << "saved: the reserved bytes are zero";

  // A snapshot of the whole file, to show that Cancel writes nothing.
  const fixture::Bytes before = readFile(path);
  editor = OpenTagEditor(FindTag(kCore, kTestTagId));
  ASSERT_NE(editor, nullptr);
  auto* combo = dynamic_cast<ComboBox*>(ListenerOf(EditorOf(editor), "collection")->control);
  combo->selectionChanged.emit(nullptr, reinterpret_cast<void*>(intptr_t(kOtherCollection)));
  EXPECT_TRUE(editor->isDirty());
  // Cancel on a dirty editor closes it with no answer queued and no prompt.
  EditorOf(editor)->cancelButton()->clicked.emit();
  flush();
  EXPECT_EQ(CountTagReferences(), 0u);
  EXPECT_EQ(readFile(path), before);
  EXPECT_TRUE(boxes.empty()) << "Cancel asks nothing";
  removeLocal(path);
}

TEST_F(TagStructEditTest, ABodyOfAnotherSizeThanTheDefinitionDoesNotOpen) {
  struct Case {
    const char* what;
    uint32_t group;
    const char* folder;
    fixture::Bytes body;
    size_t fileCut;  // bytes of the file kept (0: all)
  } cases[] = {
      {"core one byte short", kCore, "collection references", fixture::Bytes(383, 1), 0},
      {"core one byte long", kCore, "collection references", fixture::Bytes(385, 1), 0},
      {"core empty", kCore, "collection references", fixture::Bytes(), 0},
      {"medi of core's size", kMedi, "media types", fixture::Bytes(384, 1), 0},
      {"medi whose file ends inside the body", kMedi, "media types", MediBody(), 64 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = writeLocal(c.folder, "Bad", c.group, kTestTagId, c.body);
    // The file is cut to 64 + 100 bytes, so it ends 100 bytes into the 256-byte body.
    if (c.fileCut) std::filesystem::resize_file(path, c.fileCut);
    PollLocalFolder(1);
    Tag* tag = FindTag(c.group, kTestTagId);
    ASSERT_NE(tag, nullptr);
    const fixture::Bytes before = readFile(path);
    boxes.clear();
    // Queues answer 0 for the error box, whose only button is OK.
    answers.push_back({0});
    EXPECT_EQ(OpenTagEditor(tag), nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The tag could not be loaded.|OK"}));
    flush();
    EXPECT_EQ(CountTagReferences(), 0u);
    EXPECT_EQ(readFile(path), before) << "the file is left alone";
    removeLocal(path);
  }
}

TEST_F(TagStructEditTest, WithoutABodyNothingIsWrittenAndNoNewTagIsMade) {
  // With a null tag no StructEditor is made, so writeBody has no body to write and returns false.
  TagStructEdit* editor = static_cast<TagStructEdit*>(CreateTagStructEdit(nullptr));
  EXPECT_EQ(editor->flags(), uint32_t(kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder |
                                      kWinBackground | kWinDialogFrame | kWinFloating));
  EXPECT_EQ(editor->editor(), nullptr);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  TagHeader h = {};
  EXPECT_FALSE(editor->writeBody(f, &h));
  std::fclose(f);
  editor->close();
  flush();

  answers.push_back({0});
  // CreateNewTagEditor returns null and shows the creation error; the check after flush finds no
  // file named 'Fresh'.
  EXPECT_EQ(CreateNewTagEditor(kCore, "Fresh"), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Error|The tag file 'Fresh' could not be created; It may already exist.|OK"}));
  flush();
  EXPECT_FALSE(std::filesystem::exists(local + "Collection References/Fresh"));
}

// Start-up order: structure editors first, the built-in editors over them.
TEST_F(TagStructEditTest, RegistrationsGiveEachGroupItsEditor) {
  TempFolder folder;
  folder.write("defs.xml",
               "<varnxmlfile>"
               "<struct name=\"text\"><long name=\"a\"/></struct>"
               "<struct name=\"core\"><long name=\"a\"/></struct>"
               "<struct name=\"zzzz\"><long name=\"a\"/></struct>"
               "<struct name=\"mon\"><long name=\"a\"/></struct>"
               "<struct name=\"monsx\"><long name=\"a\"/></struct>"
               "<structedit struct=\"text\"><item target=\"a\"/></structedit>"
               "</varnxmlfile>");
  for (TagGroup& row : TagGroupTable) row.factory = nullptr;
  // Only these five structs load: 'medi' is absent, 'mon' and 'monsx' are not four characters, and
  // 'zzzz' names no group.
  LoadXmlDefinitions(folder.path().c_str());
  RegisterStructEditors();
  EXPECT_EQ(GetStructRegistry().count(), 5u) << "the registry is rebuilt, not appended to";
  // One structedit layout is loaded, the one for 'text'.
  EXPECT_EQ(StructEditLayoutCount(), 1u);
  struct Case {
    const char* code;
    bool structAfterFirst;  // after RegisterStructEditors
    bool structAfterBoth;   // after RegisterTagEditors as well
    bool anyFactory;
  } cases[] = {
      {"text", true, false, true},  // both: the special editor wins
      {"core", true, true, true},
      {"medi", false, false, false},  // not in these definitions
      {"mons", false, false, false},  // "mon" and "monsx" are not four bytes
      {"soun", false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTagGroup(fixture::FourCC(c.code))->factory == CreateTagStructEdit, c.structAfterFirst) << c.code;
  int count = 0;
  // The two groups bound to the structure editor are 'text' and 'core'.
  for (const TagGroup& row : TagGroupTable) count += row.factory == CreateTagStructEdit;
  EXPECT_EQ(count, 2) << "'zzzz' names no group";
  // Running RegisterTagEditors second replaces 'text' with its special editor and gives 'soun'
  // one, while 'core' keeps the structure editor.
  RegisterTagEditors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TagGroup* row = FindTagGroup(fixture::FourCC(c.code));
    EXPECT_EQ(row->factory == CreateTagStructEdit, c.structAfterBoth);
    EXPECT_EQ(row->factory != nullptr, c.anyFactory);
  }
  // A tag of a group registered both ways opens in the special editor; one
  // without any factory opens nothing, silently.
  writeLocal("text", "Note", MakeFourCC("text"), kTestTagId, fixture::Text("abcd"));
  writeLocal("monsters", "Mon", kMons, kTestTagId, fixture::Bytes(4));
  PollLocalFolder(1);
  TagEdit* text = OpenTagEditor(FindTag(MakeFourCC("text"), kTestTagId));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->className(), "TextEdit");
  text->close();
  EXPECT_EQ(OpenTagEditor(FindTag(kMons, kTestTagId)), nullptr);
  flush();
  EXPECT_TRUE(boxes.empty());
  // 'core' here is four bytes with no editor layout: the tag does not open.
  writeLocal("collection references", "Core", kCore, kTestTagId, fixture::Bytes(4, 7));
  PollLocalFolder(1);
  answers.push_back({0});
  EXPECT_EQ(OpenTagEditor(FindTag(kCore, kTestTagId)), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The tag could not be loaded.|OK"}));
  flush();
  EXPECT_EQ(CountTagReferences(), 0u);
  // A group without a definition is refused by the editor itself.
  auto* stray = static_cast<TagStructEdit*>(CreateTagStructEdit(nullptr));
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  TagHeader h = {};
  h.group = MakeFourCC("qqqq");
  h.size = 4;
  // 'qqqq' has no loaded definition, so readBody fails and no StructEditor is made.
  EXPECT_FALSE(stray->readBody(f, &h));
  EXPECT_EQ(stray->editor(), nullptr);
  std::fclose(f);
  stray->close();
  flush();
  // Removes the three files and polls, so the index forgets them before TearDown.
  std::filesystem::remove(local + "collection references/Core");
  std::filesystem::remove(local + "text/Note");
  std::filesystem::remove(local + "monsters/Mon");
  PollLocalFolder(1);
}

// A made-up 'mons' structure with a nested entry and a list of entries.
class NestedTagStructEditTest : public TagStructEditTest {
 protected:
  // Loads the fixture definitions that hold the made-up 'mons' structure, in place of the
  // program's definitions.
  const char* definitionFolder() const override { return VARN_TAGDATA_FIXTURES; }
};

TEST_F(NestedTagStructEditTest, EditsInNestedEditorsAndSubStructureListsMarkTheTagEditor) {
  // 56 bytes: delay, facing, flags, min, max, kind, entry_count = 2, four
  // 8-byte entries from 16, the main entry at 48.
  fixture::Bytes body(56);
  // entry_count at 14 is 2; each entry begins with a 32-bit tag id and a 16-bit value, so there
  // are ids at 16 and 24 and values 3 and 4 at 20 and 28.
  fixture::PutU16(body, 14, 2);
  fixture::PutU32(body, 16, kTestTagId);
  fixture::PutU16(body, 20, 3);
  fixture::PutU32(body, 24, kTestTagId);
  fixture::PutU16(body, 28, 4);
  const std::string path = writeLocal("monsters", "Mon", kMons, kTestTagId, body);
  PollLocalFolder(1);

  struct Case {
    const char* what;
    std::function<void(StructEditor*)> act;
    bool dirty;
  } cases[] = {
      {"OK of the main entry's editor after typing",
       [this](StructEditor* e) {
         // The click below opens the main entry's editor modally, so these steps are queued first
         // and run against the top modal window.
         script.push_back([] {
           auto* nested = dynamic_cast<StructEditor*>(TopModalEntry().window);
           ASSERT_NE(nested, nullptr);
           dynamic_cast<TextBox*>(ListenerOf(nested, "amount")->control)->setContents("9");
           nested->okButton()->clicked.emit();
         });
         dynamic_cast<Button*>(ListenerOf(e, "main")->control)->clicked.emit();
       },
       true},
      {"a list entry deleted",
       [](StructEditor* e) {
         auto* list = dynamic_cast<SubStructArrayEdit*>(ListenerOf(e, "entries")->control);
         ASSERT_NE(list, nullptr);
         ListWindow* rows = list->list();
         ASSERT_NE(rows, nullptr);
         // Selects the first row, so that the delete request removes an entry from the list.
         rows->selectItem(rows->firstItem(), 0);
         rows->deleteRequested.emit();
       },
       true},
      {"nothing done", [](StructEditor*) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TagEdit* editor = OpenTagEditor(FindTag(kMons, kTestTagId));
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->isDirty());
    c.act(EditorOf(editor));
    EXPECT_EQ(editor->isDirty(), c.dirty);
    EXPECT_STREQ(editor->getText(), c.dirty ? "Mon*" : "Mon");
    if (c.dirty) answers.push_back({1});  // Discard
    editor->tryClose(CloseReason::ByUser);
    flush();
    EXPECT_EQ(CountTagReferences(), 0u);
  }
  // After three cases, each either discarded or unedited, the file still holds the original body.
  EXPECT_EQ(BodyOf(readFile(path)), body);
  removeLocal(path);
}

}  // namespace
