// A drop-down choice of the tags of one tag group. The entries are filled
// once, at construction, sorted by name; tags that come or go later do not
// change an open box. Preference code recognises the box by its class name
// and stores the chosen tag's id.
#pragma once

#include <cstdint>

#include "toolkit/ComboBox.h"

struct Tag;

class CodexGroupBox : public ComboBox {
 public:
  // group -1 (kNoTagId) leaves the box empty; any other code lists every tag
  // of the group that has an active source. style as ComboBox (1: editable).
  CodexGroupBox(uint32_t group, Window* parent, int32_t comboStyle);
  ~CodexGroupBox() override = default;

  // The tag of the selected entry, or null.
  Tag* selectedTag() const;
  // The selected tag's id, or -1 when nothing is selected.
  int32_t selectedTagId() const;
  // Selects, without a signal, the entry of FindTag(group, id); nothing when
  // no such tag exists or it has no entry.
  void selectTagId(int32_t tagId);
  uint32_t group() const { return group_; }

  const char* className() const override { return "CodexGroupBox"; }

 private:
  uint32_t group_ = 0;  // 0 when made without a group
};
