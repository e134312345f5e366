// The nearest palette entry of any colour, the lowest index among equals, as
// a search of every entry would find it. The colour cube is cut into cells
// (16 levels a side by default); each cell lists, in index order, the
// entries that can be nearest to some point of it: those whose nearest
// point of the cell is no farther than the cell's farthest point is from the
// entry that is best in that sense.
#pragma once

#include <cstdint>
#include <vector>

#include "images/ColorTable.h"

class EntryGrid {
 public:
  // An empty grid, to be assigned a built one.
  EntryGrid() = default;
  // Indexes a copy of palette entries 0 .. k - 1 (k 1 to 256) in cells of
  // 2^cellBits levels a side (cellBits 1 to 8). Finer cells list fewer
  // entries each but take longer to build.
  EntryGrid(const RgbColor* palette, uint32_t k, int cellBits = 4);

  bool empty() const { return palette_.empty(); }

  // The nearest entry to c by squared RGB distance.
  uint32_t nearest(const RgbColor& c) const;
  // The nearest entry to c when no other entry is as near, else -1.
  int32_t soleNearest(const RgbColor& c) const;

 private:
  uint32_t cellOf(const RgbColor& c) const {
    const int drop = 8 - bits_;
    return static_cast<uint32_t>(c.red >> drop) << (2 * bits_) | static_cast<uint32_t>(c.green >> drop) << bits_ |
           static_cast<uint32_t>(c.blue >> drop);
  }

  int bits_ = 4;
  std::vector<RgbColor> palette_;
  std::vector<uint32_t> start_;   // each cell's first entry in entries_
  std::vector<uint8_t> entries_;  // palette indices, cell after cell
};
