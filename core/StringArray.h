// Array of standard strings.
#pragma once

#include <string>

#include "core/OwningArray.h"

class StringArray : public OwningArray<std::string> {
 public:
  // Sorts a and b in place (byte order, each seeded with its own count) and
  // makes this array their sorted union: a string in both is kept once per
  // pair, so it appears max(count in a, count in b) times. False when this
  // array is a or b, or when it cannot grow.
  bool assignUnion(StringArray* a, StringArray* b);
};
