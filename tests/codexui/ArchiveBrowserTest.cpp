// The archive browser: its lists, the tag tree's rows and marks, the
// commands and the listener updates, on the headless window system.
#include "codexui/ArchiveBrowser.h"

#include <cerrno>
#include <cstring>

#include "../core/ScriptedFolderChooser.h"
#include "CodexWindowFixture.h"
#include "core/FileTypes.h"
#include "codex/ArchiveBuild.h"
#include "codexui/TagInfoWindow.h"
#include "codexui/TagTreeEntry.h"
#include "codexui/TagTreeGroup.h"
#include "core/GameFolder.h"
#include "core/StringArray.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Menu.h"
#include "toolkit/SplitterWindow.h"

using fixture::FourCC;
using fixture::kSound;
using fixture::kText;
namespace fs = std::filesystem;

namespace {

// The mesh and collection groups get editors in SetUp. The sound group from the fixture gets none,
// so its tags count as hidden.
const uint32_t kMesh = FourCC("mesh");
const uint32_t kCollection = FourCC(".256");

// Every tag the browser asks to open is recorded here instead of opening an editor. SetUp clears
// it, and tests compare it with the expected tags.
std::vector<Tag*> g_opened;
void RecordOpen(Tag* tag) { g_opened.push_back(tag); }

class ArchiveBrowserTest : public CodexWindowTest {
 protected:
  void SetUp() override {
    CodexWindowTest::SetUp();
    registerEditor(kText);
    registerEditor(kMesh);
    registerEditor(kCollection);
    g_opened.clear();
    SetTagEditorOpener(RecordOpen);
    // TearDown closes the browser and undoes these steps in reverse order, so no test leaves an
    // opener or connection behind.
    ConnectArchiveBrowser(1);
  }
  void TearDown() override {
    CloseArchiveBrowser();
    ConnectArchiveBrowser(0);
    SetTagEditorOpener(nullptr);
    CodexWindowTest::TearDown();
  }
  ArchiveBrowser* open() {
    OpenArchiveBrowser();
    return ArchiveBrowser::instance();
  }
  // Only top-level rows are collected, and a row with no text shows as "?".
  static std::vector<std::string> rows(ListWindow* list) {
    std::vector<std::string> out;
    for (ListItem* r = list->root()->firstChild; r; r = r->next) out.push_back(r->text ? r->text : "?");
    return out;
  }
  // "Group (n): name name ..." per group row, in tree order.
  static std::vector<std::string> tree(ArchiveBrowser* b) {
    std::vector<std::string> out;
    for (ListItem* g = b->tagTree()->root()->firstChild; g; g = g->next) {
      std::string line = g->text ? g->text : "?";
      line += ":";
      // Each group is expanded before its children are walked. Column 3 is the name column, as the
      // column checks in the first test show.
      b->tagTree()->expandItem(g);
      for (ListItem* r = g->firstChild; r; r = r->next) line += " " + b->tagTree()->formatCell(r, 3);
      out.push_back(line);
    }
    return out;
  }
  static ListItem* rowOf(ListWindow* list, const char* text) {
    for (ListItem* r = list->root()->firstChild; r; r = r->next)
      if (r->text && std::string(r->text) == text) return r;
    return nullptr;
  }
  TagTreeEntry* entry(ArchiveBrowser* b, uint32_t group, const char* id) { return b->findEntry(group, FourCC(id)); }
  // The first entry replaces the selection (extend 0) and each later one adds to it (extend 1).
  void selectTags(ArchiveBrowser* b, std::initializer_list<TagTreeEntry*> entries) {
    int extend = 0;
    for (TagTreeEntry* e : entries) {
      b->tagTree()->selectItem(e->row, extend);
      extend = 1;
    }
  }
  std::string textFolder() { return local + GroupFolderName(kText) + "/"; }
  // Stays empty when the preference is not stored, and the tests compare it with "" in that case.
  std::string workingSetPref() {
    std::string s;
    GetPrefString("CodexWorkingSet", &s);
    return s;
  }
  // Two local text tags, one local sound tag, a patch archive with two text
  // tags (one also local) and a plugin archive with one.
  void standardContents() {
    writeLocal(GroupFolderName(kText), "Local Note", kText, FourCC("lnot"), "local");
    writeLocal(GroupFolderName(kText), "Shared", kText, FourCC("shar"), "local copy");
    writeLocal(GroupFolderName(kSound), "Beep", kSound, FourCC("beep"), "snd");
    patch = loadArchive("patch.arc", kArchivePatch,
                        {Entry(kText, "shar", "Shared", "archived"), Entry(kText, "ptch", "Patch Note", "p")});
    plugin = loadArchive("plugin.arc", kArchivePlugin, {Entry(kText, "plug", "Plugin Note", "q")});
    ASSERT_NE(patch, nullptr);
    ASSERT_NE(plugin, nullptr);
  }
  Archive* patch = nullptr;
  Archive* plugin = nullptr;
};

// With no stored working set the patch archive is enabled and the plugin archive is not. The
// choice is then stored as the ";"-ended list "patch.arc;".
TEST_F(ArchiveBrowserTest, WithoutAStoredWorkingSetTheDefaultIsAppliedAndCombinedShown) {
  standardContents();
  ArchiveBrowser* b = open();
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->className(), "ArchiveBrowser");
  EXPECT_STREQ(b->getText(), "Archive Browser");
  const uint32_t style = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinResizable |
                         kWinDarkBackground | kWinZoomBox | kWinCollapseBox;
  // Only the low 16 bits, where the window style flags lie, are compared.
  EXPECT_EQ(b->flags() & 0xFFFF, style);
  EXPECT_EQ(rows(b->activeList()), (std::vector<std::string>{"combined", "foundation", "local", "patch.arc"}));
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"plugin.arc"}));
  ASSERT_EQ(b->activeList()->selection().size(), 1u);
  EXPECT_STREQ(b->activeList()->selection()[0]->text, "combined");
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Patch Note Shared"}))
      << "the sound group has no editor: hidden";
  EXPECT_EQ(workingSetPref(), "patch.arc;");
  // Columns read the entry: name, tag, size, user, version, game and location.
  TagTreeEntry* shared = entry(b, kText, "shar");
  ASSERT_NE(shared, nullptr);
  const char* expect[14] = {"65535", "0", "0", "Shared", "text", "shar", "64", "10", "0x0", "1", "255", "255",
                            "vyr2", "local folder"};
  for (int c = 0; c < 14; ++c) EXPECT_EQ(b->tagTree()->formatCell(shared->row, c), expect[c]) << "column " << c;
  EXPECT_EQ(shared->row->textColor, ArchiveBrowser::kLocalTagColor) << "local tags are orange";
  EXPECT_EQ(entry(b, kText, "ptch")->row->textColor, kItemTextWhite);
  EXPECT_EQ(b->tagTree()->formatCell(entry(b, kText, "ptch")->row, 13), "patch.arc");
  EXPECT_EQ(shared->row->userTag, ArchiveBrowser::kTagRowMark);
  EXPECT_EQ(shared->group->row->userTag, ArchiveBrowser::kGroupRowMark);
}

// A stored set naming no loaded archive enables neither archive, and the stored value is rewritten
// to "".
TEST_F(ArchiveBrowserTest, AStoredWorkingSetMatchingNoArchiveShowsOnlyLocalTags) {
  standardContents();
  SetPrefString("CodexWorkingSet", "missing.arc;");
  ArchiveBrowser* b = open();
  EXPECT_EQ(rows(b->activeList()), (std::vector<std::string>{"combined", "foundation", "local"}));
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"patch.arc", "plugin.arc"}));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (2): Local Note Shared"}));
  EXPECT_EQ(workingSetPref(), "");
}

// Names of loaded archives in the stored set are enabled and unknown names are skipped. The
// default set is not applied, so patch.arc stays inactive.
TEST_F(ArchiveBrowserTest, AStoredWorkingSetEnablesTheNamedArchives) {
  standardContents();
  SetPrefString("CodexWorkingSet", "plugin.arc;gone.arc;");
  ArchiveBrowser* b = open();
  EXPECT_EQ(rows(b->activeList()), (std::vector<std::string>{"combined", "foundation", "local", "plugin.arc"}));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Plugin Note Shared"}));
}

// The tree shows the tags of the selected sources only. With both local and the patch selected,
// "Shared" appears once; with the patch alone, the local-only tag goes.
TEST_F(ArchiveBrowserTest, SelectingLocalAndAnArchiveShowsTheUnionOnce) {
  standardContents();
  ArchiveBrowser* b = open();
  b->activeList()->selectItem(rowOf(b->activeList(), "local"), 0);
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (2): Local Note Shared"}));
  b->activeList()->selectItem(rowOf(b->activeList(), "patch.arc"), 1);
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Patch Note Shared"}));
  b->activeList()->selectItem(rowOf(b->activeList(), "patch.arc"), 0);
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (2): Patch Note Shared"}));
  b->activeList()->selectItem(rowOf(b->activeList(), "foundation"), 0);
  EXPECT_TRUE(tree(b).empty()) << "no foundation archive is loaded";
}

// Ctrl-T returns 1 and shows the hidden sound group in grey, while a plain T is not taken. Tags of
// hidden groups are marked not openable, so Ctrl-O on a mixed selection opens only the patch tag.
// The tag command toggles the hidden groups back off.
TEST_F(ArchiveBrowserTest, CtrlTShowsHiddenGroupsGreyAndTheirTagsDoNotOpen) {
  standardContents();
  ArchiveBrowser* b = open();
  Event ctrlT = Event::key('T', 1, kModCtrl | kModCtrlAlso);
  EXPECT_EQ(b->onKey(&ctrlT), 1);
  EXPECT_TRUE(b->showsHiddenGroups());
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Sounds (1): Beep", "Text (3): Local Note Patch Note Shared"}));
  TagTreeEntry* beep = entry(b, kSound, "beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->group->row->textColor, 0xFF7F7F7Fu);
  EXPECT_TRUE(beep->notOpenable);
  EXPECT_EQ(beep->row->textColor, 0xFF00487Fu) << "orange halved";
  selectTags(b, {beep, entry(b, kText, "ptch")});
  Event ctrlO = Event::key('O', 1, kModCtrl | kModCtrlAlso);
  EXPECT_EQ(b->onKey(&ctrlO), 1);
  EXPECT_EQ(g_opened, (std::vector<Tag*>{FindTag(kText, FourCC("ptch"))}));
  Event plainT = Event::key('T', 1);
  EXPECT_EQ(b->onKey(&plainT), 0);
  b->runTagCommand(ArchiveBrowser::kToggleHidden);
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Patch Note Shared"}));
}

// A collection whose user word is 0x100 and a mesh of version 10 are dimmed and not openable.
// Activating their row opens nothing, while user 0 and version 11 open one editor each.
TEST_F(ArchiveBrowserTest, ColourMapsAndOldMeshesAreDimmedAndDoNotOpen) {
  writeLocal(GroupFolderName(kCollection), "Colour Map", kCollection, FourCC("cmap"), "xx", 0x100);
  writeLocal(GroupFolderName(kCollection), "Sprites", kCollection, FourCC("sprt"), "xx", 0);
  writeLocal(GroupFolderName(kMesh), "Old Mesh", kMesh, FourCC("oldm"), "m", 0, 10);
  writeLocal(GroupFolderName(kMesh), "New Mesh", kMesh, FourCC("newm"), "m", 0, 11);
  ArchiveBrowser* b = open();
  struct Case {
    uint32_t group;
    const char* id;
    bool notOpenable;
  };
  const Case cases[] = {
      {kCollection, "cmap", true}, {kCollection, "sprt", false}, {kMesh, "oldm", true}, {kMesh, "newm", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TagTreeEntry* e = entry(b, c.group, c.id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->notOpenable, c.notOpenable);
    EXPECT_EQ(e->row->textColor, c.notOpenable ? 0xFF00487Fu : ArchiveBrowser::kLocalTagColor);
    g_opened.clear();
    b->tagTree()->activateItem(e->row);
    EXPECT_EQ(g_opened.size(), c.notOpenable ? 0u : 1u);
  }
}

// The header's user is 0 for both, and the word is read from the body. Body bytes 4 to 7 form a
// big-endian word, so setting byte 6 to 0x01 gives 0x00000100, which is 0x100.
TEST_F(ArchiveBrowserTest, ALargeCollectionReadsItsUserWordFromTheBody) {
  // Body: 4 bytes, then the big-endian word with the colour-map bit.
  std::string body(0x120000, '\0');
  body[6] = 0x01;
  writeLocal(GroupFolderName(kCollection), "Big Map", kCollection, FourCC("bigm"), body, 0);
  body[6] = 0;
  writeLocal(GroupFolderName(kCollection), "Big Sprites", kCollection, FourCC("bigs"), body, 0);
  ArchiveBrowser* b = open();
  EXPECT_EQ(entry(b, kCollection, "bigm")->header.user, 0x100u);
  EXPECT_TRUE(entry(b, kCollection, "bigm")->notOpenable);
  EXPECT_FALSE(entry(b, kCollection, "bigs")->notOpenable);
}

// With a group row selected, every tag command is off except the toggle. A tag row turns them all
// on.
TEST_F(ArchiveBrowserTest, TagMenuEntriesNeedATagRowExceptToggle) {
  standardContents();
  ArchiveBrowser* b = open();
  auto enabled = [](Menu* m) {
    std::vector<std::string> out;
    for (MenuItem* e = m->firstEntry(); e; e = e->nextEntry())
      out.push_back(std::string(e->isSeparator() ? "-" : e->getText()) + (e->isEnabled() ? "" : " (off)"));
    m->close();
    return out;
  };
  b->tagTree()->selectItem(b->findGroup(kText)->row, 0);
  EXPECT_EQ(enabled(b->buildTagMenu()),
            (std::vector<std::string>{"Open (enter) (off)", "Get Info (cmd-I) (off)", "Copy To Local (cmd-K) (off)",
                                      "Duplicate (cmd-D) (off)", "Delete (del) (off)", "-",
                                      "Toggle Hidden Groups (cmd-T)"}));
  selectTags(b, {entry(b, kText, "ptch")});
  EXPECT_EQ(enabled(b->buildTagMenu()),
            (std::vector<std::string>{"Open (enter)", "Get Info (cmd-I)", "Copy To Local (cmd-K)", "Duplicate (cmd-D)",
                                      "Delete (del)", "-", "Toggle Hidden Groups (cmd-T)"}));
}

// The copy is a file write only; the row turns orange and shows "local folder" once the poll
// passes the change to the browser's listener.
TEST_F(ArchiveBrowserTest, CopyToLocalTurnsTheRowOrangeThroughTheListener) {
  standardContents();
  ArchiveBrowser* b = open();
  selectTags(b, {entry(b, kText, "ptch")});
  Event ctrlK = Event::key('K', 1, kModCtrl | kModCtrlAlso);
  EXPECT_EQ(b->onKey(&ctrlK), 1);
  PollLocalFolder(1);
  EXPECT_TRUE(fs::exists(textFolder() + "Patch Note"));
  EXPECT_EQ(entry(b, kText, "ptch")->row->textColor, ArchiveBrowser::kLocalTagColor);
  EXPECT_STREQ(entry(b, kText, "ptch")->location, "local folder");
}

// answer picks the box button: 1 cancels and 0 accepts the preset name "Local Note copy".
// promptAnswer then supplies a name. The tree lists all five names sorted.
TEST_F(ArchiveBrowserTest, DuplicateAsksForTheNameOfASingleTag) {
  standardContents();
  ArchiveBrowser* b = open();
  selectTags(b, {entry(b, kText, "lnot")});
  answer = 1;  // Cancel
  b->runTagCommand(ArchiveBrowser::kDuplicate);
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Enter Name for Duplicate Tag|"}));
  EXPECT_FALSE(fs::exists(textFolder() + "Local Note copy"));
  answer = 0;
  b->runTagCommand(ArchiveBrowser::kDuplicate);
  PollLocalFolder(1);
  EXPECT_TRUE(fs::exists(textFolder() + "Local Note copy")) << "the preset name";
  promptAnswer = "Chosen Name";
  selectTags(b, {entry(b, kText, "lnot")});
  b->runTagCommand(ArchiveBrowser::kDuplicate);
  PollLocalFolder(1);
  EXPECT_TRUE(fs::exists(textFolder() + "Chosen Name"));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (5): Chosen Name Local Note Local Note copy Patch Note Shared"}));
}

// Deleting an archive-only tag shows no box at all. For two tags one confirmation is shown, and
// the signal from the tree runs the same command. The tag held by an editor reference is refused
// with a box, while "Shared" loses its local file and its row falls back to the patch copy. A
// single tag's confirmation names it.
TEST_F(ArchiveBrowserTest, DeleteConfirmsRefusesReferencedTagsAndFollowsTheCodex) {
  standardContents();
  ArchiveBrowser* b = open();
  selectTags(b, {entry(b, kText, "ptch")});
  b->runTagCommand(ArchiveBrowser::kDelete);
  EXPECT_TRUE(takeBoxes().empty()) << "an archive-only tag has no local file to delete";

  Tag* note = FindTag(kText, FourCC("lnot"));
  int editor = 0;
  AddTagReference(note, kRefEditor, &editor);
  selectTags(b, {entry(b, kText, "lnot"), entry(b, kText, "shar")});
  answer = 1;  // Don't Delete
  b->runTagCommand(ArchiveBrowser::kDelete);
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Confirm Deletion|Are you sure you want to delete 2 tags?"}));
  EXPECT_TRUE(fs::exists(textFolder() + "Shared"));
  answer = 0;
  b->tagTree()->deleteRequested.emit();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Confirm Deletion|Are you sure you want to delete 2 tags?",
                                                   "Can't delete tag.|'Local Note' is still being used by Varn."}));
  EXPECT_TRUE(fs::exists(textFolder() + "Local Note"));
  EXPECT_FALSE(fs::exists(textFolder() + "Shared"));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Patch Note Shared"}));
  EXPECT_STREQ(entry(b, kText, "shar")->location, "patch.arc") << "the archive copy is active again";
  EXPECT_EQ(entry(b, kText, "shar")->row->textColor, kItemTextWhite);
  ReleaseTagReference(note, kRefEditor, &editor);

  selectTags(b, {entry(b, kText, "lnot")});
  b->runTagCommand(ArchiveBrowser::kDelete);
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Confirm Deletion|Are you sure you want to delete 'Local Note'?"}));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (2): Patch Note Shared"}));
}

// With the first tag first in the selection, its existing window is raised and no window opens for
// the second tag. With the order reversed, the second tag gets a window and the first keeps its
// own.
TEST_F(ArchiveBrowserTest, GetInfoRaisesAnExistingWindowAndOpensNoneAfterIt) {
  standardContents();
  ArchiveBrowser* b = open();
  Tag* first = FindTag(kText, FourCC("lnot"));
  Tag* second = FindTag(kText, FourCC("ptch"));
  TagInfoWindow* existing = new TagInfoWindow(first);
  selectTags(b, {entry(b, kText, "lnot"), entry(b, kText, "ptch")});
  Event ctrlI = Event::key('I', 1, kModCtrl | kModCtrlAlso);
  EXPECT_EQ(b->onKey(&ctrlI), 1);
  EXPECT_EQ(FindTagReference(second, kRefInfoWindow), nullptr);
  EXPECT_EQ(GetLayer(0)->firstChild(), existing) << "raised to the front";
  selectTags(b, {entry(b, kText, "ptch"), entry(b, kText, "lnot")});
  b->runTagCommand(ArchiveBrowser::kGetInfo);
  EXPECT_NE(FindTagReference(second, kRefInfoWindow), nullptr);
  EXPECT_EQ(FindTagReference(first, kRefInfoWindow), static_cast<void*>(existing));
}

// Applying the rename keeps the tag and its id. The tree re-sorts the row at once, and the window
// title follows, with nothing left unsaved at close.
TEST_F(ArchiveBrowserTest, ARenameInTheInfoWindowIsShownAtOnceEverywhere) {
  standardContents();
  ArchiveBrowser* b = open();
  Tag* tag = FindTag(kText, FourCC("lnot"));
  TagInfoWindow* w = new TagInfoWindow(tag);
  w->nameField()->setContents("Renamed Note");
  ASSERT_TRUE(w->apply());
  EXPECT_EQ(w->tag(), tag) << "the id is kept, so is the tag";
  TagHeader header;
  GetTagHeader(tag, &header);
  EXPECT_STREQ(header.name, "Renamed Note");
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Patch Note Renamed Note Shared"}));
  EXPECT_STREQ(w->getText(), "Tag Info: Renamed Note");
  EXPECT_EQ(w->requestClose(CloseReason::ByUser), 1);
  EXPECT_TRUE(takeBoxes().empty()) << "nothing left to save";
}

// Tags that arrive in a hidden group add no row, and removed files remove their rows. Events with
// a null tag change nothing.
TEST_F(ArchiveBrowserTest, ListenerAddsAndRemovesRowsAsTagsComeAndGo) {
  standardContents();
  ArchiveBrowser* b = open();
  writeLocal(GroupFolderName(kText), "Arrived", kText, FourCC("arrv"), "new");
  writeLocal(GroupFolderName(kSound), "Hidden Sound", kSound, FourCC("hsnd"), "new");
  PollLocalFolder(1);
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (4): Arrived Local Note Patch Note Shared"}));
  fs::remove(textFolder() + "Arrived");
  fs::remove(textFolder() + "Local Note");
  PollLocalFolder(1);
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (2): Patch Note Shared"}));
  b->onCodexEvent(nullptr, nullptr, TagAdded);  // a missing tag does nothing
  b->onCodexEvent(nullptr, nullptr, TagRemoved);
  EXPECT_EQ(tree(b).size(), 1u);
}

// A newly loaded archive is listed inactive. The archive menu's argument selects the list (0
// inactive, 1 active); with the "combined" row selected in the active list, deactivation and
// disassembly are off. Activating appends the archive to the stored set. Deactivating moves the
// patch to the inactive list, and the selection falls back to "combined". The default working set
// stores "patch.arc;" again.
TEST_F(ArchiveBrowserTest, ANewArchiveIsListedInactiveAndJoinsThroughActivateSelection) {
  standardContents();
  ArchiveBrowser* b = open();
  Archive* extra = loadArchive("extra.arc", kArchivePlugin, {Entry(kText, "xtra", "Extra Note", "e")});
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"extra.arc", "plugin.arc"}));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Patch Note Shared"}));

  b->inactiveList()->selectItem(rowOf(b->inactiveList(), "extra.arc"), 0);
  auto look = [](Menu* m) {
    std::vector<std::string> out;
    for (MenuItem* e = m->firstEntry(); e; e = e->nextEntry())
      out.push_back(std::string(e->getText()) + (e->isEnabled() ? "" : " (off)"));
    m->close();
    return out;
  };
  EXPECT_EQ(look(b->buildArchiveMenu(0)), (std::vector<std::string>{"Default Working Set", "Activate Selection",
                                                                  "Disassemble Archive", "Disassemble To Local"}));
  b->activeList()->selectItem(rowOf(b->activeList(), "combined"), 0);
  EXPECT_EQ(look(b->buildArchiveMenu(1)),
            (std::vector<std::string>{"Default Working Set", "Deactivate Selection (off)",
                                      "Disassemble Archive (off)", "Disassemble To Local (off)"}));
  b->runArchiveCommand(ArchiveBrowser::kActivate, 0);
  EXPECT_TRUE(ArchiveIsEnabled(extra));
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"plugin.arc"}));
  EXPECT_EQ(workingSetPref(), "patch.arc;extra.arc;");
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (4): Extra Note Local Note Patch Note Shared"}));

  b->activeList()->selectItem(rowOf(b->activeList(), "patch.arc"), 0);
  b->runArchiveCommand(ArchiveBrowser::kDeactivate, 1);
  EXPECT_FALSE(ArchiveIsEnabled(patch));
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"patch.arc", "plugin.arc"}));
  EXPECT_EQ(workingSetPref(), "extra.arc;");
  ASSERT_EQ(b->activeList()->selection().size(), 1u);
  EXPECT_STREQ(b->activeList()->selection()[0]->text, "combined");
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Extra Note Local Note Shared"}));

  b->runArchiveCommand(ArchiveBrowser::kDefaultWorkingSet, 1);
  EXPECT_EQ(workingSetPref(), "patch.arc;");
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"extra.arc", "plugin.arc"}));
}

// Right after the command the extracted file is local and active, with no poll in between.
TEST_F(ArchiveBrowserTest, DisassembleToLocalRescansSoTheExtractedTagsTurnOrange) {
  standardContents();
  SetGameFolder(game);
  ArchiveBrowser* b = open();
  EXPECT_EQ(entry(b, kText, "ptch")->row->textColor, kItemTextWhite);
  b->activeList()->selectItem(rowOf(b->activeList(), "patch.arc"), 0);
  b->runArchiveCommand(ArchiveBrowser::kDisassembleToLocal, 1);
  EXPECT_TRUE(fs::exists(textFolder() + "Patch Note"));
  EXPECT_EQ(entry(b, kText, "ptch")->row->textColor, ArchiveBrowser::kLocalTagColor)
      << "the rescan registered the extracted file at once";
  EXPECT_STREQ(entry(b, kText, "ptch")->location, "local folder");
}

// The scripted chooser first answers "" (cancel), which extracts nothing, then the output folder.
// Extracting outside the local folder registers no tag.
TEST_F(ArchiveBrowserTest, DisassembleArchiveExtractsIntoTheChosenFolderOnlyWhenConfirmed) {
  standardContents();
  ArchiveBrowser* b = open();
  b->inactiveList()->selectItem(rowOf(b->inactiveList(), "plugin.arc"), 0);
  const std::string out = game + "extracted/";
  fs::create_directories(out);
  ScriptedFolderChooser chooser({"", out});
  b->runArchiveCommand(ArchiveBrowser::kDisassemble, 0);
  EXPECT_FALSE(fs::exists(out + GroupFolderName(kText))) << "cancelled: nothing extracted";
  b->runArchiveCommand(ArchiveBrowser::kDisassemble, 0);
  EXPECT_TRUE(fs::exists(out + GroupFolderName(kText) + "/Plugin Note"));
  EXPECT_EQ(FindTag(kText, FourCC("plug")), nullptr) << "nothing registered outside the local folder";
  // The program's chooser of any file: its remembered folder, this title.
  ASSERT_EQ(chooser.requests().size(), 2u);
  for (const ScriptedFolderChooser::Request& r : chooser.requests()) {
    EXPECT_EQ(r.title, "Choose Destination Folder");
    EXPECT_EQ(r.kind, kFileKindAny);
    EXPECT_EQ(r.start, "") << "the chooser starts at the remembered folder";
  }
}

// Both disassembly commands say in a box which file could not be written
// and why; one that writes everything shows nothing.
TEST_F(ArchiveBrowserTest, DisassemblyThatCannotWriteAnEntrySaysWhichFileAndWhy) {
  standardContents();
  const std::string out = game + "extracted/";
  fs::create_directories(out);
  ASSERT_TRUE(fixture::WriteFile(out + GroupFolderName(kText), fixture::Text("a file where the group folder goes")));
  fs::create_directories(textFolder() + "Patch Note");
  ScriptedFolderChooser chooser({out, game + "clear/"});
  SetGameFolder(game);
  ArchiveBrowser* b = open();
  const struct {
    const char* what;
    int command;
    bool fromActive;
    const char* archive;
    std::vector<std::string> boxes;
  } cases[] = {
      {"into a chosen folder", ArchiveBrowser::kDisassemble, false, "plugin.arc",
       {"Error|The archive 'plugin.arc' could not be disassembled completely.\n'" + out + GroupFolderName(kText) +
        "/Plugin Note': " + std::strerror(ENOTDIR)}},
      {"into the local folder", ArchiveBrowser::kDisassembleToLocal, true, "patch.arc",
       {"Error|The archive 'patch.arc' could not be disassembled completely.\n'" + textFolder() +
        "Patch Note': it is not a regular file"}},
      {"everything written", ArchiveBrowser::kDisassemble, false, "plugin.arc", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow* list = c.fromActive ? b->activeList() : b->inactiveList();
    list->selectItem(rowOf(list, c.archive), 0);
    boxes.clear();
    b->runArchiveCommand(c.command, c.fromActive ? 1 : 0);
    EXPECT_EQ(boxes, c.boxes);
  }
  EXPECT_TRUE(fs::exists(game + "clear/" + GroupFolderName(kText) + "/Plugin Note"));
}

// Unloading the archives removes their rows, including the selected ones, and the active list's
// selection falls back to "combined". Activating with nothing selected does nothing. The default
// working set is empty because no patch archive is left.
TEST_F(ArchiveBrowserTest, AnUnloadedArchiveLeavesNoRowPointingAtIt) {
  standardContents();
  ArchiveBrowser* b = open();
  b->inactiveList()->selectItem(rowOf(b->inactiveList(), "plugin.arc"), 0);
  b->activeList()->selectItem(rowOf(b->activeList(), "patch.arc"), 0);
  ASSERT_TRUE(UnloadArchive(plugin));
  ASSERT_TRUE(UnloadArchive(patch));
  EXPECT_TRUE(rows(b->inactiveList()).empty());
  EXPECT_EQ(rows(b->activeList()), (std::vector<std::string>{"combined", "foundation", "local"}));
  ASSERT_EQ(b->activeList()->selection().size(), 1u);
  EXPECT_STREQ(b->activeList()->selection()[0]->text, "combined");
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (2): Local Note Shared"}));
  b->runArchiveCommand(ArchiveBrowser::kActivate, 0);  // nothing selected any more: nothing happens
  b->runArchiveCommand(ArchiveBrowser::kDefaultWorkingSet, 1);
  EXPECT_EQ(workingSetPref(), "");
}

// The enabled plugin.vdat's copy of "ptch" is active at first, with the 24-byte body. Rebuilding
// plugin.vdat loads the new archive disabled, so the patch copy (the 1-byte "p") is active again
// and the old archive's "only" tag loses its row. Unloading the patch leaves "ptch" with no
// source, and "Shared" falls back to its local copy.
TEST_F(ArchiveBrowserTest, RowsShowTheActiveSourceAfterAnArchiveIsRebuiltOverItself) {
  SetGameFolder(game);
  standardContents();
  fs::create_directories(game + "plugins");
  fixture::ArchiveFields fields;
  fields.type = kArchivePlugin;
  fields.name = "plugin.vdat";
  const std::string path = game + "plugins/plugin.vdat";
  ASSERT_TRUE(fixture::WriteFile(path, fixture::CurrentArchive(fields, {}, {Entry(kText, "ptch", "Patch Note", "the plugin's longer body"),
                                                                            Entry(kText, "only", "Only", "o")})));
  ASSERT_NE(LoadArchive(path.c_str()), nullptr);
  ArchiveBrowser* b = open();
  b->inactiveList()->selectItem(rowOf(b->inactiveList(), "plugin.vdat"), 0);
  b->runArchiveCommand(ArchiveBrowser::kActivate, 0);
  b->activeList()->selectItem(rowOf(b->activeList(), "combined"), 0);
  ASSERT_NE(entry(b, kText, "ptch"), nullptr);
  EXPECT_STREQ(entry(b, kText, "ptch")->location, "plugin.vdat");
  EXPECT_EQ(entry(b, kText, "ptch")->header.size, 24u);

  // Build Generic Archive over the enabled archive from the local tags: the
  // new one is loaded disabled, so the patch's copy is active again.
  std::vector<Tag*> tags;
  ListLocalTags(&tags);
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "plugin.vdat", "", 1, 0));
  EXPECT_EQ(rows(b->inactiveList()), (std::vector<std::string>{"plugin.arc", "plugin.vdat"}));
  TagTreeEntry* patchNote = entry(b, kText, "ptch");
  ASSERT_NE(patchNote, nullptr);
  EXPECT_STREQ(patchNote->location, "patch.arc");
  EXPECT_EQ(patchNote->header.size, 1u);
  EXPECT_EQ(b->tagTree()->formatCell(patchNote->row, 7), "1");
  EXPECT_EQ(entry(b, kText, "only"), nullptr) << "a tag of the old archive alone is gone";
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (3): Local Note Patch Note Shared"}));
  // Unloading the patch leaves the tag no source: its row goes.
  ASSERT_TRUE(UnloadArchive(patch));
  EXPECT_EQ(entry(b, kText, "ptch"), nullptr);
  EXPECT_EQ(entry(b, kText, "shar")->row->textColor, ArchiveBrowser::kLocalTagColor);
}

// A reload that adds many rows to an expanded group sorts the group once at
// its end: the rows, their order and the selection are those a full
// rebuild of the tree gives.
TEST_F(ArchiveBrowserTest, AReloadAddingManyRowsToAnExpandedGroupKeepsRowsOrderAndSelection) {
  standardContents();
  ArchiveBrowser* b = open();
  ListItem* group = b->findGroup(kText)->row;
  b->tagTree()->expandItem(group);
  b->tagTree()->selectItem(entry(b, kText, "ptch")->row, 0);
  for (int i = 0; i < 40; ++i) {
    // 17 and 40 share no factor, so n takes each value 0 to 39 once, out of order: 0, 17, 34, 11
    // and so on.
    const int n = (i * 17) % 40;  // out of order
    char name[16], id[5];
    std::snprintf(name, sizeof name, "Entry %02d", n);
    std::snprintf(id, sizeof id, "e%03d", n);
    fixture::WriteLocalTag(textFolder(), name, kText, FourCC(id), "body");
  }
  PollLocalFolder(1);  // Tools > Reload Local Folder
  EXPECT_TRUE(group->isExpanded());
  EXPECT_STREQ(group->text, "Text (43)");
  std::vector<std::string> names;
  for (ListItem* r = group->firstChild; r; r = r->next) names.push_back(b->tagTree()->formatCell(r, 3));
  std::vector<std::string> expect;
  for (int n = 0; n < 40; ++n) expect.push_back("Entry " + std::string(n < 10 ? "0" : "") + std::to_string(n));
  expect.insert(expect.end(), {"Local Note", "Patch Note", "Shared"});
  EXPECT_EQ(names, expect);
  const std::vector<std::string> afterReload = tree(b);
  b->rebuildTagTree();
  EXPECT_EQ(tree(b), afterReload) << "as a full rebuild sorts";
  ASSERT_EQ(b->tagTree()->selection().size(), 1u);
  EXPECT_EQ(b->tagTree()->selection()[0], entry(b, kText, "ptch")->row);
}

// The existing archive is loaded, enabled and listed last among the active rows. The path that
// does not exist adds nothing.
TEST_F(ArchiveBrowserTest, AddArchivesLoadsAndEnablesTheGivenPaths) {
  standardContents();
  ArchiveBrowser* b = open();
  fixture::ArchiveFields a;
  a.type = kArchivePlugin;
  a.name = "added.arc";
  ASSERT_TRUE(fixture::WriteFile(game + "added.arc", fixture::CurrentArchive(a, {}, {Entry(kText, "addd", "Added", "a")})));
  StringArray paths;
  paths.append(game + "added.arc");
  paths.append(game + "does-not-exist.arc");
  AddArchives(paths);
  EXPECT_EQ(rows(b->activeList()), (std::vector<std::string>{"combined", "foundation", "local", "patch.arc", "added.arc"}));
  EXPECT_EQ(tree(b), (std::vector<std::string>{"Text (4): Added Local Note Patch Note Shared"}));
}

// A second open returns the same window and undoes the collapse. The client area is at least 448
// wide and 512 high, and there is no close box. Closing clears the instance, and the deferred
// deletion is flushed.
TEST_F(ArchiveBrowserTest, OpenArchiveBrowserKeepsOneWindowAndClosingForgetsIt) {
  ArchiveBrowser* b = open();
  EXPECT_EQ(open(), b);
  b->collapse(StateChange::Set);
  OpenArchiveBrowser();
  EXPECT_EQ(b->state(), kStateNormal);
  // The minimum frame is the base plus 448 x 256.
  EXPECT_GE(b->clientWidth(), 448);
  EXPECT_EQ(b->clientHeight(), 512);
  EXPECT_EQ(b->titleBoxRect(0).right, 0) << "no close box";
  CloseArchiveBrowser();
  EXPECT_EQ(ArchiveBrowser::instance(), nullptr);
  FlushDeferredDeletions();
}

// Closing stores the placement; the next browser comes back there, moved
// onto the screen when it would stick out, and a bad placement leaves the
// built-in size and centring.
TEST_F(ArchiveBrowserTest, ThePlacementIsSavedOnCloseAndRestoredWhenBuilt) {
  // The placement is stored as the state followed by left, top, right and bottom. setBounds(100,
  // 80, 640, 600) gives right 100+640=740 and bottom 80+600=680. An off-screen 640x600 frame at
  // 900,700 is moved to end at the 1024x768 screen's corner: 384, 168, 1024, 768. A placement of
  // only three numbers is ignored, so the built-in height and horizontal centring apply.
  ResizeScreen(1024, 768);
  ArchiveBrowser* b = open();
  b->setBounds(100, 80, 640, 600);
  CloseArchiveBrowser();
  FlushDeferredDeletions();
  std::string stored;
  ASSERT_TRUE(GetPrefString("ArchiveBrowserPlacement", &stored));
  EXPECT_EQ(stored, "0 100 80 740 680");

  b = open();
  EXPECT_EQ(b->rect(), (Rect{100, 80, 740, 680}));
  b->collapse(StateChange::Set);
  CloseArchiveBrowser();
  FlushDeferredDeletions();
  b = open();
  EXPECT_EQ(b->rect(), (Rect{100, 80, 740, 680})) << "opening uncollapses; the normal frame is kept";
  CloseArchiveBrowser();
  FlushDeferredDeletions();

  SetPrefString("ArchiveBrowserPlacement", "0 900 700 1540 1300");
  b = open();
  EXPECT_EQ(b->rect(), (Rect{384, 168, 1024, 768}));
  CloseArchiveBrowser();
  FlushDeferredDeletions();

  SetPrefString("ArchiveBrowserPlacement", "0 1 2");
  b = open();
  EXPECT_EQ(b->clientHeight(), 512);
  EXPECT_EQ(b->rect().left, (1024 - (b->rect().right - b->rect().left)) / 2) << "centred";
}

}  // namespace
