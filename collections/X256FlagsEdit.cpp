/*
 * Shows the six usage bits of the collection's flags word as check boxes. The constructor builds
 * the boxes and calls refresh to copy the flags into them. Every click rebuilds bits 0 to 5 from
 * all six boxes, writes the result back into the collection and emits changed.
 */
#include "collections/X256FlagsEdit.h"

#include "images/Collection.h"
#include "toolkit/Button.h"
#include "toolkit/Focus.h"
#include "toolkit/TextBox.h"

const char* const kCollectionUsageNames[6] = {"Textures", "Monsters", "Projectiles",
                                              "Scenery",  "Atmospheric Effects", "Interfaces"};

uint32_t MergeUsageBits(uint32_t flags, const bool checked[6]) {
  for (int i = 0; i < 6; ++i) {
    // Example: flags 0x41 with only box 2 checked becomes 0x44, because bit 6 is kept, bit 0 is
    // cleared and bit 2 is set.
    if (checked[i]) flags |= 1u << i;
    else flags &= ~(1u << i);
  }
  return flags;
}

X256FlagsEdit::X256FlagsEdit(Collection* collection, uint32_t windowFlags, Window* parent)
    : Window(windowFlags, parent), collection_(collection) {
  heading_ = CreateLabel(this, "Can be used for:");
  heading_->moveTo(8, 4);
  int y = heading_->lineHeight() + 10;
  for (int i = 0; i < 6; ++i) {
    CheckBox* box = CreateCheckBox(this, 0, kCollectionUsageNames[i], 20, y);
    y += box->lineHeight() + 2;
    box->clickedId.connect(this, &X256FlagsEdit::onBoxClicked);
    boxes_.push_back(box);
  }
  // SetTabOrderArray takes Window pointers, so the CheckBox pointers are first copied into a
  // vector of the base type.
  std::vector<Window*> ring(boxes_.begin(), boxes_.end());
  SetTabOrderArray(ring.data(), static_cast<int>(ring.size()));
  refresh();
}

void X256FlagsEdit::refresh() {
  for (int i = 0; i < 6; ++i) boxes_[static_cast<size_t>(i)]->setState((collection_->flags >> i) & 1, 1);
}

void X256FlagsEdit::onBoxClicked(int) {
  bool checked[6];
  for (int i = 0; i < 6; ++i) checked[i] = boxes_[static_cast<size_t>(i)]->state == kButtonOn;
  collection_->flags = MergeUsageBits(collection_->flags, checked);
  changed.emit();
}
