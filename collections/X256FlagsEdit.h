// X256FlagsEdit: the "Flags" page of the collection editor: six check boxes
// under "Can be used for:" for the usage bits 0 to 5 of the collection's
// flags word. Every other bit of the word is left as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Signal.h"
#include "toolkit/Window.h"

class CheckBox;
class Collection;
class TextBox;

// The texts of the usage bits, bit i at index i.
extern const char* const kCollectionUsageNames[6];

// The flags word with bits 0 to 5 taken from checked (bit i from box i) and
// every other bit from flags.
uint32_t MergeUsageBits(uint32_t flags, const bool checked[6]);

class X256FlagsEdit : public Window {
 public:
  X256FlagsEdit(Collection* collection, uint32_t windowFlags, Window* parent);

  // Sets every box from the collection's flags (the flags stay unchanged).
  void refresh();
  CheckBox* box(int i) const { return boxes_[static_cast<size_t>(i)]; }

  // The flags were changed through the page.
  Signal<> changed;

  const char* className() const override { return "X256FlagsEdit"; }

 private:
  void onBoxClicked(int id);

  Collection* collection_ = nullptr;
  TextBox* heading_ = nullptr;
  std::vector<CheckBox*> boxes_;
};
