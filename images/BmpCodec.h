// Uncompressed Windows BMP: 8-bit palette, 24-bit and 32-bit pixels, rows
// bottom-up or top-down. All header fields are little-endian.
#pragma once

#include <cstdint>

#include "images/Image.h"
#include "images/ImageError.h"
#include "images/ImageStream.h"

namespace BmpLayout {
constexpr uint32_t kFileHeaderSize = 14;  // "BM", size u32, 2 x reserved u16, data offset u32
constexpr uint32_t kInfoHeaderSize = 40;  // the part of every information header that is read
constexpr uint32_t kPaletteEntrySize = 4;  // blue, green, red, reserved
constexpr uint32_t kMaxColors = 256;
}  // namespace BmpLayout

// Where the pixel rows are, found by ReadBmpHeader.
struct BmpRows {
  uint64_t dataOffset = 0;  // stream position after the palette
  bool bottomUp = false;    // positive height: last row first
  uint32_t bits = 0;        // 8, 24 or 32
};

// Reads the headers and palette from the start of the stream. Sets the
// image's width, height, format (kFormatColorIndex, kFormatRGB, kFormatRGBA)
// and, for 8 bits, its palette (paletteCount = colours used, 256 when 0);
// no pixels. Errors: Truncated, UnknownFormat (no "BM"), BadHeaderSize,
// BadDimensions, TooLarge, BadPlanes, UnsupportedCompression,
// BadPaletteCount, UnsupportedDepth.
ImageError ReadBmpHeader(ImageStream& stream, Image* image, BmpRows* rows);

// Reads the pixel rows described by rows into the image (allocated here),
// turning blue-green-red into red-green-blue. Errors: Truncated, TooLarge.
ImageError ReadBmpPixels(ImageStream& stream, const BmpRows& rows, Image* image);

// Writes the image as a bottom-up BMP: kFormatColorIndex and kFormatAlpha
// as 8 bits (an image without palette, and every kFormatAlpha image, with the
// 256-entry grey ramp), kFormatRGB as 24, kFormatRGBA as 32 bits. Errors:
// UnsupportedPixelFormat, BadDimensions, TooLarge, WriteFailed.
ImageError WriteBmp(ImageStream& stream, const Image& image);
