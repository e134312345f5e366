// Where bitmaps dragged onto the grid of a sequence editor land. The grid has
// one row per frame and Sequence::cellViewCount + 1 columns: column 0 is the
// frame's shadow, column c the cell of view c - 1. The checks and the
// assignment are kept free of windows so that they are tested headless.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/Window.h"

class Collection;
class Sequence;
struct BitmapDDData;
struct BitmapGridDDData;

struct SequenceGridCell {
  int32_t column = 0;
  int32_t row = 0;
};

// Columns of the sequence's grid: views with cells + 1.
int SequenceGridColumns(const Sequence& sequence);

// Whether one bitmap of the payload kind from the payload's collection may
// go to (column, row): shadow bitmaps only onto the shadow column, colour
// bitmaps only onto a stored view's column, a frame that exists, and the
// sequence's own collection. Negative and hidden cells are refused.
bool AcceptsBitmapDrop(const Collection* collection, const Sequence& sequence, const BitmapDDData& item, int column,
                       int row);

// The target cell of every item of a grid payload dropped on (column, row),
// in item order; false (and nothing certain in out) when any item is
// refused. A block from a sequence editor keeps its shape around the
// pressed cell; bitmaps from a bitmap page fill shadows downwards or view
// cells in reading order.
bool GridDropTargets(const Collection* collection, const Sequence& sequence, const BitmapGridDDData& payload,
                     int column, int row, std::vector<SequenceGridCell>* out);

// Puts the item's bitmap into (column, row) (already accepted), copying the
// source cell's flags (but for the target's own 0x20) and points, or the
// source shadow's flags and offset.
void ApplyBitmapDrop(Collection* collection, Sequence* sequence, const BitmapDDData& item, int column, int row);

// The whole drop on item index of the grid: phase 1 checks only, phase 0
// applies when every item is accepted. True when accepted.
bool DropOnSequenceGrid(Collection* collection, Sequence* sequence, Window::DragDropData* payload, DropPhase phase,
                        int index);

// The order in which import files and plate cells meet the view cells:
// views then frames (plate order) or frames then views. Each entry is a
// (view, frame) pair as (column - 1, row).
std::vector<SequenceGridCell> SequenceCellOrder(const Sequence& sequence, bool viewsThenFrames);
