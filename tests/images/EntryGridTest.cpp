// The grid's nearest entry against a search of every entry, ties included:
// palettes of duplicates, tight clusters, the cube's corners, one entry and
// 256 of them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "images/EntryGrid.h"

namespace {

uint32_t SearchEveryEntry(const std::vector<RgbColor>& palette, const RgbColor& c) {
  uint32_t best = 0, bestDistance = UINT32_MAX;
  for (uint32_t e = 0; e < palette.size(); ++e) {
    const int dr = c.red - palette[e].red, dg = c.green - palette[e].green, db = c.blue - palette[e].blue;
    const uint32_t d = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
    if (d < bestDistance) bestDistance = d, best = e;
  }
  return best;
}

RgbColor Colour(uint32_t v) {
  return RgbColor{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

TEST(EntryGrid, FindsTheFirstNearestEntryAsASearchOfEveryEntryWould) {
  std::mt19937 random(11);
  std::vector<std::vector<RgbColor>> palettes;
  palettes.push_back({Colour(0x808080)});
  std::vector<RgbColor> full, clustered, duplicated, corners, grey;
  for (int i = 0; i < 256; ++i) full.push_back(Colour(random()));
  for (int i = 0; i < 200; ++i) clustered.push_back(Colour(0x404040 + (random() & 0x070707)));
  for (int i = 0; i < 60; ++i) duplicated.push_back(Colour(i % 2 ? 0x10F010 : 0x102030 + (i / 7) * 0x080000));
  for (uint32_t i = 0; i < 8; ++i)
    corners.push_back(Colour((i & 1 ? 0xFF : 0) | (i & 2 ? 0xFF00 : 0) | (i & 4 ? 0xFF0000 : 0)));
  for (uint32_t v = 0; v < 256; v += 16) grey.push_back(Colour(v * 0x010101));  // equidistant pairs
  palettes.insert(palettes.end(), {full, clustered, duplicated, corners, grey});

  for (const std::vector<RgbColor>& palette : palettes) {
    SCOPED_TRACE(::testing::Message() << palette.size() << " entries");
    const EntryGrid grid(palette.data(), static_cast<uint32_t>(palette.size()));
    std::vector<RgbColor> queries;
    for (int i = 0; i < 20000; ++i) queries.push_back(Colour(random()));
    for (uint32_t v = 0; v < 256; ++v) queries.push_back(Colour(v * 0x010101));
    for (uint32_t v = 0; v < 256; v += 15) queries.push_back(Colour(v | (255 - v) << 8 | (v / 2) << 16));
    for (const RgbColor& q : queries)
      ASSERT_EQ(grid.nearest(q), SearchEveryEntry(palette, q))
          << int(q.red) << "," << int(q.green) << "," << int(q.blue);
  }
}

}  // namespace
