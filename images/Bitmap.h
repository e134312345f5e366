// A collection bitmap: its pixels held encoded, in memory exactly as in a
// bitmap body (images/BitmapCodec.h). Format 2 decodes to (alpha, index)
// pairs, format 8 to 8-byte shaded pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "images/SharedArray.h"

class Image;
struct ColorTable;

// Bitmap flags in memory.
enum BitmapFlags : uint16_t {
  kBitmapRle = 0x04,           // rows are run-length encoded
  kBitmapPartialAlpha = 0x10,  // some alpha strictly between 0 and 255
  kBitmapNoRowTable = 0x20,    // on disk only
  kBitmapPadded = 0x40,        // 8-bit RLE rows padded to even length
  kBitmapGrey = 0x80,          // shadows and the grey halves of colour maps
  kBitmapAlphaFromTable8 = 0x100,
  kBitmapAlphaFromTable16 = 0x400,
  kBitmapAlphaFromGrey = 0x800,  // on disk only
  kBitmapShadedRead = 0x4000,
  kBitmapKept = 0x8000,
};

// Bitmap formats: bytes per decoded pixel.
constexpr uint16_t kIndexAlphaFormat = 2;
constexpr uint16_t kShadedFormat = 8;

struct Bitmap {
  char name[64] = {};              // at most 63 characters
  // Copies of a bitmap share these until one of them changes.
  SharedArray<uint8_t> data;       // encoded pixels
  SharedArray<uint32_t> mask;      // bit y * width + x set when not transparent
  int16_t width = 0;
  int16_t height = 0;
  uint16_t flags = 0;
  uint16_t bitmapFormat = 0;  // 2 or 8
  uint32_t used = 0;          // set by Collection::markUsedBitmaps

  // Encodes pixels of the given format (2: pairs, 8: shaded); other formats
  // change nothing.
  void encode(const uint8_t* pixels, int width, int height, uint16_t format);
  // Encodes (alpha, index) pairs; flag 0x04 chooses RLE or raw; sets format
  // 2, the size, the mask, 0x40 and 0x10 when some alpha is partial.
  void encodeIndexAlpha(const uint8_t* pairs, int width, int height);
  // Encodes 8-byte shaded pixels; sets format 8, the size and the mask;
  // flags untouched.
  void encodeShaded(const uint8_t* pixels, int width, int height);
  // Rebuilds the mask from the byte at each pixel start (stepping by stride)
  // AND full; true when some value lies strictly between 0 and full.
  bool buildMask(const uint8_t* pixels, uint8_t full, uint32_t stride, int width, int height);

  // Format 2 only: makes image an IndexAlpha picture of the pixels (with
  // the palette when given) and converts it to format (a PixelFormat);
  // false when the pixels do not decode or the conversion fails.
  bool toImage(Image* image, uint32_t format, const ColorTable* palette) const;
  // Decodes format-2 data into width * height pairs; false (pairs empty or
  // partly filled) when the data are malformed or the format is not 2.
  bool decodePixels(std::vector<uint8_t>* pairs) const;
  // Decodes either format into width * height * bitmapFormat bytes; bytes of
  // pixels that cannot be decoded stay zero.
  void decodeAnyPixels(std::vector<uint8_t>* out) const;
  // Format 2 with partial alpha only: every alpha becomes 255; clears 0x10,
  // 0x100 and 0x400.
  void removeAlpha();
  // Format 2 only: alpha of (x, y) = grey[y * stride + x] (stride 0 = width).
  void setAlphaFromPlane(const uint8_t* grey, uint32_t stride);
  // Nonzero when the mask bit of (x, y) is set; x and y must be in range.
  uint32_t isVisibleAt(int x, int y) const;
};
