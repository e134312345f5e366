/*
 * Builds option groups from (text, value) pairs, given either as a variadic list ended by a null
 * text or as an initializer list, through one helper that appends the group and limits its default
 * index, and reads back the value of a group's selected choice.
 */
#include "platform/OptionGroupList.h"

#include <cstdarg>

namespace {

int AddGroup(OptionGroupList& list, const char* label, int defaultIndex, const NamedValue* choices, size_t count) {
  // When the list cannot grow, no group is added and defaultIndex comes back unchanged.
  if (!list.resize(list.length + 1)) return defaultIndex;
  OptionGroup& g = list[list.length - 1];
  g.label = label ? label : "";
  for (size_t i = 0; i < count; ++i) g.choices.append(choices[i]);
  const int last = static_cast<int>(g.choices.length) - 1;
  int result = defaultIndex;
  // Worked case: with three choices a defaultIndex of 7 becomes 2, which is stored and returned;
  // with no choices last is -1, so the stored index is 0 while -1 is returned.
  if (defaultIndex > last) result = last;
  // A negative index, or a group with nothing to choose, keeps choice 0.
  const int stored = result < 0 ? 0 : result;
  g.defaultIndex = g.selectedIndex = stored;
  return result;
}

}  // namespace

int OptionGroupList::add(const char* label, int defaultIndex, const char* choiceText, ...) {
  NamedValueArray pairs;
  va_list args;
  va_start(args, choiceText);
  // Each non-null text takes the next int argument as its value.
  for (const char* text = choiceText; text; text = va_arg(args, const char*)) {
    NamedValue v;
    v.name = text;
    v.value = va_arg(args, int);
    pairs.append(v);
  }
  va_end(args);
  return AddGroup(*this, label, defaultIndex, pairs.items(), pairs.length);
}

int OptionGroupList::add(const char* label, int defaultIndex, std::initializer_list<NamedValue> choices) {
  return AddGroup(*this, label, defaultIndex, choices.begin(), choices.size());
}

int OptionGroupList::selectedValue(uint32_t groupIndex) const {
  if (groupIndex >= length) return 0;
  const OptionGroup& g = (*this)[groupIndex];
  // A selectedIndex set out of range from outside reads as value 0 rather than indexing past the
  // choices.
  if (g.selectedIndex < 0 || static_cast<uint32_t>(g.selectedIndex) >= g.choices.length) return 0;
  return g.choices[static_cast<uint32_t>(g.selectedIndex)].value;
}
