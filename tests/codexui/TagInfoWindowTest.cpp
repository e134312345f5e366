// The tag information window: its fields, its changed mark, the checks of
// apply and the question on closing.
#include "codexui/TagInfoWindow.h"

#include "CodexWindowFixture.h"
#include "toolkit/TextBox.h"
#include "toolkitdata/BitmapFont.h"

using fixture::FourCC;
using fixture::kText;
namespace fs = std::filesystem;

namespace {


class TagInfoWindowTest : public CodexWindowTest {
 protected:
  static std::string text(TextBox* box) {
    std::string s;
    box->getContents(&s);
    return s;
  }
  // The window text can be null, which is read as an empty title.
  static std::string title(Window* w) { return w->getText() ? w->getText() : ""; }
  // The fixture's writeLocal polls the local folder, so the new file is indexed before FindTag
  // looks it up by group and id.
  Tag* localTag(const char* name, const char* id) {
    writeLocal(GroupFolderName(kText), name, kText, FourCC(id), "hello");
    return FindTag(kText, FourCC(id));
  }
  // Ends in a slash so a tag name can be appended to form its file path.
  std::string textFolder() { return local + GroupFolderName(kText) + "/"; }
};

TEST_F(TagInfoWindowTest, ShowsTheTagsFieldsAndAttachesUnderInfo) {
  Tag* tag = localTag("Greeting", "gret");
  ASSERT_NE(tag, nullptr);
  TagInfoWindow* w = new TagInfoWindow(tag);
  EXPECT_STREQ(w->className(), "TagInfoWindow");
  const uint32_t style = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinBackground |
                         kWinDarkBackground | kWinCloseBox | kWinCollapseBox;
  // Only the low 16 bits of the flags are compared with the expected style.
  EXPECT_EQ(w->flags() & 0xFFFF, style);
  EXPECT_EQ(text(w->nameField()), "Greeting");
  EXPECT_EQ(text(w->subgroupField()), "gret");
  EXPECT_EQ(text(w->infoField(0)), "text");
  // The 5 matches the length of the body "hello" that localTag writes.
  EXPECT_EQ(text(w->infoField(1)), "5");
  EXPECT_EQ(text(w->infoField(2)), "local folder");
  EXPECT_FALSE(w->infoField(0)->isEnabled());
  EXPECT_TRUE(w->nameField()->isEnabled());
  EXPECT_EQ(w->nameField()->maxLength(), 31) << "a tag name holds at most 31 characters";
  EXPECT_EQ(w->subgroupField()->maxLength(), 4);
  EXPECT_EQ(title(w), "Tag Info: Greeting");
  EXPECT_EQ(FindTagReference(tag, kRefInfoWindow), static_cast<void*>(w));
  EXPECT_TRUE(w->nameField()->hasFocus());
  EXPECT_EQ(w->nameField()->nextTabWindow(), w->subgroupField());
  EXPECT_EQ(w->subgroupField()->nextTabWindow(), w->nameField());
  // Five rows of the font's line height h spaced by 4.
  const int h = BitmapFont::lineHeight(w->font());
  EXPECT_EQ(w->clientWidth(), 400);
  EXPECT_EQ(w->clientHeight(), 4 + 4 * (h + 4) + h + 4);
  EXPECT_EQ(w->subgroupField()->rect(), (Rect{102, 4 + h + 4, 102 + 294, 4 + h + 4 + h}));
  // Deletion of the window is deferred, so the reference count is only checked after the deferred
  // deletions are flushed.
  w->close();
  FlushDeferredDeletions();
  EXPECT_EQ(TagReferenceCount(tag), 0u) << "closing releases the info reference";
}

// updateTitle is called by hand after each setContents. The star appears when a field differs from
// the tag's current name or id; an empty subgroup or an empty name is not counted as a difference.
TEST_F(TagInfoWindowTest, TitleStarFollowsTheFieldsAgainstTheCurrentHeader) {
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  w->nameField()->setContents("Welcome");
  w->updateTitle();
  EXPECT_EQ(title(w), "Tag Info: Welcome*");
  w->nameField()->setContents("Greeting");
  w->updateTitle();
  EXPECT_EQ(title(w), "Tag Info: Greeting");
  w->subgroupField()->setContents("grex");
  w->updateTitle();
  EXPECT_EQ(title(w), "Tag Info: Greeting*");
  w->subgroupField()->setContents("");
  w->updateTitle();
  EXPECT_EQ(title(w), "Tag Info: Greeting") << "an empty subgroup is no change";
  w->nameField()->setContents("");
  w->updateTitle();
  EXPECT_EQ(title(w), "Tag Info: ") << "clearing the name alone does not mark the window changed";
}

TEST_F(TagInfoWindowTest, TypingInTheFieldsRetitlesTheWindow) {
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  ASSERT_TRUE(w->nameField()->hasFocus());
  // The posted character is handled on the next step and lands before the existing text, giving
  // "sGreeting" and a starred title.
  PostCharEvent('s', 1);
  step();
  EXPECT_EQ(text(w->nameField()), "sGreeting");
  EXPECT_EQ(title(w), "Tag Info: sGreeting*");
  w->subgroupField()->setFocus();
  PostCharEvent('x', 1);
  step();
  // The subgroup already holds the 4 characters of "gret", so the typed x is dropped.
  EXPECT_EQ(text(w->subgroupField()), "gret") << "at most 4 characters";
}

TEST_F(TagInfoWindowTest, TheNameFieldTakesNoMoreThanATagNameHolds) {
  // A 30-character name plus the typed a reaches the 31-character limit. The following b is
  // refused, and apply writes the file under the 31-character name.
  const std::string name30(30, 'n');
  Tag* tag = localTag(name30.c_str(), "long");
  TagInfoWindow* w = new TagInfoWindow(tag);
  ASSERT_TRUE(w->nameField()->hasFocus());
  PostCharEvent('a', 1);
  step();
  EXPECT_EQ(text(w->nameField()), "a" + name30);
  PostCharEvent('b', 1);
  step();
  EXPECT_EQ(text(w->nameField()), "a" + name30) << "a 32nd character is refused";
  ASSERT_TRUE(w->apply());
  EXPECT_TRUE(fs::exists(textFolder() + "a" + name30));
}

TEST_F(TagInfoWindowTest, ApplyRefusesBadFieldsWithTheirMessagesAndChangesNothing) {
  struct Case {
    const char* name;
    const char* subgroup;
    const char* message;
  };
  // Each case sets both fields, so no case depends on the one before. Every failed apply must
  // leave exactly one error box, the typed fields, the tag under "gret" and its file untouched.
  const Case cases[] = {
      {"Greeting", "abc", "Error|The subgroup id must be exactly 4 characters long."},
      {"Greeting", "", "Error|The subgroup id must be exactly 4 characters long."},
      {"", "gret", "Error|The name field must not be empty."},
      {"Greeting", "othr", "Error|A tag with the specified group and subgroup combination already exists in the local folder."},
  };
  Tag* tag = localTag("Greeting", "gret");
  // A second local tag with id othr makes the last case a duplicate within the local folder.
  localTag("Other", "othr");
  TagInfoWindow* w = new TagInfoWindow(tag);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    w->nameField()->setContents(c.name);
    w->subgroupField()->setContents(c.subgroup);
    EXPECT_FALSE(w->apply());
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(text(w->nameField()), c.name) << "the fields keep what the user typed";
    EXPECT_EQ(FindTag(kText, FourCC("gret")), tag);
    EXPECT_TRUE(fs::exists(textFolder() + "Greeting"));
  }
}

TEST_F(TagInfoWindowTest, ATagInUseElsewhereIsNotChanged) {
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  int editor = 0;
  // An editor reference makes the tag count as in use elsewhere. It is released at the end because
  // the fixture's tear-down expects no tag references left.
  AddTagReference(tag, kRefEditor, &editor);
  w->nameField()->setContents("Renamed");
  EXPECT_FALSE(w->apply());
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{
                             "Error|Tag information for 'Greeting' could not be updated because the tag is still in use."}));
  EXPECT_TRUE(fs::exists(textFolder() + "Greeting"));
  ReleaseTagReference(tag, kRefEditor, &editor);
}

// Applying a new name and id moves the file and the index entry. The window's tag pointer and info
// reference follow the tag found under the new id.
TEST_F(TagInfoWindowTest, RenameAndNewIdRewriteTheLocalFileAndFollowTheTag) {
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  w->nameField()->setContents("Welcome");
  w->subgroupField()->setContents("wlcm");
  ASSERT_TRUE(w->apply());
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_FALSE(fs::exists(textFolder() + "Greeting"));
  ASSERT_TRUE(fs::exists(textFolder() + "Welcome"));
  Tag* moved = FindTag(kText, FourCC("wlcm"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(w->tag(), moved);
  EXPECT_EQ(FindTagReference(moved, kRefInfoWindow), static_cast<void*>(w));
  EXPECT_EQ(FindTag(kText, FourCC("gret")), nullptr) << "the old id keeps no source for the moved file";
  EXPECT_EQ(title(w), "Tag Info: Welcome");
}

TEST_F(TagInfoWindowTest, AnIdThatOnlyAnArchiveTagHasIsAllowed) {
  Archive* arc = loadArchive("base.arc", kArchivePatch, {Entry(kText, "arch", "Archived", "zz")});
  // The archive is loaded disabled and enabled only by the working set. Its tag under arch does
  // not stop the local tag from taking that id; the duplicate error names only the local folder.
  ApplyWorkingSet({arc});
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  w->subgroupField()->setContents("arch");
  ASSERT_TRUE(w->apply());
  Tag* now = FindTag(kText, FourCC("arch"));
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(TagHasLocalFile(now));
  EXPECT_EQ(w->tag(), now);
}

TEST_F(TagInfoWindowTest, RenamingAnArchiveOnlyTagMakesALocalCopyUnderTheNewName) {
  Archive* arc = loadArchive("base.arc", kArchivePatch, {Entry(kText, "arch", "Archived", "zz")});
  ApplyWorkingSet({arc});
  Tag* tag = FindTag(kText, FourCC("arch"));
  ASSERT_NE(tag, nullptr);
  TagInfoWindow* w = new TagInfoWindow(tag);
  // The location field names the archive the tag came from. After apply it still shows base.arc,
  // even though the tag now has a local file.
  EXPECT_EQ(text(w->infoField(2)), "base.arc");
  w->nameField()->setContents("Local Name");
  ASSERT_TRUE(w->apply());
  EXPECT_TRUE(fs::exists(textFolder() + "Local Name"));
  EXPECT_TRUE(TagHasLocalFile(w->tag()));
  EXPECT_EQ(text(w->infoField(2)), "base.arc") << "the location field is filled once";
}

TEST_F(TagInfoWindowTest, CtrlSAppliesAndOtherKeysAreNotHandled) {
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  w->nameField()->setContents("Saved By Key");
  Event plain = Event::key('S', 1);
  EXPECT_EQ(w->onKey(&plain), 0);
  // onKey returns 1 for a handled key and 0 otherwise. An S without Ctrl and Ctrl with another
  // letter both return 0 and leave the file unchanged.
  Event other = Event::key('D', 1, kModCtrl | kModCtrlAlso);
  EXPECT_EQ(w->onKey(&other), 0);
  EXPECT_TRUE(fs::exists(textFolder() + "Greeting"));
  Event ctrlS = Event::key('S', 1, kModCtrl | kModCtrlAlso);
  EXPECT_EQ(w->onKey(&ctrlS), 1);
  EXPECT_TRUE(fs::exists(textFolder() + "Saved By Key"));
}

TEST_F(TagInfoWindowTest, ClosingAsksOnlyWhenChangedAndFollowsTheAnswer) {
  Tag* tag = localTag("Greeting", "gret");
  TagInfoWindow* w = new TagInfoWindow(tag);
  // The hook's answer picks the button: 0 Save, 1 Discard, 2 Cancel. An unchanged window closes
  // without a question. A changed one asks; Cancel keeps it open, and Discard closes without
  // writing.
  EXPECT_EQ(w->requestClose(CloseReason::ByUser), 1);
  EXPECT_TRUE(takeBoxes().empty());
  w->nameField()->setContents("Other Name");
  const std::string question = "Save?|Do you wish to save your changes to the tag?";
  answer = 2;  // Cancel
  EXPECT_EQ(w->requestClose(CloseReason::ByUser), 0);
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{question}));
  answer = 1;  // Discard
  EXPECT_EQ(w->requestClose(CloseReason::ByUser), 1);
  EXPECT_TRUE(fs::exists(textFolder() + "Greeting"));
  // Drops the question from the discard answer so the next check sees only the save path's boxes.
  takeBoxes();
  answer = 0;  // Save
  w->subgroupField()->setContents("ab");
  // With Save chosen and a 2-character id, apply fails, so both the question and the error are
  // shown and the close is refused. With the id restored, the save succeeds and the file is
  // written under the new name.
  EXPECT_EQ(w->requestClose(CloseReason::ByUser), 0) << "a failed save refuses";
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{question, "Error|The subgroup id must be exactly 4 characters long."}));
  w->subgroupField()->setContents("gret");
  EXPECT_EQ(w->requestClose(CloseReason::ByUser), 1);
  EXPECT_TRUE(fs::exists(textFolder() + "Other Name"));
}

}  // namespace
