// The one pixel buffer of the program: image files are read into it, colour
// reduction works on it, and collection bitmaps, textures and shadows are
// made from it. Rows run top to bottom without padding.
#pragma once

#include <cstdint>

#include "images/ColorTable.h"
#include "images/PixelFormat.h"

class PaletteIndex;

// Inclusive pixel rectangle.
struct ImageRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
inline bool operator==(const ImageRect& a, const ImageRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Readers refuse wider or taller images; the pixel buffer never exceeds
// kMaxImageBytes (1 GiB).
constexpr uint32_t kMaxImageDimension = 32767;
constexpr uint64_t kMaxImageBytes = 1ull << 30;

// The most bytes of pixels an image file may decode to (64 MiB): what the
// largest command needs, the terrain editor's detail-layer images of a mesh
// of 32 x 32 chunks (1024 x 1024 vertices, 8 x 8 pixels each: 8192 x 8192 at
// 8 bits). An RGBA file may then be 4096 x 4096. Detail textures stop at
// 2048 x 2048, the interface's texture pages at 1024 x 1024, and imported
// images, renders, model textures and plates become collection bitmaps, which
// hold up to 8192 x 8192 pixels, so that every image file fits one. Reading a
// file at the cap, writing it and reading it back stay within the fuzzers'
// 256 MiB. Files are refused at their header beyond it, once their pixel
// format is known and before a few bytes of deflate data can unfold into
// gigabytes, and the writers refuse it too, so that every image written can
// be read back.
constexpr uint64_t kMaxImageFileBytes = uint64_t(64) << 20;

// True when an image file of that size and pixel format may be read or
// written: each side 1..kMaxImageDimension and width x height x
// BytesPerPixel(format) at most kMaxImageFileBytes.
inline bool ImageFileSizeAllowed(uint64_t width, uint64_t height, PixelFormat format) {
  const int32_t bpp = BytesPerPixel(format);
  return bpp > 0 && width >= 1 && height >= 1 && width <= kMaxImageDimension && height <= kMaxImageDimension &&
         width * height * static_cast<uint64_t>(bpp) <= kMaxImageFileBytes;
}

class Image {
 public:
  PixelFormat format = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t paletteCount = 0;  // entries of palette in use, 0..256
  uint32_t checksum = 0;      // 0 = not computed; else the CRC-32 of the pixels (0xFFFFFFFF for a CRC of 0)
  ColorTable* palette = nullptr;  // owned; null when there is none
  uint8_t* pixels = nullptr;      // owned; width x height x BytesPerPixel(format) bytes

  // An empty image: all fields zero.
  Image() = default;
  // Frees both buffers (release may be called before; it is idempotent).
  ~Image() { release(); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Image(Image&& other) noexcept { moveFrom(other); }
  Image& operator=(Image&& other) noexcept {
    moveFrom(other);
    return *this;
  }

  // width x height x BytesPerPixel(format) in 64 bits; 0 for an invalid format.
  uint64_t byteSize() const;
  // Byte size of an image of that shape, or false when the format is invalid
  // or the size exceeds kMaxImageBytes.
  static bool ByteSizeOf(uint32_t width, uint32_t height, PixelFormat format, uint64_t* bytes);

  // Sets size and format and copies the pixels from source (or zero-fills).
  // A buffer of the same byte size is reused. Palette and checksum are not
  // touched. False (image unchanged) for an invalid format, a size beyond
  // kMaxImageBytes or a failed allocation.
  bool allocate(uint32_t width, uint32_t height, PixelFormat format, const uint8_t* source);
  // Frees palette and pixels; format, size and counts stay.
  void release();
  // Takes over all of other's fields and buffers and leaves other empty.
  void moveFrom(Image& other);
  // Copies pixels and, when other has one, its palette; false when the
  // allocation fails (this image is then unchanged).
  bool copyFrom(const Image& other);
  // copyFrom, then convert; nonzero on success.
  int copyConverted(const Image& other, PixelFormat format);
  // paletteCount = count (at most 256); 0 frees the palette. With rgb the
  // first count entries are copied and the rest zeroed; else with greyRamp
  // entry i becomes (i, i, i) below count; else the entries are left as they are.
  void setPalette(uint32_t count, const uint8_t* rgb, bool greyRamp);
  // Computes and stores the checksum; returns the CRC itself (0 when it is 0).
  uint32_t updateChecksum();
  // 1 when size, format and pixels are equal, else 0; different non-zero
  // checksums decide at once, rows are compared from the middle outwards.
  int equals(const Image& other) const;
  // Keeps the inclusive rectangle; false (unchanged) when it is empty or not
  // inside the image.
  bool crop(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Complements every pixel's byte at offset (ignored beyond the pixel).
  void invertChannel(uint32_t offset);
  // Writes bytes[i] to pixel i's byte at offset (ignored beyond the pixel).
  void setChannel(uint32_t offset, const uint8_t* bytes);
  // In-place conversion between pixel formats; nonzero on success, 0 (image
  // unchanged) for a pair without a conversion.
  int convert(PixelFormat target);
  // In-place expansion of the five named formats to kFormatRGBA; nonzero on
  // success, 0 (unchanged) for raw or invalid formats.
  int toRGBA();
  // Replaces the image by an indexed one (kFormatColorIndex or
  // kFormatIndexAlpha) over the palette's first count + reserved entries,
  // with error diffusion; transparentIndex >= 0 sends alpha-0 pixels there.
  // Nonzero on success.
  int remapToPalette(PixelFormat target, const ColorTable& palette, uint32_t count, uint32_t reserved,
                     const PaletteIndex& index, int32_t transparentIndex);

 private:
  bool ensurePalette();
};

// Inclusive bounds of the pixels whose tested byte is not 0 (alpha for
// kFormatRGBA, the first byte otherwise); (0, 0, 0, 0) when there is none.
ImageRect FindOpaqueBounds(const Image& image);
