/*
 * Lists one group's sourced tags by header name, sorted, with each item holding its Tag pointer,
 * through which a selection maps to and from tag ids.
 */
#include "codex/CodexGroupBox.h"

#include <vector>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"

CodexGroupBox::CodexGroupBox(uint32_t group, Window* parent, int32_t comboStyle) : ComboBox(parent, comboStyle) {
  clear();
  if (group == kNoTagId) return;
  group_ = group;
  std::vector<Tag*> tags;
  ListGroupTags(&tags, group);
  for (Tag* tag : tags) {
    TagHeader header;
    GetTagHeader(tag, &header);
    char name[sizeof header.name + 1] = {};
    // header.name may lack a closing zero: the copy stops at its size or at its first zero byte,
    // and the extra byte keeps the string terminated.
    for (size_t i = 0; i < sizeof header.name && header.name[i]; ++i) name[i] = header.name[i];
    addItem(tag, name, 0);
  }
  sort();
}

Tag* CodexGroupBox::selectedTag() const { return static_cast<Tag*>(selectedUserData()); }

int32_t CodexGroupBox::selectedTagId() const {
  Tag* tag = selectedTag();
  if (!tag) return -1;
  TagHeader header;
  GetTagHeader(tag, &header);
  return static_cast<int32_t>(header.tagId);
}

void CodexGroupBox::selectTagId(int32_t tagId) {
  // An id that is unknown or has no active source leaves the selection as it was.
  Tag* tag = FindTag(group_, static_cast<uint32_t>(tagId));
  if (tag) selectByUserData(tag);
}
