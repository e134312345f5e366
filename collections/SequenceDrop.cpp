/*
 * Maps drops onto a sequence grid, where column 0 holds each frame's shadow, columns 1 and up hold
 * the frame's stored views, and each row is a frame. DropOnSequenceGrid turns the flat index into
 * a column and row, then checks the targets with GridDropTargets or AcceptsBitmapDrop. Only the
 * Drop phase writes the targets through ApplyBitmapDrop; the other phases just report whether the
 * drop would be accepted. SequenceCellOrder lists the stored cells in either ordering.
 */
#include "collections/SequenceDrop.h"

#include "images/Collection.h"
#include "imageui/BitmapGridDDData.h"

// For example, 3 stored views give 4 columns, with the shadow column first.
int SequenceGridColumns(const Sequence& sequence) { return sequence.cellViewCount() + 1; }

bool AcceptsBitmapDrop(const Collection* collection, const Sequence& sequence, const BitmapDDData& item, int column,
                       int row) {
  if (item.collection != collection) return false;
  if (row < 0 || row >= sequence.frameCount()) return false;
  if (column < 0 || column >= SequenceGridColumns(sequence)) return false;
  // Shadow bitmaps fit only column 0 and color bitmaps only the view columns. An item from another
  // collection is always refused.
  return item.type == (column == 0 ? kDragShadowBitmap : kDragColorBitmap);
}

bool GridDropTargets(const Collection* collection, const Sequence& sequence, const BitmapGridDDData& payload,
                     int column, int row, std::vector<SequenceGridCell>* out) {
  out->clear();
  const int stored = sequence.cellViewCount();
  for (size_t j = 0; j < payload.items.size(); ++j) {
    SequenceGridCell target;
    if (payload.source == 1) {
      if (j >= payload.positions.size()) return false;
      // A source-1 payload keeps the dragged cells' layout relative to its origin, moved so the
      // origin lands on the drop cell.
      target.column = payload.positions[j].column - payload.originColumn + column;
      target.row = payload.positions[j].row - payload.originRow + row;
    } else if (payload.items[0]->type == kDragShadowBitmap && column == 0) {
      target.column = 0;
      target.row = row + static_cast<int>(j);
    } else if (payload.items[0]->type == kDragColorBitmap && column >= 1 && stored > 0) {
      // Color items run across the views and wrap to the next frame. With 3 stored views, column 2
      // and j = 4 give n = 5, which lands in column 3 of the next row.
      const int n = column - 1 + static_cast<int>(j);
      target.column = n % stored + 1;
      target.row = row + n / stored;
    } else {
      return false;
    }
    // A single unacceptable target rejects the whole payload, so the caller applies nothing; out
    // may then hold only part of the targets.
    if (!AcceptsBitmapDrop(collection, sequence, *payload.items[j], target.column, target.row)) return false;
    out->push_back(target);
  }
  return true;
}

void ApplyBitmapDrop(Collection* collection, Sequence* sequence, const BitmapDDData& item, int column, int row) {
  // The bitmap's index is narrowed to 16 bits to match the stored field.
  const int16_t index = static_cast<int16_t>(collection->indexOfBitmap(item.bitmap));
  if (column == 0) {
    FrameShadow& shadow = sequence->frame(static_cast<uint32_t>(row)).shadow;
    shadow.bitmap = item.bitmap;
    shadow.bitmapIndex = index;
    // The flags and offset are copied only when the drag came from a frame; otherwise only the
    // bitmap changes.
    if (item.sourceFrame) {
      const FrameShadow& from = item.sourceFrame->shadow;
      shadow.flags = from.flags;
      shadow.x = from.x;
      shadow.y = from.y;
    }
    return;
  }
  FrameCell& cell = sequence->cell(static_cast<uint32_t>(row), static_cast<uint32_t>(column - 1));
  cell.bitmap = item.bitmap;
  cell.bitmapIndex = index;
  if (item.sourceCell) {
    const FrameCell& from = *item.sourceCell;
    // Flag 0x20 says where the cell keeps its values (its own fields or a
    // high-resolution alternative): it stays the target's.
    cell.flags = (from.flags & ~0x20u) | (cell.flags & 0x20u);
    cell.regX = from.regX;
    cell.regY = from.regY;
    cell.keyX = from.keyX;
    cell.keyY = from.keyY;
  }
}

bool DropOnSequenceGrid(Collection* collection, Sequence* sequence, Window::DragDropData* payload, DropPhase phase,
                        int index) {
  if (payload == nullptr || index < 0) return false;
  const int columns = SequenceGridColumns(*sequence);
  // With 4 columns, index 9 gives column 1 and row 2.
  const int column = index % columns, row = index / columns;
  if (payload->type == kDragBitmapGrid) {
    const auto* grid = static_cast<BitmapGridDDData*>(payload);
    std::vector<SequenceGridCell> targets;
    if (!GridDropTargets(collection, *sequence, *grid, column, row, &targets)) return false;
    // Targets are written only after every one of them has been accepted.
    if (phase == DropPhase::Drop)
      for (size_t j = 0; j < targets.size(); ++j)
        ApplyBitmapDrop(collection, sequence, *grid->items[j], targets[j].column, targets[j].row);
    return true;
  }
  if (payload->type != kDragShadowBitmap && payload->type != kDragColorBitmap) return false;
  const auto* item = static_cast<BitmapDDData*>(payload);
  if (!AcceptsBitmapDrop(collection, *sequence, *item, column, row)) return false;
  if (phase == DropPhase::Drop) ApplyBitmapDrop(collection, sequence, *item, column, row);
  return true;
}

std::vector<SequenceGridCell> SequenceCellOrder(const Sequence& sequence, bool viewsThenFrames) {
  std::vector<SequenceGridCell> out;
  const int frames = sequence.frameCount();
  const int stored = sequence.cellViewCount();
  // Cells are stored as {view, frame}. The views-then-frames order steps through every view of a
  // frame before moving to the next frame.
  if (viewsThenFrames) {
    for (int f = 0; f < frames; ++f)
      for (int v = 0; v < stored; ++v) out.push_back({v, f});
  } else {
    for (int v = 0; v < stored; ++v)
      for (int f = 0; f < frames; ++f) out.push_back({v, f});
  }
  return out;
}
