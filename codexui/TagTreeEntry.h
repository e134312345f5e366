// One tag row of the archive browser's tag tree. The row's user data points
// here and the tree's columns read the header and location bytes in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codex/TagHeader.h"

struct ListItem;
struct Tag;
struct TagTreeGroup;

struct TagTreeEntry {
  TagHeader header;        // the tag's header as GetTagHeader gives it
  char location[64];       // TagLocationName, at most 63 characters
  Tag* tag;
  TagTreeGroup* group;
  ListItem* row;           // child of the group row, kind mark 0xF00E
  bool notOpenable;        // not opened from the browser
};
static_assert(offsetof(TagTreeEntry, location) == 64, "the columns read the location after the header");
