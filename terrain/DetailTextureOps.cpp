/*
 * Recentres and half-shifts 24-bit RGB detail textures in place. Each function returns without
 * touching the buffer when it is null or a side is not positive.
 */
#include "terrain/DetailTextureOps.h"

#include <algorithm>
#include <cstddef>

namespace {

uint8_t Clamp(int v) { return uint8_t(std::min(255, std::max(0, v))); }

}  // namespace

bool IsPowerOfTwoSize(int width, int height) {
  // v & (v - 1) clears the lowest set bit, so it is zero only when exactly one bit is set; v > 0
  // rules out zero and negatives.
  auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  return pow2(width) && pow2(height);
}

void MeanCenterChannels(uint8_t* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  uint64_t sum[3] = {0, 0, 0};
  for (uint64_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += rgb[i * 3 + c];
  int mean[3];
  // Integer mean per channel: red values 10 and 13 give a mean of 11, so they become 127 and 130.
  for (int c = 0; c < 3; ++c) mean[c] = int(sum[c] / count);
  for (uint64_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = Clamp(int(rgb[i * 3 + c]) - mean[c] + 128);
}

void MeanCenterBrightness(uint8_t* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  uint64_t sum = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* p = rgb + i * 3;
    // The weights sum to 256, so after the shift each brightness stays within 0..255.
    sum += (77u * p[0] + 151u * p[1] + 28u * p[2]) >> 8;
  }
  const uint64_t blocks = count >> 8;
  // Worked case: 512 grey pixels of value 100 give a sum of 51200, 51200 / 255 = 200, and blocks =
  // 2, so a = 100 and every value becomes 128.
  const int a = blocks ? int((sum / 255) / blocks) : int(sum * 256 / 255 / count);
  for (uint64_t i = 0; i < count * 3; ++i) {
    const int d = int(rgb[i]) - a;
    rgb[i] = d < -128 ? 0 : (d < 128 ? uint8_t(d + 128) : 255);
  }
}

void ShiftByHalf(uint8_t* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int qx = (x + width / 2) % width;
      const int qy = (y + height / 2) % height;
      const size_t p = size_t(y) * width + x;
      const size_t q = size_t(qy) * width + qx;
      // For even sides q never equals p and maps back to p, so skipping q <= p leaves exactly one
      // swap per pair.
      if (q <= p) continue;  // each pair once
      for (int c = 0; c < 3; ++c) std::swap(rgb[p * 3 + c], rgb[q * 3 + c]);
    }
  }
}
