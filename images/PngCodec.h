// PNG through libpng: 8-bit grey, RGB, palette and RGB with alpha images,
// interlaced or not. No transformation is applied (a transparency chunk is
// ignored).
#pragma once

#include <cstdint>

#include "images/Image.h"
#include "images/ImageError.h"
#include "images/ImageStream.h"

// Deflate cannot expand data more than 1032 times: a file declaring more
// pixel bytes than that many times its size is refused before allocation.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Most bytes libpng may allocate for one chunk other than the image data
// (a palette takes 768; a text or profile chunk larger than this is refused).
constexpr uint32_t kMaxPngChunkBytes = 1u << 20;
// Most ancillary chunks kept from one file.
constexpr uint32_t kMaxPngAncillaryChunks = 128;

// Reads from the start of the stream: the header always (width, height,
// format: grey -> kFormatAlpha, RGB -> kFormatRGB, palette ->
// kFormatColorIndex, RGB with alpha -> kFormatRGBA; a palette image gets the
// file's palette when it has none yet), the pixels when withPixels.
// Errors: Truncated, UnknownFormat, LibraryError, UnsupportedDepth,
// UnsupportedColorType, BadDimensions, TooLarge, BadPaletteCount.
ImageError ReadPng(ImageStream& stream, Image* image, bool withPixels);

// Writes the four OpenGL formats (palette with paletteCount entries, grey,
// RGB, RGB with alpha), 8 bits, not interlaced. Errors:
// UnsupportedPixelFormat, BadDimensions, TooLarge, BadPaletteCount,
// WriteFailed, LibraryError.
ImageError WritePng(ImageStream& stream, const Image& image);
