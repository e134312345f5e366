/*
 * Decodes and encodes 8-bit PNG images through libpng, with I/O callbacks that read from and write
 * to an ImageStream. ReadPng and WritePng check what they can before creating the libpng
 * structures, then call a body function that sets the setjmp target. Any libpng error goes through
 * OnError as a long jump back to that target. The PngIo flags set by the callbacks then tell a
 * stream failure apart from a library error. The body functions create nothing with a destructor,
 * so the outer functions destroy the libpng structures on every path and own the decoded pixel
 * buffer.
 */
#include "images/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Shared by the callbacks; lives outside the setjmp frame.
struct PngIo {
  ImageStream* stream;
  // Set just before png_error so the setjmp branch can report Truncated rather than LibraryError;
  // the struct lives in the caller's frame, so the flag is still readable after the jump.
  bool shortRead = false;
  bool writeFailed = false;
};

// libpng read callback: readExact must fill all length bytes. A partial read is turned into
// png_error, which does not return and ends in OnError's long jump.
void ReadData(png_structp png, png_bytep data, png_size_t length) {
  PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
  if (!io->stream->readExact(data, length)) {
    io->shortRead = true;
    png_error(png, "short read");
  }
}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
  if (!io->stream->writeExact(data, length)) {
    io->writeFailed = true;
    png_error(png, "write failed");
  }
}

// No-op flush; every byte is handed to writeExact as soon as libpng produces it.
void Flush(png_structp) {}

// The ancillary chunks libpng knows, none of which the reader uses.
const png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                  "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0tRNS\0zTXt";
// Must equal the number of names in kSkippedChunks (10 on the first line, 8 on the second). Each
// name is four letters plus a zero byte, and the last one ends with the literal's own terminator.
constexpr int kSkippedChunkCount = 18;

// libpng requires the error handler not to return; png_longjmp jumps, with value 1, to the setjmp
// of whichever body function is running. The message is dropped.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The body of ReadPng between setjmp and cleanup: only plain data is
// created here, so a long jump skips no destructor.
ImageError ReadPngBody(png_structp png, png_infop info, PngIo* io, Image* image, bool withPixels,
                       std::vector<png_bytep>* rowPointers, Image* pixels) {
  // setjmp returns 0 when first called and nonzero when a libpng error jumps back here.
  if (setjmp(png_jmpbuf(png))) return io->shortRead ? ImageError::Truncated : ImageError::LibraryError;
  png_set_read_fn(png, io, ReadData);
  // ReadPng rewound the stream to 0, so libpng reads and checks the signature itself, then every
  // chunk up to the image data.
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  // No transformations are requested, so 16-bit samples and 1-, 2- or 4-bit palettes are refused
  // rather than converted.
  if (depth != 8) return ImageError::UnsupportedDepth;
  PixelFormat format;
  switch (colorType) {
    // A grey image becomes the single-channel kFormatAlpha.
    case PNG_COLOR_TYPE_GRAY: format = kFormatAlpha; break;
    case PNG_COLOR_TYPE_RGB: format = kFormatRGB; break;
    case PNG_COLOR_TYPE_PALETTE: format = kFormatColorIndex; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = kFormatRGBA; break;
    // Grey with alpha and any other colour type are refused.
    default: return ImageError::UnsupportedColorType;
  }
  if (width == 0 || height == 0) return ImageError::BadDimensions;
  if (!ImageFileSizeAllowed(width, height, format)) return TooLargeImage(image, width, height, format);
  // A palette the image already has is kept; the file's PLTE only fills an empty one.
  if (format == kFormatColorIndex && image->palette == nullptr) {
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) == 0) return ImageError::LibraryError;
    // At most 256 entries fit the 768-byte rgb buffer (3 bytes each).
    if (count <= 0 || count > 256) return ImageError::BadPaletteCount;
    uint8_t rgb[768];
    for (int i = 0; i < count; ++i) {
      rgb[i * 3] = colors[i].red;
      rgb[i * 3 + 1] = colors[i].green;
      rgb[i * 3 + 2] = colors[i].blue;
    }
    image->setPalette(static_cast<uint32_t>(count), rgb, false);
  }
  image->width = width;
  image->height = height;
  image->format = format;
  // Header-only read: width, height, format and possibly palette are set, and the pixels are left
  // untouched.
  if (!withPixels) return ImageError::None;

  // Example: width 1000 at 4 bytes per pixel gives rowBytes 4000. 500 rows then make 500 * 4001 =
  // 2,000,500 filtered bytes, and 2,000,500 / 1032 = 1938, so a stream shorter than 1938 bytes is
  // refused as Truncated before any allocation.
  uint64_t rowBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(BytesPerPixel(format));
  // Filtered rows carry one filter byte each; the whole file is the most
  // compressed data there can be.
  uint64_t raw = static_cast<uint64_t>(height) * (rowBytes + 1);
  if (raw / kMaxDeflateRatio > io->stream->size()) return ImageError::Truncated;
  // Decoding goes into the scratch image, so the caller's pixels survive a failure partway
  // through.
  if (!pixels->allocate(width, height, format, nullptr)) return ImageError::TooLarge;
  // Returns 7 for an Adam7 file and 1 otherwise. Each pass reads every row into the same buffers,
  // and libpng places that pass's pixels into the full rows.
  int passes = png_set_interlace_handling(png);
  // Must come before png_get_rowbytes so the row width reflects the interlace handling just set.
  png_read_update_info(png, info);
  // Guards the buffer: libpng must write exactly rowBytes per row, or the row pointers below would
  // be too short.
  if (png_get_rowbytes(png, info) != rowBytes) return ImageError::LibraryError;
  rowPointers->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*rowPointers)[y] = pixels->pixels + y * static_cast<size_t>(rowBytes);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, (*rowPointers)[y], nullptr);
  // Reads the chunks after the image data; with a null info they are checked and discarded.
  png_read_end(png, nullptr);
  return ImageError::None;
}

ImageError WritePngBody(png_structp png, png_infop info, PngIo* io, const Image& image, int colorType) {
  // Same scheme as in ReadPngBody: a write failure reports WriteFailed, anything else
  // LibraryError.
  if (setjmp(png_jmpbuf(png))) return io->writeFailed ? ImageError::WriteFailed : ImageError::LibraryError;
  png_set_write_fn(png, io, WriteData, Flush);
  // Always 8-bit samples, no interlace.
  png_set_IHDR(png, info, image.width, image.height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // WritePng has already checked paletteCount is 1 to 256, so the loop stays inside the array.
    png_color colors[256];
    for (uint32_t i = 0; i < image.paletteCount; ++i) {
      const RgbColor& c = image.palette->entries[i];
      colors[i].red = c.red;
      colors[i].green = c.green;
      colors[i].blue = c.blue;
    }
    png_set_PLTE(png, info, colors, static_cast<int>(image.paletteCount));
  }
  png_write_info(png, info);
  // Rows are taken as tightly packed: row y starts at y * rowBytes.
  size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(BytesPerPixel(image.format));
  for (uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.pixels + y * rowBytes);
  png_write_end(png, nullptr);
  return ImageError::None;
}

}  // namespace

// Checks the 8-byte signature before creating any libpng state, then rewinds so libpng reads the
// file from its first byte.
ImageError ReadPng(ImageStream& stream, Image* image, bool withPixels) {
  uint8_t signature[8];
  // Fewer than 8 bytes in the stream counts as Truncated, not UnknownFormat.
  if (!stream.readExact(signature, 8)) return ImageError::Truncated;
  if (png_sig_cmp(signature, 0, 8) != 0) return ImageError::UnknownFormat;
  if (!stream.seek(0)) return ImageError::ReadFailed;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) return ImageError::LibraryError;
  // libpng allocates a text, profile or other ancillary chunk whole, at the
  // length its header names, before reading its bytes. None of them is used
  // here, so they are skipped unread; the chunks that are kept (unknown ones
  // included) are capped. The image data is streamed, bounded by the image.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
  // Caps each ancillary chunk allocation at kMaxPngChunkBytes; the next line caps how many
  // ancillary chunks are kept.
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_set_chunk_cache_max(png, kMaxPngAncillaryChunks);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    // The info struct failed, so only the png struct exists to free.
    png_destroy_read_struct(&png, nullptr, nullptr);
    return ImageError::LibraryError;
  }
  PngIo io{&stream};
  // rowPointers and pixels live here, outside the setjmp frame, so a long jump out of the body
  // skips neither destructor.
  std::vector<png_bytep> rowPointers;
  Image pixels;
  ImageError error = ReadPngBody(png, info, &io, image, withPixels, &rowPointers, &pixels);
  // Runs on every path, success or error, after the body has returned normally or by long jump.
  png_destroy_read_struct(&png, &info, nullptr);
  // On success the old buffer is freed and the new one handed over. Nulling pixels.pixels keeps
  // the scratch image from holding it too. On an error after the header, width, height and format
  // may already be updated while the old pixels remain.
  if (error == ImageError::None && withPixels) {
    std::free(image->pixels);
    image->pixels = pixels.pixels;
    pixels.pixels = nullptr;
  }
  return error;
}

ImageError WritePng(ImageStream& stream, const Image& image) {
  int colorType;
  switch (image.format) {
    case kFormatColorIndex: colorType = PNG_COLOR_TYPE_PALETTE; break;
    case kFormatAlpha: colorType = PNG_COLOR_TYPE_GRAY; break;
    case kFormatRGB: colorType = PNG_COLOR_TYPE_RGB; break;
    case kFormatRGBA: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    default: return ImageError::UnsupportedPixelFormat;
  }
  // A missing pixel buffer is reported as BadDimensions too.
  if (image.width == 0 || image.height == 0 || image.pixels == nullptr) return ImageError::BadDimensions;
  if (!ImageFileSizeAllowed(image.width, image.height, image.format)) return ImageError::TooLarge;
  if (colorType == PNG_COLOR_TYPE_PALETTE &&
      (image.palette == nullptr || image.paletteCount == 0 || image.paletteCount > 256))
    return ImageError::BadPaletteCount;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) return ImageError::LibraryError;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return ImageError::LibraryError;
  }
  PngIo io{&stream};
  ImageError error = WritePngBody(png, info, &io, image, colorType);
  // Frees both structures whatever WritePngBody returned.
  png_destroy_write_struct(&png, &info);
  return error;
}
