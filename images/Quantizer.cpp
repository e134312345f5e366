#include "images/Quantizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Sort.h"
#include "images/ColorHistogram.h"
#include "images/EntryGrid.h"
#include "images/Image.h"
#include "images/PaletteIndex.h"

namespace {

inline uint32_t Distance(const RgbColor& a, const RgbColor& b) {
  int32_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

struct Cluster {
  uint64_t red = 0, green = 0, blue = 0, weight = 0;
  uint32_t members = 0;
};

}  // namespace

void RefinePalette(const RgbColor* colors, const uint32_t* weights, uint32_t n, RgbColor* palette, uint32_t k) {
  if (k == 0) return;
  if (n < k) {
    for (uint32_t i = 0; i < n; ++i) palette[i] = colors[i];
    return;
  }
  std::vector<Cluster> clusters(k);
  std::vector<uint8_t> owner(n);  // k is at most 256
  auto join = [&](uint32_t c, uint32_t e) {
    Cluster& cl = clusters[e];
    uint64_t w = weights[c];
    cl.red += w * colors[c].red;
    cl.green += w * colors[c].green;
    cl.blue += w * colors[c].blue;
    cl.weight += w;
    cl.members++;
    owner[c] = static_cast<uint8_t>(e);
  };
  auto leave = [&](uint32_t c) {
    Cluster& cl = clusters[owner[c]];
    uint64_t w = weights[c];
    cl.red -= w * colors[c].red;
    cl.green -= w * colors[c].green;
    cl.blue -= w * colors[c].blue;
    cl.weight -= w;
    cl.members--;
  };
  {
    const EntryGrid grid(palette, k, 5);
    for (uint32_t c = 0; c < n; ++c) join(c, grid.nearest(colors[c]));
  }

  // After each pass every colour is with an entry no other entry is
  // strictly nearer to. When its entry stays where it was, only entries that
  // moved can have become nearer, so the search looks at those alone.
  // A colour handed to an emptied entry was never set against the others:
  // it looks at every entry.
  std::vector<RgbColor> previous(palette, palette + k);
  std::vector<uint8_t> search(n, 0);
  std::vector<uint8_t> moved(k);
  // Each entry's neighbours that moved, in neighbour order, and the squared
  // distance to the first of them (none: the largest value).
  std::vector<uint32_t> movedStart(k + 1), movedList(static_cast<size_t>(k) * k);
  std::vector<uint64_t> nearestMoved(k);

  std::vector<uint32_t> order(k), counts(k), entryDistance(static_cast<size_t>(k) * k),
      neighbours(static_cast<size_t>(k) * k);
  for (uint32_t pass = 0; pass < kMaxRefinePasses; ++pass) {
    // 1. Empty entries take the first member of the fullest entries.
    for (uint32_t e = 0; e < k; ++e) counts[e] = clusters[e].members;
    MakeIdentityPermutation(order.data(), k);
    uint32_t seed = k;
    SortIndicesByUIntKey(&seed, order.data(), static_cast<int32_t>(k), counts.data());
    uint32_t front = 0, back = k - 1;
    while (front < back && clusters[order[front]].members == 0) {
      while (back > front && clusters[order[back]].members <= 1) --back;
      if (back <= front) break;
      uint32_t donor = order[back];
      uint32_t c = 0;
      while (owner[c] != donor) ++c;
      leave(c);
      join(c, order[front]);
      search[c] = 1;
      ++front;
    }
    // 2. Weighted centroids, rounded.
    for (uint32_t e = 0; e < k; ++e) {
      const Cluster& cl = clusters[e];
      if (cl.weight != 0) {
        palette[e] = RgbColor{static_cast<uint8_t>((cl.red + cl.weight / 2) / cl.weight),
                              static_cast<uint8_t>((cl.green + cl.weight / 2) / cl.weight),
                              static_cast<uint8_t>((cl.blue + cl.weight / 2) / cl.weight)};
      } else {
        palette[e] = RgbColor{static_cast<uint8_t>(cl.red), static_cast<uint8_t>(cl.green),
                              static_cast<uint8_t>(cl.blue)};
      }
    }
    // 3. Entry-to-entry distances and each entry's neighbours by distance,
    // and among them those that moved.
    for (uint32_t a = 0; a < k; ++a)
      for (uint32_t b = 0; b < k; ++b) entryDistance[static_cast<size_t>(a) * k + b] = Distance(palette[a], palette[b]);
    for (uint32_t a = 0; a < k; ++a)
      ComputeSortOrder(&entryDistance[static_cast<size_t>(a) * k], k, &neighbours[static_cast<size_t>(a) * k]);
    for (uint32_t e = 0; e < k; ++e) moved[e] = Distance(palette[e], previous[e]) != 0;
    previous.assign(palette, palette + k);
    uint32_t listed = 0;
    for (uint32_t a = 0; a < k; ++a) {
      movedStart[a] = listed;
      for (uint32_t j = 0; j < k; ++j) {
        const uint32_t e = neighbours[static_cast<size_t>(a) * k + j];
        if (moved[e] && e != a) movedList[listed++] = e;
      }
      nearestMoved[a] = listed == movedStart[a] ? UINT64_MAX
                                                : entryDistance[static_cast<size_t>(a) * k + movedList[movedStart[a]]];
    }
    movedStart[k] = listed;
    // 4. Move colours to a nearer entry; entries at least twice as far from
    // the current one as the colour itself cannot be nearer (4 v in squares).
    // Where a colour's entry did not move, the search skips the entries that
    // did not move either: they were not nearer before and are not now. The
    // order of those left is the same, so ties go the same way.
    bool anyMoved = false;
    for (uint32_t c = 0; c < n; ++c) {
      const uint32_t b = owner[c];
      const uint32_t v = Distance(colors[c], palette[b]);
      const uint64_t bound = 4ull * v;
      const uint32_t* near;
      uint32_t count;
      if (moved[b] || search[c]) {
        near = &neighbours[static_cast<size_t>(b) * k];
        count = k;
        search[c] = 0;
      } else {
        if (bound <= nearestMoved[b]) continue;  // no moved entry is near enough
        near = &movedList[movedStart[b]];
        count = movedStart[b + 1] - movedStart[b];
      }
      uint32_t best = b, bestDistance = v;
      const uint32_t* apart = &entryDistance[static_cast<size_t>(b) * k];
      for (uint32_t j = 0; j < count; ++j) {
        uint32_t e = near[j];
        if (e == b) continue;
        if (apart[e] >= bound) break;
        uint32_t d = Distance(colors[c], palette[e]);
        if (d < bestDistance) bestDistance = d, best = e;
      }
      if (best != b) {
        leave(c);
        join(c, best);
        anyMoved = true;
      }
    }
    if (!anyMoved) break;
  }
}

int32_t QuantizeImages(Image* const* images, uint32_t imageCount, PixelFormat target, ColorTable* palette,
                       uint32_t paletteSize, bool reserveTwo, bool transparentToZero) {
  std::memset(palette->bytes(), 0, ColorTable::kBytes);
  uint32_t reserved = 0;
  if (reserveTwo) {
    palette->entries[0] = RgbColor{0, 0, 255};
    palette->entries[1] = RgbColor{255, 0, 255};
    reserved = 2;
  }
  if (paletteSize == 0) paletteSize = 1;
  if (paletteSize > 256) paletteSize = 256;
  // With reservation a size below 3 leaves no room: one reduced colour is
  // still made so the mapping has an entry to choose.
  uint32_t room = paletteSize > reserved ? paletteSize - reserved : 1;

  ColorHistogram histogram;
  for (uint32_t i = 0; i < imageCount; ++i)
    if (!histogram.addImage(*images[i])) return -1;
  ColorTable reduced;
  int32_t n = histogram.reducePalette(&reduced, room);
  if (n < 0) return -1;
  std::memcpy(palette->bytes() + reserved * 3, reduced.bytes(), static_cast<size_t>(n) * 3);

  // Without any opaque pixel the images map to one black entry.
  uint32_t mapped = n == 0 ? 1 : static_cast<uint32_t>(n);
  PaletteIndex index;
  if (!index.build(*palette, mapped, reserved)) return -1;
  for (uint32_t i = 0; i < imageCount; ++i) {
    Image* image = images[i];
    PixelFormat to = target;
    if (to == kFormatByAlpha) {
      PixelFormat f = image->format;
      to = (f == kFormatAlpha || f == kFormatRGBA || f == kFormatIndexAlpha) ? kFormatIndexAlpha : kFormatColorIndex;
    }
    if (!image->remapToPalette(to, *palette, mapped, reserved, index, transparentToZero ? 0 : -1)) return -1;
  }
  return n;
}
