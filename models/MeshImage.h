// The pixels of one mesh texture: a plain image record with the program's
// pixel format codes. Stands in for the image library's record until that
// library is available to the model code; the field names match it.
#pragma once

#include <cstdint>
#include <vector>

// Pixel format codes (the OpenGL enumerants the image library reuses).
constexpr uint32_t kMeshPixelColorIndex = 0x1900;  // 1 byte: palette index
constexpr uint32_t kMeshPixelAlpha = 0x1906;       // 1 byte: grey or alpha
constexpr uint32_t kMeshPixelRGB = 0x1907;         // 3 bytes
constexpr uint32_t kMeshPixelRGBA = 0x1908;        // 4 bytes
constexpr uint32_t kMeshPixelIndexAlpha = 6666;    // 2 bytes: alpha, then index

struct MeshImage {
  uint32_t format = 0;  // 0: no image
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t paletteCount = 0;
  std::vector<uint8_t> palette;  // paletteCount RGB triples (or empty)
  std::vector<uint8_t> pixels;   // rows from the top, no padding

  // Frees the pixels and the palette; format and size stay.
  void release() {
    std::vector<uint8_t>().swap(pixels);
    std::vector<uint8_t>().swap(palette);
  }
};

// Bytes per pixel of a format code; 0 for an unknown one.
inline uint32_t MeshBytesPerPixel(uint32_t format) {
  switch (format) {
    case kMeshPixelColorIndex:
    case kMeshPixelAlpha:
      return 1;
    case kMeshPixelRGB:
      return 3;
    case kMeshPixelRGBA:
      return 4;
    case kMeshPixelIndexAlpha:
      return 2;
    default:
      return 0;
  }
}
