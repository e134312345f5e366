// The menu bar and the dispatcher of every command in it. One RootMenu is
// made at start-up; its hidden window ("VarnRootMenu") owns the command
// handling, the bar itself is a floating Menu. The Window menu is rebuilt
// from the visible top-level windows each time it opens, and every screen
// resize is stored as the window size of the next start.
#pragma once

#include <vector>

#include "toolkit/Window.h"

class Menu;
class MenuItem;

// Command ids, as the menu items carry them (Window::userTag).
enum RootMenuCommand : int {
  kCmdExit = 10000,
  kCmdAddArchives = 10001,
  kCmdNewCollection = 10002,
  kCmdNewModelFromFile = 10003,
  kCmdNewScript = 10004,
  kCmdArchiveBrowser = 10200,
  kCmdLogViewer = 10201,
  kCmdReloadLocalFolder = 10202,
  kCmdReloadPluginsFolder = 10203,
  kCmdChooseVyrmFolder = 10204,
  kCmdBuildDtexAddOn = 10205,
  kCmdBuildRegularAddOn = 10206,
  kCmdBuildGenericArchive = 10207,
  kCmdImageConversion = 10208,
  kCmdConvert3DMFToLWO = 10209,
  kCmdBuildStandardCollection = 10210,
  kCmdBuildHighResCollection = 10211,
  kCmdSearchTextTags = 10213,
  kCmdWindowMenu = 10300,
  kCmdCloseAllWindows = 10301,
  kCmdFirstWindow = 10302,  // the Window menu's windows: 10302..10399
  kCmdLastWindow = 10399,
  kCmdWindowSpy = 11000,
  kCmdAbout = 12000,
  kCmdNewDetailTextureFromFile = 13000,
  kCmdNewDetailTextureFromClipboard = 13001,
};

class RootMenu : public Window {
 public:
  // The hidden window "VarnRootMenu" on the desktop layer and its visible bar.
  RootMenu();
  ~RootMenu() override;

  // Runs the command of the chosen item; null or an id without an action
  // does nothing.
  void onCommand(MenuItem* item);
  // Rebuilds the Window menu when the item is the Window entry.
  void onHighlight(MenuItem* item);
  // Runs the command with that id, as choosing its item does.
  void runCommand(int id);
  // Empties the Window menu and lists every visible desktop window, front
  // to back, after "Close All Windows".
  void rebuildWindowMenu();

  Menu* bar() const { return bar_; }
  // The top-level entries File, Tools, Window, Debug and Help.
  MenuItem* topItem(int index) const { return top_[index]; }
  const std::vector<Window*>& windowMenuTargets() const { return windowMenuTargets_; }

  // A screen resize addressed to this window stores OsWindowSizeX/Y.
  int handleEvent(Window* target, int type, Event* event) override;

 private:
  void closeAllWindows();

  Menu* bar_ = nullptr;
  MenuItem* top_[5] = {};
  // The windows of the Window menu at its last opening; entry i is command
  // kCmdFirstWindow + i. Not owned.
  std::vector<Window*> windowMenuTargets_;
};

// The one root menu, made (and its bar made the screen's menu bar) on first
// use; the window system must be running.
RootMenu* GetRootMenu();
