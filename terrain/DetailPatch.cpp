/*
 * Builds zero-filled byte patches and copies rectangles between a full-grid layer and a patch, one
 * memcpy per row. copyRegion and pasteInto both scale columns by elementShift, and a patch is
 * pasted back at its own x0, y0.
 */
#include "terrain/DetailPatch.h"

#include <cstring>

DetailPatch::DetailPatch(int32_t px0, int32_t py0, int32_t w, int32_t h, int32_t shift)
    : x0(px0), y0(py0), width(w > 0 ? w : 0), height(h > 0 ? h : 0), elementShift(shift) {
  // Negative sizes were clamped to zero above, so the buffer is then empty. With shift 1, a 4 x 3
  // patch holds 24 bytes.
  cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height) << elementShift, 0);
}

std::unique_ptr<DetailPatch> DetailPatch::copyRegion(const DetailPatch& layer, int32_t x0, int32_t y0, int32_t x1,
                                                     int32_t y1) {
  if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= layer.width || y1 >= layer.height) return nullptr;
  auto patch = std::make_unique<DetailPatch>(x0, y0, x1 - x0 + 1, y1 - y0 + 1, layer.elementShift);
  for (int32_t i = 0; i < patch->height; ++i)
    std::memcpy(patch->row(i), layer.row(y0 + i) + (static_cast<size_t>(x0) << layer.elementShift),
                patch->rowBytes());
  return patch;
}

bool DetailPatch::pasteInto(DetailPatch& target) const {
  if (target.elementShift != elementShift || x0 < 0 || y0 < 0 || width > target.width - x0 ||
      height > target.height - y0)
    return false;
  for (int32_t i = 0; i < height; ++i)
    std::memcpy(target.row(y0 + i) + (static_cast<size_t>(x0) << elementShift), row(i), rowBytes());
  return true;
}
