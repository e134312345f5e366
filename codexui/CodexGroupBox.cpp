#include "codexui/CodexGroupBox.h"

#include <string>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "toolkit/WindowPersistence.h"

namespace {

// A dialog field holding a group box keeps the chosen tag's id as its four
// bytes of text; no choice is -1, four 0xFF bytes, which restores to nothing.
void PersistGroupBox(const char* key, Window* widget, bool save) {
  CodexGroupBox* box = static_cast<CodexGroupBox*>(widget);
  std::string text;
  if (save) {
    SetPrefString(key, TagIdPrefText(static_cast<uint32_t>(box->selectedTagId())));
  } else if (GetPrefString(key, &text)) {
    box->selectTagId(static_cast<int32_t>(ParseFourCC(text)));
  }
}

}  // namespace

CodexGroupBox::CodexGroupBox(uint32_t group, Window* parent, int32_t comboStyle) : ComboBox(parent, comboStyle) {
  // Any dialog that can hold a box can keep its value.
  SetWidgetPersister("CodexGroupBox", PersistGroupBox);
  clear();
  if (group == kNoTagId) return;
  group_ = group;
  std::vector<Tag*> tags;
  ListGroupTags(&tags, group);
  for (Tag* tag : tags) {
    TagHeader header;
    GetTagHeader(tag, &header);
    char name[sizeof header.name + 1] = {};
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
  Tag* tag = FindTag(group_, static_cast<uint32_t>(tagId));
  if (tag) selectByUserData(tag);
}
