// Why an image file could not be read or written: a short stable code and a
// sentence for the user.
#pragma once

#include <cstdint>
#include <string>

#include "images/PixelFormat.h"

enum class ImageError : uint32_t {
  None = 0,
  OpenFailed,              // the file could not be opened
  ReadFailed,              // an I/O error while reading
  EmptyFile,               // 0 bytes
  UnknownFormat,           // no known signature
  WrongKind,               // detected, but not the kind or format asked for
  Truncated,               // the file ends before the data it declares
  BadHeaderSize,           // BMP information header of an unknown size
  BadDimensions,           // width or height 0 (or negative where not allowed)
  TooLarge,                // beyond kMaxImageDimension, kMaxImageFileBytes or kMaxImageBytes
  BadPlanes,               // BMP planes not 1
  UnsupportedCompression,  // BMP compression not 0
  BadPaletteCount,         // more than 256 colours, or important > used
  UnsupportedDepth,        // not 8 bits per channel
  UnsupportedColorType,    // PNG grey with alpha, TIFF photometric other than 1, 2, 3
  UnsupportedLayout,       // TIFF samples, planes or tiles the reader cannot take
  MissingColorMap,         // palette TIFF without a colour map
  LibraryError,            // libpng or libtiff refused the data
  UnsupportedPixelFormat,  // the writer has no encoding for the image's format
  WriteFailed,             // the file could not be written
  NotImage,                // loading pixels of a file that is no image
  Overexpanded,            // more pixel bytes than the file's compressed data can give
};

// A sentence describing the error.
const char* ImageErrorText(ImageError error);

class Image;
// TooLarge, with the size and pixel format the file declares left in an
// image that holds no pixels yet (a header being probed), so that the
// refusal can name them.
ImageError TooLargeImage(Image* image, uint32_t width, uint32_t height, PixelFormat format);

// The size of an image for a refusal: "8192 x 8192 pixels at 4 bytes a pixel,
// 268435456 bytes" (the pixels alone when the format is not known).
std::string ImageSizeText(uint64_t width, uint64_t height, PixelFormat format);
// The rule ImageFileSizeAllowed applies, in words, to follow a refusal.
extern const char kImageFileSizeRule[];
