/*
 * Builds and queries the luminance-sorted index. build copies the chosen palette range, appends
 * the two markers, sorts all entries by luminance and fills start_ by binary search, so a query
 * can begin at its own luminance. It then builds the grid and caches the answer for black. nearest
 * tries the grid first and falls back to luminanceNearest, which walks outwards from start_[L] one
 * entry at a time.
 */
#include "images/PaletteIndex.h"

#include <vector>

#include "core/Sort.h"

namespace {

// Cells of 8 levels a side: a few entries each for a full palette.
constexpr int kGridCellBits = 5;

}  // namespace

bool PaletteIndex::build(const ColorTable& palette, uint32_t count, uint32_t first) {
  // Cleared first, so a build that returns false early keeps no grid from an earlier build.
  grid_ = EntryGrid();
  if (first > ColorTable::kEntries || count > ColorTable::kEntries - first) return false;
  if (!entries_.setExactSize(count + 2)) return false;
  std::vector<int32_t> keys(count + 2);
  for (uint32_t i = 0; i < count; ++i) {
    const RgbColor& c = palette.entries[first + i];
    int32_t luminance = c.red + c.green + c.blue;
    entries_[i] = Entry{c.red, c.green, c.blue, static_cast<uint8_t>(first + i), luminance};
  }
  entries_[count] = Entry{0, 0, 0, 0, -kMarkerLuminance};
  entries_[count + 1] = Entry{0, 0, 0, 0, kMarkerLuminance};
  for (uint32_t i = 0; i < count + 2; ++i) keys[i] = entries_[i].luminance;
  std::vector<uint32_t> order(count + 2);
  MakeIdentityPermutation(order.data(), count + 2);
  uint32_t seed = count + 2;
  SortIndicesByIntKey(&seed, order.data(), static_cast<int32_t>(count + 2), keys.data());
  if (!ApplyPermutation(entries_.items(), count + 2, sizeof(Entry), order.data())) return false;

  // start[L]: the first entry of luminance L when there is one, else the
  // last entry below L. The markers guarantee both ends exist.
  for (int32_t L = 0; L < kLuminanceCount; ++L) {
    // Example: luminances -65536, 0, 300, 300, 765, 65536 give start_[300] = 2, the first 300, and
    // start_[301] = 3, the last 300, because entries_[hi] is then 765.
    uint32_t lo = 0, hi = count + 1;  // entries_[lo] < L <= entries_[hi]
    while (hi - lo > 1) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (entries_[mid].luminance < L)
        lo = mid;
      else
        hi = mid;
    }
    start_[L] = static_cast<int32_t>(entries_[hi].luminance == L ? hi : lo);
  }
  first_ = static_cast<uint8_t>(first);
  grid_ = count == 0 ? EntryGrid() : EntryGrid(&palette.entries[first], count, kGridCellBits);
  nearestToBlack_ = nearest(0, 0, 0, 0);
  return true;
}

uint8_t PaletteIndex::nearest(uint8_t red, uint8_t green, uint8_t blue, int32_t L) const {
  if (!grid_.empty()) {
    const int32_t sole = grid_.soleNearest(RgbColor{red, green, blue});
    if (sole >= 0) return static_cast<uint8_t>(first_ + sole);
  }
  return luminanceNearest(red, green, blue, L);
}

uint8_t PaletteIndex::luminanceNearest(uint8_t red, uint8_t green, uint8_t blue, int32_t L) const {
  // Fewer than three entries means only the two markers are present and no colour is indexed.
  if (entries_.length < 3) return 0;
  if (L < 0) L = 0;
  if (L >= kLuminanceCount) L = kLuminanceCount - 1;
  int32_t below = start_[L];
  int32_t above = below + 1;
  int64_t best = 0x2AAAAAAA;
  uint8_t bestIndex = 0;
  for (;;) {
    const Entry& lower = entries_[below];
    const Entry& upper = entries_[above];
    // Takes the side nearer to L, because upper - L < L - lower is the same as upper + lower < 2L;
    // on a tie the lower side is taken.
    bool takeAbove = (upper.luminance + lower.luminance) < 2 * L;
    const Entry& candidate = takeAbove ? upper : lower;
    int64_t gap = static_cast<int64_t>(L) - candidate.luminance;
    // The end markers are at least 64771 away, so they always end the search.
    if (gap * gap > 3 * best) return bestIndex;
    int32_t dr = static_cast<int32_t>(red) - candidate.red;
    int32_t dg = static_cast<int32_t>(green) - candidate.green;
    int32_t db = static_cast<int32_t>(blue) - candidate.blue;
    // Each squared term is at most 255 × 255, so the sum fits in int32 before it is widened.
    int64_t distance = dr * dr + dg * dg + db * db;
    // A strict < keeps the first candidate found at a given distance.
    if (distance < best) {
      best = distance;
      bestIndex = candidate.paletteIndex;
    }
    if (takeAbove)
      ++above;
    else
      --below;
  }
}
