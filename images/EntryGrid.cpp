#include "images/EntryGrid.h"

#include <algorithm>

namespace {

inline uint32_t Distance(const RgbColor& a, const RgbColor& b) {
  const int32_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

}  // namespace


EntryGrid::EntryGrid(const RgbColor* palette, uint32_t k) : palette_(palette), start_(kCells + 1, 0) {
  std::vector<uint32_t> farthest(k);
  for (uint32_t cell = 0; cell < kCells; ++cell) {
    const int lo[3] = {static_cast<int>(cell >> 8) * kSide, static_cast<int>(cell >> 4 & 15) * kSide,
                       static_cast<int>(cell & 15) * kSide};
    uint32_t bound = UINT32_MAX;
    for (uint32_t e = 0; e < k; ++e) {
      const int v[3] = {palette[e].red, palette[e].green, palette[e].blue};
      uint32_t far = 0;
      for (int a = 0; a < 3; ++a) {
        const int d = std::max(v[a] - lo[a], lo[a] + kSide - 1 - v[a]);
        far += static_cast<uint32_t>(d * d);
      }
      bound = std::min(bound, far);
    }
    start_[cell] = static_cast<uint32_t>(entries_.size());
    for (uint32_t e = 0; e < k; ++e) {
      const int v[3] = {palette[e].red, palette[e].green, palette[e].blue};
      uint32_t near = 0;
      for (int a = 0; a < 3; ++a) {
        const int d = v[a] < lo[a] ? lo[a] - v[a] : v[a] > lo[a] + kSide - 1 ? v[a] - (lo[a] + kSide - 1) : 0;
        near += static_cast<uint32_t>(d * d);
      }
      if (near <= bound) entries_.push_back(static_cast<uint8_t>(e));
    }
  }
  start_[kCells] = static_cast<uint32_t>(entries_.size());
}

uint32_t EntryGrid::nearest(const RgbColor& c) const {
  const uint32_t cell = static_cast<uint32_t>(c.red >> 4) << 8 | static_cast<uint32_t>(c.green >> 4) << 4 |
                        static_cast<uint32_t>(c.blue >> 4);
  uint32_t best = entries_[start_[cell]], bestDistance = UINT32_MAX;
  for (uint32_t i = start_[cell]; i < start_[cell + 1]; ++i) {
    const uint32_t d = Distance(c, palette_[entries_[i]]);
    if (d < bestDistance) bestDistance = d, best = entries_[i];
  }
  return best;
}