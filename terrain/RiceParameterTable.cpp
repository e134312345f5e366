#include "terrain/RiceParameterTable.h"

#include <algorithm>

RiceParameterTable::RiceParameterTable(int w, int h)
    : width(w),
      height(h),
      blockColumns((w + kDetailBlockSize - 1) / kDetailBlockSize),
      blockRows((h + kDetailBlockSize - 1) / kDetailBlockSize),
      parameters(static_cast<size_t>(blockColumns) * blockRows * 3, 0) {}

uint8_t ChooseRiceParameter(const uint32_t shiftedSums[7], uint32_t n, uint64_t* bits) {
  if (shiftedSums[0] == 0) return kDetailAllZero;
  // Parameter k costs k + 1 + (v >> k) bits a residual. The costs fall and
  // then rise, so the search stops at the first rise; a tie goes to the
  // larger parameter.
  uint64_t best = UINT64_MAX;
  uint8_t chosen = 0;
  for (int k = 0; k <= 6; ++k) {
    const uint64_t cost = static_cast<uint64_t>(n) * static_cast<uint64_t>(k + 1) + shiftedSums[k];
    if (cost > best) break;
    chosen = static_cast<uint8_t>(k);
    best = cost;
  }
  *bits += best;
  return chosen;
}

void RiceParameterTable::measureRow(const uint8_t* residuals, int blockRow) {
  const int y0 = blockRow * kDetailBlockSize;
  const int y1 = std::min(height, y0 + kDetailBlockSize);
  for (int bc = 0; bc < blockColumns; ++bc) {
    const int x0 = bc * kDetailBlockSize;
    const int x1 = std::min(width, x0 + kDetailBlockSize);
    // sums[slot][k]: the block's residuals of that slot shifted right by k
    // (at most 64 x 255, so 32 bits hold them).
    uint32_t sums[3][7] = {};
    for (int y = y0; y < y1; ++y) {
      const uint8_t* p = residuals + (static_cast<size_t>(y) * width + x0) * 3;
      for (int x = x0; x < x1; ++x, p += 3)
        for (int slot = 0; slot < 3; ++slot)
          for (int k = 0; k <= 6; ++k) sums[slot][k] += static_cast<uint32_t>(p[slot] >> k);
    }
    const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
    uint8_t* out = &parameters[(static_cast<size_t>(blockRow) * blockColumns + bc) * 3];
    for (int slot = 0; slot < 3; ++slot) out[slot] = ChooseRiceParameter(sums[slot], n, &totalBits);
  }
}

void RiceParameterTable::measure(const uint8_t* residuals) {
  totalBits = 0;
  for (int br = 0; br < blockRows; ++br) measureRow(residuals, br);
}
