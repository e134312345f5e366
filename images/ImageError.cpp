/*
 * Turns ImageError codes and image sizes into text for refusals. TooLargeImage lets a header
 * reader return TooLarge while leaving the declared size in an image that has no pixels yet, and
 * ImageSizeText and kImageFileSizeRule then word that size and the limit it broke.
 */
#include "images/ImageError.h"

#include "core/StringUtil.h"
#include "images/Image.h"

const char* ImageErrorText(ImageError error) {
  switch (error) {
    case ImageError::None: return "No error.";
    case ImageError::OpenFailed: return "The file could not be opened.";
    case ImageError::ReadFailed: return "The file could not be read.";
    case ImageError::EmptyFile: return "The file is empty.";
    case ImageError::UnknownFormat: return "The file is not of a known format.";
    case ImageError::WrongKind: return "The file is not of the kind asked for.";
    case ImageError::Truncated: return "The file ends before the data it declares.";
    case ImageError::BadHeaderSize: return "The BMP information header has an unsupported size.";
    case ImageError::BadDimensions: return "The image width or height is not valid.";
    case ImageError::TooLarge:
      return "The image is larger than 32767 pixels on a side or 64 MiB of pixels (8192 x 8192 at 1 byte a pixel, "
             "4096 x 4096 at 4 bytes).";
    case ImageError::BadPlanes: return "The BMP plane count is not 1.";
    case ImageError::UnsupportedCompression: return "The BMP compression is not supported.";
    case ImageError::BadPaletteCount: return "The palette colour count is not valid.";
    case ImageError::UnsupportedDepth: return "Only 8 bits per channel are supported.";
    case ImageError::UnsupportedColorType: return "The colour type of the image is not supported.";
    case ImageError::UnsupportedLayout: return "The sample layout of the image is not supported.";
    case ImageError::MissingColorMap: return "The palette image has no colour map.";
    case ImageError::LibraryError: return "The image data is damaged.";
    case ImageError::UnsupportedPixelFormat: return "The image's pixel format cannot be written in this file format.";
    case ImageError::WriteFailed: return "The file could not be written.";
    case ImageError::NotImage: return "The file is not an image.";
    case ImageError::Overexpanded: return "The image is larger than the file's compressed data can hold.";
  }
  // Reached only for a value outside the enumerators, such as a cast from an unknown number.
  return "Unknown error.";
}

ImageError TooLargeImage(Image* image, uint32_t width, uint32_t height, PixelFormat format) {
  // An image that holds pixels keeps the size that goes with them.
  if (image && !image->pixels) {
    image->width = width;
    image->height = height;
    image->format = format;
  }
  return ImageError::TooLarge;
}

// Keeps the numbers written into the rule text and the TooLarge message in step with the
// constants.
static_assert(kMaxImageDimension == 32767 && kMaxImageFileBytes == 67108864, "the rule below says these numbers");
const char kImageFileSizeRule[] =
    "an image may have at most 32767 pixels on a side and 64 MiB (67108864 bytes) of pixels, such as "
    "8192 x 8192 at 1 byte a pixel or 4096 x 4096 at 4 bytes";

std::string ImageSizeText(uint64_t width, uint64_t height, PixelFormat format) {
  const int32_t bpp = BytesPerPixel(format);
  // A format without a byte size gets the pixel count alone, with no byte count.
  if (bpp <= 0)
    return FormatString("%llu x %llu pixels", static_cast<unsigned long long>(width),
                        static_cast<unsigned long long>(height));
  // For example, 100 x 50 at 1 byte gives "100 x 50 pixels at 1 byte a pixel, 5000 bytes".
  return FormatString("%llu x %llu pixels at %d %s a pixel, %llu bytes", static_cast<unsigned long long>(width),
                      static_cast<unsigned long long>(height), bpp, bpp == 1 ? "byte" : "bytes",
                      static_cast<unsigned long long>(width * height * static_cast<uint64_t>(bpp)));
}
