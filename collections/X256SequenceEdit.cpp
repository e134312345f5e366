/*
 * Builds and runs the window that edits one sequence: a band of value fields and check boxes above
 * a grid. In the grid each row is a frame, column 0 is that frame's shadow and each further column
 * is one stored view's cell. The constructor lays out the band, fills it from the sequence header
 * and connects the field and box signals while building_ is set, so those handlers write nothing
 * back. refresh then rebuilds gridItems_, whose entries are the user data that the static grid
 * callbacks receive. Every edit writes straight into the sequence and emits changed; Frames, Views
 * and the sequence flags also call refresh afterwards.
 */
#include "collections/X256SequenceEdit.h"

#include <algorithm>

#include "codex/TagGroup.h"
#include "collections/SequenceDrop.h"
#include "collections/SequenceEditorHost.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "imageui/BitmapDrawing.h"
#include "imageui/BitmapGridDDData.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Focus.h"
#include "toolkit/GridWindow.h"
#include "toolkit/ListItem.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"

namespace {

// Transfer modes in the order of the Mode combo.
constexpr int kTransferModes[6] = {0, 1, 2, 5, 6, 7};
// Indexed in step with kTransferModes, so entry i of the combo shows name i and stands for mode
// kTransferModes[i].
const char* const kTransferModeNames[6] = {"None", "Fade Out", "Fade In", "Appearing", "Disappearing", "Cycle"};
// The counts of a sequence are 16-bit.
constexpr int kMaxSequenceCount = 65535;

// Gives the label the caller's width and one line of height, so `next` can chain label, field and
// gap along a row from its right edge.
TextBox* LabelAt(Window* parent, const char* text, int x, int y, int width) {
  TextBox* label = CreateLabel(parent, text);
  label->moveTo(x, y);
  label->setClientSize(width, label->lineHeight());
  return label;
}

// Every input field is 32 pixels wide and one line tall, so callers pass only its top-left corner.
TextBox* FieldAt(Window* parent, TextBoxType type, int x, int y) {
  auto* field = new TextBox(type, parent);
  field->addFlags(kWinDarkBackground);
  field->moveTo(x, y);
  field->setClientSize(32, field->lineHeight());
  return field;
}

// The field text of a sound tag: empty for none (all bits set).
std::string SoundTagText(uint32_t code) { return code == 0xFFFFFFFFu ? "" : FourCCToText(code).text; }

// The bitmap the item shows: its shadow's or its cell's, or null.
Bitmap* ItemBitmap(const SequenceGridItem& item) {
  // The shadow wins when it is set; refresh and setItem build each item with only one of the two
  // pointers set.
  return item.shadow ? item.shadow->bitmap : item.cell ? item.cell->bitmap : nullptr;
}

// The count typed in a Frames or Views field: a value below 1 becomes 1 in
// the field too, one above the 16-bit counts is cut. False without a number.
bool ReadCountField(TextBox* field, int* value) {
  // Non-numeric text returns false and the caller leaves the sequence alone. For example, 0
  // becomes 1 and the field is rewritten to 1, while 70000 becomes 65535 but the field keeps
  // showing 70000.
  if (!field->getInt(value)) return false;
  if (*value < 1) {
    *value = 1;
    field->setInt(1);
  }
  *value = std::min(*value, kMaxSequenceCount);
  return true;
}

int RightOf(const Window* w) { return w->rect().right; }

}  // namespace

std::string SequenceViewTitle(int view, int views) {
  // For example, view 3 of 8 gives 3 * 360 / 8 = 135; a views count of 0 or less gives 0 instead
  // of dividing.
  return FormatString("%d%c", views > 0 ? view * 360 / views : 0, 161);
}

// For example, entry 3 gives mode 5; -1 and other out-of-range entries give mode 0.
int TransferModeOfEntry(int entry) { return entry >= 0 && entry < 6 ? kTransferModes[entry] : 0; }

int EntryOfTransferMode(int mode) {
  // Linear search over the six modes; a mode not in the table shows as entry 0, None.
  for (int i = 0; i < 6; ++i)
    if (kTransferModes[i] == mode) return i;
  return 0;
}

X256SequenceEdit::X256SequenceEdit(SequenceEditorHost* editor, Sequence* sequence)
    : Window(kWinEditorStyle, nullptr),
      editor_(editor),
      collection_(editor->collection()),
      sequence_(sequence) {
  // Stays set until every field and box holds the header's value, so handlers fired by that setup
  // do not write back or emit changed.
  building_ = 1;
  grid_ = new GridWindow(kGridMultiSelect, kWinVisible | kWinEnabled, this);
  grid_->moveTo(0, kSequenceFieldBand);
  grid_->setText("Views");
  grid_->setUserData(sequence);
  grid_->setRowNumbers(1, 0);
  grid_->setOwner(this);
  grid_->setDrawItemCallback(DrawCell);
  grid_->setBeginDragCallback(BeginDrag);
  grid_->setDropCallback(Drop);
  grid_->setActivateCallback(Activate);
  grid_->setDeleteCallback(DeleteItems);
  grid_->contextClick.connect(this, &X256SequenceEdit::onContextClick);
  grid_->selectionChanged.connect(this, &X256SequenceEdit::onGridSelection);
  grid_->bindZoomPreference("X256SequenceEdit.GridZoom");

  const SequenceHeader& h = sequence->header;
  const int L = lineHeight();
  // Five rows of the band, each L + 4 below the last, starting 6 pixels from the top.
  const int y0 = 6, y1 = L + 10, y2 = 2 * L + 14, y3 = 3 * L + 18, y4 = 4 * L + 22;
  int x = 12;
  // Moves x to w's right edge plus gap, so each widget starts just after the one before it.
  auto next = [&x](Window* w, int gap) { x = RightOf(w) + gap; };
  next(LabelAt(this, "Frames:", x, y0, 56), 2);
  framesField_ = FieldAt(this, kTextIntegerField, x, y0);
  next(framesField_, 10);
  next(LabelAt(this, "Views:", x, y0, 50), 2);
  viewsField_ = FieldAt(this, kTextIntegerField, x, y0);
  next(viewsField_, 10);
  next(LabelAt(this, "Ticks per Frame:", x, y0, 112), 2);
  ticksField_ = FieldAt(this, kTextIntegerField, x, y0);
  next(ticksField_, 10);
  next(LabelAt(this, "Key Frame:", x, y0, 84), 2);
  keyFrameField_ = FieldAt(this, kTextIntegerField, x, y0);
  // Loop Frame and Last Sound Tag are placed from this left edge, so their fields line up under
  // Key Frame.
  const int keyColumn = keyFrameField_->rect().left;

  x = 12;
  next(LabelAt(this, "Transfer Period:", x, y1, 108), 2);
  periodField_ = FieldAt(this, kTextIntegerField, x, y1);
  next(periodField_, 10);
  next(LabelAt(this, "Mode:", x, y1, 48), 2);
  modeCombo_ = new ComboBox(this, 0);
  modeCombo_->moveTo(x, y1);
  for (int i = 0; i < 6; ++i)
    modeCombo_->addItem(reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)), kTransferModeNames[i], 0);
  modeCombo_->setVisibleRows(6, 0);
  modeCombo_->setWidth(118);
  LabelAt(this, "Loop Frame:", keyColumn - 86, y1, 84);
  loopFrameField_ = FieldAt(this, kTextIntegerField, keyColumn, y1);

  const char* const soundLabels[3] = {"First Sound Tag:", "Key Sound Tag:", "Last Sound Tag:"};
  const int soundWidths[3] = {108, 108, 105};
  x = 12;
  for (int i = 0; i < 3; ++i) {
    // The label starts at keyColumn - 107 and is 105 wide, so with the 2-pixel gap the Last Sound
    // Tag field starts exactly at keyColumn.
    if (i == 2) x = keyColumn - soundWidths[2] - 2;
    next(LabelAt(this, soundLabels[i], x, y2, soundWidths[i]), 2);
    soundFields_[i] = FieldAt(this, kTextStringField, x, y2);
    // A sound tag is at most four characters; onSoundChanged parses it with ParseFourCC.
    soundFields_[i]->setMaxLength(4);
    next(soundFields_[i], 10);
  }

  useMirroringBox_ = CreateCheckBox(this, 0, "Use Mirroring", 12, y3);
  horzMirrorBox_ = CreateCheckBox(this, 0, "Horz. Mirror", RightOf(useMirroringBox_) + 32, y3);
  bitmapIs3DBox_ = CreateCheckBox(this, 0, "Bitmap Is 3D", RightOf(horzMirrorBox_) + 32, y3);
  shadowIsLightBox_ = CreateCheckBox(this, 0, "Shadow Is Light", RightOf(bitmapIs3DBox_) + 32, y3);
  noRotationBox_ = CreateCheckBox(this, 0, "No Rotation", 12, y4);
  // Placed at the left edge of Horz. Mirror so the two mirror boxes form a column.
  vertMirrorBox_ = CreateCheckBox(this, 0, "Vert. Mirror", horzMirrorBox_->rect().left, y4);

  framesField_->setInt(h.frames);
  viewsField_->setInt(h.views);
  ticksField_->setInt(h.ticksPerFrame);
  keyFrameField_->setInt(h.keyFrame);
  loopFrameField_->setInt(h.loopFrame);
  periodField_->setInt(h.transferPeriod);
  soundFields_[0]->setContents(SoundTagText(h.firstSoundTag).c_str());
  soundFields_[1]->setContents(SoundTagText(h.keySoundTag).c_str());
  soundFields_[2]->setContents(SoundTagText(h.lastSoundTag).c_str());
  modeCombo_->selectByUserData(reinterpret_cast<void*>(static_cast<intptr_t>(EntryOfTransferMode(h.transferMode) + 1)));

  framesField_->changed.connect(this, &X256SequenceEdit::onFramesChanged);
  viewsField_->changed.connect(this, &X256SequenceEdit::onViewsChanged);
  ticksField_->changed.connect(this, &X256SequenceEdit::onTicksChanged);
  keyFrameField_->changed.connect(this, &X256SequenceEdit::onKeyFrameChanged);
  loopFrameField_->changed.connect(this, &X256SequenceEdit::onLoopFrameChanged);
  periodField_->changed.connect(this, &X256SequenceEdit::onPeriodChanged);
  for (TextBox* f : soundFields_) f->changed.connect(this, &X256SequenceEdit::onSoundChanged);
  modeCombo_->selectionChanged.connect(this, &X256SequenceEdit::onModeChanged);
  useMirroringBox_->clicked.connect(this, &X256SequenceEdit::onSequenceFlags);
  noRotationBox_->clicked.connect(this, &X256SequenceEdit::onSequenceFlags);
  horzMirrorBox_->clicked.connect(this, &X256SequenceEdit::onHorzMirror);
  vertMirrorBox_->clicked.connect(this, &X256SequenceEdit::onVertMirror);
  bitmapIs3DBox_->clicked.connect(this, &X256SequenceEdit::on3D);
  shadowIsLightBox_->clicked.connect(this, &X256SequenceEdit::onShadowLight);
  // These setState calls come after the clicked connections, so building_ is what keeps
  // onSequenceFlags from writing back.
  useMirroringBox_->setState((h.flags & kSequenceMirrored) ? 1 : 0, 1);
  noRotationBox_->setState((h.flags & kSequenceNoRotation) ? 1 : 0, 1);

  // The list is closed by a null Window pointer.
  SetTabOrder(grid_, framesField_, viewsField_, ticksField_, keyFrameField_, periodField_, modeCombo_,
              loopFrameField_, soundFields_[0], soundFields_[1], soundFields_[2], useMirroringBox_, noRotationBox_,
              horzMirrorBox_, vertMirrorBox_, bitmapIs3DBox_, shadowIsLightBox_, static_cast<Window*>(nullptr));
  building_ = 0;
  // Runs after building_ is cleared; it fills the grid and its column titles for the first time.
  refresh();
  grid_->setFocus();
  setClientSize(800, 600);
  clampToDesktop();
  centerInParent();
  bringToFront();
  setVisible(true);
}

// Emits closing while the object still exists, so anything holding this pointer can drop it first.
X256SequenceEdit::~X256SequenceEdit() { closing.emit(this); }

// Always asks for a 520 x 404 frame, whatever client size is requested.
void X256SequenceEdit::frameSizeForClient(Point* out, Point) { *out = Point{520, 404}; }

void X256SequenceEdit::onResized() {
  // The grid fills the client area below the field band; std::max keeps the height at 0 when the
  // window is shorter than the band.
  if (grid_) grid_->setSize(clientWidth(), std::max(0, clientHeight() - kSequenceFieldBand));
}

void X256SequenceEdit::drawBackground() {
  Window::drawBackground();
  SkinPainter* skin = GetSkinPainter();
  // When rendering headless or without a skin, only the base background is drawn.
  if (IsHeadlessRendering() || !skin) return;
  beginDraw(1, false);
  const Rect band{0, 0, clientWidth(), kSequenceFieldBand};
  skin->drawBackground(&band);
  skin->drawBorder(&band, kBorderBottom);
  EndDraw();
}

int X256SequenceEdit::onKey(Event* event) {
  // Returning 1 consumes the toggle key; any other key returns 0 and passes on.
  if (IsHighResToggleKey(event)) {
    editor_->toggleHighResFrames();
    return 1;
  }
  return 0;
}

// ---- items ----------------------------------------------------------------------------------

void X256SequenceEdit::setItem(FrameShadow* shadow, FrameCell* cell, unsigned index) {
  // Indices outside gridItems_ are ignored. The grid's user data points into gridItems_, so
  // refresh sizes the vector before any setItem call.
  if (index >= gridItems_.size()) return;
  SequenceGridItem& item = gridItems_[index];
  item = SequenceGridItem{shadow, cell, index};
  grid_->setItemUserData(static_cast<int>(index), &item);
  const Bitmap* b = ItemBitmap(item);
  grid_->setItemText(static_cast<int>(index), b ? b->name : "<no bitmap>");
}

void X256SequenceEdit::refresh() {
  std::vector<int32_t> selected;
  grid_->getSelectedIndices(&selected);
  const int oldColumns = grid_->columnCount();
  std::vector<SequenceGridCell> keep;
  // The selection is kept as (column, row) pairs under the old column count. For example, with 5
  // columns index 12 is column 2, row 2; with 9 columns afterwards it is reselected as 2 * 9 + 2 =
  // 20.
  for (int32_t i : selected) keep.push_back({i % oldColumns, i / oldColumns});

  setText(sequence_->name);
  const int views = sequence_->viewCount();
  const int stored = sequence_->cellViewCount();
  const int columns = SequenceGridColumns(*sequence_);
  const int frames = sequence_->frameCount();
  grid_->deselectAll();
  gridItems_.assign(static_cast<size_t>(frames * columns), SequenceGridItem{});
  grid_->setItemCount(frames * columns);
  grid_->setColumnCount(columns);
  grid_->setColumnTitle(0, "Shadow");
  for (int v = 0; v < stored; ++v) grid_->setColumnTitle(v + 1, SequenceViewTitle(v, views).c_str());
  for (int r = 0; r < frames; ++r) {
    SequenceFrame& frame = sequence_->frame(static_cast<uint32_t>(r));
    // Shadow of frame r sits at index r * columns, and view v at r * columns + v + 1. For example,
    // with 9 columns frame 2, view 3 is index 22.
    setItem(&frame.shadow, nullptr, static_cast<unsigned>(r * columns));
    for (int v = 0; v < stored; ++v)
      setItem(nullptr, &frame.cells[static_cast<size_t>(v)], static_cast<unsigned>(r * columns + v + 1));
  }
  for (const SequenceGridCell& c : keep)
    if (c.row < frames && c.column < columns) grid_->selectIndex(c.row * columns + c.column);
  grid_->invalidate(false);
}

// Reading only the Frames field is enough, because setDimensionsEnabled always switches Frames and
// Views together.
bool X256SequenceEdit::dimensionsEnabled() const { return framesField_->isEnabled(); }

void X256SequenceEdit::setDimensionsEnabled(bool enabled) {
  framesField_->setEnabled(enabled);
  viewsField_->setEnabled(enabled);
  invalidate(false);
}

std::vector<SequenceGridItem*> X256SequenceEdit::selectedItems() const {
  std::vector<int32_t> indices;
  grid_->getSelectedIndices(&indices);
  std::vector<SequenceGridItem*> out;
  // Indices the grid reports beyond gridItems_ are skipped.
  for (int32_t i : indices)
    if (i >= 0 && static_cast<size_t>(i) < gridItems_.size())
      out.push_back(const_cast<SequenceGridItem*>(&gridItems_[static_cast<size_t>(i)]));
  return out;
}

// ---- grid callbacks -------------------------------------------------------------------

void X256SequenceEdit::DrawCell(Window* owner, Rect* inner, void* userData) {
  const auto* self = static_cast<X256SequenceEdit*>(owner);
  const auto* item = static_cast<const SequenceGridItem*>(userData);
  if (item == nullptr) return;
  const Bitmap* b = ItemBitmap(*item);
  if (b == nullptr) return;
  // A shadow's mirror value comes from flag bits 1 and 2, because bit 0 is Shadow Is Light. A
  // cell's comes from bits 0 and 1, the Horz. and Vert. Mirror bits.
  const int mirror = item->shadow ? static_cast<int>((item->shadow->flags >> 1) & 3)
                                  : static_cast<int>(item->cell->flags & 3);
  DrawBitmapInSquare(*self->collection_, *b, mirror, *inner);
}

void X256SequenceEdit::BeginDrag(Window* owner, GridWindow* grid, int index) {
  auto* self = static_cast<X256SequenceEdit*>(owner);
  std::vector<int32_t> indices;
  grid->getSelectedIndices(&indices);
  if (indices.empty()) return;
  const int columns = grid->columnCount();
  // A single selected item is dragged as one BitmapDDData. Two or more go into a grid payload that
  // records each item's column and row and the dragged cell as origin.
  const bool several = indices.size() >= 2;
  BitmapGridDDData* gridPayload = nullptr;
  if (several) {
    gridPayload = new BitmapGridDDData(kDragBitmapGrid, self->collection_, 1);
    gridPayload->originColumn = index % columns;
    gridPayload->originRow = index / columns;
  }
  BitmapDDData* single = nullptr;
  for (int32_t i : indices) {
    const SequenceGridItem& item = self->gridItems_[static_cast<size_t>(i)];
    Bitmap* b = ItemBitmap(item);
    // Items without a bitmap add nothing, so the payload can hold fewer entries than the
    // selection.
    if (b == nullptr) continue;
    // Only shadow items carry their frame; the row is i / columns.
    SequenceFrame* frame = item.shadow ? &self->sequence_->frame(static_cast<uint32_t>(i / columns)) : nullptr;
    auto* data = new BitmapDDData(item.shadow ? kDragShadowBitmap : kDragColorBitmap, self->collection_, b,
                                  item.cell, frame);
    data->fitDragSize(48);
    if (gridPayload) {
      gridPayload->items.emplace_back(data);
      gridPayload->positions.push_back(GridPosition{i % columns, i / columns});
    } else {
      single = data;
    }
  }
  if (gridPayload) grid->beginDragDrop(gridPayload, nullptr);
  else if (single) grid->beginDragDrop(single, nullptr);
}

int X256SequenceEdit::Drop(Window* owner, GridWindow*, Window::DragDropData* payload, DropPhase phase, int index) {
  auto* self = static_cast<X256SequenceEdit*>(owner);
  // DropOnSequenceGrid decides acceptance in every phase. The grid is rebuilt and changed emitted
  // only in the Drop phase.
  if (!DropOnSequenceGrid(self->collection_, self->sequence_, payload, phase, index)) return 0;
  if (phase == DropPhase::Drop) {
    self->refresh();
    self->changed.emit(self->sequence_);
  }
  return 1;
}

void X256SequenceEdit::Activate(Window* owner, void* userData) {
  auto* self = static_cast<X256SequenceEdit*>(owner);
  const auto* item = static_cast<const SequenceGridItem*>(userData);
  // Shadow items have no cell, so activating column 0 opens nothing.
  if (item == nullptr || item->cell == nullptr) return;
  const int columns = self->grid_->columnCount();
  const int column = static_cast<int>(item->index) % columns, row = static_cast<int>(item->index) / columns;
  // Column 0 is the shadow, so the view is column - 1. For example, index 22 with 9 columns gives
  // view 3, frame 2.
  self->openFrameRequested.emit(self->sequence_, column - 1, row);
}

void X256SequenceEdit::DeleteItems(Window* owner) { static_cast<X256SequenceEdit*>(owner)->deleteSelected(); }

void X256SequenceEdit::deleteSelected() {
  bool any = false;
  for (SequenceGridItem* item : selectedItems()) {
    // Clearing sets the bitmap to null and its index to -1. Items with no bitmap are skipped.
    if (item->shadow && item->shadow->bitmap) {
      item->shadow->bitmap = nullptr;
      item->shadow->bitmapIndex = -1;
    } else if (item->cell && item->cell->bitmap) {
      item->cell->bitmap = nullptr;
      item->cell->bitmapIndex = -1;
    } else {
      continue;
    }
    setItem(item->shadow, item->cell, item->index);
    any = true;
  }
  // When nothing was cleared there is no redraw and no signal.
  if (!any) return;
  invalidate(false);
  changed.emit(sequence_);
}

// ---- check boxes ----------------------------------------------------------------------

void X256SequenceEdit::updateChecks() {
  // Each box shows checked when any selected item of its kind has the bit, so clicking it then
  // sets or clears the bit on all of them.
  bool h = false, v = false, d3 = false, light = false;
  for (const SequenceGridItem* item : selectedItems()) {
    if (item->cell) {
      h = h || (item->cell->flags & 0x1);
      v = v || (item->cell->flags & 0x2);
      d3 = d3 || (item->cell->flags & 0x10);
    } else if (item->shadow) {
      light = light || (item->shadow->flags & 0x1);
    }
  }
  // Setting the boxes fires their clicked handlers, and this flag makes onCellCheck ignore those
  // calls.
  updatingChecks_ = 1;
  horzMirrorBox_->setState(h, 0);
  vertMirrorBox_->setState(v, 0);
  bitmapIs3DBox_->setState(d3, 0);
  shadowIsLightBox_->setState(light, 0);
  updatingChecks_ = 0;
}

void X256SequenceEdit::onCellCheck(uint32_t bit, bool shadowBit, CheckBox* box) {
  if (updatingChecks_ || building_) return;
  const bool on = box->state != 0;
  for (SequenceGridItem* item : selectedItems()) {
    // Shadow bits are written only to shadow items and cell bits only to cell items; items of the
    // other kind are left as they are.
    uint32_t* flags = shadowBit ? (item->shadow ? &item->shadow->flags : nullptr)
                                : (item->cell ? &item->cell->flags : nullptr);
    if (flags) *flags = on ? (*flags | bit) : (*flags & ~bit);
  }
  // Emitted even when no selected item was of the matching kind.
  changed.emit(sequence_);
  invalidate(false);
}

void X256SequenceEdit::onSequenceFlags() {
  if (building_) return;
  uint32_t flags = sequence_->flags();
  flags = useMirroringBox_->state ? (flags | kSequenceMirrored) : (flags & ~kSequenceMirrored);
  flags = noRotationBox_->state ? (flags | kSequenceNoRotation) : (flags & ~kSequenceNoRotation);
  // Unchanged flags cause no refresh and no signal.
  if (flags == sequence_->flags()) return;
  sequence_->setFlags(flags);
  refresh();
  changed.emit(sequence_);
}

// ---- fields -----------------------------------------------------------------------------

void X256SequenceEdit::onFramesChanged() {
  int value = 0;
  if (building_ || !ReadCountField(framesField_, &value) || value == sequence_->frameCount()) return;
  // setDimensions takes views first, then frames; the other count is read back unchanged.
  sequence_->setDimensions(sequence_->viewCount(), static_cast<uint32_t>(value));
  refresh();
  changed.emit(sequence_);
}

void X256SequenceEdit::onViewsChanged() {
  int value = 0;
  if (building_ || !ReadCountField(viewsField_, &value) || value == sequence_->viewCount()) return;
  sequence_->setDimensions(static_cast<uint32_t>(value), sequence_->frameCount());
  refresh();
  changed.emit(sequence_);
}

namespace {

// Stores the field's value in its low 16 bits; true when it changed.
template <typename T>
bool StoreLow16(TextBox* field, T* target) {
  int value = 0;
  if (!field->getInt(&value)) return false;
  // Only the low 16 bits are kept. For example, 70000 stores 4464 and -1 stores 65535; the field
  // is not rewritten.
  const T low = static_cast<T>(static_cast<uint16_t>(value));
  if (low == *target) return false;
  *target = low;
  return true;
}

}  // namespace

void X256SequenceEdit::onTicksChanged() {
  if (!building_ && StoreLow16(ticksField_, &sequence_->header.ticksPerFrame)) changed.emit(sequence_);
}

void X256SequenceEdit::onKeyFrameChanged() {
  if (!building_ && StoreLow16(keyFrameField_, &sequence_->header.keyFrame)) changed.emit(sequence_);
}

void X256SequenceEdit::onLoopFrameChanged() {
  if (!building_ && StoreLow16(loopFrameField_, &sequence_->header.loopFrame)) changed.emit(sequence_);
}

void X256SequenceEdit::onPeriodChanged() {
  if (!building_ && StoreLow16(periodField_, &sequence_->header.transferPeriod)) changed.emit(sequence_);
}

void X256SequenceEdit::onSoundChanged() {
  if (building_) return;
  uint32_t* tags[3] = {&sequence_->header.firstSoundTag, &sequence_->header.keySoundTag,
                       &sequence_->header.lastSoundTag};
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    std::string text;
    soundFields_[i]->getContents(&text);
    // All three fields are re-read whenever any one changes. Empty text stores the all-bits-set
    // code that SoundTagText shows as empty.
    const uint32_t code = text.empty() ? 0xFFFFFFFFu : ParseFourCC(text);
    if (code == *tags[i]) continue;
    *tags[i] = code;
    any = true;
  }
  if (any) changed.emit(sequence_);
}

void X256SequenceEdit::onModeChanged(ListItem*, void* userData) {
  if (building_) return;
  // Subtracts the 1 added to the combo's user data; null user data gives entry -1, which
  // TransferModeOfEntry turns into mode 0.
  const int entry = static_cast<int>(reinterpret_cast<intptr_t>(userData)) - 1;
  sequence_->header.transferMode = static_cast<uint16_t>(TransferModeOfEntry(entry));
  changed.emit(sequence_);
}
