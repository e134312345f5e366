// The text editor on 'ditl', 'scri', 'stli', 'temp' and 'text' tags: what a
// body shows, what a save writes back, and the dirty mark.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "../codex/ArchiveFixture.h"
#include "EditorTestSupport.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "tagedit/TextEdit.h"
#include "toolkit/TextBox.h"

namespace {

// Opens text tags through OpenTagEditor once RegisterTagEditors has set the group factories, then
// compares the TextEdit's text box with each body and with the file a save rewrites. Bodies go in
// with writeLocal, PollLocalFolder picks them up and FindTag finds them. Each test closes the
// editor, flushes, then removes the file and polls again, so the next case starts with no tag.
// Saves happen through saveChanges, through Ctrl+S after typing, and from a tag held in an
// archive, which saves as a local file. readBody is also driven straight on a temporary stream,
// with sizes the stream may not hold.
class TextEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    RegisterTagEditors();
  }
  static std::string TextOf(TagEdit* e) {
    std::string s;
    static_cast<TextEdit*>(e)->textBox()->getContents(&s);
    return s;
  }
  // Returns the bytes after the 64-byte header as text, or '<no file>' when fewer than 64 bytes
  // are read.
  std::string bodyOf(const std::string& file) {
    fixture::Bytes b = readFile(file);
    return b.size() < 64 ? std::string("<no file>") : std::string(b.begin() + 64, b.end());
  }
};

TEST_F(TextEditTest, BodiesAreShownAndSavedBackPerGroup) {
  // From the rows: CR, CR LF and NUL each end a line, and a save ends each line with CR. In
  // 'scri', the text after the first NUL is neither shown nor saved. An empty body still has one
  // paragraph.
  struct Case {
    const char* code;
    const char* folder;
    std::string body;
    std::string shown;  // lines joined by LF
    int paragraphs;
    std::string saved;
  } cases[] = {
      {"text", "text", "a\rb", "a\nb", 2, "a\rb"},
      {"text", "text", "a\r\nb\r\n", "a\nb\n", 3, "a\rb\r"},
      {"stli", "string lists", std::string("one\0two\0\0", 9), "one\ntwo\n", 3, "one\rtwo\r"},
      {"temp", "templates", "x\n\n\ny", "x\ny\n", 3, "x\ry\r"},
      {"scri", "scripts", std::string("run\0hidden", 10), "run", 1, "run"},
      {"ditl", "dialog string lists", "one line", "one line", 1, "one line"},
      {"text", "text", "", "", 1, ""},
      {"stli", "string lists", "", "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " '" + c.body + "'");
    // The four characters are packed with the first one in the top byte.
    uint32_t group = (uint32_t(uint8_t(c.code[0])) << 24) | (uint32_t(uint8_t(c.code[1])) << 16) |
                     (uint32_t(uint8_t(c.code[2])) << 8) | uint8_t(c.code[3]);
    std::string path = writeLocal(c.folder, "Item", group, kTestTagId, fixture::Bytes(c.body.begin(), c.body.end()));
    PollLocalFolder(1);
    Tag* tag = FindTag(group, kTestTagId);
    ASSERT_NE(tag, nullptr);
    TagEdit* editor = OpenTagEditor(tag);
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->className(), "TextEdit");
    EXPECT_EQ(TextOf(editor), c.shown);
    EXPECT_EQ(static_cast<TextEdit*>(editor)->textBox()->paragraphCount(), c.paragraphs);
    EXPECT_FALSE(editor->isDirty()) << "loading does not mark the editor";
    EXPECT_EQ(static_cast<TextEdit*>(editor)->textBox()->topRow(), 0);
    // saveChanges on an unedited editor still rewrites the file, and the header value at 48 must
    // equal the saved body length.
    ASSERT_TRUE(editor->saveChanges());
    EXPECT_EQ(bodyOf(path), c.saved);
    fixture::Bytes file = readFile(path);
    EXPECT_EQ(fixture::GetU32(file, 48), uint32_t(c.saved.size()));
    editor->close();
    flush();
    std::filesystem::remove(path);
    PollLocalFolder(1);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TextEditTest, TypingMarksTheEditorDirty) {
  writeLocal("text", "Note", MakeFourCC("text"), kTestTagId, fixture::Text("x"));
  PollLocalFolder(1);
  TagEdit* editor = OpenTagEditor(FindTag(MakeFourCC("text"), kTestTagId));
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->getText(), "Note");
  type("q");
  EXPECT_TRUE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Note*");
  // Queues answer 1 for the prompt the dirty editor shows on tryClose; the structure tests name
  // this answer Discard.
  answers.push_back({1});
  editor->tryClose(CloseReason::ByUser);
  flush();
}

TEST_F(TextEditTest, TheFactoryMakesA640By480WindowWhoseTextBoxFillsIt) {
  TagGroup* row = FindTagGroup(MakeFourCC("text"));
  ASSERT_NE(row->factory, nullptr);
  TagEdit* editor = row->factory(nullptr);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->frameWidth(), 640);
  EXPECT_EQ(editor->frameHeight(), 480);
  TextBox* box = static_cast<TextEdit*>(editor)->textBox();
  EXPECT_EQ(box->parent(), editor);
  EXPECT_EQ(box->frameWidth(), editor->clientWidth());
  EXPECT_EQ(box->frameHeight(), editor->clientHeight());
  EXPECT_TRUE(box->isEditable());
  EXPECT_EQ(box->mode(), kTextModeMultiLine);
  EXPECT_EQ(editor->tag(), nullptr);
  editor->close();
  flush();
}

// readBody straight on a stream, with header sizes the file cannot back.
TEST_F(TextEditTest, ASizeTheStreamDoesNotHoldIsRefusedBeforeAnyAllocation) {
  TextEdit* editor = new TextEdit(nullptr);
  struct Case {
    uint32_t size;
    bool ok;
  } cases[] = {{3, true}, {2, true}, {4, false}, {0x7FFFFFFF, false}, {0xFFFFFFFFu, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite("abc", 1, 3, f);
    // Rewound so the body starts at offset 0 of the stream.
    std::rewind(f);
    TagHeader h = {};
    h.group = MakeFourCC("text");
    h.size = c.size;
    EXPECT_EQ(editor->readBody(f, &h), c.ok);
    std::fclose(f);
  }
  editor->close();
  flush();
}

TEST_F(TextEditTest, ATagInAnArchiveLoadsFromItsEntryAndSavesAsALocalFile) {
  fixture::ArchiveEntry other;
  other.fields.name = "Other";
  other.fields.group = MakeFourCC("text");
  other.fields.tagId = MakeFourCC("othr");
  other.body = fixture::Text("not this one");
  fixture::ArchiveEntry entry;
  entry.fields.name = "Packed";
  entry.fields.group = MakeFourCC("stli");
  entry.fields.tagId = kTestTagId;
  entry.body = fixture::Bytes{'a', 0, 'b', 0};
  fixture::ArchiveFields a;
  a.name = "pack";
  std::string archivePath = game + "pack";
  // The 'stli' tag is the second entry, after an unrelated 'text' one, so the editor must load its
  // own entry: 'a', 0, 'b', 0 shows as two lines.
  ASSERT_TRUE(fixture::WriteFile(archivePath, fixture::CurrentArchive(a, {}, {other, entry})));
  Archive* archive = LoadArchive(archivePath.c_str());
  ASSERT_NE(archive, nullptr);
  ApplyWorkingSet({archive});
  Tag* tag = FindTag(MakeFourCC("stli"), kTestTagId);
  ASSERT_NE(tag, nullptr);
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(TextOf(editor), "a\nb\n");
  EXPECT_STREQ(editor->getText(), "Packed");
  type("c");
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(bodyOf(local + "string lists/Packed"), "a\rb\rc") << "typed at the end, where the caret stands";
  // The archived tag now has a local file, and UnloadArchives must still succeed once the editor
  // is closed.
  EXPECT_TRUE(TagHasLocalFile(tag));
  editor->close();
  flush();
  EXPECT_TRUE(UnloadArchives());
  std::filesystem::remove(local + "string lists/Packed");
  PollLocalFolder(1);
}

}  // namespace
