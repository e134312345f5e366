// The editing cycle every editor shares, and opening editors through the
// registry: shown with TextEdit on 'text' tags and with small test editors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../codex/ArchiveFixture.h"
#include "EditorTestSupport.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "tagedit/TextEdit.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

// A text editor whose body write writes a few bytes and then fails.
class FailingWriteEdit : public TextEdit {
 public:
  using TextEdit::TextEdit;
  // Writes 7 bytes into the stream before failing, so a save has already produced output. The
  // callers check that the tag file keeps its earlier bytes all the same.
  bool writeBody(FILE* stream, TagHeader*) override {
    std::fwrite("partial", 1, 7, stream);
    return false;
  }
};

// A factory in the form RegisterTagEditor takes, so the failing editor can take the place of the
// text group's editor.
TagEdit* MakeFailingWriteEdit(Tag* tag) { return new FailingWriteEdit(tag); }

class TagEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The editors are registered after the base fixture's set-up, so OpenTagEditor finds a
    // TextEdit factory for text tags.
    RegisterTagEditors();
  }
  // A local 'text' tag "Note" holding body; the tag.
  Tag* writeNote(const std::string& body) {
    // The local folder is polled once so the index lists the new file before the tag is looked up;
    // path keeps the file for later checks.
    path = writeLocal("text", "Note", kText, kTestTagId, fixture::Text(body));
    PollLocalFolder(1);
    Tag* tag = FindTag(kText, kTestTagId);
    EXPECT_NE(tag, nullptr);
    return tag;
  }
  static std::string TextOf(TextEdit* e) {
    std::string s;
    e->textBox()->getContents(&s);
    return s;
  }
  std::string body(const std::string& file) {
    fixture::Bytes b = readFile(file);
    // A tag file starts with a 64-byte header, so the body is everything after it; a file shorter
    // than 64 bytes reads as '<no file>'.
    return b.size() < 64 ? std::string("<no file>") : std::string(b.begin() + 64, b.end());
  }
  std::string path;
};

TEST_F(TagEditTest, OpeningLoadsTheTagAndAttachesTheEditorUnderEdit) {
  Tag* tag = writeNote("hello");
  // A fresh open gives an editor titled with the tag's name, clean and visible, that holds the
  // tag's only reference as kRefEditor, with no message box.
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->className(), "TextEdit");
  EXPECT_STREQ(editor->getText(), "Note");
  EXPECT_FALSE(editor->isDirty());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(FindTagReference(tag, kRefEditor), editor);
  EXPECT_EQ(TagReferenceCount(tag), 1u);
  EXPECT_EQ(TextOf(static_cast<TextEdit*>(editor)), "hello");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TagEditTest, OpeningAnOpenTagRaisesTheSameEditorAndKeepsItsChanges) {
  Tag* tag = writeNote("x");
  TagEdit* first = OpenTagEditor(tag);
  ASSERT_NE(first, nullptr);
  // Typing lands before the existing 'x', so the text becomes 'yzx'.
  type("yz");
  EXPECT_TRUE(first->isDirty());
  // Another window is put in front so that the second open can be seen to raise the editor.
  Window* other = new Window(kWinVisible | kWinTitleBar, nullptr);
  other->bringToFront();
  EXPECT_EQ(GetLayer(0)->firstChild(), other);
  TagEdit* second = OpenTagEditor(tag);
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetLayer(0)->firstChild(), first) << "raised";
  EXPECT_TRUE(second->isDirty());
  EXPECT_EQ(TextOf(static_cast<TextEdit*>(second)), "yzx");
  EXPECT_EQ(TagReferenceCount(tag), 1u);
  // Each entry in answers is the button index, with optional text, for the next box, and boxes
  // records each box as title|text|buttons. Here 1 picks Discard, so tryClose returns 1.
  answers.push_back({1});  // Discard
  EXPECT_EQ(first->tryClose(CloseReason::ByUser), 1);
  other->close();
  flush();
}

TEST_F(TagEditTest, AGroupWithoutAnEditorOpensNothingAndSaysNothing) {
  writeLocal("monsters", "Orc", kMons, kTestTagId, fixture::Bytes(8, 0));
  PollLocalFolder(1);
  Tag* tag = FindTag(kMons, kTestTagId);
  ASSERT_NE(tag, nullptr);
  // The group has no factory, so neither opening nor creating makes an editor, takes a reference
  // or shows a box.
  ASSERT_EQ(FindTagGroup(kMons)->factory, nullptr);
  EXPECT_EQ(OpenTagEditor(tag), nullptr);
  EXPECT_EQ(CreateNewTagEditor(kMons, "New"), nullptr);
  EXPECT_EQ(TagReferenceCount(tag), 0u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(GetLayer(0)->firstChild(), nullptr);
}

TEST_F(TagEditTest, ATagThatCannotBeLoadedLeavesNoEditorAndNoReference) {
  Tag* tag = writeNote("x");
  // The file goes between two polls: the index still lists it.
  std::filesystem::remove(path);
  // The single error box is dismissed with its OK button; its message names the file path.
  answers.push_back({0});
  EXPECT_EQ(OpenTagEditor(tag), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|The tag could not be loaded.\n'" + path +
                                             "': it cannot be opened or is no longer a tag file|OK"});
  flush();
  EXPECT_EQ(GetLayer(0)->firstChild(), nullptr);
  EXPECT_EQ(TagReferenceCount(tag), 0u);
}

// The archive that holds the tag went while the program ran: the box names
// the archive and why it cannot be read.
TEST_F(TagEditTest, ATagWhoseArchiveVanishedSaysWhichFileAndWhy) {
  fixture::ArchiveEntry entry;
  entry.fields.name = "Packed";
  entry.fields.group = kText;
  entry.fields.tagId = kTestTagId;
  entry.body = fixture::Text("packed text");
  fixture::ArchiveFields a;
  a.name = "pack";
  const std::string archivePath = game + "pack";
  // The archive is written, loaded and made the working set, so the tag comes from it; the archive
  // file is then removed.
  ASSERT_TRUE(fixture::WriteFile(archivePath, fixture::CurrentArchive(a, {}, {entry})));
  Archive* archive = LoadArchive(archivePath.c_str());
  ASSERT_NE(archive, nullptr);
  ApplyWorkingSet({archive});
  Tag* tag = FindTag(kText, kTestTagId);
  ASSERT_NE(tag, nullptr);
  std::filesystem::remove(archivePath);
  answers.push_back({0});
  EXPECT_EQ(OpenTagEditor(tag), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|The tag could not be loaded.\n'" + archivePath +
                                             "': it cannot be opened (" + std::strerror(ENOENT) + ")|OK"});
  flush();
  EXPECT_EQ(TagReferenceCount(tag), 0u);
  // UnloadArchives must still succeed after the archive file is gone.
  EXPECT_TRUE(UnloadArchives());
}

TEST_F(TagEditTest, CtrlSSavesTheBodyAndClearsTheStar) {
  Tag* tag = writeNote("x");
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  type("ab");
  // Any change adds '*' to the title, and a save clears it.
  EXPECT_STREQ(editor->getText(), "Note*");
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Note");
  EXPECT_EQ(body(path), "abx");
  fixture::Bytes file = readFile(path);
  // The 67 bytes are the 64-byte header plus the 3-byte body 'abx'. The header holds the body size
  // at offset 48 and the tag id at 40.
  ASSERT_EQ(file.size(), 67u);
  EXPECT_EQ(fixture::GetU32(file, 48), 3u) << "header size";
  EXPECT_EQ(fixture::GetU32(file, 40), kTestTagId);
  // The save leaves only the tag file in the folder, with no temporary file beside it.
  EXPECT_EQ(listFolder(local + "text"), std::vector<std::string>{"Note"}) << "no temporary file left";
  // Saving again while clean writes the same bytes and keeps the title.
  pressCtrlS();
  EXPECT_STREQ(editor->getText(), "Note");
  EXPECT_EQ(body(path), "abx");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TagEditTest, AFailedSaveKeepsThePreviousFileAndTheStar) {
  // The failing editor is registered before the note is opened, so OpenTagEditor makes one of it.
  RegisterTagEditor(kText, MakeFailingWriteEdit);
  Tag* tag = writeNote("original");
  fixture::Bytes before = readFile(path);
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  type("new ");
  answers.push_back({0});
  pressCtrlS();
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|The save operation could not be completed.\n'" + path +
                                             "': the tag's data could not be written|OK"});
  EXPECT_TRUE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Note*");
  // The partial bytes never reach the tag file, and after a poll the tag still has its local file.
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(listFolder(local + "text"), std::vector<std::string>{"Note"});
  PollLocalFolder(1);
  EXPECT_TRUE(TagHasLocalFile(tag));
  answers.push_back({1});  // Discard
  // The edit is still dirty, so closing asks first; answer 1 discards it.
  EXPECT_EQ(editor->tryClose(CloseReason::ByUser), 1);
  flush();
}

// Another program replaces the file after the editor read it (a new file
// renamed over it, as careful programs save): the save asks first. "Don't
// Overwrite" keeps that program's file and the editor's changes unsaved,
// and says nothing more; "Overwrite" writes the editor's text, and the file
// is then the editor's own, so the next save does not ask.
TEST_F(TagEditTest, ASaveOverAFileReplacedSinceItWasReadAsksFirst) {
  Tag* tag = writeNote("original");
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  type("mine ");
  fixture::TagFields f;
  f.name = "Note";
  f.group = kText;
  f.tagId = kTestTagId;
  const fixture::Bytes theirs = fixture::CurrentTagFile(f, fixture::Text("theirs"));
  // The other program's version is written to a file beside the tag and then renamed over the
  // tag's path.
  ASSERT_TRUE(fixture::WriteFile(game + "/elsewhere", theirs));
  std::filesystem::rename(game + "/elsewhere", path);
  const std::string ask = "Overwrite Tag?|'" + path +
                          "' was replaced after it was read here, perhaps by another program. Saving writes the "
                          "changes made here over it. Overwrite it?|Overwrite,Don't Overwrite";

  answers.push_back({1});  // Don't Overwrite
  // Answer 1 declines. The file stays theirs, the editor stays dirty, and no temporary file
  // remains.
  pressCtrlS();
  EXPECT_EQ(boxes, std::vector<std::string>{ask});
  EXPECT_EQ(readFile(path), theirs);
  EXPECT_TRUE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Note*");
  EXPECT_EQ(listFolder(local + "text"), std::vector<std::string>{"Note"}) << "no temporary file left";

  boxes.clear();
  answers.push_back({0});  // Overwrite
  // Answer 0 overwrites, so the body becomes the editor's text, 'mine original'.
  pressCtrlS();
  EXPECT_EQ(boxes, std::vector<std::string>{ask});
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(body(path), "mine original");

  boxes.clear();
  type("+");
  // The file is now the editor's own, so this save asks nothing; '+' lands after 'mine ', where
  // typing last stopped.
  pressCtrlS();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(body(path), "mine +original");
}

// A full disk (a file-size limit here): the box gives the file and the
// system's reason, the file and the star stay, and the editor goes on.
TEST_F(TagEditTest, ASaveThatTheDiskRefusesSaysWhyAndKeepsTheFile) {
  Tag* tag = writeNote("original");
  fixture::Bytes before = readFile(path);
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  // The 200 bytes of text push the saved file well past the 128-byte limit set below.
  type(std::string(200, 'w'));
  answers.push_back({0});
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored so that exceeding the limit fails the write with EFBIG instead of ending
  // the process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {128, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  pressCtrlS();
  // The old limit and handler are restored right after the save, before any check, so the rest of
  // the run writes without the limit.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|The save operation could not be completed.\n'" + path +
                                             "': " + std::strerror(EFBIG) + "|OK"});
  EXPECT_STREQ(editor->getText(), "Note*");
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(listFolder(local + "text"), std::vector<std::string>{"Note"});
  // With room again the same editor saves.
  pressCtrlS();
  EXPECT_STREQ(editor->getText(), "Note");
  // The retried save writes the whole text: 200 'w' characters before 'original'.
  EXPECT_EQ(body(path), std::string(200, 'w') + "original");
}

// A text tag of nearly 2 GiB (a sparse file; larger local files are not
// listed at all) is refused before anything is read, with its size.
TEST_F(TagEditTest, ATextTagLargerThanTheEditorCanUseIsRefusedWithItsSize) {
  writeNote("x");
  fixture::Bytes head = readFile(path);
  head.resize(64);
  // 0x7FFFFF00 is 2147483392, the size the message quotes. The loop stores it most significant
  // byte first at offset 48, the header's body-size field.
  const uint32_t claimed = 0x7FFFFF00u;
  for (int i = 0; i < 4; ++i) head[48 + i] = uint8_t(claimed >> (24 - 8 * i));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  }
  // The file is grown to the claimed size without writing data.
  std::filesystem::resize_file(path, 64 + uint64_t(claimed));
  PollLocalFolder(1);
  Tag* tag = FindTag(kText, kTestTagId);
  ASSERT_NE(tag, nullptr);
  answers.push_back({0});
  // Loading fails with a box that names the tag and both sizes, and no window or reference is left
  // behind.
  EXPECT_EQ(OpenTagEditor(tag), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|The tag could not be loaded.\n'Note' holds 2147483392 bytes; "
                                             "this editor opens at most 67108864 bytes.|OK"});
  flush();
  EXPECT_EQ(GetLayer(0)->firstChild(), nullptr);
  EXPECT_EQ(TagReferenceCount(tag), 0u);
}

TEST_F(TagEditTest, ClosingADirtyEditorAsksAndFollowsTheAnswer) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // the "Save?" answer, then any further box
    bool failingSave;
    int closed;
    std::string bodyAfter;
    bool dirtyAfter;
  } cases[] = {
      {"save", {0}, false, 1, "zx", false},
      {"discard", {1}, false, 1, "x", true},
      {"cancel", {2}, false, 0, "x", true},
      {"failing save", {0, 0}, true, 0, "x", true},
  };
  // Each case registers its editor, writes the note again, types 'z' before 'x' and then closes
  // with its answers. The answers are 0 for Save, 1 for Discard and 2 for Cancel; a failing save
  // needs a second 0 for the error box's OK.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text tags get either the failing editor or the factory that the 'scri' group holds.
    RegisterTagEditor(kText, c.failingSave ? MakeFailingWriteEdit : FindTagGroup(MakeFourCC("scri"))->factory);
    Tag* tag = writeNote("x");
    TagEdit* editor = OpenTagEditor(tag);
    ASSERT_NE(editor, nullptr);
    type("z");
    boxes.clear();
    for (int a : c.answers) answers.push_back({a});
    EXPECT_EQ(editor->tryClose(CloseReason::ByUser), c.closed);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Save?|Do you wish to save your changes to 'Note'?|Save,Discard,Cancel");
    EXPECT_EQ(body(path), c.bodyAfter);
    // Discard closes the editor while it stays dirty. A cancelled or failed save keeps the editor
    // open and dirty, with the file unchanged.
    EXPECT_EQ(editor->isDirty(), c.dirtyAfter);
    // An editor left open still holds its reference and is then closed with Discard, so each case
    // ends with no references and no window.
    if (!c.closed) {
      EXPECT_EQ(FindTagReference(tag, kRefEditor), editor);
      answers.push_back({1});
      EXPECT_EQ(editor->tryClose(CloseReason::ByUser), 1);
    }
    flush();
    EXPECT_EQ(CountTagReferences(), 0u);
    EXPECT_EQ(GetLayer(0)->firstChild(), nullptr);
  }
}

TEST_F(TagEditTest, QuittingAsksOncePerDirtyEditorAndARefusalStopsIt) {
  Tag* first = writeNote("1");
  std::string firstPath = path;
  TagEdit* a = OpenTagEditor(first);
  ASSERT_NE(a, nullptr);
  type("a");
  path = writeLocal("text", "Other", kText, MakeFourCC("othr"), fixture::Text("2"));
  PollLocalFolder(1);
  // The second editor is opened last, so it is the front window.
  TagEdit* b = OpenTagEditor(FindTag(kText, MakeFourCC("othr")));
  ASSERT_NE(b, nullptr);
  type("b");  // the focus is in the editor opened last
  ASSERT_TRUE(a->isDirty() && b->isDirty());
  // Front to back: "Other" first (saved), then "Note" (cancelled).
  answers.push_back({0});
  // The boxes come front to back: 0 saves 'Other' and 2 cancels 'Note', so CloseAllWindows returns
  // false.
  answers.push_back({2});
  EXPECT_FALSE(CloseAllWindows());
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Save?|Do you wish to save your changes to 'Other'?|Save,Discard,Cancel",
                       "Save?|Do you wish to save your changes to 'Note'?|Save,Discard,Cancel"}));
  EXPECT_EQ(body(path), "b2");
  EXPECT_EQ(body(firstPath), "1");
  // The saved editor is already closing while the refusing one keeps its state, and after the
  // flush the refusing one is the front window.
  EXPECT_EQ(b->state(), kStateClosing);
  EXPECT_NE(a->state(), kStateClosing) << "the refusing editor stays open";
  flush();
  EXPECT_EQ(GetLayer(0)->firstChild(), a);
  EXPECT_TRUE(a->isDirty());
  // Discard on the second call lets every window close, and 'Note' keeps its body '1'.
  answers.push_back({1});
  EXPECT_TRUE(CloseAllWindows());
  EXPECT_EQ(GetLayer(0)->firstChild(), nullptr);
  EXPECT_EQ(body(firstPath), "1");
  std::filesystem::remove(path);
  PollLocalFolder(1);
}

TEST_F(TagEditTest, AClosingCleanEditorAsksNothing) {
  Tag* tag = writeNote("x");
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  // A clean editor closes at once with no box and gives up its reference before the flush.
  EXPECT_EQ(editor->tryClose(CloseReason::ByUser), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(TagReferenceCount(tag), 0u);
  flush();
}

TEST_F(TagEditTest, ANewTagOpensDirtyAndIsWrittenOnlyWhenSaved) {
  // An answer of 0 with text fills the name box and presses Create Text; the prompt's box has an
  // empty message.
  answers.push_back({0, "Fresh Page"});
  TagEdit* editor = PromptNewTag(kText, nullptr);
  ASSERT_EQ(boxes, std::vector<std::string>{"Enter Name for Text||Create Text,Cancel"});
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Fresh Page*");
  EXPECT_TRUE(editor->isVisible());
  ASSERT_NE(editor->tag(), nullptr);
  // The id is derived from the name: 'Fresh Page' gives 'FrPa', just as 'Brand New' gives 'BrNe'
  // in TheBaseEditorReadsAndWritesNothing.
  EXPECT_EQ(editor->tag()->tagId, MakeFourCC("FrPa"));
  // Nothing is on disk until the save. After it, the file holds the body and the tag has a local
  // file.
  EXPECT_FALSE(std::filesystem::exists(local + "text/Fresh Page"));
  type("hi");
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(body(local + "text/Fresh Page"), "hi");
  EXPECT_TRUE(TagHasLocalFile(editor->tag()));
}

TEST_F(TagEditTest, ANewTagClosedWithoutSavingLeavesNothing) {
  // CreateNewTagEditor makes the editor without a prompt; discarding it leaves no indexed tag and
  // no file.
  TagEdit* editor = CreateNewTagEditor(kText, "Draft");
  ASSERT_NE(editor, nullptr);
  answers.push_back({1});
  EXPECT_EQ(editor->tryClose(CloseReason::ByUser), 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"Save?|Do you wish to save your changes to 'Draft'?|Save,Discard,Cancel"});
  flush();
  EXPECT_EQ(IndexedTagCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(local + "text/Draft"));
}

TEST_F(TagEditTest, ThePromptRefusesAnEmptyNameOnceAndACancel) {
  // An empty name brings up the 'Not Created' box, which is answered with OK, and the prompt
  // returns null without asking again.
  answers.push_back({0, ""});
  answers.push_back({0});
  EXPECT_EQ(PromptNewTag(kText, nullptr), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Enter Name for Text||Create Text,Cancel",
                                             "Not Created|You must specify a name.|OK"}));
  boxes.clear();
  // Cancel (index 1) returns null with no box beyond the prompt, even when text is given.
  answers.push_back({1, "Something"});
  EXPECT_EQ(PromptNewTag(kText, "Default"), nullptr);
  EXPECT_EQ(boxes.size(), 1u);
  // An unknown group makes PromptNewTag return null before any prompt is shown.
  EXPECT_EQ(PromptNewTag(MakeFourCC("zzzz"), nullptr), nullptr) << "an unknown group asks nothing";
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(IndexedTagCount(), 0u);
}

TEST_F(TagEditTest, ThePromptStartsWithTheDefaultNameAndPassesBlanksOn) {
  // An answer with no text keeps the default name in the box, so the tag is named 'Given'.
  answers.push_back({0});  // keeps the default
  TagEdit* editor = PromptNewTag(kText, "Given");
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->getText(), "Given*");
  answers.push_back({1});
  editor->tryClose(CloseReason::ByUser);
  flush();
  // This prompt is the third box, after the first prompt and the 'Save?' box from closing 'Given'.
  answers.push_back({0, "  "});
  editor = PromptNewTag(kText, nullptr);
  // A name of blanks is not trimmed by the prompt and is no empty name.
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(boxes.size(), 3u) << "no 'You must specify a name.'";
  answers.push_back({1});
  editor->tryClose(CloseReason::ByUser);
  flush();
}

TEST_F(TagEditTest, ANewTagWhoseNameExistsIsRefusedWithTheMessage) {
  writeNote("x");
  answers.push_back({0});
  // The name already exists in the text group, so creation fails with one box and leaves no window
  // and no reference.
  EXPECT_EQ(CreateNewTagEditor(kText, "Note"), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Error|The tag file 'Note' could not be created; It may already exist.|OK"});
  flush();
  EXPECT_EQ(GetLayer(0)->firstChild(), nullptr);
  EXPECT_EQ(CountTagReferences(), 0u);
}

TEST_F(TagEditTest, TheBaseEditorReadsAndWritesNothing) {
  Tag* tag = writeNote("kept");
  fixture::Bytes before = readFile(path);
  // The base TagEdit starts hidden with kWinEditorStyle in its low 16 flag bits. Its load and save
  // fail and discardChanges succeeds, and none of them touches the file.
  TagEdit* base = new TagEdit(tag);
  EXPECT_STREQ(base->className(), "TagEdit");
  EXPECT_FALSE(base->isVisible());
  EXPECT_EQ(base->flags() & 0xFFFFu, kWinEditorStyle);
  EXPECT_FALSE(base->load());
  EXPECT_FALSE(base->save());
  EXPECT_TRUE(base->discardChanges());
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(listFolder(local + "text"), std::vector<std::string>{"Note"});
  // Creating a new tag moves the editor's reference over to it.
  ASSERT_TRUE(base->create(kText, "Brand New"));
  EXPECT_EQ(TagReferenceCount(tag), 0u);
  ASSERT_NE(base->tag(), nullptr);
  EXPECT_NE(base->tag(), tag);
  EXPECT_EQ(FindTagReference(base->tag(), kRefEditor), base);
  EXPECT_STREQ(base->header().name, "Brand New");
  EXPECT_EQ(base->header().tagId, MakeFourCC("BrNe"));
  // A taken name makes create fail and leaves the editor with no tag and no reference at all.
  EXPECT_FALSE(base->create(kText, "Note")) << "the name is taken";
  EXPECT_EQ(base->tag(), nullptr);
  EXPECT_EQ(CountTagReferences(), 0u);
  // The base editor is closed and flushed like the others, and the first tag stays unreferenced.
  base->close();
  flush();
  EXPECT_EQ(TagReferenceCount(tag), 0u);
}

}  // namespace
