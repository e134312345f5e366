/*
 * Builds palettes from images. addImage packs each visible pixel into a 32-bit value. uniqueColors
 * sorts those values with an in-place radix sort, merges repeats into counted colours and damps
 * the counts, and caches the result until the next addImage. wuQuantize cuts the RGB cube into at
 * most K boxes over cumulative moment tables and averages each box into one palette colour.
 * reducePalette refines that result against the weighted unique colours and orders it by hue.
 */
#include "images/ColorHistogram.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/Sort.h"
#include "images/ColorSpace.h"
#include "images/Image.h"
#include "images/Quantizer.h"

namespace {

// Sorts values ascending in place, by their bytes from the highest: each
// pass deals the values of one range into 256 buckets by one byte (a range
// sharing that byte stays as it is), short ranges are finished by insertion.
void SortValues(uint32_t* v, uint32_t n, int shift) {
  // Below 32 values, insertion sort is cheaper than a 256-bucket pass.
  if (n < 32) {
    for (uint32_t i = 1; i < n; ++i) {
      const uint32_t x = v[i];
      uint32_t j = i;
      for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
      v[j] = x;
    }
    return;
  }
  uint32_t counts[256];
  for (;;) {
    std::memset(counts, 0, sizeof counts);
    for (uint32_t i = 0; i < n; ++i) ++counts[v[i] >> shift & 255];
    // Every value has the same byte here, for example all alphas 255 at shift 24, so the pass
    // moves to the next lower byte instead of dealing. When even the lowest byte is shared, all
    // values are equal and already sorted.
    if (counts[v[0] >> shift & 255] != n) break;
    if (shift == 0) return;
    shift -= 8;
  }
  // next[b] starts at the first slot of bucket b and end[b] is one past its last. Counts 3, 5 give
  // bucket 0 slots 0..2 and bucket 1 slots 3..7.
  uint32_t next[256], end[256], total = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = total;
    total += counts[b];
    end[b] = total;
  }
  // Each value goes straight to the next free place of its bucket; the one
  // it displaces moves on in turn, until one belongs where the cycle began.
  for (int b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      uint32_t x = v[next[b]];
      uint32_t d = x >> shift & 255;
      while (d != static_cast<uint32_t>(b)) {
        std::swap(x, v[next[d]++]);
        d = x >> shift & 255;
      }
      v[next[b]++] = x;
    }
  }
  // Each bucket is then sorted on the next lower byte; buckets of one or none return at once
  // through the insertion branch.
  if (shift == 0) return;
  uint32_t first = 0;
  for (int b = 0; b < 256; ++b) {
    SortValues(v + first, counts[b], shift - 8);
    first += counts[b];
  }
}

}  // namespace

bool ColorHistogram::addImage(const Image& image) {
  Image converted;
  const Image* rgba = &image;
  // Non-RGBA images are converted into a local copy; a failed conversion adds nothing and returns
  // false.
  if (image.format != kFormatRGBA) {
    if (!converted.copyConverted(image, kFormatRGBA)) return false;
    rgba = &converted;
  }
  const uint64_t count = static_cast<uint64_t>(rgba->width) * rgba->height;
  // The cache is invalidated before the checks, so even a call that fails forces uniqueColors to
  // rebuild.
  uniqueValid_ = false;
  // Room is reserved for every pixel, but the length grows only by the pixels kept. A total that
  // would pass UINT32_MAX is refused.
  if (count > UINT32_MAX - colors_.length || !colors_.reserve(colors_.length + static_cast<uint32_t>(count)))
    return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba->pixels + i * 4;
    if (p[3] == 0) continue;
    // Red goes in the lowest byte and alpha in the highest, so the sort at shift 24 orders by
    // alpha first, then blue, green, red.
    colors_.items()[colors_.length++] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  return true;
}

const DynArrayOf<UniqueColor>& ColorHistogram::uniqueColors() {
  if (uniqueValid_) return unique_;
  unique_.resize(0);
  const uint32_t total = colors_.length;
  const uint32_t* values = colors_.items();
  SortValues(colors_.items(), total, 24);
  uint32_t n = 0;
  // After sorting, equal values are adjacent, so a value starts a new colour only when it differs
  // from the one before it.
  for (uint32_t i = 0; i < total; ++i) n += i == 0 || values[i] != values[i - 1];
  if (!unique_.setExactSize(n)) return unique_;
  for (uint32_t i = 0, u = 0; i < total; ++u) {
    const uint32_t value = values[i];
    uint32_t j = i + 1;
    while (j < total && values[j] == value) ++j;
    unique_[u] = UniqueColor{j - i, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), 0};
    i = j;
  }
  if (n > 1) {
    // By count, in the order a sort of their indices by count would give.
    uint32_t seed = n;
    SortByUIntKey(&seed, unique_.items(), static_cast<int32_t>(n), [](const UniqueColor& u) { return u.count; });
    // Damping: frequent colours get relatively less weight, so rare colours
    // (highlights, outlines) are not swallowed by large flat areas.
    for (uint32_t i = 1; i < n; ++i) {
      // The cap uses the already-capped count before it. Counts 10, 100, 1000 become 10, 16 (10 ×
      // 1.5 + 1), then 25 (16 × 1.5 + 1).
      double limit = static_cast<double>(unique_[i - 1].count) * 1.5 + 1.0;
      if (static_cast<double>(unique_[i].count) > limit) unique_[i].count = static_cast<uint32_t>(limit);
    }
  }
  uniqueValid_ = true;
  return unique_;
}

// ----------------------------------------------------------------------------
// Wu's quantiser. Moments are kept in 64-bit integers (and the squared sums
// in double) so that any number of pixels can be added without overflow.

namespace {

// Each channel falls into one of 32 levels (value / 8), stored at indices 1..32. Index 0 stays
// zero, so the cumulative sums have an empty lower face.
constexpr int kSide = 33;
constexpr int kCells = kSide * kSide * kSide;

// Flat index of a cell. Cell(1, 2, 3) = (1 × 33 + 2) × 33 + 3 = 1158.
inline int Cell(int r, int g, int b) { return (r * kSide + g) * kSide + b; }

// A box covers cells with r0 < r ≤ r1 and likewise for g and b, so its lower bounds are exclusive;
// volume counts those cells.
struct Box {
  int r0, r1, g0, g1, b0, b1;
  int volume() const { return (r1 - r0) * (g1 - g0) * (b1 - b0); }
};

enum Axis { kRed, kGreen, kBlue };

// Per cell: the pixel weight, the weighted channel sums, and the weighted sum of squared channels.
// After the cumulative pass, each entry holds those totals over every cell up to it.
struct Moments {
  std::vector<int64_t> w, r, g, b;
  std::vector<double> m2;
  Moments() : w(kCells), r(kCells), g(kCells), b(kCells), m2(kCells) {}
};

// Inclusion–exclusion over the eight corners of the cumulative table gives the box's total in
// constant time.
template <class T>
T Volume(const Box& c, const std::vector<T>& m) {
  return m[Cell(c.r1, c.g1, c.b1)] - m[Cell(c.r1, c.g1, c.b0)] - m[Cell(c.r1, c.g0, c.b1)] + m[Cell(c.r1, c.g0, c.b0)] -
         m[Cell(c.r0, c.g1, c.b1)] + m[Cell(c.r0, c.g1, c.b0)] + m[Cell(c.r0, c.g0, c.b1)] - m[Cell(c.r0, c.g0, c.b0)];
}

// The part of Volume that does not depend on the cut position.
int64_t Bottom(const Box& c, Axis axis, const std::vector<int64_t>& m) {
  switch (axis) {
    case kRed:
      return -m[Cell(c.r0, c.g1, c.b1)] + m[Cell(c.r0, c.g1, c.b0)] + m[Cell(c.r0, c.g0, c.b1)] -
             m[Cell(c.r0, c.g0, c.b0)];
    case kGreen:
      return -m[Cell(c.r1, c.g0, c.b1)] + m[Cell(c.r1, c.g0, c.b0)] + m[Cell(c.r0, c.g0, c.b1)] -
             m[Cell(c.r0, c.g0, c.b0)];
    default:
      return -m[Cell(c.r1, c.g1, c.b0)] + m[Cell(c.r1, c.g0, c.b0)] + m[Cell(c.r0, c.g1, c.b0)] -
             m[Cell(c.r0, c.g0, c.b0)];
  }
}

int64_t Top(const Box& c, Axis axis, int pos, const std::vector<int64_t>& m) {
  switch (axis) {
    case kRed:
      return m[Cell(pos, c.g1, c.b1)] - m[Cell(pos, c.g1, c.b0)] - m[Cell(pos, c.g0, c.b1)] + m[Cell(pos, c.g0, c.b0)];
    case kGreen:
      return m[Cell(c.r1, pos, c.b1)] - m[Cell(c.r1, pos, c.b0)] - m[Cell(c.r0, pos, c.b1)] + m[Cell(c.r0, pos, c.b0)];
    default:
      return m[Cell(c.r1, c.g1, pos)] - m[Cell(c.r1, c.g0, pos)] - m[Cell(c.r0, c.g1, pos)] + m[Cell(c.r0, c.g0, pos)];
  }
}

// The weighted sum of squared distances from the box's mean: sum of squares minus |sum|² / weight.
double Variance(const Box& c, const Moments& m) {
  double dr = static_cast<double>(Volume(c, m.r));
  double dg = static_cast<double>(Volume(c, m.g));
  double db = static_cast<double>(Volume(c, m.b));
  double xx = Volume(c, m.m2);
  double w = static_cast<double>(Volume(c, m.w));
  return xx - (dr * dr + dg * dg + db * db) / w;
}

// Best cut along one axis: the first highest score over positions first ..
// last - 1, or cut -1 when every position leaves one side empty.
double Maximize(const Box& c, Axis axis, int first, int last, int* cut, const Moments& m, int64_t wholeR,
                int64_t wholeG, int64_t wholeB, int64_t wholeW) {
  int64_t baseR = Bottom(c, axis, m.r), baseG = Bottom(c, axis, m.g), baseB = Bottom(c, axis, m.b);
  int64_t baseW = Bottom(c, axis, m.w);
  double best = 0.0;
  *cut = -1;
  // Score is |S1|² / w1 + |S2|² / w2. The squared-sum total is fixed, so the highest score leaves
  // the least variance in the two halves combined.
  for (int i = first; i < last; ++i) {
    double halfR = static_cast<double>(baseR + Top(c, axis, i, m.r));
    double halfG = static_cast<double>(baseG + Top(c, axis, i, m.g));
    double halfB = static_cast<double>(baseB + Top(c, axis, i, m.b));
    int64_t halfW = baseW + Top(c, axis, i, m.w);
    // A cut that leaves either side without pixels is skipped, so both boxes it returns hold
    // colours.
    if (halfW == 0) continue;
    double score = (halfR * halfR + halfG * halfG + halfB * halfB) / static_cast<double>(halfW);
    halfR = static_cast<double>(wholeR) - halfR;
    halfG = static_cast<double>(wholeG) - halfG;
    halfB = static_cast<double>(wholeB) - halfB;
    int64_t otherW = wholeW - halfW;
    if (otherW == 0) continue;
    score += (halfR * halfR + halfG * halfG + halfB * halfB) / static_cast<double>(otherW);
    if (score > best) {
      best = score;
      *cut = i;
    }
  }
  return best;
}

// set1 keeps the lower part up to the cut, and set2 receives the upper part above it. Ties go to
// red, then green.
bool CutBox(Box* set1, Box* set2, const Moments& m) {
  int64_t wholeR = Volume(*set1, m.r), wholeG = Volume(*set1, m.g), wholeB = Volume(*set1, m.b);
  int64_t wholeW = Volume(*set1, m.w);
  int cutR, cutG, cutB;
  double maxR = Maximize(*set1, kRed, set1->r0 + 1, set1->r1, &cutR, m, wholeR, wholeG, wholeB, wholeW);
  double maxG = Maximize(*set1, kGreen, set1->g0 + 1, set1->g1, &cutG, m, wholeR, wholeG, wholeB, wholeW);
  double maxB = Maximize(*set1, kBlue, set1->b0 + 1, set1->b1, &cutB, m, wholeR, wholeG, wholeB, wholeW);
  Axis axis;
  if (maxR >= maxG && maxR >= maxB) {
    axis = kRed;
    // If every score is 0, red is chosen, and its cut of -1 means nothing can be split. A green or
    // blue win needs a score above 0, and only a real cut yields one.
    if (cutR < 0) return false;
  } else if (maxG >= maxR && maxG >= maxB) {
    axis = kGreen;
  } else {
    axis = kBlue;
  }
  set2->r1 = set1->r1;
  set2->g1 = set1->g1;
  set2->b1 = set1->b1;
  switch (axis) {
    case kRed:
      set2->r0 = set1->r1 = cutR;
      set2->g0 = set1->g0;
      set2->b0 = set1->b0;
      break;
    case kGreen:
      set2->g0 = set1->g1 = cutG;
      set2->r0 = set1->r0;
      set2->b0 = set1->b0;
      break;
    case kBlue:
      set2->b0 = set1->b1 = cutB;
      set2->r0 = set1->r0;
      set2->g0 = set1->g0;
      break;
  }
  return true;
}

uint8_t Clamp255(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

uint32_t ColorHistogram::wuQuantize(RgbColor* palette, uint32_t K) {
  // K is held to 1..256, and palette must have room for K colours.
  if (K == 0) K = 1;
  if (K > 256) K = 256;
  const DynArrayOf<UniqueColor>& colors = uniqueColors();
  Moments m;
  for (const UniqueColor& u : colors) {
    // Colour (17, 0, 255) lands in cell (3, 1, 32).
    int cell = Cell(u.red / 8 + 1, u.green / 8 + 1, u.blue / 8 + 1);
    int64_t w = u.count;
    m.w[cell] += w;
    m.r[cell] += w * u.red;
    m.g[cell] += w * u.green;
    m.b[cell] += w * u.blue;
    m.m2[cell] += static_cast<double>(w) * (u.red * u.red + u.green * u.green + u.blue * u.blue);
  }
  // Cumulative moments: cell (r, g, b) holds the sums over all cells <= it.
  for (int r = 1; r < kSide; ++r) {
    int64_t areaW[kSide] = {}, areaR[kSide] = {}, areaG[kSide] = {}, areaB[kSide] = {};
    double area2[kSide] = {};
    for (int g = 1; g < kSide; ++g) {
      int64_t lineW = 0, lineR = 0, lineG = 0, lineB = 0;
      double line2 = 0;
      // line sums along b within one (r, g), area[b] adds those lines over g, and the previous r
      // plane supplies the rest. The result is a three-dimensional prefix sum.
      for (int b = 1; b < kSide; ++b) {
        int i1 = Cell(r, g, b), i2 = Cell(r - 1, g, b);
        lineW += m.w[i1];
        lineR += m.r[i1];
        lineG += m.g[i1];
        lineB += m.b[i1];
        line2 += m.m2[i1];
        areaW[b] += lineW;
        areaR[b] += lineR;
        areaG[b] += lineG;
        areaB[b] += lineB;
        area2[b] += line2;
        m.w[i1] = m.w[i2] + areaW[b];
        m.r[i1] = m.r[i2] + areaR[b];
        m.g[i1] = m.g[i2] + areaG[b];
        m.b[i1] = m.b[i2] + areaB[b];
        m.m2[i1] = m.m2[i2] + area2[b];
      }
    }
  }

  std::vector<Box> boxes(K);
  std::vector<double> variance(K, 0.0);
  boxes[0] = Box{0, kSide - 1, 0, kSide - 1, 0, kSide - 1};
  uint32_t boxCount = K;
  uint32_t next = 0;
  for (uint32_t i = 1; i < K; ++i) {
    if (CutBox(&boxes[next], &boxes[i], m)) {
      // A box of one cell cannot be cut again, so its variance is 0 and it is never chosen.
      variance[next] = boxes[next].volume() > 1 ? Variance(boxes[next], m) : 0.0;
      variance[i] = boxes[i].volume() > 1 ? Variance(boxes[i], m) : 0.0;
    } else {
      variance[next] = 0.0;
      // A box that cannot be cut gets variance 0, and the same slot i is retried with the box of
      // highest variance.
      --i;
    }
    next = 0;
    double best = variance[0];
    for (uint32_t k = 1; k <= i; ++k) {
      if (variance[k] > best) {
        best = variance[k];
        next = k;
      }
    }
    // Nothing left to cut. boxCount counts boxes 0..i. With K = 4, if the fourth cut fails, i
    // drops back to 2 and 3 boxes are returned.
    if (best <= 0.0) {
      boxCount = i + 1;
      break;
    }
  }
  for (uint32_t k = 0; k < boxCount; ++k) {
    int64_t w = Volume(boxes[k], m.w);
    if (w != 0) {
      // The colour is the box's weighted mean; integer division truncates, so a mean of 127.9
      // gives 127.
      palette[k] = RgbColor{Clamp255(Volume(boxes[k], m.r) / w), Clamp255(Volume(boxes[k], m.g) / w),
                            Clamp255(Volume(boxes[k], m.b) / w)};
    } else {
      palette[k] = RgbColor{0, 0, 0};
    }
  }
  return boxCount;
}

int32_t ColorHistogram::reducePalette(ColorTable* palette, uint32_t maxColors) {
  if (maxColors > 256) maxColors = 256;
  // The first maxColors entries are zeroed, so positions past the returned count read as black.
  std::memset(palette->bytes(), 0, static_cast<size_t>(maxColors) * 3);
  const DynArrayOf<UniqueColor>& u = uniqueColors();
  // An empty histogram, or a request for no colours, returns 0 with the palette already cleared.
  if (u.length == 0 || maxColors == 0) return 0;
  // Never more colours than distinct ones: 5 unique colours with maxColors 256 give K = 5.
  uint32_t K = u.length < maxColors ? u.length : maxColors;

  std::vector<RgbColor> work(K, RgbColor{0, 0, 0});
  wuQuantize(work.data(), K);

  std::vector<RgbColor> colors(u.length);
  std::vector<uint32_t> weights(u.length);
  for (uint32_t i = 0; i < u.length; ++i) {
    colors[i] = RgbColor{u[i].red, u[i].green, u[i].blue};
    weights[i] = u[i].count;
  }
  // The unique colours, weighted by their damped counts, refine the K starting colours in work.
  RefinePalette(colors.data(), weights.data(), u.length, work.data(), K);

  // Hue order keeps related shades together in the palette.
  std::vector<int32_t> keys(K);
  std::vector<uint32_t> order(K);
  for (uint32_t i = 0; i < K; ++i) {
    uint8_t hsv[4];
    RgbToHsv8(&work[i].red, hsv);
    // The key orders by hue, then saturation, then value; hsv (10, 200, 50) gives 10 × 65536 + 200
    // × 256 + 50.
    keys[i] = hsv[0] * 65536 + hsv[1] * 256 + hsv[2];
  }
  MakeIdentityPermutation(order.data(), K);
  uint32_t seed = K;
  SortIndicesByIntKey(&seed, order.data(), static_cast<int32_t>(K), keys.data());
  // -1 reports a failed reordering; the palette then holds only the zeros written above.
  if (!ApplyPermutation(work.data(), K, sizeof(RgbColor), order.data())) return -1;
  std::memcpy(palette->bytes(), work.data(), static_cast<size_t>(K) * 3);
  return static_cast<int32_t>(K);
}
