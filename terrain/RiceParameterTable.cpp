#include "terrain/RiceParameterTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

RiceParameterTable::RiceParameterTable(int w, int h)
    : width(w),
      height(h),
      blockColumns((w + kDetailBlockSize - 1) / kDetailBlockSize),
      blockRows((h + kDetailBlockSize - 1) / kDetailBlockSize),
      parameters(static_cast<size_t>(blockColumns) * blockRows * 3, 0) {}

uint8_t ChooseRiceParameters(const uint32_t histogram[256], uint32_t n, uint64_t* bits) {
  if (histogram[0] == n) return kDetailAllZero;
  uint64_t best = std::numeric_limits<uint32_t>::max();
  uint8_t chosen = 0;
  for (int k = 0; k <= 6; ++k) {
    uint64_t cost = 0;
    for (int v = 0; v < 256; ++v) cost += static_cast<uint64_t>(histogram[v]) * (k + 1 + (v >> k));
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
  uint32_t histogram[3][256];
  for (int bc = 0; bc < blockColumns; ++bc) {
    const int x0 = bc * kDetailBlockSize;
    const int x1 = std::min(width, x0 + kDetailBlockSize);
    std::memset(histogram, 0, sizeof histogram);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* p = residuals + (static_cast<size_t>(y) * width + x0) * 3;
      for (int x = x0; x < x1; ++x, p += 3) {
        ++histogram[0][p[0]];
        ++histogram[1][p[1]];
        ++histogram[2][p[2]];
      }
    }
    const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
    uint8_t* out = &parameters[(static_cast<size_t>(blockRow) * blockColumns + bc) * 3];
    for (int slot = 0; slot < 3; ++slot) out[slot] = ChooseRiceParameters(histogram[slot], n, &totalBits);
  }
}

void RiceParameterTable::measure(const uint8_t* residuals) {
  totalBits = 0;
  for (int br = 0; br < blockRows; ++br) measureRow(residuals, br);
}
