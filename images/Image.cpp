/*
 * Owns, reshapes and converts an Image's malloc'd pixel and palette buffers. allocate, crop,
 * toRGBA and the conversion paths build a new buffer before freeing the old one, so a failed
 * allocation leaves the image as it was. Reduction to indexed formats runs QuantizeImages on a
 * copy, and moveFrom takes that copy over. updateChecksum and equals let callers compare images,
 * and a stored checksum of 0 means none was computed.
 */
#include "images/Image.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "images/Quantizer.h"

bool Image::ByteSizeOf(uint32_t w, uint32_t h, PixelFormat f, uint64_t* bytes) {
  int32_t bpp = BytesPerPixel(f);
  if (bpp < 0) return false;
  // Both factors are below 2^32 and bpp below 2^8: the product stays below 2^72
  // only in theory; test by division before multiplying.
  uint64_t pixelsCount = static_cast<uint64_t>(w) * h;
  // Tests pixelsCount x bpp <= kMaxImageBytes without forming the product; an image with no pixels
  // passes with 0 bytes.
  if (pixelsCount != 0 && static_cast<uint64_t>(bpp) > kMaxImageBytes / pixelsCount) return false;
  *bytes = pixelsCount * static_cast<uint64_t>(bpp);
  return true;
}

uint64_t Image::byteSize() const {
  uint64_t bytes = 0;
  int32_t bpp = BytesPerPixel(format);
  if (bpp < 0) return 0;
  bytes = static_cast<uint64_t>(width) * height * static_cast<uint64_t>(bpp);
  return bytes;
}

bool Image::allocate(uint32_t w, uint32_t h, PixelFormat f, const uint8_t* source) {
  uint64_t newSize = 0;
  if (!ByteSizeOf(w, h, f, &newSize)) return false;
  uint64_t oldSize = byteSize();
  uint8_t* buffer = pixels;
  // A buffer of another size is only dropped from reuse here, not freed, so a failed malloc below
  // returns with the old pixels and fields intact.
  if (buffer != nullptr && oldSize != newSize) buffer = nullptr;
  // A size of 0 leaves pixels null.
  if (buffer == nullptr && newSize != 0) {
    buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(newSize)));
    if (buffer == nullptr) return false;
  }
  // The old buffer is freed only once the new one exists, and never when it is being reused.
  if (buffer != pixels) std::free(pixels);
  pixels = buffer;
  width = w;
  height = h;
  format = f;
  if (pixels != nullptr) {
    // memmove rather than memcpy, so source may overlap a reused buffer.
    if (source != nullptr)
      std::memmove(pixels, source, static_cast<size_t>(newSize));
    else
      std::memset(pixels, 0, static_cast<size_t>(newSize));
  }
  return true;
}

void Image::release() {
  std::free(palette);
  palette = nullptr;
  std::free(pixels);
  pixels = nullptr;
}

void Image::moveFrom(Image& other) {
  if (&other == this) return;
  // Own buffers are freed first; other's pointers are then taken without copying.
  release();
  format = other.format;
  width = other.width;
  height = other.height;
  paletteCount = other.paletteCount;
  checksum = other.checksum;
  palette = other.palette;
  pixels = other.pixels;
  // Zeroing other leaves it empty, so its destructor or release frees nothing that now belongs
  // here.
  other.format = other.width = other.height = other.paletteCount = other.checksum = 0;
  other.palette = nullptr;
  other.pixels = nullptr;
}

bool Image::ensurePalette() {
  // calloc zero-fills, so a new palette starts with every entry black.
  if (palette == nullptr) palette = static_cast<ColorTable*>(std::calloc(1, sizeof(ColorTable)));
  return palette != nullptr;
}

bool Image::copyFrom(const Image& other) {
  if (&other == this) return true;
  if (!allocate(other.width, other.height, other.format, other.pixels)) return false;
  if (other.palette != nullptr) setPalette(other.paletteCount, other.palette->bytes(), false);
  return true;
}

int Image::copyConverted(const Image& other, PixelFormat f) {
  if (!copyFrom(other)) return 0;
  return convert(f);
}

void Image::setPalette(uint32_t count, const uint8_t* rgb, bool greyRamp) {
  // Counts above ColorTable::kEntries are cut to it, and 0 frees the palette altogether.
  if (count > ColorTable::kEntries) count = ColorTable::kEntries;
  if (count == 0) {
    std::free(palette);
    palette = nullptr;
    paletteCount = 0;
    return;
  }
  if (!ensurePalette()) return;
  paletteCount = count;
  if (rgb != nullptr) {
    uint8_t* bytes = palette->bytes();
    // memmove, so rgb may point into this palette's own bytes.
    std::memmove(bytes, rgb, count * 3u);
    // Entries from count up to the end of the table are zeroed.
    std::memset(bytes + count * 3u, 0, ColorTable::kBytes - count * 3u);
  } else if (greyRamp) {
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t v = static_cast<uint8_t>(i);
      palette->entries[i] = RgbColor{v, v, v};
    }
  }
}

uint32_t Image::updateChecksum() {
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t remaining = byteSize();
  const uint8_t* p = pixels;
  while (p != nullptr && remaining > 0) {
    // zlib's crc32 takes a uInt length, so the pixels are fed in chunks of at most 0x40000000
    // bytes.
    uInt chunk = remaining > 0x40000000u ? 0x40000000u : static_cast<uInt>(remaining);
    crc = crc32(crc, p, chunk);
    p += chunk;
    remaining -= chunk;
  }
  uint32_t value = static_cast<uint32_t>(crc);
  // A CRC of 0 is stored as 0xFFFFFFFF so that 0 still means not computed; the raw CRC is
  // returned.
  checksum = value == 0 ? 0xFFFFFFFFu : value;
  return value;
}

int Image::equals(const Image& other) const {
  // Only two computed checksums that differ decide at once; equal ones still go on to the full
  // comparison.
  if (checksum != 0 && other.checksum != 0 && checksum != other.checksum) return 0;
  if (width != other.width || height != other.height || format != other.format) return 0;
  int32_t bpp = BytesPerPixel(format);
  // A format without a byte size has nothing to compare, so equal shape and format count as equal.
  if (bpp < 0) return 1;
  size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  if (rowBytes == 0 || height == 0) return 1;
  // When either buffer is null, the images are equal only if both are.
  if (pixels == nullptr || other.pixels == nullptr) return pixels == other.pixels ? 1 : 0;
  // Middle row first, then alternately above and below: images that differ
  // usually differ in their middle, where sprites have their content. With
  // middle = height / 2 the rows above are never fewer than those below, so
  // height steps visit every row once.
  int64_t middle = height / 2;
  for (uint32_t n = 0; n < height; ++n) {
    int64_t step = (n + 1) / 2;
    // With height 5 the middle is 2, and n = 0 to 4 visits rows 2, 1, 3, 0, 4; with height 4 the
    // rows are 2, 1, 3, 0.
    int64_t row = (n % 2 == 1) ? middle - step : middle + step;
    size_t offset = static_cast<size_t>(row) * rowBytes;
    if (std::memcmp(pixels + offset, other.pixels + offset, rowBytes) != 0) return 0;
  }
  return 1;
}

bool Image::crop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The bounds are inclusive, so left == right keeps one column; negative or inverted bounds are
  // refused before the casts below.
  if (left < 0 || top < 0 || left > right || top > bottom) return false;
  if (static_cast<uint32_t>(right) >= width || static_cast<uint32_t>(bottom) >= height) return false;
  int32_t bpp = BytesPerPixel(format);
  if (bpp < 0) return false;
  // With left 2 and right 5 the new width is 4.
  uint32_t newWidth = static_cast<uint32_t>(right - left + 1);
  uint32_t newHeight = static_cast<uint32_t>(bottom - top + 1);
  size_t oldRow = static_cast<size_t>(width) * bpp;
  size_t newRow = static_cast<size_t>(newWidth) * bpp;
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(newRow * newHeight));
  if (buffer == nullptr) return false;
  // Each kept row is copied from row top + y, starting at byte left x bpp.
  for (uint32_t y = 0; y < newHeight; ++y)
    std::memcpy(buffer + y * newRow, pixels + (static_cast<size_t>(top) + y) * oldRow + static_cast<size_t>(left) * bpp,
                newRow);
  std::free(pixels);
  pixels = buffer;
  width = newWidth;
  height = newHeight;
  return true;
}

void Image::invertChannel(uint32_t offset) {
  int32_t bpp = BytesPerPixel(format);
  if (bpp < 0 || offset >= static_cast<uint32_t>(bpp) || pixels == nullptr) return;
  uint64_t count = static_cast<uint64_t>(width) * height;
  // With kFormatRGBA and offset 3, this complements every alpha byte: 255 becomes 0.
  for (uint64_t i = 0; i < count; ++i) pixels[i * bpp + offset] = static_cast<uint8_t>(~pixels[i * bpp + offset]);
}

void Image::setChannel(uint32_t offset, const uint8_t* bytes) {
  int32_t bpp = BytesPerPixel(format);
  if (bpp < 0 || offset >= static_cast<uint32_t>(bpp) || pixels == nullptr || bytes == nullptr) return;
  uint64_t count = static_cast<uint64_t>(width) * height;
  // bytes must hold width x height values, one per pixel.
  for (uint64_t i = 0; i < count; ++i) pixels[i * bpp + offset] = bytes[i];
}

ImageRect FindOpaqueBounds(const Image& image) {
  ImageRect bounds;
  int32_t bpp = BytesPerPixel(image.format);
  if (bpp < 0 || image.pixels == nullptr) return bounds;
  // The tested byte is alpha for kFormatRGBA and byte 0 for every other format.
  uint32_t tested = image.format == kFormatRGBA ? 3 : 0;
  bool found = false;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels + static_cast<size_t>(y) * image.width * bpp;
    for (uint32_t x = 0; x < image.width; ++x) {
      if (row[static_cast<size_t>(x) * bpp + tested] == 0) continue;
      int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
      if (!found) {
        bounds = ImageRect{ix, iy, ix, iy};
        found = true;
      } else {
        // Rows are scanned top-down, so top stays at the first hit's row and each later hit's row
        // can only move bottom down.
        if (ix < bounds.left) bounds.left = ix;
        if (ix > bounds.right) bounds.right = ix;
        bounds.bottom = iy;
      }
    }
  }
  return bounds;
}

// ---------------------------------------------------------------- conversion

namespace {

// A fresh buffer for width x height pixels of format, or null.
uint8_t* NewPixels(const Image& image, PixelFormat format) {
  uint64_t bytes = 0;
  if (!Image::ByteSizeOf(image.width, image.height, format, &bytes)) return nullptr;
  // Asks for at least 1 byte, so that null means only a refused size or a failed allocation.
  return static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : static_cast<size_t>(bytes)));
}

const RgbColor& PaletteEntry(const Image& image, uint8_t index) {
  static const RgbColor kBlack{0, 0, 0};
  // An image without a palette maps every index to black.
  return image.palette != nullptr ? image.palette->entries[index] : kBlack;
}

bool IsNamedFormat(PixelFormat f) {
  // Only these five formats have per-pixel handling in toRGBA and convert.
  return f == kFormatColorIndex || f == kFormatAlpha || f == kFormatRGB || f == kFormatRGBA || f == kFormatIndexAlpha;
}

}  // namespace

int Image::toRGBA() {
  if (!IsNamedFormat(format)) return 0;
  if (format == kFormatRGBA) return 1;
  uint8_t* out = NewPixels(*this, kFormatRGBA);
  if (out == nullptr) return 0;
  uint64_t count = static_cast<uint64_t>(width) * height;
  const uint8_t* in = pixels;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* o = out + i * 4;
    switch (format) {
      case kFormatColorIndex: {
        const RgbColor& c = PaletteEntry(*this, in[i]);
        o[0] = c.red, o[1] = c.green, o[2] = c.blue, o[3] = 255;
        break;
      }
      case kFormatAlpha:
        // An alpha-only pixel becomes white with its alpha kept.
        o[0] = o[1] = o[2] = 255, o[3] = in[i];
        break;
      case kFormatRGB:
        o[0] = in[i * 3], o[1] = in[i * 3 + 1], o[2] = in[i * 3 + 2], o[3] = 255;
        break;
      case kFormatIndexAlpha: {
        // kFormatIndexAlpha pixels hold alpha in byte 0 and the palette index in byte 1.
        const RgbColor& c = PaletteEntry(*this, in[i * 2 + 1]);
        o[0] = c.red, o[1] = c.green, o[2] = c.blue, o[3] = in[i * 2];
        break;
      }
    }
  }
  // The palette is kept here; convert drops it afterwards for RGBA targets.
  std::free(pixels);
  pixels = out;
  format = kFormatRGBA;
  return 1;
}

int Image::convert(PixelFormat target) {
  if (target == format) return 1;
  const PixelFormat source = format;
  // reduce is set for pairs that need new colour indices chosen, not bytes copied; the checks
  // below refuse every unlisted pair with 0 before anything changes.
  bool reduce = false;
  // pick: which byte of the source pixel becomes the single output byte.
  if (target == kFormatColorIndex) {
    // IndexAlpha to ColorIndex only drops the alpha byte, so it needs no colour reduction.
    if (source == kFormatIndexAlpha) {
      // handled below
    } else if (source == kFormatAlpha || source == kFormatRGB || source == kFormatRGBA) {
      reduce = true;
    } else {
      return 0;
    }
  } else if (target == kFormatAlpha) {
    if (source != kFormatRGBA && source != kFormatIndexAlpha) return 0;
  } else if (target == kFormatRGB) {
    if (source != kFormatColorIndex) return 0;
  } else if (target == kFormatRGBA) {
    if (source != kFormatColorIndex && source != kFormatAlpha && source != kFormatRGB && source != kFormatIndexAlpha)
      return 0;
  } else if (target == kFormatIndexAlpha) {
    if (source == kFormatRGB || source == kFormatRGBA)
      reduce = true;
    else if (source != kFormatColorIndex && source != kFormatAlpha)
      return 0;
  } else {
    return 0;
  }

  if (reduce) {
    // Colour reduction over this one image: up to 256 colours, no reserved
    // entries, no transparent mapping. The image is replaced only on success.
    Image work;
    // The work copy is the only one QuantizeImages changes, so on failure this image stays as it
    // was.
    if (!work.copyFrom(*this)) return 0;
    Image* list[1] = {&work};
    ColorTable table;
    if (QuantizeImages(list, 1, target, &table, 256, false, false) < 0) return 0;
    // The pixels have changed, so any checksum carried over by the copy no longer holds.
    work.checksum = 0;
    moveFrom(work);
    return 1;
  }

  // Every allowed source for RGBA is one of the formats toRGBA expands.
  if (target == kFormatRGBA) {
    if (!toRGBA()) return 0;
  } else {
    uint8_t* out = NewPixels(*this, target);
    if (out == nullptr) return 0;
    uint64_t count = static_cast<uint64_t>(width) * height;
    const uint8_t* in = pixels;
    for (uint64_t i = 0; i < count; ++i) {
      switch (target) {
        case kFormatColorIndex:  // from IndexAlpha
          out[i] = in[i * 2 + 1];
          break;
        case kFormatAlpha:
          // The alpha byte is byte 3 of an RGBA pixel and byte 0 of an IndexAlpha pixel.
          out[i] = source == kFormatRGBA ? in[i * 4 + 3] : in[i * 2];
          break;
        case kFormatRGB: {  // from ColorIndex
          const RgbColor& c = PaletteEntry(*this, in[i]);
          out[i * 3] = c.red, out[i * 3 + 1] = c.green, out[i * 3 + 2] = c.blue;
          break;
        }
        case kFormatIndexAlpha:  // from ColorIndex or Alpha
          // The source byte becomes the index byte and alpha is set to 255.
          out[i * 2] = 255, out[i * 2 + 1] = in[i];
          break;
      }
    }
    std::free(pixels);
    pixels = out;
    format = target;
  }
  // Only the indexed targets keep a palette; every other target frees it.
  if (target != kFormatColorIndex && target != kFormatIndexAlpha) {
    std::free(palette);
    palette = nullptr;
    paletteCount = 0;
  }
  return 1;
}
