/*
 * Draws the window icon pixel by pixel into a zeroed RGBA buffer. Each pixel centre becomes a 0-1
 * coordinate and is tested against a rounded square; inside it, the pixel gets a tile colour that
 * darkens downwards, or the letter colour where it lies near either of two line segments. Pixels
 * outside the tile stay fully transparent.
 */
#include "platform/WindowIcon.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects p onto the line through a and b, clamps the parameter to the segment's ends, and
// measures to that point. Both callers pass ends that differ, so the divisor is never zero.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

std::vector<uint8_t> DrawWindowIcon(int size) {
  if (size <= 0) return {};
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
  const float s = static_cast<float>(size);
  const float corner = s * 0.18f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
      // Rounded tile: distance outside a rectangle inset by the corner radius.
      float cx = std::max(std::abs(px - 0.5f) * s - (s * 0.5f - corner), 0.f);
      float cy = std::max(std::abs(py - 0.5f) * s - (s * 0.5f - corner), 0.f);
      if (std::hypot(cx, cy) > corner) continue;
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      float shade = 1.f - 0.35f * py;  // darker towards the bottom
      p[0] = static_cast<uint8_t>(30 * shade);
      p[1] = static_cast<uint8_t>(52 * shade);
      p[2] = static_cast<uint8_t>(96 * shade);
      p[3] = 255;
      // The letter: two strokes meeting at the bottom.
      float d = std::min(SegmentDistance(px, py, 0.24f, 0.22f, 0.5f, 0.8f),
                         SegmentDistance(px, py, 0.76f, 0.22f, 0.5f, 0.8f));
      if (d < 0.085f) {
        p[0] = 250;
        p[1] = 170;
        p[2] = 40;
      }
    }
  return rgba;
}
