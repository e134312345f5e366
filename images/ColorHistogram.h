// Weighted histogram of the opaque colours of one or more images, reduced to
// a palette by Wu's variance-minimising quantiser and k-means refinement.
#pragma once

#include <cstdint>

#include "core/DynArray.h"
#include "images/ColorTable.h"

class Image;

// One distinct colour and its (damped) pixel count.
struct UniqueColor {
  uint32_t count;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t reserved;
};
static_assert(sizeof(UniqueColor) == 8, "a unique colour is 8 bytes");

class ColorHistogram {
 public:
  // Appends the RGBA value (red in the low byte) of every pixel of image
  // whose alpha is not 0; false when the image has no RGBA form (raw or
  // invalid format) or memory runs out.
  bool addImage(const Image& image);
  // The distinct colours, sorted by count ascending, counts damped so each
  // is at most the previous one x 1.5 + 1. Rebuilt after pixels are added.
  const DynArrayOf<UniqueColor>& uniqueColors();
  // Writes n colours to the first n entries of palette (entries up to
  // maxColors zeroed first), sorted by hue, saturation, value; returns n
  // (0 when no opaque pixel was added, -1 when memory runs out).
  int32_t reducePalette(ColorTable* palette, uint32_t maxColors);
  // Wu's quantiser over the unique colours: at most K (1..256) colours into
  // palette; returns the number written (the others are left black).
  uint32_t wuQuantize(RgbColor* palette, uint32_t K);

  // Number of colour values added (duplicates included).
  uint32_t pixelCount() const { return colors_.length; }

 private:
  DynArrayOf<uint32_t> colors_;
  DynArrayOf<UniqueColor> unique_;
  bool uniqueValid_ = false;
};
