// The colour reduction's shortcuts give what the plain searches give: the
// k-means refinement against one that searches every colour every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/Sort.h"
#include "images/ColorTable.h"
#include "images/Quantizer.h"

namespace {

uint32_t Distance(const RgbColor& a, const RgbColor& b) {
  const int32_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// k-means as RefinePalette documents it, with nothing skipped: the first
// nearest entry of every colour by a search of every entry, then passes that
// refill empty entries, take rounded centroids and move every colour to its
// nearest entry, looking through the entries in order of distance from its
// own and stopping at the 4 v bound.
void RefineEveryColour(const std::vector<RgbColor>& colors, const std::vector<uint32_t>& weights,
                       std::vector<RgbColor>& palette) {
  const uint32_t n = static_cast<uint32_t>(colors.size()), k = static_cast<uint32_t>(palette.size());
  if (n < k) {
    std::copy(colors.begin(), colors.end(), palette.begin());
    return;
  }
  struct Sums {
    uint64_t red = 0, green = 0, blue = 0, weight = 0;
    uint32_t members = 0;
  };
  std::vector<Sums> sums(k);
  std::vector<uint32_t> owner(n);
  auto move = [&](uint32_t c, uint32_t to, int sign) {
    Sums& s = sums[sign > 0 ? to : owner[c]];
    const uint64_t w = weights[c];
    const auto add = [sign](uint64_t& total, uint64_t value) { total = sign > 0 ? total + value : total - value; };
    add(s.red, w * colors[c].red);
    add(s.green, w * colors[c].green);
    add(s.blue, w * colors[c].blue);
    add(s.weight, w);
    s.members = sign > 0 ? s.members + 1 : s.members - 1;
    if (sign > 0) owner[c] = to;
  };
  for (uint32_t c = 0; c < n; ++c) {
    uint32_t best = 0;
    for (uint32_t e = 1; e < k; ++e)
      if (Distance(colors[c], palette[e]) < Distance(colors[c], palette[best])) best = e;
    move(c, best, 1);
  }
  std::vector<uint32_t> order(k), counts(k), apart(static_cast<size_t>(k) * k), near(static_cast<size_t>(k) * k);
  for (uint32_t pass = 0; pass < kMaxRefinePasses; ++pass) {
    for (uint32_t e = 0; e < k; ++e) counts[e] = sums[e].members;
    MakeIdentityPermutation(order.data(), k);
    uint32_t seed = k;
    SortIndicesByUIntKey(&seed, order.data(), static_cast<int32_t>(k), counts.data());
    uint32_t front = 0, back = k - 1;
    while (front < back && sums[order[front]].members == 0) {
      while (back > front && sums[order[back]].members <= 1) --back;
      if (back <= front) break;
      uint32_t c = 0;
      while (owner[c] != order[back]) ++c;
      move(c, 0, -1);
      move(c, order[front], 1);
      ++front;
    }
    for (uint32_t e = 0; e < k; ++e) {
      const Sums& s = sums[e];
      palette[e] = s.weight ? RgbColor{static_cast<uint8_t>((s.red + s.weight / 2) / s.weight),
                                       static_cast<uint8_t>((s.green + s.weight / 2) / s.weight),
                                       static_cast<uint8_t>((s.blue + s.weight / 2) / s.weight)}
                            : RgbColor{static_cast<uint8_t>(s.red), static_cast<uint8_t>(s.green),
                                       static_cast<uint8_t>(s.blue)};
    }
    for (uint32_t a = 0; a < k; ++a)
      for (uint32_t b = 0; b < k; ++b) apart[static_cast<size_t>(a) * k + b] = Distance(palette[a], palette[b]);
    for (uint32_t a = 0; a < k; ++a)
      ComputeSortOrder(&apart[static_cast<size_t>(a) * k], k, &near[static_cast<size_t>(a) * k]);
    bool moved = false;
    for (uint32_t c = 0; c < n; ++c) {
      const uint32_t b = owner[c], v = Distance(colors[c], palette[b]);
      uint32_t best = b, bestDistance = v;
      for (uint32_t j = 0; j < k; ++j) {
        const uint32_t e = near[static_cast<size_t>(b) * k + j];
        if (e == b) continue;
        if (apart[static_cast<size_t>(b) * k + e] >= 4ull * v) break;
        const uint32_t d = Distance(colors[c], palette[e]);
        if (d < bestDistance) bestDistance = d, best = e;
      }
      if (best != b) {
        move(c, 0, -1);
        move(c, best, 1);
        moved = true;
      }
    }
    if (!moved) break;
  }
}

// n colours in a cube of side levels at offset; distinct unless duplicates.
std::vector<RgbColor> Colours(std::mt19937& random, uint32_t n, int levels, int offset, bool duplicates) {
  std::vector<RgbColor> out;
  std::vector<uint8_t> seen(1 << 24, 0);
  while (out.size() < n) {
    const RgbColor c{static_cast<uint8_t>(offset + random() % levels), static_cast<uint8_t>(offset + random() % levels),
                     static_cast<uint8_t>(offset + random() % levels)};
    const uint32_t key = c.red | c.green << 8 | c.blue << 16;
    if (!duplicates && seen[key]) continue;
    seen[key] = 1;
    out.push_back(c);
  }
  return out;
}

TEST(RefinePalette, EndsWhereSearchingEveryColourEveryPassEnds) {
  struct Case {
    const char* what;
    uint32_t colours, entries;
    int levels, offset;
    uint32_t minWeight, maxWeight;
    bool duplicates, blackStart;
  };
  // Small cubes make many equal distances (ties between entries); black
  // starting palettes make every entry but one start empty.
  const Case cases[] = {
      {"spread, weighted", 20000, 254, 256, 0, 1, 50, false, false},
      {"dense cube, many ties", 3000, 64, 16, 100, 1, 3, false, false},
      {"duplicated colours", 4000, 32, 8, 20, 1, 1, true, false},
      {"all entries start black", 2000, 40, 64, 0, 1, 9, false, true},
      {"weights of 0 among them", 2000, 40, 64, 0, 0, 2, false, true},
      {"one entry", 500, 1, 256, 0, 1, 5, false, false},
      {"as many colours as entries", 16, 16, 256, 0, 1, 2, false, false},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RgbColor> colours = Colours(random, c.colours, c.levels, c.offset, c.duplicates);
    std::vector<uint32_t> weights(colours.size());
    for (uint32_t& w : weights) w = c.minWeight + random() % (c.maxWeight - c.minWeight + 1);
    std::vector<RgbColor> start(c.entries, RgbColor{0, 0, 0});
    if (!c.blackStart)
      for (RgbColor& e : start) e = colours[random() % colours.size()];
    std::vector<RgbColor> want = start, got = start;
    RefineEveryColour(colours, weights, want);
    RefinePalette(colours.data(), weights.data(), static_cast<uint32_t>(colours.size()), got.data(), c.entries);
    for (uint32_t e = 0; e < c.entries; ++e)
      ASSERT_EQ(Distance(got[e], want[e]), 0u) << "entry " << e;
  }
}

}  // namespace
