/*
 * Converts colours between RGB and hue, saturation, value: one pair on doubles in 0..1 and one
 * pair on bytes using integer arithmetic only. The byte forms count hue in 256 steps per turn and
 * set a fourth byte to 255.
 */
#include "images/ColorSpace.h"

#include <algorithm>
#include <cmath>

void RgbToHsv(double r, double g, double b, double* hue, double* saturation, double* value) {
  double max = std::max(r, std::max(g, b));
  double min = std::min(r, std::min(g, b));
  double delta = max - min;
  double s = max == 0.0 ? 0.0 : delta / max;
  double h = 0.0;
  if (s != 0.0) {
    // The largest channel picks the hue offset. For r 1, g 0.5, b 0 the offset is 0.5, which the
    // division below turns into 0.0833.
    if (r == max)
      h = (g - b) / delta;
    else if (g == max)
      h = (b - r) / delta + 2.0;
    else
      h = (r - g) / delta + 4.0;
    h /= 6.0;
    // With red largest and blue above green the offset is negative: r 1, g 0, b 0.5 gives -0.5 /
    // 6, which wraps to 0.9167.
    if (h < 0.0) h += 1.0;
  }
  *hue = h;
  *saturation = s;
  *value = max;
}

void HsvToRgb(double hue, double s, double v, double* r, double* g, double* b) {
  if (s == 0.0) {
    *r = *g = *b = v;
    return;
  }
  // Hues outside [0, 1) wrap, so every input lands in one of the six sectors.
  hue -= std::floor(hue);
  // i is the sector and f the position inside it. Hue 0.5 gives i 3 and f 0, so q equals v and
  // case 3 yields (p, v, v).
  double h = hue * 6.0;
  double i = std::floor(h);
  double f = h - i;
  double p = v * (1.0 - s);
  double q = v * (1.0 - f * s);
  double t = v * (1.0 - (1.0 - f) * s);
  switch (static_cast<int>(i)) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;  // 5 (and 6 after rounding of a hue just below 1)
  }
}

void RgbToHsv8(const uint8_t rgb[3], uint8_t hsv[4]) {
  int32_t r = rgb[0], g = rgb[1], b = rgb[2];
  int32_t max = std::max(r, std::max(g, b));
  int32_t min = std::min(r, std::min(g, b));
  int32_t delta = max - min;
  int32_t hue = 0, saturation = 0;
  if (delta != 0) {
    // The angle counts 256 steps per sixth of a turn. For r 255, g 128, b 0 the angle is 128,
    // degrees is 30 and hue is 21.
    saturation = delta * 255 / max;
    int32_t angle;
    if (r == max)
      angle = ((g - b) * 256) / delta;
    else if (g == max)
      angle = ((b - r) * 256) / delta + 512;
    else
      angle = ((r - g) * 256) / delta + 1024;
    int32_t degrees = (angle * 60) >> 8;  // arithmetic shift of a possibly negative value
    if (degrees < 0) degrees += 360;
    hue = degrees * 256 / 360;
  }
  hsv[0] = static_cast<uint8_t>(hue);
  hsv[1] = static_cast<uint8_t>(saturation);
  hsv[2] = static_cast<uint8_t>(max);
  hsv[3] = 255;
}

void HsvToRgb8(const uint8_t hsv[3], uint8_t rgb[4]) {
  uint32_t h = hsv[0], s = hsv[1], v = hsv[2];
  uint32_t x = h * 0x60606u;  // 6/255 in 24-bit fixed point
  // The sector is 0..5, since h 255 gives 0x5FFFFFA; frac is the position inside it, reversed in
  // even sectors.
  uint32_t sector = x >> 24;
  uint32_t frac = x & 0xFFFFFFu;
  if (sector % 2 == 0) frac = 0xFFFFFFu - frac;
  // Each constant packs one 2-bit channel index per sector, selected by shifting by 2 x sector.
  // The mid channel is the index left over, because 0 + 1 + 2 = 3.
  uint32_t maxChannel = (0x294u >> (2 * sector)) & 3u;
  uint32_t minChannel = (0x50Au >> (2 * sector)) & 3u;
  uint32_t midChannel = 3u - maxChannel - minChannel;
  uint8_t out[3];
  out[maxChannel] = static_cast<uint8_t>(v);
  out[minChannel] = static_cast<uint8_t>(((255 - s) * v) >> 8);
  out[midChannel] = static_cast<uint8_t>(((255 - ((frac * s) >> 24)) * v) >> 8);
  rgb[0] = out[0];
  rgb[1] = out[1];
  rgb[2] = out[2];
  rgb[3] = 255;
}
