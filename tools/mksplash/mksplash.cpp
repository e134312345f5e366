// mksplash FILE: draws the picture of the splash and About windows and
// writes it as an uncompressed 24-bit BMP (bottom-up rows, width a multiple
// of 4 so the rows need no padding). The drawing is fixed: the same file
// comes out every time.
//
// The picture: a night-blue vertical gradient, a lantern-gold "V" made of
// two thick strokes, and a thin gold frame.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/LittleEndianBytes.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
  uint8_t r, g, b;
};

// Distance from point p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

Rgb Pixel(int x, int y) {
  const Rgb gold = {232, 176, 48};
  if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) return gold;
  const double f = static_cast<double>(y) / (kHeight - 1);
  Rgb sky = {static_cast<uint8_t>(16 + 24 * f), static_cast<uint8_t>(24 + 40 * f), static_cast<uint8_t>(72 + 88 * f)};
  const double d = std::fmin(SegmentDistance(x, y, 100, 50, 160, 190), SegmentDistance(x, y, 220, 50, 160, 190));
  if (d <= 14) return gold;
  if (d <= 16) {  // a soft edge one step darker
    return Rgb{static_cast<uint8_t>((gold.r + sky.r) / 2), static_cast<uint8_t>((gold.g + sky.g) / 2),
               static_cast<uint8_t>((gold.b + sky.b) / 2)};
  }
  return sky;
}


}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mksplash FILE\n");
    return 2;
  }
  static_assert(kWidth % 4 == 0, "rows must need no padding");
  const uint32_t pixelBytes = kWidth * kHeight * 3;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + pixelBytes);  // file size
  Put32(out, 0);                // reserved
  Put32(out, 54);               // pixel data offset
  Put32(out, 40);               // BITMAPINFOHEADER
  Put32(out, kWidth);
  Put32(out, kHeight);          // positive: bottom-up
  Put16(out, 1);                // planes
  Put16(out, 24);               // bits per pixel
  Put32(out, 0);                // no compression
  Put32(out, pixelBytes);
  Put32(out, 2835);             // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = Pixel(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "mksplash: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
