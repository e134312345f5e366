// Plates: the cutter must refuse images that are no plate and cut any other
// without reading past the image; every cell it reports lies inside the
// image and, when not empty, makes a bitmap of its size.
//
// Byte 0 and 1 give the size (6..69); byte 2 bit 0 keeps the raw bytes as
// they are, otherwise the plate frame is drawn over them so the search for
// bands and cells is reached. The rest are the pixels (values taken mod 4
// unless byte 2 bit 1 is set).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/Collection.h"
#include "images/PlateLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint32_t w = 6 + data[0] % 64, h = 6 + data[1] % 64;
  const bool raw = data[2] & 1, fullRange = data[2] & 2;
  PlateLayout plate;
  if (!plate.image.allocate(w, h, kFormatColorIndex, nullptr)) std::abort();
  uint8_t* p = plate.image.pixels;
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint8_t v = i + 3 < size ? data[i + 3] : 0;
    p[i] = fullRange ? v : v % 4;
  }
  if (!raw) {
    for (uint32_t x = 0; x < w; ++x) p[x] = x == 1, p[w + x] = 1, p[(h - 1) * w + x] = 1;
    for (uint32_t y = 0; y < h; ++y) p[y * w] = p[y * w] > 1 ? 0 : p[y * w], p[y * w + 1] = 1;
  }
  if (!plate.cut()) return 0;
  Collection collection;
  std::vector<uint8_t> pairs;
  for (const PlateCell& c : plate.cells) {
    if (c.left < 0 || c.top < 0 || c.right > int32_t(w) || c.bottom > int32_t(h)) std::abort();
    if (c.empty()) continue;
    bool rle = false;
    plate.cellPixels(c, &pairs, &rle);
    if (pairs.size() != size_t(c.width()) * c.height() * 2) std::abort();
    Bitmap* b = collection.addBitmap("cell", rle ? kBitmapRle : 0, pairs.data(), c.width(), c.height(),
                                     kIndexAlphaFormat, nullptr);
    if (!b || b->width != c.width() || b->height != c.height()) std::abort();
  }
  return 0;
}
