// The shell's decisions that need no window: the start window size, the
// splash preference, the fade curve, and loading the tag database from a
// game folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "GameFolderFixture.h"
#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "../tagdata/SoundFixture.h"
#include "app/Shell.h"
#include "app/VarnSplashScreen.h"
#include "codex/Archive.h"
#include "codexui/ArchiveBrowser.h"
#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagGroup.h"
#include "codexui/TagTreeEntry.h"
#include "core/FileSystem.h"
#include "core/GameFolder.h"
#include "core/Prefs.h"
#include "app/CollectionSequenceDecoder.h"
#include "platform/NativeDialogs.h"
#include "tagedit/SequenceNameCache.h"
#include "tagedit/SoundEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "tagedit/TagEdit.h"
#include "tagedit/TextEdit.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/ListWindow.h"
#include "toolkit/WindowSystem.h"

namespace {

struct SizeCase {
  const char* name;
  int x, y;         // -1: not stored
  bool yAsString;   // OsWindowSizeY stored as a String
  int width, height;
};

TEST(StartWindowSize, StoredSizesAreUsedOnlyWhenBothAreIntegersAndAreClamped) {
  const SizeCase cases[] = {
      {"nothing stored", -1, -1, false, 1024, 768},
      {"only X", 1600, -1, false, 1024, 768},
      {"only Y", -1, 900, false, 1024, 768},
      {"Y not an integer", 1600, 900, true, 1024, 768},
      {"in range", 1600, 900, false, 1600, 900},
      {"too small", 100, 100, false, 640, 480},
      {"too large", 20000, 20000, false, 16384, 16384},
      {"edges", 640, 480, false, 640, 480},
  };
  for (const SizeCase& c : cases) {
    GlobalPrefStore().clear();
    if (c.x >= 0) SetPrefInt("OsWindowSizeX", c.x);
    if (c.y >= 0) {
      if (c.yAsString) SetPrefString("OsWindowSizeY", "900");
      else SetPrefInt("OsWindowSizeY", c.y);
    }
    const StartWindowSize s = ResolveStartWindowSize();
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
  }
  GlobalPrefStore().clear();
}

TEST(StartWindowSize, IsCutToTheWorkArea) {
  struct Case {
    const char* name;
    StartWindowSize size;
    int areaWidth, areaHeight;
    int width, height;
  } const cases[] = {
      {"fits", {1024, 768}, 1280, 1024, 1024, 768},
      {"larger than the screen", {16384, 16384}, 1280, 1000, 1280, 1000},
      {"only too wide", {2000, 700}, 1280, 1000, 1280, 700},
      {"no work area known", {16384, 16384}, 0, 0, 16384, 16384},
  };
  for (const Case& c : cases) {
    const StartWindowSize s = FitToWorkArea(c.size, c.areaWidth, c.areaHeight);
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
  }
}

TEST(StartWindowSize, DefaultsAreStoredBeforeTheFileIsRead) {
  GlobalPrefStore().clear();
  SetPreferenceDefaults();
  std::string path;
  int32_t splash = 0, vsync = 0, fullscreen = -1;
  EXPECT_TRUE(GetPrefString("VyrmPath", &path));
  EXPECT_EQ(path, ".");
  EXPECT_TRUE(GetPrefInt("ShowSplash", &splash));
  EXPECT_EQ(splash, 1);
  EXPECT_TRUE(GetPrefInt("UseVSync", &vsync));
  EXPECT_EQ(vsync, 1);
  EXPECT_TRUE(GetPrefInt("UseFullscreen", &fullscreen));
  EXPECT_EQ(fullscreen, 0);
  // No window size is stored by default.
  int32_t w = 0;
  EXPECT_FALSE(GetPrefInt("OsWindowSizeX", &w));
  GlobalPrefStore().clear();
}

TEST(SplashPreference, OneShowsOnceTwoAlwaysZeroNever) {
  struct Case {
    const char* name;
    int value;  // -100: a String is stored instead
    bool shown;
    int storeAfter;
  };
  const Case cases[] = {
      {"once", 1, true, 0}, {"always", 2, true, -1}, {"always (5)", 5, true, -1},
      {"never", 0, false, -1}, {"negative", -3, false, -1}, {"not an integer", -100, false, -1},
  };
  for (const Case& c : cases) {
    GlobalPrefStore().clear();
    if (c.value == -100) SetPrefString("ShowSplash", "1");
    else SetPrefInt("ShowSplash", c.value);
    int storeAfter = 99;
    EXPECT_EQ(SplashWanted(&storeAfter), c.shown) << c.name;
    EXPECT_EQ(storeAfter, c.storeAfter) << c.name;
  }
  GlobalPrefStore().clear();
  int storeAfter = 99;
  EXPECT_FALSE(SplashWanted(&storeAfter)) << "missing key";
}

TEST(SplashFade, EasesOutFrom255To0) {
  EXPECT_EQ(SplashFadeAlpha(0.0f), 255);
  EXPECT_EQ(SplashFadeAlpha(0.5f), 127);
  EXPECT_EQ(SplashFadeAlpha(1.0f), 0);
  // (1 - (3 - 0.5) * 0.0625) * 255 = 215.15...
  EXPECT_EQ(SplashFadeAlpha(0.25f), 215);
  EXPECT_EQ(SplashFadeAlpha(-2.0f), 255) << "clamped below";
  EXPECT_EQ(SplashFadeAlpha(7.0f), 0) << "clamped above";
  int previous = 256;
  for (int i = 0; i <= 100; ++i) {
    const int a = SplashFadeAlpha(i / 100.0f);
    EXPECT_LE(a, previous) << i;
    previous = a;
  }
}

// ---- the tag database from a game folder ------------------------------------------------

// The game folder is loaded as at start-up.
class GameFolderLoad : public GameFolderTest {
 protected:
  // The last local tag of the group, or null.
  static Tag* LocalTagOfGroup(uint32_t group) {
    Tag* found = nullptr;
    std::vector<Tag*> local;
    ListLocalTags(&local);
    for (Tag* tag : local)
      if (tag->group == group) found = tag;
    return found;
  }
};

TEST_F(GameFolderLoad, LoadsEveryArchiveOfTagsAndPluginsSkipsOtherFilesAndSubFolders) {
  // A file that is no archive sorts first and must not stop the walk.
  Write(game + "tags/aaa-not-an-archive.txt", "hello");
  // Archives in a sub-folder are not loaded: the walk does not descend.
  ASSERT_EQ(std::system(("mkdir -p '" + game + "tags/old' && cp '" + game + "tags/patch.vdat' '" + game +
                         "tags/old/patch-copy.vdat'")
                            .c_str()),
            0);
  LoadGameFolderArchives();
  for (const char* f : {"tags/patch.vdat", "tags/foundation.vdat", "plugins/addon.vdat", "plugins/plugin.vdat"}) {
    EXPECT_NE(FindLoadedArchive((game + f).c_str()), nullptr) << f;
  }
  EXPECT_EQ(FindLoadedArchive((game + "tags/aaa-not-an-archive.txt").c_str()), nullptr);
  EXPECT_EQ(FindLoadedArchive((game + "tags/old/patch-copy.vdat").c_str()), nullptr);
  EXPECT_EQ(GetArchive(4), nullptr) << "exactly four archives";
}

TEST_F(GameFolderLoad, InitCodexLoadsArchivesAndLocalTagsAndCanRunAgain) {
  InitCodex();
  std::vector<Tag*> local;
  ListLocalTags(&local);
  EXPECT_EQ(local.size(), 4u) << "the four local tag files";
  std::vector<Archive*> enabled;
  ListEnabledArchives(&enabled);
  // The default working set: Patch, Foundation and AddOn archives.
  std::vector<std::string> names;
  for (Archive* a : enabled) names.push_back(ArchiveFileName(a));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"addon.vdat", "foundation.vdat", "patch.vdat"}));
  std::vector<Tag*> visible;
  ListTags(&visible, false);
  const size_t count = visible.size();
  EXPECT_GT(count, local.size());

  // A second run (as after choosing the game folder again) gives the same index.
  InitCodex();
  visible.clear();
  ListTags(&visible, false);
  EXPECT_EQ(visible.size(), count);

  // Another game folder replaces the first one entirely.
  const std::string empty = game + "empty/";
  ASSERT_EQ(std::system(("mkdir -p '" + empty + "tags' '" + empty + "local'").c_str()), 0);
  SetGameFolder(empty);
  InitCodex();
  visible.clear();
  ListTags(&visible, false);
  EXPECT_TRUE(visible.empty());
  EXPECT_EQ(GetArchive(0), nullptr);
}

TEST_F(GameFolderLoad, TheArchiveBrowserIsMadeAnewOnEveryLoadAndOpen) {
  InitCodex();
  ArchiveBrowser* first = ArchiveBrowser::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->parent(), GetLayer(0)) << "a top-level window";
  // It follows the database: the demo's local tags are in its tree.
  std::vector<Tag*> local;
  ListLocalTags(&local);
  ASSERT_FALSE(local.empty());
  for (Tag* tag : local) EXPECT_NE(first->findEntry(tag->group, tag->tagId), nullptr);
  // Loading the game folder again replaces the browser.
  InitCodex();
  ASSERT_NE(ArchiveBrowser::instance(), nullptr);
  EXPECT_NE(ArchiveBrowser::instance(), first);
  FlushDeferredDeletions();
  int browsers = 0;
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling())
    if (std::string(w->className()) == "ArchiveBrowser") ++browsers;
  EXPECT_EQ(browsers, 1);
}

TEST_F(GameFolderLoad, ATagOpenedFromTheBrowserOpensInItsEditor) {
  InitCodex();
  ArchiveBrowser* browser = ArchiveBrowser::instance();
  ASSERT_NE(browser, nullptr);
  Tag* text = LocalTagOfGroup(MakeFourCC("text"));
  ASSERT_NE(text, nullptr) << "the demo has a local text tag";
  TagTreeEntry* entry = browser->findEntry(text->group, text->tagId);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(FindTagReference(text, kRefEditor), nullptr);
  browser->tagTree()->selectItem(entry->row, 0);
  browser->runTagCommand(ArchiveBrowser::kOpen);
  auto* editor = static_cast<TagEdit*>(FindTagReference(text, kRefEditor));
  ASSERT_NE(editor, nullptr) << "the browser's open command reached the editor registry";
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->parent(), GetLayer(0));
  // Opening it again raises the same editor.
  browser->runTagCommand(ArchiveBrowser::kOpen);
  EXPECT_EQ(FindTagReference(text, kRefEditor), editor);
  // The structure editors decode collections through the images layer.
  const CollectionDecoder installed = SetCollectionDecoder(nullptr);
  EXPECT_EQ(installed, &DecodeCollectionSequences);
  SetCollectionDecoder(installed);
  editor->close();
  FlushDeferredDeletions();
}

// A text editor whose next loads run out of memory.
int g_loadsOutOfMemory = 0;
class OutOfMemoryTextEdit : public TextEdit {
 public:
  using TextEdit::TextEdit;
  bool readBody(FILE* stream, TagHeader* header) override {
    if (g_loadsOutOfMemory > 0) {
      --g_loadsOutOfMemory;
      throw std::bad_alloc();
    }
    return TextEdit::readBody(stream, header);
  }
};
TagEdit* MakeOutOfMemoryTextEdit(Tag* tag) { return new OutOfMemoryTextEdit(tag); }

// Opening a tag from the browser (Return on its row, through the event loop)
// runs out of memory while the editor reads it: the user is told, nothing of
// the half-made editor stays, the same tag then opens, and everything is
// deleted cleanly at shut-down (the fixture's tear-down, under ASan).
TEST_F(GameFolderLoad, AnOpenThatRunsOutOfMemoryLeavesTheTagToOpenAgain) {
  const uint32_t textGroup = MakeFourCC("text");
  const TagEditorFactory textFactory = FindTagGroup(textGroup)->factory;
  RegisterTagEditor(textGroup, MakeOutOfMemoryTextEdit);
  InitCodex();
  ArchiveBrowser* browser = ArchiveBrowser::instance();
  ASSERT_NE(browser, nullptr);
  Tag* text = LocalTagOfGroup(textGroup);
  ASSERT_NE(text, nullptr) << "the demo has a local text tag";
  TagTreeEntry* entry = browser->findEntry(text->group, text->tagId);
  ASSERT_NE(entry, nullptr);
  auto windows = [] {
    std::vector<std::string> names;
    for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling()) names.push_back(w->className());
    return names;
  };
  const std::vector<std::string> before = windows();
  browser->tagTree()->selectItem(entry->row, 0);
  browser->tagTree()->setFocus();
  RecordBoxes();

  g_loadsOutOfMemory = 1;
  tap(kKeyEnter);
  step();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: There is not enough memory to complete the command."}));
  EXPECT_EQ(FindTagReference(text, kRefEditor), nullptr) << "the half-made editor let go of the tag";
  EXPECT_EQ(text->readFile, nullptr) << "the tag's file was closed";
  EXPECT_EQ(windows(), before);
  EXPECT_EQ(TheWindowSystem().focus, browser->tagTree()) << "the keys go to the browser again";

  tap(kKeyEnter);
  step();
  auto* editor = static_cast<TagEdit*>(FindTagReference(text, kRefEditor));
  ASSERT_NE(editor, nullptr) << "the same tag opens";
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(std::string(editor->getText()), text->localSource->localHeader.name);
  EXPECT_EQ(boxes.size(), 1u);
  RegisterTagEditor(textGroup, textFactory);
}

TEST_F(GameFolderLoad, EditorsOfEveryLibraryAreRegisteredAtStartUp) {
  // Registered by the fixture's RegisterEditors, as start-up does.
  for (uint32_t code : {MakeFourCC("text"), MakeFourCC("soun"), MakeFourCC("dtex"), MakeFourCC("dmap"),
                        MakeFourCC("geom"), MakeFourCC("core"), MakeFourCC("medi"), MakeFourCC("mesh")}) {
    SCOPED_TRACE(FourCCToText(code).text);
    const TagGroup* group = FindTagGroup(code);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->factory, nullptr);
  }
}

TEST_F(GameFolderLoad, EveryPassPollsTheLocalFolderWhenTheDatabaseMarkedItChanged) {
  InitCodex();
  std::vector<Tag*> local;
  ListLocalTags(&local);
  ASSERT_EQ(local.size(), 4u);
  ASSERT_EQ(std::remove((game + "local/text/Welcome").c_str()), 0);
  // Not marked changed: the pass leaves the folder alone (no forced scan).
  ClearSourcesChanged();
  ShellIdleStep();
  local.clear();
  ListLocalTags(&local);
  EXPECT_EQ(local.size(), 4u);
  // Marked changed: the pass takes the deletion in (the notification may
  // take a moment to arrive; passes go on).
  for (int i = 0; i < 200 && local.size() == 4u; ++i) {
    SetSourcesChanged();
    ShellIdleStep();
    local.clear();
    ListLocalTags(&local);
    if (local.size() == 4u) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(local.size(), 3u) << "the deleted tag file left the index";
}

// The browser's "Disassemble Archive" and the sound export pick their folders
// with the program's chooser: the folder confirmed is remembered for the kind
// of file and is where the next choice starts.
TEST_F(GameFolderLoad, FolderChoicesOfTheBrowserAndTheSoundExportAreRemembered) {
  soundfixture::Sound howl;
  howl.name = "Howl";
  howl.packets = soundfixture::Flat(2, 64);
  const fixture::Bytes body = soundfixture::Body({howl});
  ASSERT_FALSE(fixture::WriteLocalTag(game + "local/sounds", "Howl", MakeFourCC("soun"), MakeFourCC("howl"),
                                      std::string(body.begin(), body.end()))
                   .empty());
  InitCodex();
  ArchiveBrowser* browser = ArchiveBrowser::instance();
  ASSERT_NE(browser, nullptr);
  ListWindow* inactive = browser->inactiveList();
  ListItem* plugin = nullptr;
  for (ListItem* r = inactive->root()->firstChild; r; r = r->next)
    if (r->text && std::string(r->text) == "plugin.vdat") plugin = r;
  ASSERT_NE(plugin, nullptr);
  inactive->selectItem(plugin, 0);

  const std::string extracted = game + "extracted/", wavs = game + "wavs/";
  ASSERT_EQ(std::system(("mkdir -p '" + extracted + "' '" + wavs + "'").c_str()), 0);
  const std::string script = game + "dialogs.txt";
  Write(script, extracted + "\n" + wavs + "\n");
  const char* previous = std::getenv("VARN_DIALOGS");
  const std::string saved = previous ? previous : "";
  setenv("VARN_DIALOGS", ("script:" + script).c_str(), 1);
  OsResetDialogScript();

  browser->runArchiveCommand(ArchiveBrowser::kDisassemble, 0);
  std::string remembered;
  EXPECT_TRUE(GetPrefString("LastFolderPath", &remembered));
  EXPECT_EQ(remembered, extracted);

  Tag* sound = FindTag(MakeFourCC("soun"), MakeFourCC("howl"));
  ASSERT_NE(sound, nullptr);
  auto* editor = static_cast<SoundEdit*>(OpenTagEditor(sound));
  ASSERT_NE(editor, nullptr);
  editor->exportAll();
  EXPECT_TRUE(GetPrefString("LastSoundFolderPath", &remembered));
  EXPECT_EQ(remembered, wavs);
  EXPECT_TRUE(std::ifstream(wavs + "Howl.wav").good());

  if (previous) setenv("VARN_DIALOGS", saved.c_str(), 1);
  else unsetenv("VARN_DIALOGS");
  OsResetDialogScript();
}

}  // namespace
