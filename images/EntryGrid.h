// The nearest palette entry of any colour, the lowest index among equals, as
// a search of every entry would find it. The colour cube is cut into cells of
// 16 levels a side; each cell lists, in index order, the entries that can be
// nearest to some point of it: those whose nearest point of the cell is no
// farther than the cell's farthest point is from the entry that is best in
// that sense.
#pragma once

#include <cstdint>
#include <vector>

#include "images/ColorTable.h"

class EntryGrid {
 public:
  // Indexes palette entries 0 .. k - 1 (k 1 to 256); the palette must
  // outlive the grid.
  EntryGrid(const RgbColor* palette, uint32_t k);

  // The nearest entry to c by squared RGB distance.
  uint32_t nearest(const RgbColor& c) const;

 private:
  static constexpr int kSide = 16;
  static constexpr uint32_t kCells = 16 * 16 * 16;
  const RgbColor* palette_;
  std::vector<uint32_t> start_;   // each cell's first entry in entries_
  std::vector<uint8_t> entries_;  // palette indices, cell after cell
};
