// One group row of the archive browser's tag tree and its tag rows by id.
#pragma once

#include <cstdint>
#include <string>

#include "codex/IntMap.h"

struct ListItem;

struct TagTreeGroup {
  uint32_t group = 0;
  std::string label;        // the group's plural display name
  ListItem* row = nullptr;  // text row at the root, kind mark 0xF00D
  IntMap entries;           // tag id -> TagTreeEntry
};
