/*
 * Maps a pixel format to its bytes per pixel, treating 1 to 255 as raw widths and anything else as
 * -1.
 */
#include "images/PixelFormat.h"

int32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case kFormatColorIndex:
    case kFormatAlpha:
      return 1;
    case kFormatRGB:
      return 3;
    case kFormatRGBA:
      return 4;
    case kFormatIndexAlpha:
      return 2;
    default:
      return (format >= 1 && format <= 255) ? static_cast<int32_t>(format) : -1;
  }
}
