// Labelled choice lists shown as extra drop-down lists in the file and
// folder dialogs: each group's defaultIndex picks the choice shown, and its
// selectedIndex holds the choice read back from the dialog.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/OwningArray.h"

struct NamedValue {
  std::string name;
  int32_t value = 0;
};

class NamedValueArray : public OwningArray<NamedValue> {};

struct OptionGroup {
  int32_t defaultIndex = 0;   // the choice shown when the dialog opens
  int32_t selectedIndex = 0;  // the choice read back from the dialog
  NamedValueArray choices;
  std::string label;
};

class OptionGroupList : public OwningArray<OptionGroup> {
 public:
  // Appends a group with the (text, value) pairs that follow, up to a null
  // text. defaultIndex, reduced to the last choice's index when larger, is
  // stored as both defaultIndex and selectedIndex and returned; a negative
  // one stores 0 and is returned unchanged. A group without choices stores 0.
  int add(const char* label, int defaultIndex, const char* choiceText, ...);
  // The same with the choices as a list.
  int add(const char* label, int defaultIndex, std::initializer_list<NamedValue> choices);
  // The value of the selected choice of that group; 0 when the group or its
  // selection does not exist.
  int selectedValue(uint32_t groupIndex) const;
};
