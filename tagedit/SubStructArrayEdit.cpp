/*
 * Lists the used entries of a sub-structure array member of the editor's structure and lets the
 * user add, duplicate, delete and edit them. The number of used entries comes from the count
 * member, clamped to the array's capacity, or is the whole capacity when there is no count member.
 * Each row keeps its entry's index, and each edit writes through the editor, emits changed where
 * the count moves, and ends with refresh rebuilding the rows. Entries are edited in place in a
 * nested StructEditor.
 */
#include "tagedit/SubStructArrayEdit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "codex/CodexIndex.h"
#include "codex/TagHeader.h"
#include "core/StringUtil.h"
#include "tagdata/MemberType.h"
#include "tagedit/SequenceNameCache.h"
#include "tagdata/StructDefinition.h"
#include "tagedit/StructEditor.h"
#include "tagdata/StructInstance.h"
#include "tagdata/StructMember.h"
#include "toolkit/Button.h"
#include "toolkit/ListWindow.h"

namespace {
// The entry index travels in the list item's pointer-sized user data.
void* AsUserData(int32_t value) { return reinterpret_cast<void*>(intptr_t(value)); }
int32_t FromUserData(void* data) { return int32_t(reinterpret_cast<intptr_t>(data)); }
}  // namespace

SubStructArrayEdit::SubStructArrayEdit(StructEditor* editor, const StructMember* arrayMember,
                                       const StructMember* countMember, const char* textTarget)
    : Window(kWinVisible, nullptr),
      elementDefinition_(arrayMember->nested),
      editor_(editor),
      arrayMember_(arrayMember),
      countMember_(countMember) {
  // When the text target names no member of the element, no rows are ever listed.
  if (elementDefinition_ && textTarget) nameMember_ = elementDefinition_->findMember(textTarget);
  list_ = new ListWindow(0, kWinVisible | kWinEnabled | kWinThinBorder | kWinDarkBackground, this);
  add_ = new Button(this, 0);
  add_->setText("Add");
  add_->sizeToFit();
  delete_ = new Button(this, 0);
  delete_->setText("Delete");
  delete_->sizeToFit();
  duplicate_ = new Button(this, 0);
  duplicate_->setText("Duplicate");
  duplicate_->sizeToFit();
  // The width is the three buttons plus two 8-pixel gaps; the list is 144 tall and the buttons sit
  // at y 152 under it.
  const int w = duplicate_->frameWidth() + delete_->frameWidth() + add_->frameWidth() + 16;
  list_->setSize(w, 144);
  setSize(w, add_->frameHeight() + 152);
  add_->moveTo(0, 152);
  delete_->moveTo(add_->frameWidth() + 8, 152);
  duplicate_->moveTo(delete_->position().x + delete_->frameWidth() + 8, 152);
  add_->clicked.connect(this, &SubStructArrayEdit::onAdd);
  duplicate_->clicked.connect(this, &SubStructArrayEdit::onDuplicate);
  delete_->clicked.connect(this, &SubStructArrayEdit::deleteEntry);
  list_->deleteRequested.connect(this, &SubStructArrayEdit::deleteEntry);
  list_->itemActivated.connect(this, &SubStructArrayEdit::editEntry);
  list_->selectionChanged.connect(this, &SubStructArrayEdit::onSelection);
  refresh();
}

Window* SubStructArrayEdit::onFocusGained(Window*, FocusCause) { return list_; }

int32_t SubStructArrayEdit::capacity() const { return int32_t(std::min<uint32_t>(arrayMember_->count, INT32_MAX)); }

// Example: a stored count of 40 with 32 slots gives 32, and a negative count gives 0.
int32_t SubStructArrayEdit::entryCount() {
  if (!countMember_) return capacity();
  // The count comes from the file: never address entries beyond the array.
  return std::clamp(editor_->readMember(countMember_, 0), 0, capacity());
}

uint8_t* SubStructArrayEdit::entryBytes(int32_t i) { return editor_->memberAddress(arrayMember_, i); }

// Writes element 0 of the count member; it is only called when a count member exists.
void SubStructArrayEdit::setCount(int32_t n) { editor_->writeMember(countMember_, n, 0); }

void SubStructArrayEdit::refresh() {
  list_->clear();
  const int32_t n = entryCount();
  // For tag names, an entry whose tag is not found gets no row, so row positions and entry indices
  // can differ.
  if (auto* tagMember = dynamic_cast<const TagMember*>(nameMember_)) {
    for (int32_t i = 0; i < n; ++i) {
      std::unique_ptr<StructInstance> entry;
      if (!editor_->elementView(&entry, arrayMember_, uint32_t(i))) continue;
      Tag* tag = FindTag(tagMember->group, entry->memberValue(*tagMember));
      if (!tag) continue;
      TagHeader header;
      GetTagHeader(tag, &header);
      list_->addItem(nullptr, 0, 0, AsUserData(i), header.name);
    }
  } else if (MemberTypeOf(nameMember_) == kMemberSequenceIndex) {
    // Sequence names come from a tag member named "collection", found in this editor or any
    // enclosing one; without it, no rows are listed. A name outside the collection shows as a
    // position, such as "Sequence #1" for entry 0.
    const StructMember* collectionMember = editor_->findMember("collection");
    CollectionSequences* collection = MemberTypeOf(collectionMember) == kMemberTag
                                          ? GetCachedCollection(editor_, collectionMember, 0)
                                          : nullptr;
    for (int32_t i = 0; collection && i < n; ++i) {
      std::unique_ptr<StructInstance> entry;
      if (!editor_->elementView(&entry, arrayMember_, uint32_t(i))) continue;
      const char* name = collection->sequenceName(entry->memberValue(*nameMember_));
      if (name) list_->addItem(nullptr, 0, 0, AsUserData(i), name);
      else list_->addItem(nullptr, 0, 0, AsUserData(i), FormatString("Sequence #%d", i + 1).c_str());
    }
  }
  add_->setVisible(countMember_ != nullptr);
  // Add is hidden without a count member and is enabled while free slots remain.
  add_->setEnabled(uint32_t(entryCount()) < uint32_t(capacity()));
  updateButtons();
  list_->updateScrollRange();
}

void SubStructArrayEdit::updateButtons() {
  const bool selected = list_->selectedItem() != nullptr;
  delete_->setEnabled(selected && countMember_);
  duplicate_->setEnabled(selected && countMember_ && uint32_t(entryCount()) < uint32_t(capacity()));
}

void SubStructArrayEdit::onSelection() { updateButtons(); }

void SubStructArrayEdit::onAdd() { appendEntry(-1); }

void SubStructArrayEdit::onDuplicate() {
  if (ListItem* row = list_->selectedItem()) appendEntry(FromUserData(row->userData));
}

void SubStructArrayEdit::appendEntry(int32_t source) {
  const int32_t n = entryCount(), cap = capacity();
  // Duplicate passes the selected row's index, while Add passes -1 and starts from whatever bytes
  // are already in the free slot.
  if (!countMember_ || !elementDefinition_ || n >= cap) return;
  // The count grows before the nested editor opens, and it goes back to n when the editor is not
  // closed with OK, which drops the new entry.
  setCount(std::min(n + 1, cap));
  editor_->emitChanged();
  uint8_t* target = entryBytes(n);
  if (source != -1) {
    // A source outside the array, or the same slot as the target, copies nothing.
    const uint8_t* from = source >= 0 && source < cap ? entryBytes(source) : nullptr;
    if (from && from != target) std::memmove(target, from, elementDefinition_->size());
  }
  std::string title = FormatString("%s #%d", elementDefinition_->name().c_str(), n + 1);
  if (OpenStructEditor(*elementDefinition_, editor_, target, title.c_str()) == 1) {
    refresh();
  } else {
    setCount(std::min(n, cap));
    refresh();
  }
}

void SubStructArrayEdit::deleteEntry() {
  ListItem* row = list_->selectedItem();
  if (!row) return;
  const int32_t a = FromUserData(row->userData);
  if (countMember_ && elementDefinition_) {
    const int32_t d = entryCount(), cap = capacity();
    const uint32_t size = elementDefinition_->size();
    if (a >= 0 && a < d) {
      // Later entries shift down one slot. Deleting entry 1 of 4 moves entry 2 to 1 and entry 3 to
      // 2, sets the count to 3, and zeroes slots 3 up to the capacity.
      for (int32_t i = a + 1; i < d; ++i) std::memmove(entryBytes(i - 1), entryBytes(i), size);
      const int32_t count = std::min(d <= 1 ? 0 : d - 1, cap);
      setCount(count);
      for (int32_t i = count; i < cap; ++i) std::memset(entryBytes(i), 0, size);
      editor_->emitChanged();
    }
  }
  refresh();
}

void SubStructArrayEdit::editEntry(ListItem* row) {
  if (!row || !elementDefinition_) return;
  const int32_t i = FromUserData(row->userData);
  // An index no longer below the current count opens nothing.
  uint8_t* bytes = i >= 0 && i < entryCount() ? entryBytes(i) : nullptr;
  if (!bytes) return;
  // The row's text titles the nested editor, and the rows are rebuilt only after OK.
  if (OpenStructEditor(*elementDefinition_, editor_, bytes, row->text ? row->text : "") == 1) refresh();
}
