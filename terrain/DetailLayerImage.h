// A detail layer as an 8-bit image, so that a detail map can be painted in
// an image program. Each grid position (c, r) becomes the 8 x 8 pixel block
// at columns 8c..8c+7 and rows 8r..8r+7 whose values are slot numbers; the
// image is mirrored left to right, so grid column 0 lies at its right edge.
//
// A vertex layer fills the whole block with the vertex's slot. A triangle
// layer (two bytes per grid position) splits the block along the cell's
// diagonal; in row k (0..7) of the block:
//   cell (c + r) odd:  the first 8 - k pixels are triangle 0, the last k triangle 1;
//   cell (c + r) even: the first k pixels are triangle 0, the last 8 - k triangle 1.
#pragma once

#include <cstdint>
#include <string>

#include "core/OpResult.h"

class DiskFile;
class Image;

// One pair of the value counts of an imported region.
struct ValueCount {
  int32_t value;
  uint32_t count;
};

// Sort comparator of value counts: the largest count first, equal counts by
// ascending value; negative, zero or positive.
int CompareCountThenValue(const void* a, const void* b);

// Reverses the bytes of every row of an 8-bit image in place.
void MirrorRows(uint8_t* pixels, int width, int height);

// The layer a detail image is made from or written into: cells of
// (1 << elementShift) bytes, layerColumns per row, over a grid of
// layerColumns x layerRows positions.
struct DetailLayerView {
  uint8_t* cells = nullptr;
  int layerColumns = 0;
  int layerRows = 0;
  int elementShift = 0;  // 0 vertex layer, 1 triangle layer
};

namespace DetailLayerImage {

constexpr int kBlock = 8;

// True when pixel column x (0..7, before mirroring) of block row k belongs
// to triangle 0 of a cell of that parity.
bool InFirstTriangle(bool oddCell, int k, int x);

// Makes the 8-bit image (GL_COLOR_INDEX with the 256-entry palette) of a
// columns x rows grid; positions outside the layer give 0. False when the
// image cannot be allocated.
bool Build(const DetailLayerView& layer, int columns, int rows, const uint8_t palette[768], Image* out);

// Probes and loads the file chosen for an import of a columns x rows grid.
// Failed gives the text to show: "Unable to read the file '<path>': <why>.",
// the dimensions text of the layer kind, or "Image must be 8-bit paletted or
// greyscale.".
OpResult Load(DiskFile* file, int columns, int rows, bool perTriangle);

// The slots chosen for the layer from an image of 8 columns x 8 rows pixels
// (already mirrored back): each region takes its most frequent value (the
// smaller on equal counts), values over 127 become 127. A position whose
// current slot is locked keeps its value unless overrideLocks. Returns
// whether every region held one value only.
bool Apply(const uint8_t* pixels, int columns, int rows, const DetailLayerView& layer, const bool locked[128],
           bool overrideLocks);

}  // namespace DetailLayerImage
