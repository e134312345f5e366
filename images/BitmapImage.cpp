// Bitmap::toImage: the bridge from collection bitmaps to the image record.
#include <cstring>

#include "images/Bitmap.h"
#include "images/ColorTable.h"
#include "images/Image.h"

// Decodes the format-2 pixels into (alpha, index) pairs, loads them as an index-alpha image,
// attaches the palette when one is given, then converts to format. Any failed step, including a
// conversion that returns 0, gives false.
bool Bitmap::toImage(Image* image, uint32_t format, const ColorTable* palette) const {
  if (bitmapFormat != kIndexAlphaFormat) return false;
  std::vector<uint8_t> pairs;
  if (!decodePixels(&pairs)) return false;
  if (!image->allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kFormatIndexAlpha, pairs.data()))
    return false;
  if (palette) image->setPalette(ColorTable::kEntries, palette->bytes(), false);
  return image->convert(format) != 0;
}
