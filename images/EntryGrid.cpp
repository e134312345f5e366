/*
 * Builds the cell lists of EntryGrid and answers nearest-entry queries from them. The constructor
 * builds its grid from the next coarser one, recursing down to 2 bits a side, so each cell filters
 * only its parent's short list instead of all k entries. Queries find the colour's cell with
 * cellOf and scan only that cell's slice of entries_, between start_[cell] and start_[cell + 1].
 */
#include "images/EntryGrid.h"

#include <algorithm>

namespace {

// Squared distance over the three channels; it is at most 3 x 255 x 255 = 195075, so neither the
// int32_t sums nor the uint32_t result overflow.
inline uint32_t Distance(const RgbColor& a, const RgbColor& b) {
  const int32_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

}  // namespace

EntryGrid::EntryGrid(const RgbColor* palette, uint32_t k, int cellBits)
    : bits_(std::clamp(cellBits, 1, 8)), palette_(palette, palette + k) {
  // A cell finer than 64 levels looks only at the entries of the cell twice
  // its size that holds it: any entry nearest to a point of it is there.
  EntryGrid coarse;
  // The recursion stops at 2 bits, whose grid filters all k entries; a 4-bit grid is built from a
  // 3-bit one, which is built from a 2-bit one.
  if (bits_ > 2) coarse = EntryGrid(palette, k, bits_ - 1);
  std::vector<uint8_t> every(k);
  // A cell without a parent takes every index in ascending order as its candidates; indices fit
  // uint8_t because k is at most 256.
  for (uint32_t e = 0; e < k; ++e) every[e] = static_cast<uint8_t>(e);

  const int side = 1 << bits_, size = 256 >> bits_;
  const uint32_t cells = 1u << (3 * bits_);
  start_.assign(cells + 1, 0);
  for (uint32_t cell = 0; cell < cells; ++cell) {
    // The cell index holds red, green and blue fields of bits_ bits each, red highest; at bits_ 4,
    // cell 0x123 gives lo = {16, 32, 48}, the cell's lowest corner.
    const int lo[3] = {static_cast<int>(cell >> (2 * bits_)) * size, static_cast<int>(cell >> bits_ & (side - 1)) * size,
                       static_cast<int>(cell & (side - 1)) * size};
    const uint8_t* candidates = every.data();
    uint32_t count = k;
    if (!coarse.empty()) {
      // The parent is the coarse cell holding this cell's corner; being twice as wide and aligned
      // to its size, it holds the whole cell.
      const uint32_t parent = coarse.cellOf(RgbColor{static_cast<uint8_t>(lo[0]), static_cast<uint8_t>(lo[1]),
                                                     static_cast<uint8_t>(lo[2])});
      candidates = coarse.entries_.data() + coarse.start_[parent];
      count = coarse.start_[parent + 1] - coarse.start_[parent];
    }
    uint32_t bound = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
      const RgbColor& p = palette[candidates[i]];
      const int v[3] = {p.red, p.green, p.blue};
      uint32_t far = 0;
      for (int a = 0; a < 3; ++a) {
        // This is the cell's farthest coordinate from the entry along this axis: with lo 16, size
        // 16 and v 0 it is max(-16, 31) = 31.
        const int d = std::max(v[a] - lo[a], lo[a] + size - 1 - v[a]);
        far += static_cast<uint32_t>(d * d);
      }
      // bound ends as the smallest, over all candidates, squared distance to the cell's farthest
      // point, so every point of the cell has some candidate within bound of it.
      bound = std::min(bound, far);
    }
    start_[cell] = static_cast<uint32_t>(entries_.size());
    for (uint32_t i = 0; i < count; ++i) {
      const RgbColor& p = palette[candidates[i]];
      const int v[3] = {p.red, p.green, p.blue};
      uint32_t near = 0;
      for (int a = 0; a < 3; ++a) {
        // This is the distance along the axis to the cell's nearest point, 0 when v lies in [lo,
        // lo + size - 1]; with v 0 and lo 16 it is 16.
        const int d = v[a] < lo[a] ? lo[a] - v[a] : v[a] > lo[a] + size - 1 ? v[a] - (lo[a] + size - 1) : 0;
        near += static_cast<uint32_t>(d * d);
      }
      // Filtering keeps the candidates' order, so each slice stays in ascending index order. The
      // entry that set bound always passes, because its nearest distance is at most its farthest,
      // so no slice is empty.
      if (near <= bound) entries_.push_back(candidates[i]);
    }
  }
  // The sentinel lets start_[cell + 1] close the last cell's slice.
  start_[cells] = static_cast<uint32_t>(entries_.size());
}

uint32_t EntryGrid::nearest(const RgbColor& c) const {
  const uint32_t cell = cellOf(c);
  // The slice is never empty, so best may start at its first entry; strict < keeps the first,
  // lowest index among equal distances.
  uint32_t best = entries_[start_[cell]], bestDistance = UINT32_MAX;
  for (uint32_t i = start_[cell]; i < start_[cell + 1]; ++i) {
    const uint32_t d = Distance(c, palette_[entries_[i]]);
    if (d < bestDistance) bestDistance = d, best = entries_[i];
  }
  return best;
}

int32_t EntryGrid::soleNearest(const RgbColor& c) const {
  // Every entry at the least distance is listed in the cell: its distance
  // is at most that of the entry the cell's bound was taken from.
  const uint32_t cell = cellOf(c);
  uint32_t best = 0, bestDistance = UINT32_MAX;
  bool shared = false;
  for (uint32_t i = start_[cell]; i < start_[cell + 1]; ++i) {
    const uint32_t d = Distance(c, palette_[entries_[i]]);
    if (d < bestDistance) {
      bestDistance = d;
      best = entries_[i];
      // A strictly nearer entry clears any tie found among farther ones.
      shared = false;
    } else if (d == bestDistance) {
      shared = true;
    }
  }
  return shared ? -1 : static_cast<int32_t>(best);
}
