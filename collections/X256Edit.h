// X256Edit: the editor of sprite collections ('.256' tags). It owns one
// Collection for its whole life and shows it on seven tabbed pages (colour
// bitmaps, shadow bitmaps, sequences, hue changes, colour table, flags,
// optimisation). The pages report their changes through signals; the editor
// turns them into its dirty mark and refreshes the pages that show the same
// data.
#pragma once

#include <cstdint>

#include "collections/SequenceEditorHost.h"
#include "tagedit/TagEdit.h"

class Collection;
class TabWindow;
class X256BitmapBrowser;
class X256ColorTableEdit;
class X256FlagsEdit;
class X256HueBrowser;
class X256OptimizeEdit;
class X256SequenceBrowser;

// Smallest frame of the editor window and the size it opens at.
constexpr int kX256EditMinWidth = 446;
constexpr int kX256EditMinHeight = 195;
constexpr int kX256EditWidth = 575;
constexpr int kX256EditHeight = 360;

// Tab order of the pages.
enum X256Page : int {
  kX256BitmapsPage = 0,
  kX256ShadowsPage,
  kX256SequencesPage,
  kX256HueChangesPage,
  kX256ColorTablePage,
  kX256FlagsPage,
  kX256OptimizePage,
};

class X256Edit : public TagEdit, public SequenceEditorHost {
 public:
  // Builds the editor and every page; tag is null for a new collection.
  explicit X256Edit(Tag* tag);
  ~X256Edit() override;

  Collection* collection() const override { return collection_; }
  TabWindow* tabs() const { return tabs_; }
  bool highResShown() const { return highResShown_; }
  X256BitmapBrowser* bitmapBrowser() const { return bitmapBrowser_; }
  X256BitmapBrowser* shadowBrowser() const { return shadowBrowser_; }
  X256HueBrowser* hueBrowser() const { return hueBrowser_; }
  X256SequenceBrowser* sequenceBrowser() const { return sequenceBrowser_; }
  X256ColorTableEdit* colorTableEdit() const { return colorTableEdit_; }
  X256FlagsEdit* flagsEdit() const { return flagsEdit_; }
  X256OptimizeEdit* optimizeEdit() const { return optimizeEdit_; }

  void toggleHighResFrames() override;

  // ---- reactions to the pages ----------------------------------------------------
  void onBitmapsChanged();
  void onSequencesChanged();
  void onOptimized();
  void onSequenceBitmapsAdded();
  // The Optimize page may run only while no bitmap window, sequence editor
  // or frame editor of this collection is open.
  void updateOptimizePermission();

  // ---- overridden operations -----------------------------------------------------
  const char* className() const override { return "X256Edit"; }
  void frameSizeForClient(Point* out, Point clientSize) override;
  void onResized() override;
  // Ctrl+T toggles the high-resolution frames; the rest goes to TagEdit.
  int onKey(Event* event) override;
  bool writeBody(FILE* stream, TagHeader* header) override;
  // Reads the collection; refuses colour maps; with Ctrl held regenerates
  // every frame's shadow; fills the pages.
  bool readBody(FILE* stream, TagHeader* header) override;
  // Closes the windows the pages opened, then TagEdit's.
  void onClose() override;

 private:
  void closePageWindows();

  Collection* collection_ = nullptr;
  TabWindow* tabs_ = nullptr;
  bool highResShown_ = false;
  X256BitmapBrowser* bitmapBrowser_ = nullptr;
  X256BitmapBrowser* shadowBrowser_ = nullptr;
  X256HueBrowser* hueBrowser_ = nullptr;
  X256SequenceBrowser* sequenceBrowser_ = nullptr;
  X256ColorTableEdit* colorTableEdit_ = nullptr;
  X256FlagsEdit* flagsEdit_ = nullptr;
  X256OptimizeEdit* optimizeEdit_ = nullptr;
};

// Registers X256Edit for '.256' (RegisterTagEditor; see
// tagedit/BuiltInEditors.h).
void RegisterCollectionEditors();

// The "New Collection" command: asks for the name of a new '.256' tag and
// opens it in a new, dirty X256Edit. Null when cancelled or failed.
X256Edit* NewCollection();
