// The root menu: its entries and ids, the Window menu, closing all windows,
// the stored window size, the Codex commands, the new-tag commands and the
// collection builders' dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GameFolderFixture.h"
#include "app/RootMenu.h"
#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagGroup.h"
#include "collections/AutoCollectionDialog.h"
#include "collections/AutoUpResDialog.h"
#include "platform/KeyCode.h"
#include "tagedit/TagEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/MessageLogWindow.h"
#include "toolkit/ShellLoop.h"

using namespace tk;

namespace {

using Entry = std::pair<std::string, int>;

// Separators come out as ("-", -1), so entry positions can be compared; every other entry gives
// its text and user tag.
std::vector<Entry> EntriesOf(MenuItem* box) {
  std::vector<Entry> out;
  for (MenuItem* e = box->firstEntry(); e; e = e->nextEntry())
    out.push_back({e->isSeparator() ? "-" : e->getText(), e->isSeparator() ? -1 : e->userTag()});
  return out;
}

// A linear scan of every listed tag that reads each header and returns the first match on both
// group and name, or null if there is none.
Tag* FindNamed(uint32_t group, const char* name) {
  std::vector<Tag*> tags;
  ListTags(&tags, false);
  for (Tag* tag : tags) {
    TagHeader h;
    GetTagHeader(tag, &h);
    if (h.group == group && std::string(h.name) == name) return tag;
  }
  return nullptr;
}

class RootMenuTest : public GameFolderTest {
 protected:
  RootMenu* menu = nullptr;
  void SetUp() override {
    GameFolderTest::SetUp();
    // Taken after the game folder is set up by the base fixture.
    menu = GetRootMenu();
  }
  // The Window menu as its opening builds it.
  std::vector<Entry> openWindowMenu() {
    // Highlighting the Window entry (index 2) rebuilds its list; tests call this before reading
    // windowMenuTargets or running a window id.
    menu->onHighlight(menu->topItem(2));
    return EntriesOf(menu->topItem(2));
  }
};

TEST_F(RootMenuTest, TheBarHoldsEveryEntryWithItsIdInOrder) {
  EXPECT_STREQ(menu->getText(), "VarnRootMenu");
  EXPECT_STREQ(menu->className(), "Window");
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(menu->parent(), GetLayer(0));
  EXPECT_TRUE(menu->bar()->isMenuBar);
  EXPECT_TRUE(menu->bar()->isVisible());
  // Layer 0 begins exactly at the bar's frame height.
  EXPECT_EQ(GetLayer(0)->rect().top, menu->bar()->frameHeight()) << "the desktop starts below the bar";
  EXPECT_EQ(GetRootMenu(), menu) << "one root menu";

  EXPECT_EQ(EntriesOf(menu->bar()), (std::vector<Entry>{
                                        {"File", 0}, {"Tools", 0}, {"Window", 10300}, {"Debug", 0}, {"Help", 0}}));
  const std::vector<std::vector<Entry>> expected = {
      {{"Add Archives", 10001},
       {"New Collection", 10002},
       {"New Detail Texture From Image File", 13000},
       {"New Detail Texture From Clipboard", 13001},
       {"New Model From File", 10003},
       {"New Script", 10004},
       {"-", -1},
       {"Exit", 10000}},
      {{"Reload Local Folder", 10202},
       {"Reload Plugins Folder", 10203},
       {"Choose Vyrm Folder", 10204},
       {"Archive Browser", 10200},
       {"Log Viewer", 10201},
       {"-", -1},
       {"Build Dtex Add-on", 10205},
       {"Build Regular Add-on", 10206},
       {"Build Generic Archive", 10207},
       {"Recursive Image Conversion", 10208},
       {"Convert 3DMF to LWO", 10209},
       {"Build Standard Collection", 10210},
       {"Build High-Res Collection", 10211},
       {"Search Text Tags", 10213}},
      {{"Close All Windows", 10301}},
      {{"Window Spy", 11000}},
      {{"About Varn...", 12000}},
  };
  // Checks all five top items in order, and also that every entry in them is enabled.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(menu->topItem(i)->getText());
    EXPECT_EQ(EntriesOf(menu->topItem(i)), expected[size_t(i)]);
    for (MenuItem* e = menu->topItem(i)->firstEntry(); e; e = e->nextEntry()) EXPECT_TRUE(e->isEnabled());
  }
}

TEST_F(RootMenuTest, TheWindowMenuListsTheVisibleDesktopWindowsFrontToBackAndRaisesOne) {
  EXPECT_EQ(openWindowMenu(), (std::vector<Entry>{{"Close All Windows", 10301}})) << "no visible window";
  ProbeWindow* a = new ProbeWindow(kWinVisible, nullptr, "Alpha");
  ProbeWindow* hidden = new ProbeWindow(0, nullptr, "Hidden");
  ProbeWindow* c = new ProbeWindow(kWinVisible, nullptr, "Gamma");
  c->bringToFront();
  // Ids from 10302 follow front-to-back order: Gamma, brought to the front, gets 10302 and Alpha
  // 10303; the hidden window is left out.
  EXPECT_EQ(openWindowMenu(),
            (std::vector<Entry>{{"Close All Windows", 10301}, {"Gamma", 10302}, {"Alpha", 10303}}));
  EXPECT_EQ(menu->windowMenuTargets(), (std::vector<Window*>{c, a}));
  menu->runCommand(10303);
  EXPECT_EQ(GetLayer(0)->firstChild(), a) << "Alpha brought to the front";
  // A window closed since the menu opened is passed over, not touched.
  c->close();
  FlushDeferredDeletions();
  // 10302 now points at the deleted Gamma, and 10399 is beyond the list; neither may change the
  // front window.
  menu->runCommand(10302);
  menu->runCommand(10399);
  EXPECT_EQ(GetLayer(0)->firstChild(), a);
  // The menu is built afresh at every opening.
  EXPECT_EQ(openWindowMenu(), (std::vector<Entry>{{"Close All Windows", 10301}, {"Alpha", 10302}}));
  // The hidden window is closed by hand because it is never in the Window menu.
  hidden->close();
}

TEST_F(RootMenuTest, CloseAllWindowsStopsAtTheFirstWindowThatRefuses) {
  const uint32_t closable = kWinVisible | kWinCloseBox;
  ProbeWindow* last = new ProbeWindow(closable, nullptr, "Last");
  ProbeWindow* refusing = new ProbeWindow(closable, nullptr, "Refusing");
  refusing->refuseClose = 1;
  ProbeWindow* first = new ProbeWindow(closable, nullptr, "First");
  ProbeWindow* noBox = new ProbeWindow(kWinVisible, nullptr, "No Close Box");
  // The front-to-back order becomes No Close Box, First, Refusing, Last: the first has no close
  // box and is passed over, First closes, and Refusing stops the command before Last.
  for (ProbeWindow* w : {refusing, first, noBox}) w->bringToFront();
  openWindowMenu();
  TakeLog();
  menu->runCommand(kCmdCloseAllWindows);
  FlushDeferredDeletions();
  std::vector<std::string> names;
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling())
    if (w->isVisible()) names.push_back(w->getText());
  EXPECT_EQ(names, (std::vector<std::string>{"No Close Box", "Refusing", "Last"}));
  (void)last;
}

// The Log Viewer's close request only hides it: that counts as closed, and
// the command goes on to the windows behind it; one that stays on screen
// still stops it.
TEST_F(RootMenuTest, CloseAllWindowsGoesPastTheLogViewerWhichItHides) {
  const uint32_t closable = kWinVisible | kWinCloseBox;
  new ProbeWindow(closable, nullptr, "Last");
  ProbeWindow* refusing = new ProbeWindow(closable, nullptr, "Refusing");
  refusing->refuseClose = 1;
  new ProbeWindow(closable, nullptr, "Behind The Log");
  ShowLogWindow();
  MessageLogWindow* log = FindLogWindow();
  ASSERT_NE(log, nullptr);
  // The log window is in front, so it is the first window the command reaches.
  ASSERT_EQ(GetLayer(0)->firstChild(), log);
  openWindowMenu();
  menu->runCommand(kCmdCloseAllWindows);
  FlushDeferredDeletions();
  std::vector<std::string> names;
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling())
    if (w->isVisible()) names.push_back(w->getText());
  // "Behind The Log" was closed after the log was hidden, and Refusing stopped the command.
  EXPECT_EQ(names, (std::vector<std::string>{"Refusing", "Last"}));
  EXPECT_EQ(FindLogWindow(), log) << "hidden, not closed";
  EXPECT_FALSE(log->isVisible());
}

TEST_F(RootMenuTest, AScreenResizeIsStoredAsTheNextStartsWindowSize) {
  // The resize both stores the new size in the preferences and resizes the bar.
  ResizeScreen(900, 700);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(GetPrefInt("OsWindowSizeX", &w));
  ASSERT_TRUE(GetPrefInt("OsWindowSizeY", &h));
  EXPECT_EQ(w, 900);
  EXPECT_EQ(h, 700);
  const StartWindowSize next = ResolveStartWindowSize();
  EXPECT_EQ(next.width, 900);
  EXPECT_EQ(next.height, 700);
  EXPECT_EQ(menu->bar()->frameWidth(), 900) << "the bar follows the screen";
  // Puts the screen back to 800x600 after the test.
  ResizeScreen(800, 600);
}

TEST_F(RootMenuTest, ReloadPluginsFolderKeepsAnArchiveInUseAndLoadsItOnce) {
  InitCodex();
  const std::string addonPath = game + "plugins/addon.vdat";
  Archive* addon = FindLoadedArchive(addonPath.c_str());
  ASSERT_NE(addon, nullptr);
  Tag* tag = FindNamed(MakeFourCC("text"), "Addon Text");
  ASSERT_NE(tag, nullptr);
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  // The open editor on the add-on's tag is what keeps the add-on archive in use.
  ASSERT_TRUE(ArchiveInUse(addon));

  menu->runCommand(kCmdReloadPluginsFolder);
  EXPECT_EQ(FindLoadedArchive(addonPath.c_str()), addon) << "the archive in use stayed loaded";
  int loaded = 0;
  while (GetArchive(uint32_t(loaded))) ++loaded;
  EXPECT_EQ(loaded, 4) << "every archive loaded once";
  EXPECT_EQ(FindTagReference(tag, kRefEditor), editor) << "the editor keeps its tag";
  ASSERT_NE(ArchiveBrowser::instance(), nullptr);
  EXPECT_TRUE(ArchiveBrowser::instance()->isVisible());
  editor->close();
  FlushDeferredDeletions();
}

TEST_F(RootMenuTest, ChooseVyrmFolderIsRefusedWhileATagIsReferencedAndElseRebuildsTheCodex) {
  InitCodex();
  RecordBoxes();
  const std::string other = MakeDemoGame();
  // The scripted folder answers the chooser of the run that is not refused.
  AnswerDialogs({other});
  TagEdit* editor = OpenTagEditor(FindNamed(MakeFourCC("text"), "My Notes"));
  ASSERT_NE(editor, nullptr);

  menu->runCommand(kCmdChooseVyrmFolder);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: Please close all open tags first."}));
  EXPECT_EQ(GetGameFolder(), game);
  EXPECT_NE(FindNamed(MakeFourCC("text"), "My Notes"), nullptr);

  editor->close();
  FlushDeferredDeletions();
  boxes.clear();
  // The other folder's local tags replace this one's.
  ASSERT_EQ(std::remove((other + "local/text/My Notes").c_str()), 0);
  // Kept in order to check that the browser is a new object after the switch.
  ArchiveBrowser* before = ArchiveBrowser::instance();
  menu->runCommand(kCmdChooseVyrmFolder);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(OsLastFileDialogTitle(), "Select your Vyrm II folder");
  EXPECT_EQ(GetGameFolder(), other);
  EXPECT_EQ(FindNamed(MakeFourCC("text"), "My Notes"), nullptr) << "the index was rebuilt from the new folder";
  EXPECT_NE(FindLoadedArchive((other + "tags/foundation.vdat").c_str()), nullptr);
  EXPECT_EQ(FindLoadedArchive((game + "tags/foundation.vdat").c_str()), nullptr);
  ASSERT_NE(ArchiveBrowser::instance(), nullptr);
  EXPECT_NE(ArchiveBrowser::instance(), before) << "the browser was made anew";
}

// The editors of the desktop layer, front to back.
std::vector<TagEdit*> OpenEditors() {
  // Walks layer 0 front to back and keeps only the windows that are tag editors.
  std::vector<TagEdit*> out;
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling())
    if (TagEdit* e = dynamic_cast<TagEdit*>(w)) out.push_back(e);
  return out;
}

TEST_F(RootMenuTest, NewScriptAndNewCollectionAskForANameAndOpenANewEditorOfTheirGroup) {
  struct Case {
    int id;
    uint32_t group;
    const char* question;
    const char* name;
    const char* editorClass;
  };
  const Case cases[] = {
      {kCmdNewScript, MakeFourCC("scri"), "Enter Name for Script", "Fresh Script", "TextEdit"},
      {kCmdNewCollection, MakeFourCC(".256"), "Enter Name for Collection", "Fresh Collection", "X256Edit"},
  };
  InitCodex();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    boxes.clear();
    // Every box's title is recorded, and any prompt is filled with the case's name.
    SetMessageBoxAnswerHook([this, &c](const MessageBoxRequest& r) {
      boxes.push_back(r.title);
      if (r.prompt) *r.prompt = c.name;
      return 0;
    });
    menu->runCommand(c.id);
    EXPECT_EQ(boxes, (std::vector<std::string>{c.question}));
    const std::vector<TagEdit*> editors = OpenEditors();
    ASSERT_EQ(editors.size(), 1u);
    TagEdit* editor = editors[0];
    EXPECT_STREQ(editor->className(), c.editorClass);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_NE(editor->tag(), nullptr);
    EXPECT_EQ(editor->tag()->group, c.group);
    EXPECT_NE(std::string(editor->getText()).find(c.name), std::string::npos) << editor->getText();
    EXPECT_TRUE(editor->isDirty()) << "a new tag, not yet saved";
    // Dropped unsaved, so the next case starts with no editor.
    SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return 1; });
    ASSERT_TRUE(editor->tryClose(CloseReason::ByUser));
    FlushDeferredDeletions();
    ASSERT_TRUE(OpenEditors().empty());
  }
}

TEST_F(RootMenuTest, TheBuilderCommandsRunTheirDialogModallyAndEscapeEndsAndClosesIt) {
  struct Case {
    int id;
    const char* title;
    bool (*isItsDialog)(Window*);
  };
  const Case cases[] = {
      {kCmdBuildStandardCollection, "Build Standard Collection",
       [](Window* w) { return dynamic_cast<AutoCollectionDialog*>(w) != nullptr; }},
      {kCmdBuildHighResCollection, "Build High-Res Collection",
       [](Window* w) { return dynamic_cast<AutoUpResDialog*>(w) != nullptr; }},
  };
  InitCodex();
  RecordBoxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Window* shown = nullptr;
    // The first step of the dialog's own loop looks at it and presses Escape.
    script.push_back([&] {
      shown = TheWindowSystem().modalStack.back().window;
      ASSERT_NE(shown, nullptr) << "no modal loop runs";
      EXPECT_TRUE(c.isItsDialog(shown));
      EXPECT_STREQ(shown->getText(), c.title);
      EXPECT_TRUE(shown->isVisible());
      EXPECT_EQ(shown->parent(), GetLayer(1)) << "a floating window";
      EXPECT_EQ(GetLayer(1)->firstChild(), shown) << "in front";
      // Both the press and the release of Escape are sent.
      key(kKeyEscape, 1);
      key(kKeyEscape, 0);
    });
    pumpCalls = 0;
    menu->runCommand(c.id);
    EXPECT_NE(shown, nullptr) << "the command ran no modal loop";
    EXPECT_TRUE(script.empty());
    EXPECT_LT(pumpCalls, pumpCap) << "Escape did not end the dialog's loop";
    // Size 1 means the dialog's entry has been popped and only the base entry remains.
    EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u) << "only the sentinel is left";
    FlushDeferredDeletions();
    for (Window* w = GetLayer(1)->firstChild(); w; w = w->nextSibling())
      EXPECT_FALSE(c.isItsDialog(w)) << "the dialog was closed";
    EXPECT_TRUE(OpenEditors().empty());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
  }
}

TEST_F(RootMenuTest, IdsWithoutACommandAndAnActivationWithoutAnItemDoNothing) {
  RecordBoxes();
  auto windows = [] {
    std::vector<Window*> out;
    for (int layer : {0, 1})
      for (Window* w = GetLayer(layer)->firstChild(); w; w = w->nextSibling()) out.push_back(w);
    return out;
  };
  const std::vector<Window*> before = windows();
  // 10212 lies in the gap between 10211 and 10213, 10300 is the Window menu's own id, and 10400
  // and 99999 lie beyond the window ids; none may open, close or ask anything.
  for (int id : {0, 10212, 10300, 10400, 99999}) menu->runCommand(id);
  menu->onCommand(nullptr);
  EXPECT_EQ(windows(), before);
  EXPECT_TRUE(boxes.empty());
  // Zero pump calls shows that no modal loop ran.
  EXPECT_EQ(pumpCalls, 0) << "no loop ran";
}

TEST_F(RootMenuTest, LogViewerShowsTheLogWindowWithItsChannels) {
  InstallMessageLogSink();
  LogToChannel(kLogInfo, "Codex", "quiet line\n");
  ASSERT_NE(FindLogWindow(), nullptr);
  // An information-level line creates the log window but does not show it.
  EXPECT_FALSE(FindLogWindow()->isVisible()) << "information does not show the window";
  menu->runCommand(kCmdLogViewer);
  EXPECT_TRUE(FindLogWindow()->isVisible());
  EXPECT_EQ(GetLayer(0)->firstChild(), FindLogWindow());
  std::string text;
  // Only the logged text appears in the shown pane.
  FindLogWindow()->shownPane()->getContents(&text);
  EXPECT_EQ(text, "quiet line\n");
}

// The "Save?" box that quitting or Close All Windows asks of a changed
// editor takes the keyboard at its first button, also when the editor is not
// the front window: the clean window in front of it (the Window Spy opened
// after it, or the browser raised from the Window menu) is closed first and
// goes while the box is up. Return, Space and Tab answer it.
TEST_F(RootMenuTest, TheSaveQuestionOfQuitAndCloseAllAnswersTheKeyboard) {
  enum Front { kSpy, kBrowser };
  struct Case {
    const char* what;
    bool quit;    // the quit request, else Close All Windows
    Front front;  // the clean window in front of the editor
    std::vector<int> keys;
    bool editorClosed;
    bool saved;
  };
  // The keys step through the box's buttons from Save: Return or Space on Save saves, Tab then
  // Space answers the second button (discard), and Tab Tab Return reaches the third (Cancel).
  const Case cases[] = {
      {"quit, spy in front, Return saves", true, kSpy, {kKeyEnter}, true, true},
      {"quit, browser raised, Tab and Space discard", true, kBrowser, {kKeyTab, kKeySpace}, true, false},
      {"close all, spy in front, Space saves", false, kSpy, {kKeySpace}, true, true},
      {"close all, spy in front, Tab Tab Return cancels", false, kSpy, {kKeyTab, kKeyTab, kKeyEnter}, false, false},
  };
  // Whether a file of that name was written anywhere in the game folder.
  auto written = [this](const std::string& name) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(game))
      if (e.path().filename() == name) return true;
    return false;
  };
  InitCodex();
  // Makes a quit request ask for confirmation before closing windows.
  SetQuitConfirmation(AskQuit);
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheWindowSystem().running = true;
    // Fetched again for each case, because quitting closes the root menu as well.
    menu = GetRootMenu();
    // A numbered name lets written() see only the file from this case.
    const std::string name = "Changed Script " + std::to_string(++made);
    SetMessageBoxAnswerHook([&name](const MessageBoxRequest& r) {
      if (r.prompt) *r.prompt = name;
      return 0;
    });
    menu->runCommand(kCmdNewScript);
    SetMessageBoxAnswerHook(nullptr);  // the boxes from here on are shown
    ASSERT_EQ(OpenEditors().size(), 1u);
    TagEdit* editor = OpenEditors()[0];
    ASSERT_TRUE(editor->isDirty());
    editor->setFocus();
    if (c.front == kSpy) {
      menu->runCommand(kCmdWindowSpy);
    } else {
      menu->runCommand(kCmdArchiveBrowser);
      editor->bringToFront();
      editor->setFocus();
      openWindowMenu();
      const std::vector<Window*>& targets = menu->windowMenuTargets();
      // The browser is the first Window menu target that is not the editor.
      const auto browser = std::find_if(targets.begin(), targets.end(), [editor](Window* w) { return w != editor; });
      ASSERT_NE(browser, targets.end());
      // The id of a Window menu target is kCmdFirstWindow plus its index.
      menu->runCommand(kCmdFirstWindow + int(browser - targets.begin()));
    }
    ASSERT_NE(GetLayer(0)->firstChild(), editor) << "another window in front";
    // A single step settles the window order before the close is started.
    step();
    // The box settles for a step, then the keys are typed.
    std::string focused = "none";
    script.clear();
    pumpCalls = 0;
    // In the quit cases the first pump step presses Enter on the quit confirmation.
    if (c.quit) script.push_back([this] { tap(kKeyEnter); });  // "Quit"
    // An empty step lets the Save box settle before the focus is read.
    script.push_back([] {});
    script.push_back([&] {
      // Records the focused window's text, or its class name when it has no text.
      if (Window* f = TheWindowSystem().focus) focused = f->getText() ? f->getText() : f->className();
      for (int k : c.keys) tap(k);
    });
    if (c.quit) {
      PostQuitEvent();
      step();
    } else {
      openWindowMenu();
      menu->runCommand(kCmdCloseAllWindows);
    }
    FlushDeferredDeletions();
    EXPECT_EQ(focused, "Save");
    EXPECT_EQ(OpenEditors().empty(), c.editorClosed);
    EXPECT_EQ(written(name), c.saved);
    EXPECT_LT(pumpCalls, 20) << "answered by the keys, not ended by the pump";
    // Quitting closed every window, the root menu too; Cancel left some.
    for (TagEdit* e : OpenEditors()) e->setDirty(false);
    CloseArchiveBrowser();
    for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling())
      if (w != GetRootMenu()) w->close();
    FlushDeferredDeletions();
  }
  script.clear();
  // Restores the default of quitting without confirmation.
  SetQuitConfirmation(nullptr);
}

}  // namespace
