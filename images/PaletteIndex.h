// Nearest-colour search over a palette: entries sorted by luminance
// (red + green + blue) with two end markers, searched outwards from the
// query's luminance until the luminance gap alone rules out a closer colour
// (a squared RGB distance is at least a third of the squared luminance gap).
// Where one entry alone is nearest a grid of the colour cube finds it
// sooner; the luminance search settles ties, so the answer is always its.
#pragma once

#include <cstdint>

#include "core/DynArray.h"
#include "images/ColorTable.h"
#include "images/EntryGrid.h"

class PaletteIndex {
 public:
  struct Entry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t paletteIndex;
    int32_t luminance;
  };
  static_assert(sizeof(Entry) == 8, "an index entry is 8 bytes");

  static constexpr int32_t kMarkerLuminance = 65536;
  static constexpr int32_t kLuminanceCount = 766;

  // Indexes palette entries first .. first + count - 1 (count + first at
  // most 256); false when memory runs out or the range leaves the table.
  bool build(const ColorTable& palette, uint32_t count, uint32_t first);
  // Palette index of the entry nearest to (red, green, blue) by squared RGB
  // distance; luminance is red + green + blue (clamped to 0..765). With no
  // entry indexed the answer is 0.
  uint8_t nearest(uint8_t red, uint8_t green, uint8_t blue, int32_t luminance) const;
  // The same answer by the luminance search alone.
  uint8_t luminanceNearest(uint8_t red, uint8_t green, uint8_t blue, int32_t luminance) const;
  // The entry nearest to black, computed by build.
  uint8_t nearestToBlack() const { return nearestToBlack_; }
  // Entries in luminance order, end markers included.
  const DynArrayOf<Entry>& entries() const { return entries_; }

 private:
  uint8_t nearestToBlack_ = 0;
  uint8_t first_ = 0;
  EntryGrid grid_;
  DynArrayOf<Entry> entries_;
  int32_t start_[kLuminanceCount] = {};
};
