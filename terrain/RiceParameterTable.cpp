#include "terrain/RiceParameterTable.h"

#include <algorithm>

#include "terrain/DetailLanes.h"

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

void RiceParameterTable::measureBlockRow(const int16_t* planes, size_t stride, int blockRow) {
  const int rows = std::min(kDetailBlockSize, height - blockRow * kDetailBlockSize);
  uint8_t* out = &parameters[static_cast<size_t>(blockRow) * blockColumns * 3];
  for (int bc = 0; bc < blockColumns; ++bc, out += 3) {
    const int x0 = bc * kDetailBlockSize;
    const uint32_t n = static_cast<uint32_t>((std::min(width, x0 + kDetailBlockSize) - x0) * rows);
    for (int slot = 0; slot < 3; ++slot) {
      // The block's residuals shifted right by k, summed per lane (at most
      // 8 x 255 a lane, 64 x 255 in all, so 16 bits hold them).
      Lanes sums[7] = {};
      const int16_t* p = planes + static_cast<size_t>(slot) * kDetailBlockSize * stride + x0;
      for (int j = 0; j < rows; ++j, p += stride) {
        const Lanes v = LoadLanes(p);
        for (int k = 0; k <= 6; ++k) sums[k] += v >> k;
      }
      uint32_t total[7];
      for (int k = 0; k <= 6; ++k) total[k] = static_cast<uint32_t>(LaneSum(sums[k]));
      out[slot] = ChooseRiceParameter(total, n, &totalBits);
    }
  }
}

void RiceParameterTable::measure(const uint8_t* residuals) {
  totalBits = 0;
  // Each block row is laid out by slot, as measureBlockRow takes it.
  const size_t stride = static_cast<size_t>(blockColumns) * kDetailBlockSize;
  std::vector<int16_t> planes(3 * kDetailBlockSize * stride, 0);
  for (int br = 0; br < blockRows; ++br) {
    const int y0 = br * kDetailBlockSize;
    for (int j = 0; j < kDetailBlockSize && y0 + j < height; ++j)
      for (int x = 0; x < width; ++x)
        for (int slot = 0; slot < 3; ++slot)
          planes[(static_cast<size_t>(slot) * kDetailBlockSize + j) * stride + x] =
              residuals[(static_cast<size_t>(y0 + j) * width + x) * 3 + slot];
    measureBlockRow(planes.data(), stride, br);
  }
}
