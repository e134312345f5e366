/*
 * Builds the application's menu bar and dispatches its commands. The single instance from
 * GetRootMenu owns a Menu whose five top items hold fixed entries from tables. The menu's
 * itemActivated and itemHighlighted signals reach onCommand and onHighlight. The Window menu is
 * rebuilt from the visible children of desktop layer 0 each time it is highlighted.
 * windowMenuTargets_ keeps those windows in menu order so that an id counted from kCmdFirstWindow
 * can be turned back into its window.
 */
#include "app/RootMenu.h"

#include "app/ArchiveCommands.h"
#include "app/ImageConversion.h"
#include "app/Shell.h"
#include "app/TextSearch.h"
#include "app/VarnSplashScreen.h"
#include "app/WindowView.h"
#include "codex/Archive.h"
#include "codexui/ArchiveBrowser.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "core/GameFolder.h"
#include "core/Prefs.h"
#include "core/StringArray.h"
#include "codex/TagGroup.h"
#include "collections/AutoCollectionDialog.h"
#include "collections/AutoUpResDialog.h"
#include "collections/X256Edit.h"
#include "imageui/FileChooser.h"
#include "modelui/LwoConversion.h"
#include "modelui/ModelImportCommands.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrainui/DtexEdit.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/MessageLogWindow.h"

namespace {

// Set by GetRootMenu and cleared by the destructor, so a destroyed menu is created again on the
// next call.
RootMenu* g_rootMenu = nullptr;

// One menu entry: its text and id; a null text is a separator.
struct MenuEntry {
  const char* text;
  int id;
};

const MenuEntry kFileMenu[] = {
    {"Add Archives", kCmdAddArchives},
    {"New Collection", kCmdNewCollection},
    {"New Detail Texture From Image File", kCmdNewDetailTextureFromFile},
    {"New Detail Texture From Clipboard", kCmdNewDetailTextureFromClipboard},
    {"New Model From File", kCmdNewModelFromFile},
    {"New Script", kCmdNewScript},
    {nullptr, 0},
    {"Exit", kCmdExit},
};

const MenuEntry kToolsMenu[] = {
    {"Reload Local Folder", kCmdReloadLocalFolder},
    {"Reload Plugins Folder", kCmdReloadPluginsFolder},
    {"Choose Vyrm Folder", kCmdChooseVyrmFolder},
    {"Archive Browser", kCmdArchiveBrowser},
    {"Log Viewer", kCmdLogViewer},
    {nullptr, 0},
    {"Build Dtex Add-on", kCmdBuildDtexAddOn},
    {"Build Regular Add-on", kCmdBuildRegularAddOn},
    {"Build Generic Archive", kCmdBuildGenericArchive},
    {"Recursive Image Conversion", kCmdImageConversion},
    {"Convert 3DMF to LWO", kCmdConvert3DMFToLWO},
    {"Build Standard Collection", kCmdBuildStandardCollection},
    {"Build High-Res Collection", kCmdBuildHighResCollection},
    {"Search Text Tags", kCmdSearchTextTags},
};

// N comes from the array type, so a table can grow without a separate count to keep in step.
template <size_t N>
void AddEntries(Menu* menu, MenuItem* parent, const MenuEntry (&entries)[N]) {
  for (const MenuEntry& e : entries) {
    if (e.text) menu->addItem(e.text, parent, e.id, true);
    else menu->addSeparator(parent);
  }
}

// True while w is still a window of the desktop layer: the Window menu's
// list is of its last opening, and a window may have gone since (or while
// an earlier one closed).
bool IsDesktopWindow(Window* w) {
  Window* desk = GetLayer(0);
  if (!desk) return false;
  // A linear walk of the layer's children that only compares pointers, so a window no longer among
  // them is never dereferenced here.
  for (Window* c = desk->firstChild(); c; c = c->nextSibling())
    if (c == w) return true;
  return false;
}

void AddArchivesCommand() {
  DiskFileArray files;
  if (!ChooseFilesToOpen("Select Archives", nullptr, &files, 2, nullptr)) return;
  StringArray paths;
  for (const DiskFile& f : files) paths.append(f.path);
  AddArchives(paths);
}

void ReloadPluginsFolder() {
  // The browser is closed before the archives are unloaded and opened again after they are loaded,
  // so it lists the new set.
  CloseArchiveBrowser();
  // Archives still in use stay loaded; loading their path again returns them.
  UnloadArchives();
  LoadGameFolderArchives();
  OpenArchiveBrowser();
}

void ChooseVyrmFolder() {
  // Changing the folder while any tag is referenced is refused; cancelling the chooser leaves the
  // folder unchanged and skips InitCodex.
  if (CountTagReferences() > 0) {
    ShowMessageBox("Error", "Please close all open tags first.", "OK", nullptr);
    return;
  }
  std::string folder = GetGameFolder();
  if (!ChooseFolder("Select your Vyrm II folder", &folder, nullptr, 0, nullptr)) return;
  SetGameFolder(folder);
  InitCodex();
}

}  // namespace

RootMenu::RootMenu() : Window(0, nullptr) {
  setText("VarnRootMenu");
  bar_ = new Menu(true);
  top_[0] = bar_->addItem("File", nullptr, 0, true);
  top_[1] = bar_->addItem("Tools", nullptr, 0, true);
  // Only the Window item carries an id, kCmdWindowMenu, which onHighlight checks to rebuild its
  // list.
  top_[2] = bar_->addItem("Window", nullptr, kCmdWindowMenu, true);
  top_[3] = bar_->addItem("Debug", nullptr, 0, true);
  top_[4] = bar_->addItem("Help", nullptr, 0, true);
  AddEntries(bar_, top_[0], kFileMenu);
  AddEntries(bar_, top_[1], kToolsMenu);
  // Until the first highlight, the Window menu holds only this entry.
  bar_->addItem("Close All Windows", top_[2], kCmdCloseAllWindows, true);
  bar_->addItem("Window Spy", top_[3], kCmdWindowSpy, true);
  bar_->addItem("About Varn...", top_[4], kCmdAbout, true);
  bar_->itemActivated.connect(this, &RootMenu::onCommand);
  bar_->itemHighlighted.connect(this, &RootMenu::onHighlight);
  bar_->setVisible(true);
}

RootMenu::~RootMenu() {
  if (g_rootMenu == this) g_rootMenu = nullptr;
}

void RootMenu::onCommand(MenuItem* item) {
  // Leaving the bar with Escape reports no item: nothing to do.
  if (item) runCommand(item->userTag());
}

void RootMenu::runCommand(int id) {
  switch (id) {
    case kCmdExit: PostQuitEvent(); break;
    case kCmdAddArchives: AddArchivesCommand(); break;
    case kCmdNewCollection: NewCollection(); break;
    case kCmdNewDetailTextureFromFile: NewDetailTextureFromFile(); break;
    case kCmdNewDetailTextureFromClipboard: NewDetailTextureFromClipboard(); break;
    case kCmdNewModelFromFile: NewModelFromFile(); break;
    case kCmdNewScript: PromptNewTag(MakeFourCC("scri"), nullptr); break;
    case kCmdArchiveBrowser: OpenArchiveBrowser(); break;
    case kCmdLogViewer: ShowLogWindow(); break;
    case kCmdReloadLocalFolder: PollLocalFolder(1); break;
    case kCmdReloadPluginsFolder: ReloadPluginsFolder(); break;
    case kCmdChooseVyrmFolder: ChooseVyrmFolder(); break;
    case kCmdBuildDtexAddOn: BuildDtexAddOn(); break;
    case kCmdBuildRegularAddOn: BuildRegularAddOn(); break;
    case kCmdBuildGenericArchive: BuildGenericArchive(); break;
    case kCmdImageConversion: RunImageConversion(); break;
    case kCmdConvert3DMFToLWO: Convert3DMFToLWO(); break;
    case kCmdBuildStandardCollection: RunAutoCollectionDialog(); break;
    case kCmdBuildHighResCollection: RunAutoUpResDialog(); break;
    case kCmdSearchTextTags: RunTextSearch(); break;
    case kCmdCloseAllWindows: closeAllWindows(); break;
    case kCmdWindowSpy: OpenWindowSpy(); break;
    case kCmdAbout: ShowAboutWindow(); break;
    default:
      // Window ids map back to positions in windowMenuTargets_; an id past the list, or a window
      // that has since left the desktop, does nothing.
      if (id >= kCmdFirstWindow && id <= kCmdLastWindow) {
        const size_t index = size_t(id - kCmdFirstWindow);
        if (index < windowMenuTargets_.size() && IsDesktopWindow(windowMenuTargets_[index]))
          windowMenuTargets_[index]->bringToFront();
      }
      break;
  }
}

void RootMenu::onHighlight(MenuItem* item) {
  if (item && item->userTag() == kCmdWindowMenu) rebuildWindowMenu();
}

void RootMenu::rebuildWindowMenu() {
  MenuItem* windowMenu = top_[2];
  // closeChildren drops every entry, including Close All Windows, which is therefore added back
  // first.
  windowMenu->closeChildren();
  bar_->addItem("Close All Windows", windowMenu, kCmdCloseAllWindows, true);
  windowMenuTargets_.clear();
  Window* desk = GetLayer(0);
  if (!desk) return;
  for (Window* w = desk->firstChild(); w; w = w->nextSibling()) {
    if (!w->isVisible()) continue;
    // Ids follow the list position, and hidden windows are skipped without taking an id, so the
    // third visible window gets kCmdFirstWindow + 2 and sits at index 2.
    const int id = kCmdFirstWindow + int(windowMenuTargets_.size());
    bar_->addItem(w->getText() ? w->getText() : "", windowMenu, id, true);
    windowMenuTargets_.push_back(w);
  }
}

void RootMenu::closeAllWindows() {
  // A copy: closing a window may reopen the Window menu's list.
  const std::vector<Window*> targets = windowMenuTargets_;
  for (Window* w : targets) {
    // Only windows listed at the last rebuild are tried; those gone from the desktop or without a
    // close box are skipped.
    if (!IsDesktopWindow(w) || !w->testFlags(kWinCloseBox)) continue;
    // A window that its close request only hides (the Log Viewer) counts as
    // closed: only one that stays on screen stops the command.
    if (!w->tryClose(CloseReason::ByUser) && IsDesktopWindow(w) && w->isVisible()) break;
  }
}

int RootMenu::handleEvent(Window* target, int type, Event* event) {
  // The new screen size is saved as preferences before the event goes on to Window's default
  // handling.
  if (type == kEventScreenResized && target == this) {
    SetPrefInt("OsWindowSizeX", event->screenWidth());
    SetPrefInt("OsWindowSizeY", event->screenHeight());
  }
  return Window::handleEvent(target, type, event);
}

RootMenu* GetRootMenu() {
  if (!g_rootMenu) {
    g_rootMenu = new RootMenu();
    // setAsMenuBar runs once, when the menu is created.
    g_rootMenu->bar()->setAsMenuBar();
  }
  return g_rootMenu;
}
