/*
 * Lists a collection's sequences and manages the sequence editors and frame editors opened from
 * the list. Both sets of open windows are kept, so that each sequence, or each sequence, view and
 * frame, has one window, open sequences cannot be deleted, and a sequence editor's dimension
 * controls stay disabled while a frame editor shows its sequence. Editor changes are forwarded as
 * changed and repaint every window of that sequence, and openEditorsChanged fires whenever an
 * editor opens or closes. Moves, additions and deletions in the list also refresh the frame
 * editors' sequence lists.
 */
#include "collections/X256SequenceBrowser.h"

#include <algorithm>
#include <string>

#include "collections/SequenceEditorHost.h"
#include "collections/X256SequenceEdit.h"
#include "collections/X256SequenceFrameEdit.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "toolkit/ListItem.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"

// Example: "Walk" gives "Walk copy"; a longer result is cut to fit the 64-byte buffer.
std::string DuplicateSequenceName(const char* name) {
  char limited[64];
  CopyStringLimited(limited, FormatString("%s copy", name).c_str(), sizeof limited);
  return limited;
}

X256SequenceBrowser::X256SequenceBrowser(SequenceEditorHost* editor, uint32_t windowFlags, Window* parent)
    : ListWindow(kListMultiSelect | kListReorder, windowFlags, parent),
      editor_(editor),
      collection_(editor->collection()) {
  setText("Sequences");
  itemActivated.connect(this, &X256SequenceBrowser::openSequenceEditor);
  itemMoved.connect(this, &X256SequenceBrowser::onItemMoved);
  deleteRequested.connect(this, &X256SequenceBrowser::deleteSelected);
  contextClick.connect(this, &X256SequenceBrowser::onContextClick);
}

X256SequenceBrowser::~X256SequenceBrowser() { closeOpenEditors(); }

void X256SequenceBrowser::closeOpenEditors() {
  // The editors point into the collection: the frame editors go first, then
  // the sequence editors; their closing signals are not heard any more.
  const std::vector<X256SequenceFrameEdit*> frames = frameEditors_;
  const std::vector<X256SequenceEdit*> sequences = sequenceEditors_;
  frameEditors_.clear();
  sequenceEditors_.clear();
  for (X256SequenceFrameEdit* e : frames) {
    e->closing.disconnect(this, true);
    e->close();
  }
  for (X256SequenceEdit* e : sequences) {
    e->closing.disconnect(this, true);
    e->close();
  }
}

// One row for each sequence in collection order, with the row's user data pointing at its
// Sequence.
void X256SequenceBrowser::rebuild() {
  removeAllItems();
  for (uint32_t i = 0; i < collection_->sequenceCount(); ++i) {
    Sequence* sequence = collection_->sequence(i);
    addItem(nullptr, 0, kItemTextRow, sequence, sequence->name);
  }
  updateScrollRange();
  invalidate(false);
}

void X256SequenceBrowser::refreshOpenEditors() {
  for (X256SequenceEdit* e : sequenceEditors_) e->refresh();
  // Sequence editors reread their contents, while frame editors are only repainted.
  for (X256SequenceFrameEdit* e : frameEditors_) e->invalidate(false);
}

void X256SequenceBrowser::rebuildSelecting(Sequence* sequence) {
  // Restores the scroll offset lost by the rebuild, then selects and scrolls to the row of the
  // given sequence if it is still listed.
  const int y = scrollY();
  rebuild();
  scrollToY(y);
  if (ListItem* row = findItemByUserData(sequence, nullptr)) {
    selectItem(row, 0);
    scrollToItem(row);
  }
}

std::vector<Sequence*> X256SequenceBrowser::selectedSequences() const {
  std::vector<Sequence*> out;
  for (ListItem* row : selection())
    if (row->userData) out.push_back(static_cast<Sequence*>(row->userData));
  return out;
}

bool X256SequenceBrowser::frameEditorShows(const Sequence* sequence) const {
  for (X256SequenceFrameEdit* e : frameEditors_)
    if (e->sequence() == sequence) return true;
  return false;
}

void X256SequenceBrowser::refreshFrameEditorLists() {
  for (X256SequenceFrameEdit* e : frameEditors_) e->refreshSequenceList();
}

void X256SequenceBrowser::openSequenceEditor(ListItem* item) {
  if (item == nullptr || item->userData == nullptr) return;
  // Enter on several rows opens one editor per row.
  std::vector<Sequence*> list = selectedSequences();
  auto* activated = static_cast<Sequence*>(item->userData);
  // When the activated row is not part of the selection, only its sequence is opened.
  if (std::find(list.begin(), list.end(), activated) == list.end()) list = {activated};
  for (Sequence* sequence : list) openSequenceEditorFor(sequence);
}

X256SequenceEdit* X256SequenceBrowser::openSequenceEditorFor(Sequence* sequence) {
  // An editor already open for the sequence is raised and returned instead of a second one being
  // made.
  for (X256SequenceEdit* e : sequenceEditors_) {
    if (e->sequence() == sequence) {
      e->bringToFront();
      return e;
    }
  }
  auto* e = new X256SequenceEdit(editor_, sequence);
  sequenceEditors_.push_back(e);
  e->changed.connect(this, &X256SequenceBrowser::onEditorChanged);
  e->bitmapsAdded.connect(this, &X256SequenceBrowser::onBitmapsAdded);
  e->openFrameRequested.connect(this, &X256SequenceBrowser::openFrameEditor);
  e->closing.connect(this, &X256SequenceBrowser::onSequenceEditorClosed);
  // A new editor starts with its dimensions disabled if a frame editor of its sequence is already
  // open.
  if (frameEditorShows(sequence)) e->setDimensionsEnabled(false);
  openEditorsChanged.emit();
  return e;
}

void X256SequenceBrowser::openFrameEditor(Sequence* sequence, int view, int frame) {
  for (X256SequenceFrameEdit* e : frameEditors_) {
    if (e->sequence() == sequence && e->view() == view && e->frame() == frame) {
      e->bringToFront();
      return;
    }
  }
  // Opening a frame editor locks the dimensions of every open sequence editor of that sequence;
  // closing it unlocks them through updateDimensionLocks.
  for (X256SequenceEdit* e : sequenceEditors_)
    if (e->sequence() == sequence) e->setDimensionsEnabled(false);
  auto* e = new X256SequenceFrameEdit(editor_, sequence, view, frame);
  frameEditors_.push_back(e);
  e->changed.connect(this, &X256SequenceBrowser::onEditorChanged);
  e->sequenceSwitched.connect(this, &X256SequenceBrowser::onSequenceSwitched);
  e->closing.connect(this, &X256SequenceBrowser::onFrameEditorClosed);
  openEditorsChanged.emit();
}

void X256SequenceBrowser::updateDimensionLocks() {
  // A sequence editor is unlocked only when no frame editor of its sequence is left.
  for (X256SequenceEdit* e : sequenceEditors_) e->setDimensionsEnabled(!frameEditorShows(e->sequence()));
}

void X256SequenceBrowser::onEditorChanged(Sequence* sequence) {
  // changed is emitted first, then every sequence editor and frame editor of that sequence is
  // repainted.
  changed.emit();
  for (X256SequenceEdit* e : sequenceEditors_)
    if (e->sequence() == sequence) e->invalidate(false);
  for (X256SequenceFrameEdit* e : frameEditors_)
    if (e->sequence() == sequence) e->invalidate(false);
}

void X256SequenceBrowser::onSequenceEditorClosed(X256SequenceEdit* editor) {
  auto it = std::find(sequenceEditors_.begin(), sequenceEditors_.end(), editor);
  // An editor not in the list is ignored, but openEditorsChanged still fires.
  if (it != sequenceEditors_.end()) sequenceEditors_.erase(it);
  openEditorsChanged.emit();
}

void X256SequenceBrowser::onFrameEditorClosed(X256SequenceFrameEdit* editor) {
  auto it = std::find(frameEditors_.begin(), frameEditors_.end(), editor);
  if (it != frameEditors_.end()) frameEditors_.erase(it);
  // The locks are recomputed because the closed frame editor may have been the last one on its
  // sequence.
  updateDimensionLocks();
  openEditorsChanged.emit();
}

void X256SequenceBrowser::onItemMoved(ListItem* item, int row) {
  if (item == nullptr || row < 0) return;
  auto* sequence = static_cast<Sequence*>(item->userData);
  // On a negative result nothing is rebuilt or refreshed and changed is not emitted.
  if (collection_->moveSequence(sequence, static_cast<uint32_t>(row)) < 0) return;
  rebuildSelecting(sequence);
  // The frame editors' sequence lists are refreshed after every move, addition and deletion on
  // this page.
  refreshFrameEditorLists();
  changed.emit();
}

void X256SequenceBrowser::deleteSelected() {
  const std::vector<Sequence*> list = selectedSequences();
  if (list.empty()) return;
  // A selected sequence that is open in either kind of editor cancels the whole deletion before
  // the question is asked.
  for (Sequence* sequence : list) {
    bool open = frameEditorShows(sequence);
    for (X256SequenceEdit* e : sequenceEditors_) open = open || e->sequence() == sequence;
    if (!open) continue;
    ShowErrorBox("The sequence \"%s\" is currently open. Please close it before deleting.", sequence->name);
    return;
  }
  const std::string question =
      FormatString("Are you sure you want to remove the selected sequence%s?", list.size() == 1 ? "" : "s");
  // Index 0 is the "Delete" button; any other answer cancels.
  if (ShowMessageBox("Confirm Delete", question.c_str(), "Delete", "Cancel", static_cast<const char*>(nullptr)) != 0)
    return;
  // The selection is cleared before the sequences are deleted, so no selected row keeps a pointer
  // to a removed sequence.
  deselectAllExcept(nullptr);
  for (Sequence* sequence : list) collection_->deleteSequence(sequence);
  refreshFrameEditorLists();
  const int y = scrollY();
  rebuild();
  scrollToY(y);
  changed.emit();
}

void X256SequenceBrowser::onContextClick(Point screen) {
  // Rename and Duplicate need exactly one selected row and Delete at least one; New is always
  // enabled.
  const size_t n = selection().size();
  Menu* menu = new Menu(false);
  menu->addItem("Rename", nullptr, kSequenceRename, n == 1);
  menu->addItem("Duplicate", nullptr, kSequenceDuplicate, n == 1);
  menu->addItem("Delete", nullptr, kSequenceDelete, n >= 1);
  menu->addSeparator(nullptr);
  menu->addItem("New Sequence", nullptr, kSequenceNew, true);
  const int id = menu->popup(screen);
  menu->close();
  runCommand(id);
}

void X256SequenceBrowser::renameInPlace(Sequence* sequence) {
  ListItem* row = findItemByUserData(sequence, nullptr);
  if (row == nullptr || !editItemText(row)) return;
  // A null text is stored as an empty name; after changed is emitted, the row is looked up again
  // by its pointer and reselected.
  CopyStringLimited(sequence->name, row->text ? row->text : "", sizeof sequence->name);
  changed.emit();
  if ((row = findItemByUserData(sequence, nullptr)) != nullptr) selectItem(row, 0);
}

void X256SequenceBrowser::runCommand(int id) {
  const std::vector<Sequence*> list = selectedSequences();
  switch (id) {
    case kSequenceRename:
      if (list.size() == 1) renameInPlace(list[0]);
      return;
    case kSequenceDuplicate: {
      if (list.size() != 1) return;
      Sequence* source = list[0];
      Sequence* copy = collection_->addSequence("");
      // A deep copy: cells, view indices and shadows are the copy's own; the
      // bitmaps stay shared with the source.
      *copy = *source;
      // The copy gets the source's name with " copy" appended, bounded by the size of the name
      // array.
      CopyStringLimited(copy->name, DuplicateSequenceName(source->name).c_str(), sizeof copy->name);
      // The copy is placed just after the source; a source at index 4 puts the copy at index 5.
      collection_->moveSequence(copy, static_cast<uint32_t>(collection_->indexOfSequence(source) + 1));
      rebuildSelecting(copy);
      refreshFrameEditorLists();
      changed.emit();
      return;
    }
    case kSequenceDelete:
      deleteSelected();
      return;
    case kSequenceNew: {
      // A new sequence gets a default name, is selected, and then goes straight into in-place
      // renaming.
      Sequence* sequence = collection_->addSequence("New Sequence");
      rebuildSelecting(sequence);
      refreshFrameEditorLists();
      changed.emit();
      renameInPlace(sequence);
      return;
    }
    // Any other id does nothing.
    default:
      return;
  }
}
