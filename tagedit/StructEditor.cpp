/*
 * Edits the bytes of one structure instance, either alone or nested inside enclosing editors
 * through parent_. Member lookups and addresses walk the parent_ chain, so a nested editor can
 * read and write the members of the structures around it in their own bytes. readMember and
 * writeMember move values between host integers and 1-, 2- or 4-byte elements; a member with a
 * lower_bound is stored relative to the value of the member it names. The free functions convert
 * between stored integers and the scaled values the controls show.
 */
#include "tagedit/StructEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tagedit/MemberChangeListener.h"
#include "tagdata/MemberType.h"
#include "tagedit/SequenceNameCache.h"
#include "tagdata/StructDefinition.h"
#include "tagedit/Table.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/Button.h"
#include "toolkit/WindowSystem.h"

namespace {

// Deepest chain of lower_bound members followed; a longer (or circular)
// chain counts its last base as 0.
constexpr int kMaxLowerBoundDepth = 8;

// OK and Cancel, 96 wide, 8 apart and 8 from either edge.
constexpr int kMinimumEditorWidth = 216;

bool IsUnsignedType(uint32_t type) {
  const MemberTypeInfo* info = MemberTypeInfoOf(type);
  return info && info->isUnsigned;
}

// Only VyrmStructMember carries a lower_bound; any other member has none.
const char* LowerBoundOf(const StructMember* member) {
  auto* m = dynamic_cast<const VyrmStructMember*>(member);
  return m && m->lowerBound ? m->lowerBound->c_str() : nullptr;
}

}  // namespace

uint32_t MemberTypeOf(const StructMember* member) {
  auto* m = dynamic_cast<const VyrmStructMember*>(member);
  return m ? uint32_t(m->type) : uint32_t(kMemberNone);
}

double MemberDisplayScale(const StructMember* member) {
  const MemberTypeInfo* info = MemberTypeInfoOf(MemberTypeOf(member));
  // A type without info, or with a zero scale, shows its stored value unscaled.
  return info && info->displayScale != 0.0 ? info->displayScale : 1.0;
}

// Rounds half away from zero by scaling one digit past d, adding or subtracting 5 and truncating.
// With d = 0, 2.5 gives (25 + 5) / 10 = 3, -2.5 gives -3, and 2.4 gives 2.
float ScaledDisplayValue(uint32_t type, int32_t digits, float raw, double scale) {
  const float v = float(raw * scale);
  int32_t d = (type == kMemberAngle || type == kMemberAngularVelocity) ? 0 : digits;
  // More decimals than a float holds only overflow the intermediate value.
  if (d < 0) d = 0;
  if (d > 6) d = 6;
  const float up = std::pow(10.0f, float(d + 1));
  const float down = std::pow(10.0f, float(d));
  const float shifted = v >= 0 ? (v * up + 5.0f) / 10.0f : (v * up - 5.0f) / 10.0f;
  // When the scaling overflows the float, the scaled value is returned unrounded.
  if (!std::isfinite(shifted)) return v;
  return std::trunc(shifted) / down;
}

// Example: value 1.5 at scale 0.5 gives x = 3.5 and stores 3, and value 300 in a signed 1-byte
// element is clamped to 127. A NaN saturates to INT32_MIN and is then raised to the element's
// lowest value, such as 0 for an unsigned element. 4-byte elements keep the whole int32 range.
int32_t StoredValueForDisplay(double value, double scale, uint32_t elementSize, bool isUnsigned) {
  const double x = value / scale + 0.5;
  int64_t n;
  if (!(x > -2147483648.0)) n = INT32_MIN;  // also NaN
  else if (x >= 2147483647.0) n = INT32_MAX;
  else n = int64_t(std::floor(x));
  int64_t lo = INT32_MIN, hi = INT32_MAX;
  if (elementSize == 1) {
    lo = isUnsigned ? 0 : -128;
    hi = isUnsigned ? 255 : 127;
  } else if (elementSize == 2) {
    lo = isUnsigned ? 0 : -32768;
    hi = isUnsigned ? 65535 : 32767;
  }
  if (n < lo) n = lo;
  if (n > hi) n = hi;
  return int32_t(n);
}

StructEditor::StructEditor(const StructDefinition& definition, StructEditor* parent, uint8_t* bytes)
    : Window(0, nullptr), definition_(&definition), parent_(parent) {
  // A nested editor works on the caller's bytes in place and snapshots them so that onCancel can
  // put them back; a top-level editor has no backup.
  if (bytes) {
    data_ = std::make_unique<StructInstance>(definition, bytes);
    backup_ = std::make_unique<StructInstance>(definition);
    std::memcpy(backup_->data(), bytes, definition.size());
  } else {
    data_ = std::make_unique<StructInstance>(definition);
  }
}

StructEditor::~StructEditor() {
  // Listeners disconnect themselves from the controls' signals.
  listeners_.clear();
  ReleaseSequenceCacheOf(this);
  // A page being shown lives outside the editor: it goes too, which ends its loop.
  for (Window* page : pages_)
    if (page->parent() != this) page->close();
  pages_.clear();
}

void StructEditor::addListener(std::unique_ptr<MemberChangeListener> listener) {
  listeners_.push_back(std::move(listener));
}

const StructMember* StructEditor::findMember(const char* name) const {
  if (!name) return nullptr;
  // The nearest definition wins: a name in this editor hides the same name in any enclosing
  // editor.
  for (const StructEditor* e = this; e; e = e->parent_)
    if (const StructMember* m = e->definition_->findMember(name)) return m;
  return nullptr;
}

StructEditor* StructEditor::owningEditor(const StructMember* member) {
  if (!member) return nullptr;
  for (StructEditor* e = this; e; e = e->parent_)
    if (e->definition_->contains(member)) return e;
  return nullptr;
}

// Example: offset 8, element size 4 and index 2 give 16 bytes past the owner's start. The 64-bit
// product keeps large indices from overflowing.
uint8_t* StructEditor::memberAddress(const StructMember* member, int32_t index) {
  StructEditor* owner = owningEditor(member);
  if (!owner || index < 0 || uint32_t(index) >= member->count) return nullptr;
  return owner->data_->data() + member->offset + uint64_t(index) * member->elementSize;
}

bool StructEditor::elementView(std::unique_ptr<StructInstance>* out, const StructMember* arrayMember,
                               uint32_t i) {
  // i is capped at INT32_MAX because memberAddress takes a signed index.
  if (!arrayMember || !arrayMember->nested || i > uint32_t(INT32_MAX)) return false;
  uint8_t* p = memberAddress(arrayMember, int32_t(i));
  if (!p) return false;
  *out = std::make_unique<StructInstance>(*arrayMember->nested, p);
  return true;
}

int32_t StructEditor::baseValue(const StructMember* member, int32_t index, int depth) {
  // The depth cap ends circular or long lower_bound chains: after 8 steps the base is 0.
  if (depth >= kMaxLowerBoundDepth) return 0;
  const StructMember* base = findMember(LowerBoundOf(member));
  if (!base) return 0;
  // The base member is read at the same index, with its own signedness, in whichever editor of the
  // chain owns it.
  return readElement(base, index, IsUnsignedType(MemberTypeOf(base)), depth + 1);
}

int32_t StructEditor::readElement(const StructMember* member, int32_t index, bool zeroExtend, int depth) {
  int32_t s = 0;
  if (const uint8_t* p = memberAddress(member, index)) {
    switch (member->elementSize) {
      case 1:
        s = zeroExtend ? int32_t(p[0]) : int32_t(int8_t(p[0]));
        break;
      case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        s = zeroExtend ? int32_t(v) : int32_t(int16_t(v));
        break;
      }
      case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        s = int32_t(v);
        break;
      }
      default:
        break;
    }
  }
  if (!LowerBoundOf(member)) return s;
  const int32_t b = baseValue(member, index, depth);
  // Stored 0 stands for the base itself, and any other stored s means base + s - 1. The sum uses
  // unsigned arithmetic, so it wraps rather than overflows. With base 10, stored 3 reads as 12 and
  // stored 0 reads as 10.
  return s != 0 ? int32_t(uint32_t(s) + uint32_t(b) - 1u) : b;
}

int32_t StructEditor::readMember(const StructMember* member, int32_t index) {
  return readElement(member, index, IsUnsignedType(MemberTypeOf(member)), 0);
}

void StructEditor::writeMember(const StructMember* member, int32_t value, int32_t index) {
  uint8_t* p = memberAddress(member, index);
  if (!p) return;
  if (LowerBoundOf(member)) {
    const int32_t b = baseValue(member, index, 0);
    // The inverse of readElement: with base 10, writing 10 stores 0 and writing 12 stores 3.
    value = value == b ? 0 : int32_t(uint32_t(value) - uint32_t(b) + 1u);
  }
  // Only the low bytes of the value are kept, and other element sizes write nothing.
  switch (member->elementSize) {
    case 1:
      p[0] = uint8_t(value);
      break;
    case 2: {
      const uint16_t v = uint16_t(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case 4: {
      const uint32_t v = uint32_t(value);
      std::memcpy(p, &v, 4);
      break;
    }
    default:
      break;
  }
}

bool StructEditor::buildLayout() {
  const LayoutElement* layout = FindStructEditLayout(definition_->name().c_str());
  if (!layout) return false;
  Table* table = BuildStructEditTable(*layout, this);
  table_ = table;
  // Room for the buttons: a narrower layout would put OK left of the window.
  table->setClientSize(std::max(table->clientWidth(), kMinimumEditorWidth), table->clientHeight() + 32);
  const int w = table->clientWidth(), h = table->clientHeight();
  ok_ = new Button(table, 2);
  ok_->setText("OK");
  ok_->sizeToFit();
  ok_->setWidth(96);
  cancel_ = new Button(table, 1);
  cancel_->setText("Cancel");
  cancel_->sizeToFit();
  cancel_->setWidth(96);
  // Both buttons are 96 wide, with 8 pixels between them and from the right edge. At the minimum
  // width of 216, OK sits at x 8 and Cancel at x 112, in the 32-pixel strip added below the
  // controls.
  ok_->moveTo(w - 208, h - 32);
  cancel_->moveTo(w - 104, h - 32);
  table->okButton = ok_;
  table->cancelButton = cancel_;
  ok_->setFocus();
  ok_->clicked.connect(this, &StructEditor::onOk);
  cancel_->clicked.connect(this, &StructEditor::onCancel);
  table->setParent(this);
  table->moveTo(0, 0);
  setClientSize(table->clientWidth(), table->clientHeight());
  return true;
}

void StructEditor::onOk() {
  if (!parent_) return;
  // The modal result 1 is set before changed is emitted and the window closes.
  if (isModal(false)) endModal(1);
  changed.emit();
  tryClose(CloseReason::Quitting);
}

void StructEditor::onCancel() {
  // Restores the snapshot before the top-level check, though only a nested editor has one.
  if (backup_) std::memcpy(data_->data(), backup_->data(), definition_->size());
  if (!parent_) return;
  if (isModal(false)) endModal(0);
  tryClose(CloseReason::Quitting);
}

void StructEditor::showPage(int index) {
  if (index < 0 || size_t(index) >= pages_.size()) return;
  Window* page = pages_[size_t(index)];
  // The page runs above all other windows and is afterwards put back, hidden, into the editor.
  page->setParent(TheWindowSystem().layer0);
  page->centerInParent();
  page->setVisible(true);
  // While the page runs, the editor may be closed (and the page with it).
  WindowGuard editorGuard(this), pageGuard(page);
  page->runModal(kModalKeysToWindow | kModalDim, nullptr);
  if (!pageGuard.alive()) return;
  if (!editorGuard.alive()) {
    page->close();  // it belonged to the editor
    return;
  }
  page->setVisible(false);
  page->setParent(this);
}

int OpenStructEditor(const StructDefinition& def, StructEditor* parent, uint8_t* bytes, const char* title) {
  auto* editor = new StructEditor(def, parent, bytes);
  // Edits made here reach the enclosing editor and so the tag editor.
  if (parent) editor->changed.connect(parent, &StructEditor::emitChanged);
  editor->buildLayout();
  editor->centerInParent();
  editor->setText(title);
  editor->setFlags(kWinDialogStyle);
  // Returns what the editor's modal loop ends with: 1 from onOk, 0 from onCancel.
  return int(editor->runModal(kModalDim, nullptr));
}
