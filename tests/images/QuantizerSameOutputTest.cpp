// The colour reduction's shortcuts give what the plain ways give: the unique
// colours against a sort of every value and of their indices by count, the
// k-means refinement against one that searches every colour every pass, the
// palette index's grid against its luminance search; and a reduction of
// drawn images gives the bytes it gave before the shortcuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TestImages.h"
#include "core/Sort.h"
#include "images/ColorHistogram.h"
#include "images/ColorTable.h"
#include "images/Image.h"
#include "images/PaletteIndex.h"
#include "images/Quantizer.h"

namespace {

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

// The unique colours as a plain sort finds them: every value sorted, runs
// counted, their indices sorted by count, counts damped.
std::vector<UniqueColor> PlainUniqueColours(std::vector<uint32_t> values) {
  std::sort(values.begin(), values.end());
  std::vector<UniqueColor> runs;
  for (size_t i = 0; i < values.size();) {
    size_t j = i;
    while (j < values.size() && values[j] == values[i]) ++j;
    runs.push_back(UniqueColor{static_cast<uint32_t>(j - i), static_cast<uint8_t>(values[i]),
                               static_cast<uint8_t>(values[i] >> 8), static_cast<uint8_t>(values[i] >> 16), 0});
    i = j;
  }
  const uint32_t n = static_cast<uint32_t>(runs.size());
  std::vector<uint32_t> counts(n), order(n);
  for (uint32_t i = 0; i < n; ++i) counts[i] = runs[i].count;
  MakeIdentityPermutation(order.data(), n);
  uint32_t seed = n;
  SortIndicesByUIntKey(&seed, order.data(), static_cast<int32_t>(n), counts.data());
  std::vector<UniqueColor> out;
  for (uint32_t i : order) out.push_back(runs[i]);
  for (uint32_t i = 1; i < n; ++i) {
    const double limit = static_cast<double>(out[i - 1].count) * 1.5 + 1.0;
    if (static_cast<double>(out[i].count) > limit) out[i].count = static_cast<uint32_t>(limit);
  }
  return out;
}

TEST(ColorHistogram, UniqueColoursComeInTheOrderOfAPlainSort) {
  // Pixels of few or many distinct values, most counts shared by many
  // colours; alpha apart from 0 makes values of the same colour distinct.
  struct Case {
    const char* what;
    uint32_t pixels, colourMask;
    bool alphas;
  };
  const Case cases[] = {
      {"a few colours", 5000, 0x030303, false},
      {"many colours, shared counts", 200000, 0x3F3F3F, false},
      {"every byte varies, with alpha", 120000, 0xFFFFFF, true},
  };
  std::mt19937 random(17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    ASSERT_TRUE(image.allocate(c.pixels, 1, kFormatRGBA, nullptr));
    std::vector<uint32_t> opaque;
    for (uint32_t i = 0; i < c.pixels; ++i) {
      const uint32_t rgb = random() & c.colourMask;
      const uint32_t alpha = c.alphas ? random() % 4 * 85 : 255;
      const uint32_t value = rgb | alpha << 24;
      for (int b = 0; b < 4; ++b) image.pixels[i * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
      if (alpha != 0) opaque.push_back(value);
    }
    ColorHistogram histogram;
    ASSERT_TRUE(histogram.addImage(image));
    const DynArrayOf<UniqueColor>& got = histogram.uniqueColors();
    const std::vector<UniqueColor> want = PlainUniqueColours(opaque);
    ASSERT_EQ(got.length, want.size());
    for (uint32_t i = 0; i < got.length; ++i) {
      ASSERT_EQ(got[i].count, want[i].count) << i;
      ASSERT_EQ(got[i].red | got[i].green << 8 | got[i].blue << 16,
                want[i].red | want[i].green << 8 | want[i].blue << 16)
          << i;
    }
  }
}

TEST(PaletteIndex, GridAnswersAsTheLuminanceSearchDoes) {
  // Palettes full of equal distances: a grey ramp, duplicates, a lattice,
  // and random entries; queries at random and around every entry.
  std::mt19937 random(23);
  std::vector<std::vector<RgbColor>> palettes(4);
  for (uint32_t v = 0; v < 254; ++v) palettes[0].push_back(RgbColor{uint8_t(v), uint8_t(v), uint8_t(v)});
  for (uint32_t i = 0; i < 254; ++i) palettes[1].push_back(RgbColor{uint8_t(i % 5 * 60), 90, uint8_t(i % 3 * 100)});
  for (uint32_t i = 0; i < 216; ++i)
    palettes[2].push_back(RgbColor{uint8_t(i % 6 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i / 36 * 51)});
  for (uint32_t i = 0; i < 254; ++i) palettes[3].push_back(RgbColor{uint8_t(random()), uint8_t(random()), uint8_t(random())});
  for (const std::vector<RgbColor>& entries : palettes) {
    SCOPED_TRACE(::testing::Message() << "palette of " << entries.size() << " starting " << int(entries[0].red) << ","
                                      << int(entries[0].green) << "," << int(entries[0].blue));
    ColorTable table{};
    for (size_t i = 0; i < entries.size(); ++i) table.entries[2 + i] = entries[i];
    PaletteIndex index;
    ASSERT_TRUE(index.build(table, static_cast<uint32_t>(entries.size()), 2));
    std::vector<RgbColor> queries;
    for (int i = 0; i < 40000; ++i) queries.push_back(RgbColor{uint8_t(random()), uint8_t(random()), uint8_t(random())});
    for (const RgbColor& e : entries)
      for (int d = -3; d <= 3; ++d)
        queries.push_back(RgbColor{uint8_t(std::clamp(e.red + d, 0, 255)), uint8_t(std::clamp(e.green - d, 0, 255)),
                                   uint8_t(std::clamp(e.blue + d / 2, 0, 255))});
    for (const RgbColor& q : queries) {
      const int32_t L = q.red + q.green + q.blue;
      ASSERT_EQ(index.nearest(q.red, q.green, q.blue, L), index.luminanceNearest(q.red, q.green, q.blue, L))
          << int(q.red) << "," << int(q.green) << "," << int(q.blue);
    }
  }
}

// Four 80 x 80 pictures drawn in code, with thousands of colours each (a
// smooth blend with noise from a fixed generator) under a disc of
// transparency with a soft edge.
std::vector<Image> DrawnPictures() {
  std::vector<Image> pictures(4);
  uint32_t noise = 12345;
  for (uint32_t p = 0; p < pictures.size(); ++p) {
    Image& image = pictures[p];
    EXPECT_TRUE(image.allocate(80, 80, kFormatRGBA, nullptr));
    for (uint32_t y = 0; y < 80; ++y)
      for (uint32_t x = 0; x < 80; ++x) {
        noise = noise * 1103515245u + 12345u;
        uint8_t* px = image.pixels + (y * 80 + x) * 4;
        const int jitter = static_cast<int>(noise >> 27) - 16;
        px[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(x * 3 + p * 40) + jitter, 0, 255));
        px[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(y * 3) - jitter, 0, 255));
        px[2] = static_cast<uint8_t>(std::clamp(static_cast<int>((x + y) * 3 / 2 - p * 30) + jitter / 2, 0, 255));
        const int dx = static_cast<int>(x) - 40, dy = static_cast<int>(y) - 40, r2 = dx * dx + dy * dy;
        px[3] = r2 < 30 * 30 ? 255 : r2 < 36 * 36 ? static_cast<uint8_t>((36 * 36 - r2) * 255 / (36 * 36 - 30 * 30)) : 0;
      }
  }
  return pictures;
}

TEST(Quantizer, DrawnPicturesReduceToTheBytesTheyAlwaysGave) {
  std::vector<Image> pictures = DrawnPictures();
  std::vector<Image*> list;
  for (Image& image : pictures) list.push_back(&image);
  ColorTable palette;
  ASSERT_EQ(QuantizeImages(list.data(), 4, kFormatByAlpha, &palette, 256, true, true), 254);
  // FNV-1a of the palette and every picture's (alpha, index) pairs, as the
  // reduction gave it when it searched every colour and sorted by quicksort.
  uint32_t digest = 2166136261u;
  auto add = [&digest](const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 16777619u;
  };
  add(palette.bytes(), ColorTable::kBytes);
  for (const Image& image : pictures) {
    ASSERT_EQ(image.format, kFormatIndexAlpha);
    add(image.pixels, size_t{image.width} * image.height * 2);
  }
  EXPECT_EQ(digest, 2722607043u);
}

}  // namespace
