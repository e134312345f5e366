/*
 * Builds and runs the .256 collection editor, whose single Collection is owned here and shared by
 * seven tab pages. The pages report edits through signals, which this class turns into dirty marks
 * and refreshes of the other pages. The open-window signals decide whether the optimize page is
 * allowed. Reading a tag fills the collection and rebuilds the pages, and writing saves it
 * straight from the collection. Top-level windows the pages opened are closed on close and on
 * destruction, before the collection is freed.
 */
#include "collections/X256Edit.h"

#include "collections/X256BitmapBrowser.h"
#include "collections/X256ColorTableEdit.h"
#include "collections/X256FlagsEdit.h"
#include "collections/X256HueBrowser.h"
#include "collections/X256OptimizeEdit.h"
#include "collections/X256SequenceBrowser.h"
#include "codex/TagGroup.h"
#include "images/Collection.h"
#include "images/Shadow.h"
#include "platform/KeyCode.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/Event.h"
#include "toolkit/EventQueue.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/TabWindow.h"

namespace {

constexpr uint32_t kPageFlags = kWinVisible | kWinEnabled;

TagEdit* MakeX256Edit(Tag* tag) { return new X256Edit(tag); }

}  // namespace

X256Edit::X256Edit(Tag* tag) : TagEdit(tag) {
  collection_ = new Collection();
  tabs_ = new TabWindow(kWinVisible | kWinEnabled | kWinFocusable, this);
  tabs_->setText("Tabs");

  // The same class serves kind 0 (colour bitmaps) and kind 1 (shadows); both pages report to the
  // same handlers.
  bitmapBrowser_ = new X256BitmapBrowser(this, kWinFocusable, 0, tabs_);
  bitmapBrowser_->setText("Bitmaps");
  bitmapBrowser_->openWindowsChanged.connect(this, &X256Edit::updateOptimizePermission);
  bitmapBrowser_->changed.connect(this, &X256Edit::onBitmapsChanged);

  shadowBrowser_ = new X256BitmapBrowser(this, kWinFocusable, 1, tabs_);
  shadowBrowser_->setText("Shadows");
  shadowBrowser_->openWindowsChanged.connect(this, &X256Edit::updateOptimizePermission);
  shadowBrowser_->changed.connect(this, &X256Edit::onBitmapsChanged);

  sequenceBrowser_ = new X256SequenceBrowser(this, kPageFlags, tabs_);
  sequenceBrowser_->setText("Sequences");
  sequenceBrowser_->openEditorsChanged.connect(this, &X256Edit::updateOptimizePermission);
  sequenceBrowser_->changed.connect(this, &X256Edit::onSequencesChanged);
  sequenceBrowser_->bitmapsAdded.connect(this, &X256Edit::onSequenceBitmapsAdded);

  hueBrowser_ = new X256HueBrowser(collection_, kPageFlags, tabs_);
  hueBrowser_->setText("Hue Changes");
  // Changes on these three pages only mark the tag dirty; no other page is refreshed.
  hueBrowser_->changed.connect(static_cast<TagEdit*>(this), &TagEdit::markDirty);

  colorTableEdit_ = new X256ColorTableEdit(collection_, kPageFlags, tabs_);
  colorTableEdit_->setText("Color Table");
  colorTableEdit_->changed.connect(static_cast<TagEdit*>(this), &TagEdit::markDirty);

  flagsEdit_ = new X256FlagsEdit(collection_, kPageFlags, tabs_);
  flagsEdit_->setText("Flags");
  flagsEdit_->changed.connect(static_cast<TagEdit*>(this), &TagEdit::markDirty);

  optimizeEdit_ = new X256OptimizeEdit(collection_, kPageFlags, tabs_);
  optimizeEdit_->setText("Optimize");
  optimizeEdit_->changed.connect(this, &X256Edit::onOptimized);

  setSize(kX256EditWidth, kX256EditHeight);
  tabs_->layoutTabs();
  tabs_->invalidate(false);
}

X256Edit::~X256Edit() {
  closePageWindows();
  delete collection_;
  collection_ = nullptr;
}

void X256Edit::closePageWindows() {
  // Bitmap windows, hue change editors and sequence editors are top-level
  // windows holding pointers into the collection: they go with the editor,
  // before the collection does.
  bitmapBrowser_->closeOpenWindows();
  shadowBrowser_->closeOpenWindows();
  hueBrowser_->closeOpenEditors();
  sequenceBrowser_->closeOpenEditors();
}

void X256Edit::onClose() {
  closePageWindows();
  TagEdit::onClose();
}

void X256Edit::frameSizeForClient(Point* out, Point clientSize) {
  // The frame is the client size plus fixed margins in each direction.
  out->x = clientSize.x + kX256EditMinWidth;
  out->y = clientSize.y + kX256EditMinHeight;
}

void X256Edit::onResized() {
  if (tabs_) tabs_->fillParent();
}

int X256Edit::onKey(Event* event) {
  // Ctrl+T is consumed here and never reaches TagEdit::onKey; every other key goes to the base
  // class.
  if (IsHighResToggleKey(event)) {
    toggleHighResFrames();
    return 1;
  }
  return TagEdit::onKey(event);
}

void X256Edit::toggleHighResFrames() {
  highResShown_ = !highResShown_;
  collection_->useHighResFrames(highResShown_);
  // The sequence editors name each cell's bitmap: the names change too.
  sequenceBrowser_->refreshOpenEditors();
  RequestFullRedraw();
}

bool X256Edit::writeBody(FILE* stream, TagHeader* header) { return collection_->write(stream, header); }

bool X256Edit::readBody(FILE* stream, TagHeader* header) {
  // Only the kTooManyBoards failure gets a message here. kMaxBoardBytes >> 20 turns bytes into
  // megabytes, so 268435456 gives 256.
  if (!collection_->read(stream, header, true)) {
    if (collection_->lastError() == CollectionError::kTooManyBoards)
      ShowErrorBox("'%s': %u of its bitmaps cannot be read, and the boards that would replace them would take "
                   "more than %u MB.",
                   header->name, collection_->unreadableBitmapCount(), static_cast<unsigned>(kMaxBoardBytes >> 20));
    return false;
  }
  // A colour-map collection is refused even though it was read; returning false ends the load.
  if (collection_->flags & kCollectionColorMap) {
    ShowMessageBox("Unsupported",
                   "The collection is a color map, which is currently not supported for editing.\n"
                   "Use Quarrow instead.",
                   "Close", static_cast<const char*>(nullptr));
    return false;
  }
  // Holding Ctrl while the tag is read regenerates the shadows of every frame of every sequence
  // with default parameters, before any page is built.
  if (IsKeyDown(kKeyCtrl)) {
    const ShadowParameters parameters;  // the defaults: scale 1, sun at 35 and 45 degrees
    for (uint32_t s = 0; s < collection_->sequenceCount(); ++s) {
      const uint32_t frames = collection_->sequence(s)->frameCount();
      for (uint32_t f = 0; f < frames; ++f) collection_->generateShadows(s, f, parameters);
    }
  }
  // The pages are rebuilt only after a successful read and any shadow generation, so they show the
  // final collection. High-res frames are switched on every time, whatever was shown before.
  bitmapBrowser_->rebuild();
  shadowBrowser_->rebuild();
  sequenceBrowser_->rebuild();
  hueBrowser_->rebuild();
  flagsEdit_->refresh();
  highResShown_ = true;
  collection_->useHighResFrames(true);
  RequestFullRedraw();
  return true;
}

// A bitmap change can alter what sequence cells show, so the open sequence editors are refreshed.
void X256Edit::onBitmapsChanged() {
  sequenceBrowser_->refreshOpenEditors();
  setDirty(true);
}

// Sequence edits change which bitmaps are in use, so both bitmap pages recolour their used marks.
void X256Edit::onSequencesChanged() {
  bitmapBrowser_->updateUsedMarks();
  shadowBrowser_->updateUsedMarks();
  setDirty(true);
}

// Optimizing can rewrite the bitmap lists, so both bitmap pages are rebuilt, which drops their
// selections.
void X256Edit::onOptimized() {
  bitmapBrowser_->rebuild();
  shadowBrowser_->rebuild();
  sequenceBrowser_->refreshOpenEditors();
  setDirty(true);
}

// Only the colour bitmap page is rebuilt; the shadow page is left as it is.
void X256Edit::onSequenceBitmapsAdded() { bitmapBrowser_->rebuild(); }

void X256Edit::updateOptimizePermission() {
  const bool open = bitmapBrowser_->hasOpenWindows() || shadowBrowser_->hasOpenWindows() ||
                    sequenceBrowser_->hasOpenEditors();
  // setAllowed gets 0 while any bitmap window or sequence editor is open and 1 otherwise; open hue
  // change editors are not counted.
  optimizeEdit_->setAllowed(open ? 0 : 1);
}

bool IsHighResToggleKey(const Event* event) {
  return event->keyCode() == 'T' && event->isPress() && event->ctrl();
}

void RegisterCollectionEditors() { RegisterTagEditor(MakeFourCC(".256"), MakeX256Edit); }

X256Edit* NewCollection() {
  return static_cast<X256Edit*>(PromptNewTag(MakeFourCC(".256"), nullptr));
}
