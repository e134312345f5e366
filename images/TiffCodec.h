// TIFF through libtiff over an ImageStream: 8 bits per sample, contiguous
// strips, grey (black is zero), RGB, RGB with alpha and palette images.
#pragma once

#include <cstdint>

#include "images/Image.h"
#include "images/ImageError.h"
#include "images/ImageStream.h"

// libtiff may allocate at most this much at once while reading (256 MiB).
constexpr int64_t kMaxTiffAllocation = 256ll << 20;

// How many times a strip of this compression scheme can at most expand: the
// reader refuses an image whose pixel bytes exceed that many times the
// file's size (Overexpanded), since its strips may all share the same data.
uint64_t TiffExpansionRatio(uint16_t compression);

// Reads from the start of the stream: the header always (width, length,
// format: photometric 1 -> kFormatAlpha, 2 with 3 or 4 samples -> kFormatRGB
// or kFormatRGBA, 3 -> kFormatColorIndex with 256 entries from the colour
// map when the image has no palette yet), the pixels when withPixels.
// Errors: Truncated, UnknownFormat, LibraryError, UnsupportedDepth,
// UnsupportedColorType, UnsupportedLayout, MissingColorMap, BadDimensions,
// TooLarge, Overexpanded.
ImageError ReadTiff(ImageStream& stream, Image* image, bool withPixels);

// Writes the four OpenGL formats with Deflate compression, one scanline per
// row; a palette image writes a 256-entry colour map. Errors:
// UnsupportedPixelFormat, BadDimensions, TooLarge, WriteFailed.
ImageError WriteTiff(ImageStream& stream, const Image& image);
