// The grid's nearest entry against a search of every entry, ties included,
// and its sole nearest entry (none where two share the least distance):
// palettes of duplicates, tight clusters, the cube's corners, one entry and
// 256 of them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestImages.h"
#include "images/EntryGrid.h"

namespace {

// Reference answer: the strict less-than keeps the first entry among equal distances, so a tie
// goes to the lowest index.
uint32_t SearchEveryEntry(const std::vector<RgbColor>& palette, const RgbColor& c) {
  uint32_t best = 0, bestDistance = UINT32_MAX;
  for (uint32_t e = 0; e < palette.size(); ++e) {
    const uint32_t d = Distance(c, palette[e]);
    if (d < bestDistance) bestDistance = d, best = e;
  }
  return best;
}

RgbColor Colour(uint32_t v) {
  // The low byte gives red, the next green and the third blue; higher bits are dropped.
  return RgbColor{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

TEST(EntryGrid, FindsTheFirstNearestEntryAsASearchOfEveryEntryWould) {
  std::mt19937 random(11);
  std::vector<std::vector<RgbColor>> palettes;
  palettes.push_back({Colour(0x808080)});
  std::vector<RgbColor> full, clustered, duplicated, corners, grey;
  for (int i = 0; i < 256; ++i) full.push_back(Colour(random()));
  for (int i = 0; i < 200; ++i) clustered.push_back(Colour(0x404040 + (random() & 0x070707)));
  // The odd entries all repeat one colour, while the even ones change blue by 8 every seven
  // entries, so runs of equal colours occur too.
  for (int i = 0; i < 60; ++i) duplicated.push_back(Colour(i % 2 ? 0x10F010 : 0x102030 + (i / 7) * 0x080000));
  for (uint32_t i = 0; i < 8; ++i)
    corners.push_back(Colour((i & 1 ? 0xFF : 0) | (i & 2 ? 0xFF00 : 0) | (i & 4 ? 0xFF0000 : 0)));
  for (uint32_t v = 0; v < 256; v += 16) grey.push_back(Colour(v * 0x010101));  // equidistant pairs
  palettes.insert(palettes.end(), {full, clustered, duplicated, corners, grey});

  for (const std::vector<RgbColor>& palette : palettes) {
    SCOPED_TRACE(::testing::Message() << palette.size() << " entries");
    // Built with the default cell size for the nearest-entry check.
    const EntryGrid grid(palette.data(), static_cast<uint32_t>(palette.size()));
    std::vector<RgbColor> queries;
    for (int i = 0; i < 20000; ++i) queries.push_back(Colour(random()));
    for (uint32_t v = 0; v < 256; ++v) queries.push_back(Colour(v * 0x010101));
    // Eighteen colours along a green-to-red diagonal, with blue at half of red.
    for (uint32_t v = 0; v < 256; v += 15) queries.push_back(Colour(v | (255 - v) << 8 | (v / 2) << 16));
    for (const RgbColor& q : queries)
      ASSERT_EQ(grid.nearest(q), SearchEveryEntry(palette, q))
          << int(q.red) << "," << int(q.green) << "," << int(q.blue);
    // Cells of 128, 32 and 8 levels a side.
    for (int bits : {1, 3, 5}) {
      const EntryGrid sized(palette.data(), static_cast<uint32_t>(palette.size()), bits);
      // Only the last 3000 queries are used, and they include the grey and diagonal colours added
      // last.
      for (size_t i = queries.size() - 3000; i < queries.size(); ++i) {
        const RgbColor& q = queries[i];
        const uint32_t best = SearchEveryEntry(palette, q);
        bool shared = false;
        for (uint32_t e = 0; e < palette.size(); ++e)
          shared |= e != best && Distance(palette[e], q) == Distance(palette[best], q);
        ASSERT_EQ(sized.soleNearest(q), shared ? -1 : static_cast<int32_t>(best))
            << bits << " bits: " << int(q.red) << "," << int(q.green) << "," << int(q.blue);
      }
    }
  }
}

}  // namespace
