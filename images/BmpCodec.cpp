/*
 * Reads and writes uncompressed BMP files with 8, 24 or 32 bits per pixel. Reading takes two calls
 * in order. ReadBmpHeader checks the headers, loads any palette, sets the image's size and format,
 * and records in BmpRows where the rows start, their depth and their order. ReadBmpPixels then
 * checks the stream can hold every row, seeks there, and swaps a filled buffer into the image.
 * WriteBmp always writes a 40-byte-style info header, an 8-bit palette when needed, and bottom-up
 * padded rows with red and blue swapped.
 */
#include "images/BmpCodec.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Every BMP field is little-endian.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rows are padded to a multiple of four bytes: width 5 at 24 bits gives 15 bytes, padded to 16.
uint64_t PaddedRowBytes(uint32_t width, uint32_t bits) {
  uint64_t row = static_cast<uint64_t>(width) * bits / 8;
  return (row + 3) & ~static_cast<uint64_t>(3);
}

}  // namespace

ImageError ReadBmpHeader(ImageStream& stream, Image* image, BmpRows* rows) {
  uint8_t header[BmpLayout::kFileHeaderSize + BmpLayout::kInfoHeaderSize];
  // The two signature bytes are read on their own, so a short stream that is not a BMP reports an
  // unknown format rather than truncation.
  if (!stream.readExact(header, 2)) return ImageError::Truncated;
  if (header[0] != 'B' || header[1] != 'M') return ImageError::UnknownFormat;
  if (!stream.readExact(header + 2, sizeof(header) - 2)) return ImageError::Truncated;
  const uint8_t* info = header + BmpLayout::kFileHeaderSize;
  uint32_t headerSize = U32(info);
  int32_t width = static_cast<int32_t>(U32(info + 4));
  int32_t height = static_cast<int32_t>(U32(info + 8));
  uint16_t planes = U16(info + 12);
  uint16_t bits = U16(info + 14);
  uint32_t compression = U32(info + 16);
  uint32_t colorsUsed = U32(info + 32);
  uint32_t colorsImportant = U32(info + 36);

  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    return ImageError::BadHeaderSize;
  // The rest of a longer information header (masks, colour space) is not used.
  uint8_t skip[124 - 40];
  // Longer info headers are read past here so the palette is found where it starts; the skip
  // buffer covers the largest accepted size, 124.
  if (!stream.readExact(skip, headerSize - BmpLayout::kInfoHeaderSize)) return ImageError::Truncated;

  // A negative height means the rows are stored top-down. The magnitude is taken in 64 bits, so
  // INT32_MIN negates without overflow.
  int64_t magnitude = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width <= 0 || height == 0) return ImageError::BadDimensions;
  if (planes != 1) return ImageError::BadPlanes;
  if (compression != 0) return ImageError::UnsupportedCompression;
  if (bits != 8 && bits != 24 && bits != 32) return ImageError::UnsupportedDepth;
  // A colour count of 0 stands for the full palette, and the important count may not exceed the
  // count in use.
  uint32_t effectiveUsed = colorsUsed == 0 ? BmpLayout::kMaxColors : colorsUsed;
  if (colorsUsed > BmpLayout::kMaxColors || colorsImportant > BmpLayout::kMaxColors ||
      colorsImportant > effectiveUsed)
    return ImageError::BadPaletteCount;
  // Depths of 24 and 32 bits must declare no palette at all.
  if (bits != 8 && (colorsUsed != 0 || colorsImportant != 0)) return ImageError::BadPaletteCount;

  PixelFormat format = bits == 8 ? kFormatColorIndex : bits == 24 ? kFormatRGB : kFormatRGBA;
  // The size limit is checked before the palette is read or anything is allocated.
  if (!ImageFileSizeAllowed(static_cast<uint32_t>(width), static_cast<uint64_t>(magnitude), format))
    return TooLargeImage(image, static_cast<uint32_t>(width), static_cast<uint32_t>(magnitude), format);
  if (bits == 8) {
    uint8_t raw[BmpLayout::kMaxColors * BmpLayout::kPaletteEntrySize];
    if (!stream.readExact(raw, static_cast<size_t>(effectiveUsed) * BmpLayout::kPaletteEntrySize))
      return ImageError::Truncated;
    uint8_t rgb[BmpLayout::kMaxColors * 3];
    for (uint32_t i = 0; i < effectiveUsed; ++i) {
      // File palette entries are blue, green, red, then a reserved byte; they are reordered to
      // RGB.
      rgb[i * 3] = raw[i * 4 + 2];
      rgb[i * 3 + 1] = raw[i * 4 + 1];
      rgb[i * 3 + 2] = raw[i * 4];
    }
    image->setPalette(effectiveUsed, rgb, false);
  }
  image->width = static_cast<uint32_t>(width);
  image->height = static_cast<uint32_t>(magnitude);
  image->format = format;
  // The rows start right after the palette.
  rows->dataOffset = stream.tell();
  rows->bottomUp = height > 0;
  rows->bits = bits;
  return ImageError::None;
}

ImageError ReadBmpPixels(ImageStream& stream, const BmpRows& rows, Image* image) {
  const uint32_t width = image->width, height = image->height;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * rows.bits / 8;
  const uint64_t padded = PaddedRowBytes(width, rows.bits);
  // Every row but the last must be there with its padding; checked before
  // anything is allocated.
  uint64_t size = stream.size();
  if (rows.dataOffset > size || height == 0) return ImageError::Truncated;
  uint64_t available = size - rows.dataOffset;
  // The last row needs only its unpadded bytes, and the division avoids multiplying padded by
  // height. Example: width 5 at 24 bits with 3 rows needs 15 + 2 * 16 = 47 bytes; with 46 bytes,
  // (46 - 15) / 16 = 1 < 2, so the data count as truncated.
  if (available < rowBytes || (available - rowBytes) / padded < height - 1) return ImageError::Truncated;
  if (!stream.seek(rows.dataOffset)) return ImageError::ReadFailed;

  Image pixels;
  // Rows go into a separate buffer, so a failure midway leaves the image's existing pixels in
  // place.
  if (!pixels.allocate(width, height, image->format, nullptr)) return ImageError::TooLarge;
  std::vector<uint8_t> row(static_cast<size_t>(padded));
  const uint32_t bpp = rows.bits / 8;
  for (uint32_t i = 0; i < height; ++i) {
    // The last row is read without its padding, which matches the check above.
    size_t want = i + 1 < height ? static_cast<size_t>(padded) : static_cast<size_t>(rowBytes);
    if (!stream.readExact(row.data(), want)) return ImageError::Truncated;
    uint32_t y = rows.bottomUp ? height - 1 - i : i;
    uint8_t* out = pixels.pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
    std::memcpy(out, row.data(), static_cast<size_t>(rowBytes));
    // 24- and 32-bit files store BGR(A); swapping bytes 0 and 2 gives RGB(A).
    if (bpp >= 3)
      for (uint32_t x = 0; x < width; ++x) std::swap(out[x * bpp], out[x * bpp + 2]);
  }
  // The buffer is taken out of the temporary image before the old pixels are freed, so the image
  // ends up owning exactly the new rows.
  uint8_t* buffer = pixels.pixels;
  pixels.pixels = nullptr;
  std::free(image->pixels);
  image->pixels = buffer;
  return ImageError::None;
}

ImageError WriteBmp(ImageStream& stream, const Image& image) {
  uint32_t bits;
  switch (image.format) {
    case kFormatColorIndex:
    // Alpha planes are written as 8-bit data with a grey ramp for a palette.
    case kFormatAlpha: bits = 8; break;
    case kFormatRGB: bits = 24; break;
    case kFormatRGBA: bits = 32; break;
    default: return ImageError::UnsupportedPixelFormat;
  }
  if (image.width == 0 || image.height == 0 || image.pixels == nullptr) return ImageError::BadDimensions;
  if (!ImageFileSizeAllowed(image.width, image.height, image.format)) return ImageError::TooLarge;

  uint32_t declared = 0;
  uint8_t palette[BmpLayout::kMaxColors * 4] = {};
  if (bits == 8) {
    if (image.format == kFormatColorIndex && image.palette != nullptr) {
      // A palette count of 0 writes all 256 entries.
      declared = image.paletteCount == 0 ? 256 : image.paletteCount;
      for (uint32_t i = 0; i < declared; ++i) {
        const RgbColor& c = image.palette->entries[i];
        palette[i * 4] = c.blue;
        palette[i * 4 + 1] = c.green;
        palette[i * 4 + 2] = c.red;
      }
    } else {
      declared = 256;
      for (uint32_t i = 0; i < 256; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<uint8_t>(i);
    }
  }
  uint8_t header[BmpLayout::kFileHeaderSize + BmpLayout::kInfoHeaderSize] = {};
  header[0] = 'B';
  header[1] = 'M';
  // The pixel data start after the 54 header bytes plus 4 per palette entry: 256 entries give
  // 1078.
  Put32(header + 10, 54 + 4 * declared);  // file size (2) and reserved (6) stay 0
  uint8_t* info = header + BmpLayout::kFileHeaderSize;
  Put32(info, BmpLayout::kInfoHeaderSize);
  Put32(info + 4, image.width);
  Put32(info + 8, image.height);  // positive: rows bottom-up
  Put16(info + 12, 1);
  Put16(info + 14, bits);
  Put32(info + 32, declared);
  if (!stream.writeExact(header, sizeof(header))) return ImageError::WriteFailed;
  if (declared != 0 && !stream.writeExact(palette, static_cast<size_t>(declared) * 4)) return ImageError::WriteFailed;

  const uint32_t bpp = bits / 8;
  const size_t rowBytes = static_cast<size_t>(image.width) * bpp;
  // The row buffer is zeroed once; memcpy only ever overwrites the first rowBytes, so the padding
  // bytes stay 0.
  std::vector<uint8_t> row(static_cast<size_t>(PaddedRowBytes(image.width, bits)), 0);
  for (uint32_t i = 0; i < image.height; ++i) {
    // Rows are written from the image's last row upward, to match the positive height.
    const uint8_t* in = image.pixels + static_cast<size_t>(image.height - 1 - i) * rowBytes;
    std::memcpy(row.data(), in, rowBytes);
    if (bpp >= 3)
      for (uint32_t x = 0; x < image.width; ++x) std::swap(row[x * bpp], row[x * bpp + 2]);
    if (!stream.writeExact(row.data(), row.size())) return ImageError::WriteFailed;
  }
  return ImageError::None;
}
