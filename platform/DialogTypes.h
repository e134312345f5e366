// Plain copies of a dialog's filters and option groups, as the contract
// functions and the backends take them (the callers hand FileFilterArray and
// OptionGroupList).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DialogFilter {
  std::string description;  // "PNG Image"
  std::string pattern;      // "*.png"; several patterns are joined by ';'
};
using DialogFilterList = std::vector<DialogFilter>;

struct DialogChoice {
  std::string name;
  int32_t value = 0;
};

// An extra drop-down list shown in a file or folder dialog.
struct DialogOptionGroup {
  int32_t defaultIndex = 0;   // the choice shown when the dialog opens
  int32_t selectedIndex = 0;  // the choice read back from the dialog
  std::vector<DialogChoice> choices;
  std::string label;
};
using DialogOptionList = std::vector<DialogOptionGroup>;
