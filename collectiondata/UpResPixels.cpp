// The pixel work of the high-resolution builder: hue classes of a render
// and its resampling into shaded 8-byte pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "collectiondata/UpResJob.h"
#include "images/Color16.h"
#include "images/ColorSpace.h"
#include "images/PixelFormat.h"

namespace {

// The range is half-open, from startHue up to but not including endHue; when startHue is above
// endHue it wraps past the top of the hue circle, so start 60000 and end 2000 hold 65000 and 1000
// but not 30000, and equal ends hold no hue.
bool HueInRange(uint32_t hue, const HueChange& change) {
  if (change.startHue <= change.endHue) return hue >= change.startHue && hue < change.endHue;
  return hue >= change.startHue || hue < change.endHue;
}

// A value as a byte: 0 below 0, 255 from 255, else rounded.
uint8_t ToByte(double value) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint8_t>(RoundHalfUp(value));
}

// Bytes of a colour by its hue number: red, green, blue for 0, else hue,
// value and saturation.
void ColourBytes(const double colour[3], uint32_t hueNumber, uint8_t out[3]) {
  // Hue number 0 keeps plain colour channels; any other number stores the colour as hue, value and
  // saturation, in that byte order.
  if (hueNumber == 0) {
    for (int c = 0; c < 3; ++c) out[c] = ToByte(colour[c]);
    return;
  }
  double hue, saturation, value;
  RgbToHsv(colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0, &hue, &saturation, &value);
  out[0] = ToByte(hue * 255.0);
  out[1] = ToByte(value * 255.0);
  out[2] = ToByte(saturation * 255.0);
}

// Class index h becomes hue number h + 1 in three bits, so class 2 gives 3; transparent and no-hue
// pixels give 0.
uint32_t HueNumberOf(uint32_t cls) { return cls < kClassTransparent ? (cls + 1) & 7 : 0; }

}  // namespace

// The small addend lifts values that fall a hair short of a half up to the next integer; 2.5 gives
// 3 and -2.5 gives -2.
int64_t RoundHalfUp(double value) { return static_cast<int64_t>(std::floor(value + 0.5 + 1.5e-8)); }

bool HueRegionCheck(const std::vector<uint8_t>& classes, const std::vector<uint8_t>& values, uint32_t width,
                    uint32_t height, uint8_t cls, uint32_t x, uint32_t y, int32_t limit) {
  static const int kDx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  static const int kDy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  // onPath marks only the current path and is cleared on backtracking, so a pixel reached again by
  // another path is counted again; counted totals visits over all paths.
  std::vector<uint8_t> onPath(static_cast<size_t>(width) * height, 0);
  struct Step {
    uint32_t x, y;
    int next;  // neighbour to try next
  };
  std::vector<Step> path;
  int32_t counted = 0;
  auto visit = [&](int64_t px, int64_t py) {
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    const size_t i = static_cast<size_t>(py) * width + static_cast<size_t>(px);
    if (onPath[i] || classes[i] != cls || values[i] <= 3) return false;
    onPath[i] = 1;
    path.push_back({static_cast<uint32_t>(px), static_cast<uint32_t>(py), 0});
    // True once the visits reach limit; with limit 1 a qualifying start pixel alone succeeds.
    return ++counted >= limit;
  };
  if (visit(x, y)) return true;
  // Depth first without recursion: every step either counts a pixel or
  // leaves one, so the walk ends after at most limit counts.
  while (!path.empty()) {
    Step& top = path.back();
    // All eight neighbours are tried: the pixel is released from the path so other paths may pass
    // through it.
    if (top.next == 8) {
      onPath[static_cast<size_t>(top.y) * width + top.x] = 0;
      path.pop_back();
      continue;
    }
    // next advances before the visit, so returning to this step resumes at the following
    // neighbour.
    const int k = top.next++;
    if (visit(int64_t{top.x} + kDx[k], int64_t{top.y} + kDy[k])) return true;
  }
  return false;
}

void ClassifyHues(const Image& render, const std::vector<HueChange>& hues, int32_t minRegion,
                  std::vector<uint8_t>* classes) {
  const size_t count = static_cast<size_t>(render.width) * render.height;
  classes->assign(count, kClassNoHue);
  // The HSV value byte of each pixel, kept so HueRegionCheck can skip pixels with a value of 3 or
  // less.
  std::vector<uint8_t> values(count, 0);
  const size_t usable = std::min<size_t>(hues.size(), kMaxShadedHues);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = render.pixels + i * 4;
    uint8_t hsv[4];
    RgbToHsv8(p, hsv);
    values[i] = hsv[2];
    if (p[3] < 8) {
      (*classes)[i] = kClassTransparent;
      continue;
    }
    // Scaling by 257 maps 0..255 onto 0..65535; the test below reads hue from the red field and
    // saturation from the green.
    const Color16 colour{static_cast<uint16_t>(p[0] * 257), static_cast<uint16_t>(p[1] * 257),
                         static_cast<uint16_t>(p[2] * 257), 0};
    const Color16 hsv16 = colour.toHsv();
    // The first matching change wins, and only the first kMaxShadedHues are tried.
    for (size_t h = 0; h < usable; ++h) {
      if (hues[h].minSaturation < hsv16.green && HueInRange(hsv16.red, hues[h])) {
        (*classes)[i] = static_cast<uint8_t>(h);
        break;
      }
    }
  }
  // The check reads classes while this pass rewrites them, so a pixel already demoted to
  // kClassNoHue no longer counts toward a later pixel's region.
  for (uint32_t y = 0; y < render.height; ++y) {
    for (uint32_t x = 0; x < render.width; ++x) {
      const size_t i = static_cast<size_t>(y) * render.width + x;
      const uint8_t cls = (*classes)[i];
      if (cls < kClassTransparent && !HueRegionCheck(*classes, values, render.width, render.height, cls, x, y,
                                                     minRegion))
        (*classes)[i] = kClassNoHue;
    }
  }
}

void DownsampleToShaded(const Image& render, const std::vector<uint8_t>& classes, Image* target) {
  struct Accumulator {
    double weight, red, green, blue;
  };
  // Sums are indexed by class byte; touchedList records which entries one target pixel used so
  // only those are reset.
  Accumulator sums[256];
  bool touched[256] = {};
  std::vector<uint32_t> touchedList;
  touchedList.reserve(256);
  std::memset(sums, 0, sizeof sums);

  // Render pixels per target pixel: a render 400 wide resampled to 100 gives sx 4 and fx 1.5.
  const double sx = double(render.width) / target->width, sy = double(render.height) / target->height;
  const double fx = std::max(0.0, (sx - 1.0) / 2.0), fy = std::max(0.0, (sy - 1.0) / 2.0);
  const int64_t lastColumn = int64_t{render.width} - 1, lastRow = int64_t{render.height} - 1;
  for (uint32_t y = 0; y < target->height; ++y) {
    for (uint32_t x = 0; x < target->width; ++x) {
      // With sx 4 and x 0, cx is 2; render pixels 0 to 3 lie within 1.5 of it and weigh 1, pixel 4
      // lies 2.5 away and weighs 0, so four pixels are averaged.
      const double cx = (x + 0.5) * sx, cy = (y + 0.5) * sy;
      const int64_t i0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(cx - fx - 1)));
      const int64_t i1 = std::min<int64_t>(lastColumn, static_cast<int64_t>(std::ceil(cx + fx + 1)));
      const int64_t j0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(cy - fy - 1)));
      const int64_t j1 = std::min<int64_t>(lastRow, static_cast<int64_t>(std::ceil(cy + fy + 1)));
      double alphaSum = 0, total = 0, opaque = 0;
      for (int64_t j = j0; j <= j1; ++j) {
        const double dy = std::fabs(j + 0.5 - cy);
        // Trapezoid weight: 1 within f, falling linearly to 0 at f + 1; when enlarging f is 0 and
        // it is a tent of radius 1.
        const double wy = dy <= fy ? 1.0 : dy < fy + 1 ? fy + 1 - dy : 0.0;
        if (wy == 0.0) continue;
        for (int64_t i = i0; i <= i1; ++i) {
          const double dx = std::fabs(i + 0.5 - cx);
          const double wx = dx <= fx ? 1.0 : dx < fx + 1 ? fx + 1 - dx : 0.0;
          if (wx == 0.0) continue;
          const double w = wx * wy;
          const size_t k = static_cast<size_t>(j) * render.width + static_cast<size_t>(i);
          const uint8_t* p = render.pixels + k * 4;
          // Alpha averages over every pixel in the window, colour only over pixels not classed
          // transparent.
          alphaSum += p[3] * w;
          total += w;
          const uint8_t cls = classes[k];
          if (cls == kClassTransparent) continue;
          opaque += w;
          if (!touched[cls]) {
            touched[cls] = true;
            touchedList.push_back(cls);
          }
          Accumulator& a = sums[cls];
          a.weight += w;
          a.red += p[0] * w;
          a.green += p[1] * w;
          a.blue += p[2] * w;
        }
      }

      uint8_t* out = target->pixels + (static_cast<size_t>(y) * target->width + x) * 8;
      std::memset(out, 0, 8);
      // A window of only transparent pixels leaves all eight bytes zero.
      if (!touchedList.empty() && total > 0) {
        // The heaviest class is the primary colour, the next the secondary.
        uint32_t primary = touchedList[0];
        int64_t secondary = -1;
        for (size_t t = 1; t < touchedList.size(); ++t) {
          const uint32_t c = touchedList[t];
          if (sums[c].weight > sums[primary].weight) {
            secondary = primary;
            primary = c;
          } else if (secondary < 0 || sums[c].weight > sums[secondary].weight) {
            secondary = c;
          }
        }
        // Colours are scaled by the share of non-transparent weight, so a half-transparent window
        // halves them.
        const double coverage = opaque / total;
        auto colourOf = [&](uint32_t c, double rgb[3]) {
          const Accumulator& a = sums[c];
          rgb[0] = a.red / a.weight * coverage;
          rgb[1] = a.green / a.weight * coverage;
          rgb[2] = a.blue / a.weight * coverage;
        };
        double share = 0.0;
        if (secondary >= 0) {
          // share is the secondary's part of the two weights: weights 3 and 1 give 0.25; below
          // 1/32 the secondary is dropped.
          const double relative = sums[secondary].weight / sums[primary].weight;
          share = relative / (relative + 1.0);
          if (share < 1.0 / 32.0) secondary = -1;
        }
        const uint8_t alpha = ToByte(alphaSum / total);
        const uint32_t hue = HueNumberOf(primary);
        // Alpha becomes five bits with rounding (255 gives 31, 0 gives 0), and the hue number
        // takes the top three bits.
        out[3] = static_cast<uint8_t>(((alpha + 4) * 31 / 255) | (hue << 5));
        double rgb[3];
        colourOf(primary, rgb);
        ColourBytes(rgb, hue, out);
        // The low bit of byte 2 flags whether bytes 4 to 7 hold a secondary colour.
        out[2] &= 0xFE;
        if (secondary >= 0) {
          out[2] |= 1;
          const uint32_t hue2 = HueNumberOf(static_cast<uint32_t>(secondary));
          colourOf(static_cast<uint32_t>(secondary), rgb);
          ColourBytes(rgb, hue2, out + 4);
          // Share 0.25 gives weight 16, capped at 31 to fit five bits below the secondary hue
          // number.
          const int64_t weight = std::min<int64_t>(31, static_cast<int64_t>(share * 64.0));
          out[7] = static_cast<uint8_t>(weight | (hue2 << 5));
        }
      }
      // Only touched entries are reset, so the next target pixel starts from zero without clearing
      // all 256.
      for (uint32_t c : touchedList) {
        touched[c] = false;
        sums[c] = Accumulator{0, 0, 0, 0};
      }
      touchedList.clear();
    }
  }
}
