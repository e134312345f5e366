// X256SequenceBrowser: the "Sequences" page of the collection editor. It
// lists the collection's sequences and keeps the sequence and frame editors
// opened from it; the editor hears of its changes through its signals.
#pragma once

#include "core/Signal.h"
#include "toolkit/ListWindow.h"

class Collection;
class X256Edit;

class X256SequenceBrowser : public ListWindow {
 public:
  X256SequenceBrowser(X256Edit* editor, uint32_t windowFlags, Window* parent);
  ~X256SequenceBrowser() override;

  // Lists every sequence of the collection in collection order.
  void rebuild();
  // Every open sequence editor redraws its content from the collection.
  void refreshOpenEditors();
  // True while a sequence editor or a frame editor of this page is open.
  bool hasOpenEditors() const;
  // Closes every sequence and frame editor opened from this page.
  void closeOpenEditors();

  // Sequences or frames changed.
  Signal<> changed;
  // A sequence editor imported or replaced bitmaps of the "Bitmaps" page.
  Signal<> bitmapsAdded;
  // A sequence or frame editor opened or closed.
  Signal<> openEditorsChanged;

  const char* className() const override { return "X256SequenceBrowser"; }

 private:
  X256Edit* editor_ = nullptr;
  Collection* collection_ = nullptr;
};
