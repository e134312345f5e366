// DetailPatch: a rectangle of one detail layer of a mesh. The mesh editor
// keeps each whole layer as a patch over the full vertex grid, and painting
// undo keeps the changed rectangle of a layer as a smaller one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct DetailPatch {
  // A zero-filled patch of width x height cells at (x0, y0); elementShift is
  // log2 of the bytes per cell (0 vertex layer, 1 triangle layer).
  DetailPatch(int32_t x0, int32_t y0, int32_t width, int32_t height, int32_t elementShift);

  // A copy of the inclusive rectangle (x0, y0)-(x1, y1) of a full-grid layer,
  // or null when the rectangle is empty or does not lie inside the layer.
  static std::unique_ptr<DetailPatch> copyRegion(const DetailPatch& layer, int32_t x0, int32_t y0, int32_t x1,
                                                 int32_t y1);
  // Copies the patch into a full-grid layer at (x0, y0); false (nothing
  // written) when it does not fit or the cell sizes differ.
  bool pasteInto(DetailPatch& target) const;

  size_t rowBytes() const { return static_cast<size_t>(width) << elementShift; }
  uint8_t* row(int32_t y) { return cells.data() + static_cast<size_t>(y) * rowBytes(); }
  const uint8_t* row(int32_t y) const { return cells.data() + static_cast<size_t>(y) * rowBytes(); }
  // The byte of cell (x, y) (element e of it), in patch coordinates.
  uint8_t& at(int32_t x, int32_t y, int32_t e = 0) { return row(y)[(static_cast<size_t>(x) << elementShift) + e]; }
  uint8_t at(int32_t x, int32_t y, int32_t e = 0) const {
    return row(y)[(static_cast<size_t>(x) << elementShift) + e];
  }

  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t elementShift = 0;
  std::vector<uint8_t> cells;  // width x height x (1 << elementShift), row after row
};
