#include "platform/CursorImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Shapes are unions of capsules (segments with a radius) and polygons, filled
// and outlined by their distance from each pixel centre: inside a shape is the
// fill colour, within kOutline of its edge is black, further out transparent.
namespace {

struct Vec { float x, y; };

struct Capsule { Vec a, b; float r; };

constexpr float kOutline = 1.3f;

float SegmentDistance(Vec p, Vec a, Vec b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.f;
  t = std::clamp(t, 0.f, 1.f);
  float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a simple polygon (even-odd inside test).
float PolygonDistance(Vec p, const std::vector<Vec>& poly) {
  float best = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    best = std::min(best, SegmentDistance(p, poly[j], poly[i]));
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      inside = !inside;
  }
  return inside ? -best : best;
}

struct Canvas {
  CursorBitmap bmp;
  void put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* px = &bmp.rgba[(y * CursorBitmap::kSize + x) * 4];
    px[0] = r; px[1] = g; px[2] = b; px[3] = a;
  }
  // Paints the region whose signed distance is given by dist: fill inside,
  // black outline around; shade maps a pixel to its fill grey level.
  template <class Dist, class Fill>
  void paint(Dist dist, Fill fill) {
    for (int y = 0; y < CursorBitmap::kSize; ++y)
      for (int x = 0; x < CursorBitmap::kSize; ++x) {
        float d = dist(Vec{x + 0.5f, y + 0.5f});
        if (d <= 0) {
          uint8_t c[3];
          fill(x, y, c);
          put(x, y, c[0], c[1], c[2], 255);
        } else if (d <= kOutline) {
          put(x, y, 0, 0, 0, 255);
        }
      }
  }
};

float CapsulesDistance(Vec p, const std::vector<Capsule>& caps) {
  float d = 1e9f;
  for (const Capsule& c : caps) d = std::min(d, SegmentDistance(p, c.a, c.b) - c.r);
  return d;
}

// A double-headed arrow from a to b: a shaft and a triangular head at each end.
CursorBitmap DrawDoubleArrow(Vec a, Vec b) {
  float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
  float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  auto head = [&](Vec tip, float dir) {
    Vec base{tip.x + dir * ux * 7, tip.y + dir * uy * 7};
    return std::vector<Vec>{tip, {base.x + nx * 4.5f, base.y + ny * 4.5f},
                            {base.x - nx * 4.5f, base.y - ny * 4.5f}};
  };
  std::vector<Vec> h1 = head(a, 1), h2 = head(b, -1);
  Canvas c;
  c.paint(
      [&](Vec p) {
        float d = SegmentDistance(p, a, b) - 1.0f;
        d = std::min(d, PolygonDistance(p, h1));
        return std::min(d, PolygonDistance(p, h2));
      },
      [](int, int, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 255; });
  c.bmp.hotX = c.bmp.hotY = 16;
  return c.bmp;
}

CursorBitmap DrawForbidden() {
  Vec centre{16, 16};
  Canvas c;
  c.paint(
      [&](Vec p) {
        float r = std::hypot(p.x - centre.x, p.y - centre.y);
        float ring = std::abs(r - 10.5f) - 2.0f;
        float bar = SegmentDistance(p, {9.2f, 9.2f}, {22.8f, 22.8f}) - 1.8f;
        return std::min(ring, bar);
      },
      [](int, int, uint8_t* rgb) { rgb[0] = 220; rgb[1] = 30; rgb[2] = 30; });
  c.bmp.hotX = c.bmp.hotY = 16;
  return c.bmp;
}

// Open hand: four fingers stretched up, thumb out to the left. Closed hand:
// the fingers curled down to knuckles over the palm.
CursorBitmap DrawHand(bool closed, bool shaded) {
  float top = closed ? 9.5f : 3.5f;
  std::vector<Capsule> caps = {
      {{7.5f, top + 1.5f}, {7.5f, 15}, 1.9f},   // index
      {{11.5f, top}, {11.5f, 15}, 1.9f},        // middle
      {{15.5f, top + 1}, {15.5f, 15}, 1.9f},    // ring
      {{19.3f, top + 3}, {19.3f, 16}, 1.7f},    // little
      {{9.5f, 16.5f}, {17, 16.5f}, 3.8f},       // palm
      {{10.5f, 20.5f}, {15.5f, 20.5f}, 3.8f},   // heel of the palm
      {{closed ? 5.5f : 3.5f, closed ? 14.0f : 12.5f}, {8, 19}, 1.9f},  // thumb
  };
  Canvas c;
  c.paint([&](Vec p) { return CapsulesDistance(p, caps); },
          [&](int x, int y, uint8_t* rgb) {
            uint8_t v = 255;
            if (shaded) {
              // Lit from the top left: grey falls off towards the bottom right.
              float t = std::clamp((x + y - 8) / 36.0f, 0.f, 1.f);
              v = static_cast<uint8_t>(245 - t * 110);
            }
            rgb[0] = rgb[1] = rgb[2] = v;
          });
  c.bmp.hotX = c.bmp.hotY = 8;
  return c.bmp;
}

}  // namespace

bool IsDrawnCursor(CursorImage image) {
  switch (image) {
    case CursorImage::kResizeNWSE:
    case CursorImage::kResizeNESW:
    case CursorImage::kForbidden:
    case CursorImage::kOpenHand:
    case CursorImage::kClosedHand:
    case CursorImage::kOpenHandShaded:
    case CursorImage::kClosedHandShaded: return true;
    default: return false;
  }
}

CursorBitmap DrawCursor(CursorImage image) {
  switch (image) {
    case CursorImage::kResizeNWSE: return DrawDoubleArrow({5, 5}, {27, 27});
    case CursorImage::kResizeNESW: return DrawDoubleArrow({27, 5}, {5, 27});
    case CursorImage::kForbidden: return DrawForbidden();
    case CursorImage::kOpenHand: return DrawHand(false, false);
    case CursorImage::kClosedHand: return DrawHand(true, false);
    case CursorImage::kOpenHandShaded: return DrawHand(false, true);
    case CursorImage::kClosedHandShaded: return DrawHand(true, true);
    default: {
      // A plain arrow, for backends that have no system arrow.
      Canvas c;
      std::vector<Vec> arrow = {{1, 1}, {1, 22}, {6.5f, 17}, {10, 25}, {13, 24}, {9.5f, 16}, {16, 16}};
      c.paint([&](Vec p) { return PolygonDistance(p, arrow); },
              [](int, int, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 255; });
      return c.bmp;
    }
  }
}
