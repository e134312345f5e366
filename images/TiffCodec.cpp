/*
 * Reads and writes TIFF images through libtiff's client-open interface, with an ImageStream behind
 * every read, write, seek and size callback. Open sets the options that cap single allocations and
 * silence messages. ReadTiff checks the byte-order mark, rewinds and opens the stream, then hands
 * the TIFF to ReadOpen, which checks the header fields against the supported layouts before it
 * fills the Image; ReadTiff closes the TIFF on every path after a successful open. WriteTiff maps
 * the pixel format to photometric and sample count, sets the tags, writes one scanline per row and
 * flushes, reporting failure only through ImageError.
 */
#include "images/TiffCodec.h"

#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "images/PngCodec.h"

namespace {

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  ImageStream* stream = static_cast<ImageStream*>(handle);
  // A negative count cannot become a size_t, so it reads nothing and reports 0 bytes.
  if (size < 0) return 0;
  // The whole count or nothing.
  return stream->readExact(buffer, static_cast<size_t>(size)) ? size : 0;
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  ImageStream* stream = static_cast<ImageStream*>(handle);
  if (size < 0) return 0;
  return stream->writeExact(buffer, static_cast<size_t>(size)) ? size : 0;
}

// SEEK_SET counts from 0, SEEK_CUR from the stream's position and SEEK_END from its size; any
// other whence fails with (toff_t)-1, libtiff's error value. On success the new position comes
// from tell.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  ImageStream* stream = static_cast<ImageStream*>(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR)
    base = stream->tell();
  else if (whence == SEEK_END)
    base = stream->size();
  else if (whence != SEEK_SET)
    return static_cast<toff_t>(-1);
  // With the position at 100 and a backward step of 20 passed as 2^64 - 20, the unsigned sum wraps
  // to 80.
  uint64_t target = base + offset;  // libtiff passes unsigned offsets; wrap means a backward SEEK_CUR
  if (!stream->seek(target)) return static_cast<toff_t>(-1);
  return stream->tell();
}

int CloseProc(thandle_t) { return 0; }  // the stream's owner closes it
toff_t SizeProc(thandle_t handle) { return static_cast<ImageStream*>(handle)->size(); }
// Returning 0 refuses memory mapping, so libtiff reads everything through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Errors and warnings are not printed: the result code tells the caller.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The stream's address is the client handle that each callback casts back, so the stream must
// outlive the returned TIFF. Returns null when the options cannot be allocated or libtiff refuses
// the stream.
TIFF* Open(ImageStream& stream, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
  TIFF* tif = TIFFClientOpenExt("", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

}  // namespace

// Any scheme without its own case gets the Deflate bound, so every compression is checked against
// some ratio.
uint64_t TiffExpansionRatio(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // 2 bytes repeat one byte 128 times
    case COMPRESSION_LZW: return 4096;     // a code of 9 to 12 bits stands for at most 4096 bytes
    default: return kMaxDeflateRatio;      // Deflate, and a bound for the rest
  }
}

namespace {

// The header is checked field by field, and the first failing check names the error. The header
// fields are written to image before any pixels are read. Rows are decoded into a separate Image,
// and its buffer replaces image's pixels only after every row has been read.
ImageError ReadOpen(TIFF* tif, ImageStream& stream, Image* image, bool withPixels) {
  uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  uint32_t width = 0, length = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (bits != 8) return ImageError::UnsupportedDepth;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length))
    return ImageError::LibraryError;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return ImageError::UnsupportedColorType;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  PixelFormat format;
  uint16_t wantSamples;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: format = kFormatAlpha, wantSamples = 1; break;
    case PHOTOMETRIC_RGB:
      if (samples != 3 && samples != 4) return ImageError::UnsupportedLayout;
      format = samples == 3 ? kFormatRGB : kFormatRGBA, wantSamples = samples;
      break;
    case PHOTOMETRIC_PALETTE: format = kFormatColorIndex, wantSamples = 1; break;
    default: return ImageError::UnsupportedColorType;
  }
  // The pixel buffer holds exactly BytesPerPixel(format) bytes per pixel, so
  // the samples must match it (more would overrun the rows).
  if (samples != wantSamples) return ImageError::UnsupportedLayout;
  if (samples > 1 && planar != PLANARCONFIG_CONTIG) return ImageError::UnsupportedLayout;
  if (TIFFIsTiled(tif)) return ImageError::UnsupportedLayout;
  if (width == 0 || length == 0) return ImageError::BadDimensions;
  if (!ImageFileSizeAllowed(width, length, format)) return TooLargeImage(image, width, length, format);
  // The colour map is read only when the image has no palette yet; an existing palette is kept.
  if (format == kFormatColorIndex && image->palette == nullptr) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return ImageError::MissingColorMap;
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
      // The 16-bit map entries scale down to bytes: 65535 gives 255 and 32768 gives 127 (8355840 /
      // 65535, truncated).
      rgb[i * 3] = static_cast<uint8_t>(red[i] * 255u / 65535u);
      rgb[i * 3 + 1] = static_cast<uint8_t>(green[i] * 255u / 65535u);
      rgb[i * 3 + 2] = static_cast<uint8_t>(blue[i] * 255u / 65535u);
    }
    image->setPalette(256, rgb, false);
  }
  image->width = width;
  image->height = length;
  image->format = format;
  if (!withPixels) return ImageError::None;

  // For example, a 100-pixel RGBA row is 400 bytes.
  const size_t rowBytes = static_cast<size_t>(width) * samples;
  // Each TIFFReadScanline writes libtiff's scanline size at pixels + y * rowBytes, so that size
  // must equal the buffer's row.
  if (TIFFScanlineSize64(tif) != rowBytes) return ImageError::UnsupportedLayout;
  // Strips may all name the same few bytes of the file, so the header alone
  // does not bound the pixels: no compression expands data more than its
  // ratio, and the whole file is the most data there can be.
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  // For example, a 1 MiB LZW file may claim at most 4 GiB of pixels, and an uncompressed 1 MiB
  // file at most 1 MiB.
  if (static_cast<uint64_t>(length) * rowBytes > TiffExpansionRatio(compression) * stream.size())
    return ImageError::Overexpanded;
  Image pixels;
  if (!pixels.allocate(width, length, format, nullptr)) return ImageError::TooLarge;
  for (uint32_t y = 0; y < length; ++y) {
    if (TIFFReadScanline(tif, pixels.pixels + y * rowBytes, y, 0) < 0) return ImageError::LibraryError;
  }
  std::free(image->pixels);
  image->pixels = pixels.pixels;
  pixels.pixels = nullptr;
  return ImageError::None;
}

}  // namespace

// Only the first two bytes are compared ("II" or "MM"), but four are read, so a stream shorter
// than four bytes is Truncated. The stream is rewound because libtiff parses the header itself.
ImageError ReadTiff(ImageStream& stream, Image* image, bool withPixels) {
  uint8_t magic[4];
  if (!stream.readExact(magic, 4)) return ImageError::Truncated;
  if (!((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'))) return ImageError::UnknownFormat;
  if (!stream.seek(0)) return ImageError::ReadFailed;
  TIFF* tif = Open(stream, "r");
  if (tif == nullptr) return ImageError::LibraryError;
  ImageError error = ReadOpen(tif, stream, image, withPixels);
  TIFFClose(tif);
  return error;
}

ImageError WriteTiff(ImageStream& stream, const Image& image) {
  uint16_t photometric, samples;
  switch (image.format) {
    case kFormatColorIndex: photometric = PHOTOMETRIC_PALETTE, samples = 1; break;
    case kFormatAlpha: photometric = PHOTOMETRIC_MINISBLACK, samples = 1; break;
    case kFormatRGB: photometric = PHOTOMETRIC_RGB, samples = 3; break;
    case kFormatRGBA: photometric = PHOTOMETRIC_RGB, samples = 4; break;
    default: return ImageError::UnsupportedPixelFormat;
  }
  if (image.width == 0 || image.height == 0 || image.pixels == nullptr) return ImageError::BadDimensions;
  if (!ImageFileSizeAllowed(image.width, image.height, image.format)) return ImageError::TooLarge;
  TIFF* tif = Open(stream, "w");
  if (tif == nullptr) return ImageError::WriteFailed;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEDEPTH, 1) && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  // Without a palette, the colour map written is all black.
  if (ok && image.format == kFormatColorIndex) {
    std::vector<uint16_t> red(256), green(256), blue(256);
    for (int i = 0; i < 256; ++i) {
      RgbColor c = image.palette != nullptr ? image.palette->entries[i] : RgbColor{0, 0, 0};
      // Multiplying by 257 maps 255 to 65535 and 128 to 32896; reading divides back, giving 255
      // and 128 again.
      red[i] = static_cast<uint16_t>(c.red * 257);
      green[i] = static_cast<uint16_t>(c.green * 257);
      blue[i] = static_cast<uint16_t>(c.blue * 257);
    }
    ok = TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  const size_t rowBytes = static_cast<size_t>(image.width) * samples;
  std::vector<uint8_t> row(rowBytes);
  for (uint32_t y = 0; ok && y < image.height; ++y) {
    // Each row is copied because TIFFWriteScanline takes a non-const buffer while the image is
    // const.
    std::memcpy(row.data(), image.pixels + y * rowBytes, rowBytes);
    ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
  }
  // TIFFClose returns nothing, so the flush is where a failed final write shows in the result.
  if (ok) ok = TIFFFlush(tif) != 0;
  TIFFClose(tif);
  return ok ? ImageError::None : ImageError::WriteFailed;
}
