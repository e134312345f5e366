#include "collections/X256SequenceBrowser.h"

#include "collections/X256Edit.h"
#include "images/Collection.h"

X256SequenceBrowser::X256SequenceBrowser(X256Edit* editor, uint32_t windowFlags, Window* parent)
    : ListWindow(kListMultiSelect | kListReorder, windowFlags, parent),
      editor_(editor),
      collection_(editor->collection()) {
  setText("Sequences");
}

X256SequenceBrowser::~X256SequenceBrowser() { closeOpenEditors(); }

void X256SequenceBrowser::rebuild() {
  removeAllItems();
  for (uint32_t i = 0; i < collection_->sequenceCount(); ++i) {
    Sequence* sequence = collection_->sequence(i);
    addItem(nullptr, 0, kItemTextRow, sequence, sequence->name);
  }
  updateScrollRange();
  invalidate(false);
}

void X256SequenceBrowser::refreshOpenEditors() {}

bool X256SequenceBrowser::hasOpenEditors() const { return false; }

void X256SequenceBrowser::closeOpenEditors() {}
