// MeshEdit: the brush list of detail-texture slots. Each of the 128 slots has
// a row " 007 ~ text" whose icon shows the lock and whose text colour shows
// the highlight; a Shift-click locks a slot and a Ctrl-click highlights it
// without changing the slot the brush paints with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "core/StringUtil.h"
#include "images/ColorTableFile.h"
#include "platform/NativeDialogs.h"
#include "terrain/DtexTag.h"
#include "terrainui/ChoiceDialog.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/Event.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

constexpr int kLockIcon = 24;  // texture-pack image of a locked slot
constexpr uint32_t kRowFlags = kItemTextRow | kItemHasIcon;

// The slot of a brush-list row, or -1 for none.
int SlotOf(const ListItem* row) {
  const intptr_t k = row ? reinterpret_cast<intptr_t>(row->userData) : -1;
  return k >= 0 && k < kMeshEditSlots ? static_cast<int>(k) : -1;
}

}  // namespace

// Builds the brush-list row text. The number is the three-digit slot index: k = 7 gives " 007 ~ ".
// With a texture, the text is its tag name, or the entry's description followed by that name in
// brackets. Without a texture, it is "<no tag>" when the slot has no tag id, or the tag id as text
// followed by "<not found>".
std::string MeshEdit::slotText(int k) const {
  const DetailSlot& slot = slots_[k];
  const DetailMapEntry& entry = model_.slot(k).entry;
  std::string text;
  if (slot.texture) {
    TagHeader header{};
    GetTagHeader(slot.texture->tag, &header);
    // strnlen stops at 31 bytes, so a name field that fills its buffer without a terminator still
    // gives at most 31 characters.
    const std::string name(header.name, strnlen(header.name, 31));
    const std::string description(entry.description, strnlen(entry.description, 31));
    text = description.empty() ? name : "|i" + description + "|p (" + name + ")";
  } else if (entry.tagId == kNoTagId) {
    text = "<no tag>";
  } else {
    text = std::string("'") + FourCCToText(entry.tagId).c_str() + "' <not found>";
  }
  char number[16];
  std::snprintf(number, sizeof number, " %.3d ~ ", k);
  return number + text;
}

// Clears the list and every slot's lock and highlight marks. It then adds one row per slot, and
// refreshSlot fills in each row's texture, icon, colour and text. Afterwards row 0 is selected.
void MeshEdit::rebuildSlotList() {
  materialName_ = "<none>";  // the rows' texts go with them
  if (brushList_) brushList_->clear();
  model_.clearSlotMarks();
  for (int k = 0; k < kMeshEditSlots; ++k) {
    DetailSlot& slot = slots_[k];
    // The slot index rides in userData as a pointer-sized integer, and SlotOf reads it back.
    slot.row = brushList_ ? brushList_->addItem(nullptr, 0, kRowFlags, reinterpret_cast<void*>(intptr_t(k)), nullptr)
                         : nullptr;
    refreshSlot(k, 0);  // the row's icon and colour follow the cleared flags
  }
  if (brushList_) {
    // After a rebuild the selection starts on slot 0.
    if (slots_[0].row) brushList_->selectItem(slots_[0].row, 0);
    brushList_->updateScrollRange();
  }
}

// Does nothing for a slot without a row or when there is no list.
void MeshEdit::setSlotText(int k) {
  ListItem* row = slots_[k].row;
  if (!row || !brushList_) return;
  const std::string text = slotText(k);
  std::free(row->text);
  // The old text is freed before this copy replaces it, so each row holds one heap copy of its
  // text. The +1 keeps the terminator.
  row->text = static_cast<char*>(DuplicateBytes(text.c_str(), text.size() + 1));
  brushList_->invalidate(false);
  // The editor's material name follows the row of the slot the brush paints with.
  if (k == model_.brush().slot) {
    materialName_ = row->text;
    invalidate(false);
  }
}

void MeshEdit::updateSlotRow(int k) {
  if (k < 0 || k >= kMeshEditSlots || !slots_[k].row) return;
  const DetailSlot& slot = slots_[k];
  const TerrainSlot& marks = model_.slot(k);
  const uint8_t* rgb = model_.highlightPalette()[k];
  slot.row->icon = marks.locked ? kLockIcon : 0;
  // The palette's RGB bytes are packed with blue high and full alpha: {0x10, 0x20, 0x30} gives
  // 0xFF302010.
  slot.row->textColor =
      marks.highlighted ? 0xFF000000u | uint32_t(rgb[2]) << 16 | uint32_t(rgb[1]) << 8 | rgb[0] : kItemTextWhite;
  if (brushList_) brushList_->invalidate(false);
}

void MeshEdit::setHighlightPalette(const uint8_t colours[768]) {
  uint8_t(*palette)[3] = model_.highlightPalette();
  // 768 bytes are 128 three-byte colours. The copy is skipped when the caller passes the palette
  // buffer itself.
  if (colours != &palette[0][0]) std::memcpy(palette, colours, 768);
  WriteColorTable(kHighlightPalettePath, &palette[0][0], 128);  // a failure to write is of no harm
  // Every row is refreshed so its text colour picks up the new palette.
  for (int k = 0; k < kMeshEditSlots; ++k) refreshSlot(k, 0);
  setDirty(true);
  invalidate(false);
}

void MeshEdit::onSlotSelected() {
  ListItem* row = brushList_ ? brushList_->selectedItem() : nullptr;
  const int k = SlotOf(row);
  if (k < 0) return;
  model_.brush().slot = k;
  materialName_ = row->text ? row->text : "<none>";
  invalidate(false);
}

void MeshEdit::onSlotDeleteRequested() {
  const int k = SlotOf(brushList_ ? brushList_->selectedItem() : nullptr);
  if (k < 0) return;
  // Clearing the tag id makes refreshSlot rebuild the row as an empty slot.
  model_.slot(k).entry.tagId = kNoTagId;
  refreshSlot(k, 0);
  setDirty(true);
  invalidate(false);
}

void MeshEdit::onSlotActivated(ListItem* row) {
  const int k = SlotOf(row);
  if (k < 0) return;
  // Slot 0 only gets a colour chooser, and refreshSlot never gives it a texture.
  if (k == 0) {
    ShowMessageBox("Message", "Index 0 is reserved, but you can edit the highlight color.", "OK",
                   static_cast<const char*>(nullptr));
    editSlot(0, true);
  } else {
    editSlot(k, false);
  }
  model_.brush().slot = k;
  materialName_ = slots_[k].row && slots_[k].row->text ? slots_[k].row->text : "<none>";
  invalidate(false);
}

bool MeshEdit::editSlot(int k, bool colourOnly) {
  DetailMapEntry& entry = model_.slot(k).entry;
  uint8_t* colour = model_.highlightPalette()[k];
  // Both editors start from the current highlight colour, because the entry's colour is first
  // overwritten with the palette's.
  std::memcpy(entry.color, colour, 3);
  bool changed;
  if (colourOnly) {
    uint8_t rgb[3];
    // A cancelled colour chooser leaves the entry untouched, since it works on a copy.
    std::memcpy(rgb, colour, 3);
    changed = OsChooseColor(rgb) == DialogResult::kOk;
    if (changed) std::memcpy(entry.color, rgb, 3);
  } else {
    changed = EditDetailMapEntry(&entry);
  }
  if (changed) {
    std::memcpy(colour, entry.color, 3);
    setDirty(true);
    refreshSlot(k, 0);
  }
  return changed;
}

int MeshEdit::handleEvent(Window* target, int type, Event* event) {
  if (!brushList_ || (type != kEventMouseButton && type != kEventDoubleClick) ||
      (target != brushList_ && !brushList_->isAncestorOf(target)))
    return TagEdit::handleEvent(target, type, event);
  ListItem* noted = brushList_->selectedItem();
  const int mods = event->modifiers();
  // A double-click with Shift or Ctrl is consumed without reaching the list, so it cannot activate
  // a slot.
  if (type == kEventDoubleClick && (mods & (kModShift | kModCtrlAlso))) return 1;
  // The list handles the click first and selects the row under the pointer. Only a press on a slot
  // row goes further.
  target->handleEvent(target, type, event);
  ListItem* row = brushList_->selectedItem();
  if (type == kEventDoubleClick || event->buttonReleased() || !row) return 1;
  const int k = SlotOf(row);
  if (k < 0) return 1;
  if (mods & kModShift) {
    model_.slot(k).locked = !model_.slot(k).locked;
    updateSlotRow(k);
    // The earlier selection is restored, so a lock toggle does not change the slot the brush
    // paints with.
    if (noted) brushList_->selectItem(noted, 0);
  } else if (mods & kModCtrlAlso) {
    model_.slot(k).highlighted = !model_.slot(k).highlighted;
    updateSlotRow(k);
    // Unlike a lock, a highlight change also redraws the editor window.
    invalidate(false);
    if (noted) brushList_->selectItem(noted, 0);
  }
  return 1;
}

void MeshEdit::newBlankDetailMap() {
  if (!model_.mesh()) return;
  model_.newBlankDetailMap();
  // The palette is read again before the rebuild, because the rows' colours come from it.
  readHighlightPalette();
  rebuildSlotList();
  invalidate(false);
}

void MeshEdit::refreshSlot(int k, int forget) {
  if (k < 0 || k >= kMeshEditSlots) return;
  DetailSlot& slot = slots_[k];
  updateSlotRow(k);
  // The new reference first, so that a texture held already is not dropped
  // from the cache and read again.
  DtexTag* texture = nullptr;
  // With forget set, or for slot 0, the slot ends with no texture.
  if (!forget && k != 0)
    texture = static_cast<DtexTag*>(DtexResources().acquire(kDtexGroup, model_.slot(k).entry.tagId));
  // The incoming texture is passed along so a GL copy still in use is not dropped.
  if (slot.texture) releaseSlotTexture(k, texture);
  slot.texture = texture;
  // Recomputes the UV scales for the texture now in the slot.
  setBrushScale(k, model_.slot(k).brushScale);
  setSlotText(k);
}

GLTexture* MeshEdit::slotTexture(int k) {
  // Slot 0, indices out of range and empty slots give null.
  if (k <= 0 || k >= kMeshEditSlots || !slots_[k].texture) return nullptr;
  return slotTextures_.texture(*slots_[k].texture);
}

void MeshEdit::releaseSlotTexture(int k, const DtexTag* next) {
  DtexTag* texture = slots_[k].texture;
  bool held = texture == next;
  // If slots 3 and 5 share a texture, releasing slot 3 keeps its GL copy for slot 5. The cache
  // reference is released either way.
  for (int other = 0; other < kMeshEditSlots && !held; ++other) held = other != k && slots_[other].texture == texture;
  if (!held) slotTextures_.forget(texture);
  DtexResources().release(texture);
}

void MeshEdit::setBrushScale(int k, int scale) {
  if (k < 0 || k >= kMeshEditSlots) return;
  model_.setBrushScale(k, scale);
  DetailSlot& slot = slots_[k];
  // The scale is read back from the model, so the UV scales use the value the model kept.
  scale = model_.slot(k).brushScale;
  if (slot.texture && slot.texture->width > 0 && slot.texture->height > 0) {
    // A scale of 256 on a 512-wide texture gives uScale 0.5. A zero width or height leaves the old
    // scales.
    slot.uScale = static_cast<float>(scale) / static_cast<float>(slot.texture->width);
    slot.vScale = static_cast<float>(scale) / static_cast<float>(slot.texture->height);
  }
}
