/*
 * Renders a frame's drop shadow by casting sun rays from a grid of ground points through each
 * view's bitmap, which is treated as a vertical plane turned by the sun's yaw. SampleShadowPlane
 * finds where one ray meets that plane and samples the bitmap's first channel bilinearly.
 * generateShadows sums 16 sub-samples per grid cell over all views, scales light and hit distance
 * by their maxima and maps them through ShadowValue. It then crops to the nonzero pixels and adds
 * the result as a bitmap of the collection on the frame's shadow.
 */
#include "images/Shadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/StringUtil.h"
#include "images/Collection.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Alpha of pixel (x, y), clamped to the bitmap.
float AlphaAt(const ShadowSample& s, int x, int y) {
  // Only the upper edge is clamped, because callers pass ix + 1 and iy + 1 from non-negative
  // indices.
  x = std::min(x, s.width - 1);
  y = std::min(y, s.height - 1);
  // Reads the first byte of the pixel's two-byte pair.
  return s.pairs[(static_cast<size_t>(y) * s.width + x) * 2];
}

}  // namespace

void SampleShadowPlane(float* coverage, float* t, const ShadowSample& sample, float a, float b, float c,
                       float d, float yaw, const float p[3], const float dir[3]) {
  *coverage = 0;
  *t = 0;
  // The plane's horizontal normal points along the yaw, and the plane passes through the origin.
  const float nx = std::cos(yaw), ny = std::sin(yaw);
  const float den = nx * dir[0] + ny * dir[1];
  // A ray nearly parallel to the plane counts as no hit: coverage 0 and t 0.
  if (std::fabs(den) <= 0.001f) return;
  const float hitT = -(nx * p[0] + ny * p[1]) / den;
  // Only hits in front of the ground point count.
  if (hitT <= 0) return;
  *t = hitT;
  const float hx = p[0] + hitT * dir[0], hy = p[1] + hitT * dir[1], hz = p[2] + hitT * dir[2];
  // s is the position across the plane, perpendicular to its normal. u runs from a to c, and v
  // from d at the bottom to b at the top.
  const float s = -ny * hx + nx * hy;
  const float u = (s - a) / (c - a);
  if (!(u >= 0 && u < 1)) return;
  const float v = (hz - d) / (b - d);
  if (!(v > 0 && v <= 1)) return;
  // Splits the position into whole pixel and 16-bit fraction. Example: width 40 and u 0.5125 give
  // 20.5, so ix is 20 and fracX is about 0.5. Row 0 is the top, hence 1 - v.
  const int32_t fx = static_cast<int32_t>(sample.width * u * 65536.0f);
  const int32_t fy = static_cast<int32_t>(sample.height * (1 - v) * 65536.0f);
  const int ix = std::min(fx >> 16, sample.width - 1);
  const int iy = std::min(fy >> 16, sample.height - 1);
  const float fracX = (fx & 0xFFFF) / 65535.0f, fracY = (fy & 0xFFFF) / 65535.0f;
  // The four weights sum to 1, so coverage stays within 0 to 1.
  const float sum = AlphaAt(sample, ix, iy) * (1 - fracX) * (1 - fracY) + AlphaAt(sample, ix + 1, iy) * fracX * (1 - fracY) +
                    AlphaAt(sample, ix, iy + 1) * (1 - fracX) * fracY + AlphaAt(sample, ix + 1, iy + 1) * fracX * fracY;
  *coverage = sum / 255.0f;
}

uint8_t ShadowValue(float an, float bn, const ShadowParameters& parameters) {
  // falloff runs from 1 at bn 0 to maxFalloff at bn 1 and is squared. Example: maxFalloff 0.5, bn
  // 1, maxDarkness 0.8 and an 0 give 255 * 0.8 * 0.25 = 51.
  const float falloff = (parameters.maxFalloff - 1) * bn + 1;
  const float value = 255 * parameters.maxDarkness * (1 - an) * falloff * falloff;
  // Also catches NaN, which fails every comparison.
  if (!(value > 0)) return 0;
  return value >= 255 ? 255 : static_cast<uint8_t>(value);
}

int Collection::generateShadows(uint32_t sequenceIndex, uint32_t frameIndex, const ShadowParameters& parameters) {
  Sequence* s = sequence(sequenceIndex);
  // A missing sequence or frame makes nothing; the function returns 0 on every path.
  if (!s || frameIndex >= s->frameList.size()) return 0;
  SequenceFrame& frame = s->frameList[frameIndex];
  const float e = parameters.sunElevation * kDegreesToRadians;
  const float yaw = parameters.sunYaw * kDegreesToRadians;
  // Unit vector toward the sun: horizontally opposite the yaw, rising by the elevation.
  const float dir[3] = {-std::cos(yaw) * std::cos(e), -std::sin(yaw) * std::cos(e), std::sin(e)};

  const int n = kShadowGridSize;
  std::vector<float> light(n * n, 0.0f), distance(n * n, 0.0f);
  float maxA = 0, maxB = 0;
  std::vector<uint8_t> pairs;
  // Pixel size in world units: the sequence's scale in tenths, times the
  // parameter's, over 512. Too small a scale gives no cut-out.
  const int64_t tenths = (static_cast<int64_t>(s->header.scale) * 10) >> 16;
  const float ps = static_cast<float>(tenths) * parameters.scale / 512.0f;
  for (const FrameCell& cell : frame.cells) {
    // The cell's own bitmap and point, also while high-res cells are shown.
    const Bitmap* b = ownBitmapOf(cell);
    // With high-res cells shown, a cell carrying flag 0x20 uses its saved registration point.
    const bool saved = highResShown_ && (cell.flags & 0x20);
    if (!b || !(ps > 0) || !b->decodePixels(&pairs)) continue;
    const int rx = saved ? cell.savedRegX : cell.regX;
    const int ry = saved ? cell.savedRegY : cell.regY;
    const ShadowSample sample{pairs.data(), b->width, b->height};
    // The bitmap's edges in world units, measured from its registration point.
    const float a = -rx * ps, c = (b->width - rx) * ps, top = ry * ps, bottom = -(b->height - ry) * ps;
    for (int iy = 0; iy < n; ++iy) {
      for (int ix = 0; ix < n; ++ix) {
        // Cell centres, with the grid centred on the origin.
        const float px = (ix + 0.5f) / kShadowCellsPerUnit - n / (2 * kShadowCellsPerUnit);
        const float py = (iy + 0.5f) / kShadowCellsPerUnit - n / (2 * kShadowCellsPerUnit);
        float coverage, t;
        const float p[3] = {px, py, 0};
        SampleShadowPlane(&coverage, &t, sample, a, top, c, bottom, yaw, p, dir);
        // Any later view that is hit overwrites the distance, so the last hit wins.
        float& B = distance[iy * n + ix];
        if (t > 0) {
          B = t;
          maxB = std::max(maxB, t);
        }
        float& A = light[iy * n + ix];
        // A 4 by 4 pattern of sub-samples at offsets -1.5 to 1.5 cells around the centre.
        // Unblocked light accumulates over all views.
        for (int k = 0; k < 16; ++k) {
          const float q[3] = {((k & 3) - 1.5f) / kShadowCellsPerUnit + px, ((k >> 2) - 1.5f) / kShadowCellsPerUnit + py,
                              0};
          SampleShadowPlane(&coverage, &t, sample, a, top, c, bottom, yaw, q, dir);
          A += 1 - coverage;
          maxA = std::max(maxA, A);
        }
      }
    }
  }
  // Nothing met the plane, or no view had a bitmap: no shadow.
  if (!(maxA > 0) || !(maxB > 0)) return 0;

  std::vector<uint8_t> grey(n * n);
  // Starts with an empty bounding box, which any nonzero pixel widens.
  int left = n, top = n, right = -1, bottom = -1;
  for (int iy = 0; iy < n; ++iy) {
    for (int ix = 0; ix < n; ++ix) {
      const float an = std::clamp(light[iy * n + ix] / maxA, 0.0f, 1.0f);
      const float bn = std::clamp(distance[iy * n + ix] / maxB, 0.0f, 1.0f);
      const uint8_t v = ShadowValue(an, bn, parameters);
      grey[iy * n + ix] = v;
      if (v) {
        left = std::min(left, ix);
        right = std::max(right, ix);
        top = std::min(top, iy);
        bottom = std::max(bottom, iy);
      }
    }
  }
  // Every value was zero: no bitmap is made.
  if (right < 0) return 0;

  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<uint8_t> shadowPairs(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t v = grey[(top + y) * n + left + x];
      // The first byte is 255 where there is shadow and the second holds the grey value.
      shadowPairs[(y * w + x) * 2] = v ? 255 : 0;
      shadowPairs[(y * w + x) * 2 + 1] = v;
    }
  }
  const int g = static_cast<int>(2 * parameters.scale + 0.5f);
  frame.shadow.x = (g - left + 63) * 65536;
  frame.shadow.y = (g - top + 63) * 65536;
  // The sequence name, a tilde and the frame index, as in "walk~3".
  const std::string shadowName = FormatString("%s~%u", s->name, frameIndex);
  Bitmap* made = addBitmap(shadowName.c_str(), kBitmapGrey, shadowPairs.data(), w, h, kIndexAlphaFormat, nullptr);
  // If addBitmap fails, the shadow keeps its old bitmap, though x and y above are already updated.
  if (made) frame.shadow.bitmap = made;
  return 0;
}
