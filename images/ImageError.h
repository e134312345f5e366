// Why an image file could not be read or written: a short stable code and a
// sentence for the user.
#pragma once

#include <cstdint>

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
  TooLarge,                // beyond kMaxImageDimension, kMaxImagePixels or kMaxImageBytes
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
// TooLarge, with the size the file declares left in the width and height of
// an image that holds no pixels yet (a header being probed), so that the
// refusal can name it.
ImageError TooLargeImage(Image* image, uint32_t width, uint32_t height);
