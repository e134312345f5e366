/*
 * Builds one editing control per layout item of a structure editor, with a MemberChangeListener
 * that writes every change back into the member element. CreateMemberControl picks the control
 * from the member type: a text field for scaled and integer values, a check box for a single bit,
 * combo boxes for tags, enums and sequence indices, and a button or array editor for nested
 * structures. Every change handler emits the editor's changed signal before it writes. A
 * sequence-index control is tied to a tag member through collectionMember, so choosing a new tag
 * clears and refills its sequence lists.
 */
#include "tagedit/MemberChangeListener.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "tagdata/MemberType.h"
#include "tagedit/SequenceNameCache.h"
#include "tagdata/StructDefinition.h"
#include "tagdata/StructEditLayout.h"
#include "tagedit/StructEditor.h"
#include "tagdata/StructMember.h"
#include "tagedit/SubStructArrayEdit.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/TextBox.h"

namespace {

constexpr uint32_t kCollectionGroup = 0x2E323536;  // '.256'
constexpr uint32_t kReferenceGroup = 0x636F7265;   // 'core'

void* AsUserData(int32_t value) { return reinterpret_cast<void*>(intptr_t(value)); }
int32_t FromUserData(void* data) { return int32_t(reinterpret_cast<intptr_t>(data)); }

// These types go through the member's display scale and are shown in a real field.
bool IsScaledType(uint32_t type) {
  switch (type) {
    case kMemberReal:
    case kMemberLongTime:
    case kMemberLongWorld:
    case kMemberFixed:
    case kMemberShortTime:
    case kMemberShortWorld:
    case kMemberFixedFraction:
    case kMemberShortFixed:
    case kMemberAngularVelocity:
    case kMemberAngle:
    case kMemberShortFixedFraction:
      return true;
    default:
      return false;
  }
}

// These types are shown as a whole-number field, or as a check box when the item names a bit.
bool IsIntegerType(uint32_t type) {
  switch (type) {
    case kMemberLong:
    case kMemberUlong:
    case kMemberShort:
    case kMemberWord:
    case kMemberChar:
    case kMemberByte:
      return true;
    default:
      return false;
  }
}

// Members of any other class show 3 digits.
int32_t DigitsOf(const StructMember* member) {
  auto* m = dynamic_cast<const VyrmStructMember*>(member);
  return m ? m->digits : 3;
}

// Real members are read as their four raw bytes so the float bits are kept, and a null address
// reads as 0; every other type goes through readMember and is converted to float.
float RawValue(StructEditor* editor, const StructMember* member, int32_t index) {
  if (MemberTypeOf(member) == kMemberReal) {
    float f = 0;
    if (const uint8_t* p = editor->memberAddress(member, index)) std::memcpy(&f, p, 4);
    return f;
  }
  return float(editor->readMember(member, index));
}

void FillEnumChoices(ComboBox* combo, StructEditor* editor, const EnumMember* member, int32_t index) {
  int32_t value = editor->readMember(member, index);
  // A stored -1 that no entry has is shown as the entry of value 0.
  if (value == -1 && std::none_of(member->entries.begin(), member->entries.end(),
                                  [](const EnumChoice& c) { return c.value == -1; }))
    value = 0;
  for (const EnumChoice& choice : member->entries) combo->addItem(AsUserData(choice.value), choice.name.c_str(), 0);
  combo->selectItem(combo->topItem());
  combo->setVisibleRows(16, 1);
  combo->selectByUserData(AsUserData(value));
}

void FillTagChoices(ComboBox* combo, StructEditor* editor, const TagMember* member, int32_t index) {
  std::vector<Tag*> tags;
  // With no group, the list holds only "<no tag>".
  if (member->group != TagMember::kNoGroup) ListGroupTags(&tags, member->group);
  for (Tag* tag : tags) {
    TagHeader header;
    GetTagHeader(tag, &header);
    combo->addItem(AsUserData(int32_t(header.tagId)), header.name, 0);
  }
  // The sort comes before "<no tag>" is added, so that entry is not sorted among the tag names.
  combo->sort();
  combo->addItem(AsUserData(-1), "<no tag>", 1);
  combo->selectItem(combo->topItem());
  combo->setVisibleRows(16, 1);
  int32_t raw = 0;
  // The tag id is read as four raw bytes of the element rather than through readMember; a null
  // address looks up id 0.
  if (const uint8_t* p = editor->memberAddress(member, index)) std::memcpy(&raw, p, 4);
  combo->selectByUserData(AsUserData(raw));
}

}  // namespace

void MemberChangeListener::onRealChanged() {
  editor->changed.emit();
  auto* box = static_cast<TextBox*>(control);
  float value = 0;
  // changed is emitted even when the text does not read as a number, but nothing is written then.
  if (!box->getReal(&value)) return;
  const double scale = MemberDisplayScale(member);
  if (MemberTypeOf(member) == kMemberReal) {
    // Real members store value / scale as a float; with a scale of 100 a shown 250 is stored as
    // 2.5.
    const float f = float(value / scale);
    if (uint8_t* p = editor->memberAddress(member, index)) std::memcpy(p, &f, 4);
    return;
  }
  const MemberTypeInfo* info = MemberTypeInfoOf(MemberTypeOf(member));
  // Other scaled types get an integer sized to the element, signed or unsigned as the type info
  // says; without type info it counts as signed.
  const int32_t n = StoredValueForDisplay(value, scale, member->elementSize, info && info->isUnsigned);
  editor->writeMember(member, n, index);
}

void MemberChangeListener::onIntChanged() {
  editor->changed.emit();
  int value = 0;
  // Text that does not read as an integer leaves the member as it was.
  if (static_cast<TextBox*>(control)->getInt(&value)) editor->writeMember(member, value, index);
}

void MemberChangeListener::onBitChanged(int) {
  editor->changed.emit();
  // Read, change one bit, write back, so the other bits stay; the bit number is taken modulo 32,
  // so bit 35 uses mask 8.
  uint32_t value = uint32_t(editor->readMember(member, index));
  const uint32_t mask = 1u << (uint32_t(bit) & 31u);
  if (static_cast<Button*>(control)->state != 0) value |= mask;
  else value &= ~mask;
  editor->writeMember(member, int32_t(value), index);
}

void MemberChangeListener::onChoiceChanged(ListItem*, void* userData) {
  editor->changed.emit();
  // The item's user data is the value itself: an enum entry's value, or a sequence index with -1
  // for none.
  editor->writeMember(member, FromUserData(userData), index);
}

void MemberChangeListener::onTagChanged(ListItem*, void* userData) {
  editor->changed.emit();
  // The id is written first because GetCachedCollection reads it back from the member to find the
  // new collection.
  editor->writeMember(member, FromUserData(userData), index);
  auto* tagMember = static_cast<const TagMember*>(member);
  // Only tags of these two groups lead to a sequence collection.
  if (tagMember->group != kCollectionGroup && tagMember->group != kReferenceGroup) return;
  CollectionSequences* collection = GetCachedCollection(editor, member, index);
  // The sequences bound to this member belong to the old collection.
  for (const auto& other : editor->listeners()) {
    if (other->collectionMember != member) continue;
    // Each bound sequence member is reset to -1, the value FillSequenceChoices selects as "<no
    // sequence>" in the refilled list.
    editor->writeMember(other->member, -1, other->index);
    if (auto* combo = dynamic_cast<ComboBox*>(other->control)) FillSequenceChoices(combo, collection);
  }
}

void MemberChangeListener::openSubStructure() {
  // Element 0 is always opened, since the button is only made for a member of count 1; the
  // button's text becomes the nested editor's title.
  uint8_t* bytes = editor->memberAddress(member, 0);
  if (!bytes || !member->nested) return;
  const char* title = control && control->getText() ? control->getText() : "";
  OpenStructEditor(*member->nested, editor, bytes, title);
}

Window* CreateMemberControl(StructEditor* editor, const LayoutElement& item) {
  const StructMember* member = item.target ? editor->findMember(item.target->c_str()) : nullptr;
  // The listener is made and handed to the editor before any check, so the editor owns one
  // listener per item even when no control results.
  auto owned = std::make_unique<MemberChangeListener>(editor, member, item.index, item.bit.value_or(0));
  MemberChangeListener* listener = owned.get();
  editor->addListener(std::move(owned));
  if (!member) return nullptr;
  // An element outside the member would address the bytes of other members.
  if (item.index < 0 || uint32_t(item.index) >= member->count) return nullptr;
  const uint32_t type = MemberTypeOf(member);
  const char* text = item.text ? item.text->c_str() : "";
  Window* control = nullptr;

  if (type == kMemberSubstruct) {
    if (!member->nested) return nullptr;
    auto* vm = static_cast<const VyrmStructMember*>(member);
    // A named runtime count member gives an array editor driven by it; without one, a single
    // element gets a button and a fixed array gets an array editor with no count member.
    const StructMember* countMember = vm->runtimeCount ? editor->findMember(vm->runtimeCount->c_str()) : nullptr;
    const char* textTarget = item.textTarget ? item.textTarget->c_str() : nullptr;
    if (countMember) {
      control = new SubStructArrayEdit(editor, member, countMember, textTarget);
    } else if (member->count == 1) {
      auto* button = new Button(nullptr, 0);
      button->setText(text);
      button->sizeToFit();
      button->clicked.connect(listener, &MemberChangeListener::openSubStructure);
      control = button;
    } else {
      control = new SubStructArrayEdit(editor, member, nullptr, textTarget);
    }
  } else if (IsScaledType(type)) {
    auto* box = new TextBox(kTextRealField, nullptr);
    box->setSize(64, box->lineHeight());
    box->addFlags(kWinDarkBackground);
    const double scale = MemberDisplayScale(member);
    // The shown value is the raw value passed through ScaledDisplayValue with the member's digits
    // and scale.
    box->setReal(ScaledDisplayValue(type, DigitsOf(member), RawValue(editor, member, item.index), scale));
    listener->control = box;
    box->changed.connect(listener, &MemberChangeListener::onRealChanged);
    control = box;
  } else if (IsIntegerType(type) && item.bit) {
    auto* box = new CheckBox(nullptr, 0);
    box->setText(text);
    box->sizeToFit();
    const uint32_t value = uint32_t(editor->readMember(member, item.index));
    // The box starts from the item's bit of the element, taken modulo 32 as onBitChanged does.
    box->setState(int((value >> (uint32_t(*item.bit) & 31u)) & 1u), 1);
    box->clickedId.connect(listener, &MemberChangeListener::onBitChanged);
    control = box;
  } else if (IsIntegerType(type)) {
    auto* box = new TextBox(kTextIntegerField, nullptr);
    box->setSize(64, box->lineHeight());
    box->addFlags(kWinDarkBackground);
    box->setInt(editor->readMember(member, item.index));
    listener->control = box;
    box->changed.connect(listener, &MemberChangeListener::onIntChanged);
    control = box;
  } else if (type == kMemberTag) {
    auto* combo = new ComboBox(nullptr, 1);
    FillTagChoices(combo, editor, static_cast<const TagMember*>(member), item.index);
    combo->selectionChanged.connect(listener, &MemberChangeListener::onTagChanged);
    control = combo;
  } else if (type == kMemberShortEnum || type == kMemberByteEnum) {
    auto* combo = new ComboBox(nullptr, 1);
    FillEnumChoices(combo, editor, static_cast<const EnumMember*>(member), item.index);
    combo->selectionChanged.connect(listener, &MemberChangeListener::onChoiceChanged);
    control = combo;
  } else if (type == kMemberSequenceIndex) {
    auto* combo = new ComboBox(nullptr, 1);
    // Without a reachable tag member only "<no sequence>" is offered.
    listener->collectionMember = item.tag ? editor->findMember(item.tag->c_str()) : nullptr;
    // The collection comes from element 0 of the tag member, whatever this item's index.
    CollectionSequences* collection =
        listener->collectionMember ? GetCachedCollection(editor, listener->collectionMember, 0) : nullptr;
    FillSequenceChoices(combo, collection);
    // Selecting comes after filling because FillSequenceChoices ends by selecting "<no sequence>".
    combo->selectByUserData(AsUserData(editor->readMember(member, item.index)));
    combo->selectionChanged.connect(listener, &MemberChangeListener::onChoiceChanged);
    control = combo;
  }
  // padding, color and unknown types: no control.
  listener->control = control;
  return control;
}
