// X256SequenceBrowser: the "Sequences" page of the collection editor. It
// lists the collection's sequences, runs the commands on them (rename,
// duplicate, delete, new, reorder) and keeps the sequence and frame editors
// opened from it: one sequence editor per sequence, one frame editor per
// cell asked for. While a frame editor shows a sequence, the Frames and
// Views fields of that sequence's editors stay disabled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "toolkit/ListWindow.h"

class Collection;
class Sequence;
class SequenceEditorHost;
class X256SequenceEdit;
class X256SequenceFrameEdit;

// Context-menu ids.
enum X256SequenceCommand : int { kSequenceRename = 0, kSequenceDuplicate = 1, kSequenceDelete = 2, kSequenceNew = 3 };

class X256SequenceBrowser : public ListWindow {
 public:
  X256SequenceBrowser(SequenceEditorHost* editor, uint32_t windowFlags, Window* parent);
  ~X256SequenceBrowser() override;

  // Lists every sequence of the collection in collection order.
  void rebuild();
  // Every open sequence editor rebuilds its grid from the collection.
  void refreshOpenEditors();
  // True while a sequence editor or a frame editor of this page is open.
  bool hasOpenEditors() const { return !sequenceEditors_.empty() || !frameEditors_.empty(); }
  // Closes every frame editor, then every sequence editor of this page.
  void closeOpenEditors();
  uint32_t openSequenceEditorCount() const { return static_cast<uint32_t>(sequenceEditors_.size()); }
  uint32_t openFrameEditorCount() const { return static_cast<uint32_t>(frameEditors_.size()); }
  const std::vector<X256SequenceFrameEdit*>& frameEditors() const { return frameEditors_; }

  // Raises the editor of the row's sequence, or opens one.
  void openSequenceEditor(ListItem* item);
  X256SequenceEdit* openSequenceEditorFor(Sequence* sequence);
  // Raises the frame editor showing (sequence, view, frame), or opens one.
  void openFrameEditor(Sequence* sequence, int view, int frame);
  void deleteSelected();
  // The context-menu commands on the current selection.
  void runCommand(int id);
  // Frames and Views of a sequence editor are enabled exactly when no frame
  // editor shows its sequence.
  void updateDimensionLocks();

  // Sequences or frames changed.
  Signal<> changed;
  // A sequence editor imported or replaced bitmaps of the "Bitmaps" page.
  Signal<> bitmapsAdded;
  // A sequence or frame editor opened or closed.
  Signal<> openEditorsChanged;

  const char* className() const override { return "X256SequenceBrowser"; }

 private:
  void onItemMoved(ListItem* item, int row);
  void onContextClick(Point screen);
  void onEditorChanged(Sequence* sequence);
  void onBitmapsAdded() { bitmapsAdded.emit(); }
  void onSequenceEditorClosed(X256SequenceEdit* editor);
  void onFrameEditorClosed(X256SequenceFrameEdit* editor);
  void onSequenceSwitched(X256SequenceFrameEdit*) { updateDimensionLocks(); }
  bool frameEditorShows(const Sequence* sequence) const;
  void refreshFrameEditorLists();
  // Rebuilds at the same scroll position and selects the row of sequence.
  void rebuildSelecting(Sequence* sequence);
  // Edits the row's name in place; the text left becomes the name.
  void renameInPlace(Sequence* sequence);
  std::vector<Sequence*> selectedSequences() const;

  SequenceEditorHost* editor_ = nullptr;
  Collection* collection_ = nullptr;
  std::vector<X256SequenceEdit*> sequenceEditors_;
  std::vector<X256SequenceFrameEdit*> frameEditors_;
};

// The name of a duplicate: "<name> copy" cut to 63 characters.
std::string DuplicateSequenceName(const char* name);
