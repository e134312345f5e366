// Binds one control of a structure editor to one member element and writes
// the control's value back into the editor's bytes at every change.
#pragma once

#include <cstdint>

#include "core/Signal.h"

class StructEditor;
class StructMember;
class Window;
struct LayoutElement;
struct ListItem;

class MemberChangeListener : public has_slots<> {
 public:
  MemberChangeListener(StructEditor* editor, const StructMember* member, int32_t index, int32_t bit)
      : member(member), index(index), bit(bit), editor(editor) {}
  ~MemberChangeListener() override = default;  // has_slots disconnects

  void onRealChanged();
  void onIntChanged();
  void onBitChanged(int id);
  void onChoiceChanged(ListItem* item, void* userData);
  void onTagChanged(ListItem* item, void* userData);
  void openSubStructure();

  const StructMember* member;  // null when the item's target names none
  Window* control = nullptr;   // the control made, or null
  int32_t index;               // element index
  int32_t bit;                 // bit of a check-box item
  const StructMember* collectionMember = nullptr;  // `tag` of a sequence item
  StructEditor* editor;
};

// Makes the listener and the control of one `item` (null when the item gets
// no control; the listener is kept by the editor in every case).
Window* CreateMemberControl(StructEditor* editor, const LayoutElement& item);
