// The window that edits the bytes of one structure instance through the
// controls its `structedit` layout describes. Every control writes its value
// back at once through a MemberChangeListener. Editors nest: a sub-structure
// is edited in a modal child editor that works on the parent's bytes in place
// and can refer to members of the enclosing structures by name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Signal.h"
#include "tagdata/StructInstance.h"
#include "toolkit/Window.h"

class Button;
class MemberChangeListener;
class StructDefinition;
class StructMember;
class Table;

class StructEditor : public Window {
 public:
  // A top-level editor owns a zero-filled copy of the definition's bytes;
  // a nested editor (bytes and parent given) views the parent's bytes and
  // keeps a backup copy that Cancel restores.
  StructEditor(const StructDefinition& definition, StructEditor* parent, uint8_t* bytes);
  ~StructEditor() override;
  const char* className() const override { return "StructEditor"; }

  const StructDefinition& definition() const { return *definition_; }
  StructInstance& data() { return *data_; }
  StructEditor* parentEditor() const { return parent_; }
  Button* okButton() const { return ok_; }
  Button* cancelButton() const { return cancel_; }
  Table* table() const { return table_; }
  const std::vector<std::unique_ptr<MemberChangeListener>>& listeners() const { return listeners_; }
  const std::vector<Window*>& pages() const { return pages_; }

  // Searches this editor's definition, then the parents' in turn; null for a
  // null name or no match.
  const StructMember* findMember(const char* name) const;
  // The editor of the chain whose definition holds the member, or null.
  StructEditor* owningEditor(const StructMember* member);
  // Address of element `index` of the member in its owning editor; null when
  // the member is not in the chain or the index is outside its count.
  uint8_t* memberAddress(const StructMember* member, int32_t index);
  // A view of element i of a substruct member; false when it has none.
  bool elementView(std::unique_ptr<StructInstance>* out, const StructMember* arrayMember, uint32_t i);

  // The element's value, extended after the member's signedness and decoded
  // relative to its lower_bound member; 0 for an unreachable element.
  int32_t readMember(const StructMember* member, int32_t index);
  // Encodes relative to the lower_bound member and stores the low bytes.
  void writeMember(const StructMember* member, int32_t value, int32_t index);

  // Builds the table of controls and the OK and Cancel buttons; false when
  // the definition has no layout.
  bool buildLayout();
  // Shows page `index` modally until its close box is used.
  void showPage(int index);

  void addListener(std::unique_ptr<MemberChangeListener> listener);
  void addPage(Window* page) { pages_.push_back(page); }
  int32_t pageCount() const { return int32_t(pages_.size()); }

  // Emitted before every write-back, by the OK of a nested editor and when
  // a nested editor or a sub-structure list of this editor changes.
  Signal<> changed;
  // Emits `changed` (a nested editor's `changed` is connected here).
  void emitChanged() { changed.emit(); }

  void onOk();
  void onCancel();

 private:
  int32_t readElement(const StructMember* member, int32_t index, bool zeroExtend, int depth);
  int32_t baseValue(const StructMember* member, int32_t index, int depth);

  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
  Table* table_ = nullptr;
  const StructDefinition* definition_;
  std::unique_ptr<StructInstance> backup_;
  std::unique_ptr<StructInstance> data_;
  StructEditor* parent_ = nullptr;
  std::vector<std::unique_ptr<MemberChangeListener>> listeners_;
  std::vector<Window*> pages_;
};

// Runs a nested editor modally on `bytes` (def's size of them); 1 after OK,
// 0 after Cancel or the close box.
int OpenStructEditor(const StructDefinition& def, StructEditor* parent, uint8_t* bytes, const char* title);

// The display scale of the member's type (1 for types without one).
double MemberDisplayScale(const StructMember* member);
// The member's MemberType, or kMemberNone for a member of no known type.
uint32_t MemberTypeOf(const StructMember* member);

// The text a scaled value is shown with: rounded half away from zero at the
// member's digits (none for angles), in single precision.
float ScaledDisplayValue(uint32_t type, int32_t digits, float raw, double scale);
// The stored integer for a typed display value: value / scale rounded to
// the nearest integer, saturated to int32 and clamped to the element's range.
int32_t StoredValueForDisplay(double value, double scale, uint32_t elementSize, bool isUnsigned);
