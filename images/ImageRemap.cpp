// Image::remapToPalette: nearest-colour mapping with error diffusion.
#include <cstdlib>
#include <cstring>

#include "images/Image.h"
#include "images/PaletteIndex.h"

namespace {

inline uint8_t AddClamped(uint8_t value, int32_t delta) {
  int32_t v = value + delta;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Adds error x weight / 64 (truncated toward zero) to the colour of an
// opaque neighbour; nothing for a missing or transparent one.
inline void Diffuse(uint8_t* neighbour, const int32_t error[3], int32_t weight) {
  if (neighbour == nullptr || neighbour[3] == 0) return;
  for (int ch = 0; ch < 3; ++ch) neighbour[ch] = AddClamped(neighbour[ch], error[ch] * weight / 64);
}

}  // namespace

int Image::remapToPalette(PixelFormat target, const ColorTable& table, uint32_t count, uint32_t reserved,
                          const PaletteIndex& index, int32_t transparentIndex) {
  if (target != kFormatColorIndex && target != kFormatIndexAlpha) return 0;
  if (count > ColorTable::kEntries || reserved > ColorTable::kEntries - count) return 0;
  // Work on an RGBA copy, whose bytes collect the diffused error.
  Image work;
  if (!work.copyFrom(*this) || !work.toRGBA()) return 0;
  uint64_t outBytes = 0;
  if (!ByteSizeOf(width, height, target, &outBytes)) return 0;
  uint8_t* out = static_cast<uint8_t*>(std::malloc(outBytes == 0 ? 1 : static_cast<size_t>(outBytes)));
  ColorTable* newPalette = static_cast<ColorTable*>(std::calloc(1, sizeof(ColorTable)));
  if (out == nullptr || newPalette == nullptr) {
    std::free(out);
    std::free(newPalette);
    return 0;
  }
  uint32_t used = count + reserved;
  std::memcpy(newPalette->bytes(), table.bytes(), static_cast<size_t>(used) * 3);

  const int32_t outBpp = target == kFormatIndexAlpha ? 2 : 1;
  const size_t stride = static_cast<size_t>(width) * 4;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = work.pixels + y * stride;
    uint8_t* nextRow = (y + 1 < height) ? row + stride : nullptr;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = row + static_cast<size_t>(x) * 4;
      uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
      uint8_t chosen;
      if (a == 0 && transparentIndex >= 0) {
        chosen = static_cast<uint8_t>(transparentIndex);
      } else {
        int32_t luminance = r + g + b;
        chosen = luminance == 0 ? index.nearestToBlack() : index.nearest(r, g, b, luminance);
      }
      size_t o = (static_cast<size_t>(y) * width + x) * outBpp;
      if (outBpp == 2) {
        out[o] = a;
        out[o + 1] = chosen;
      } else {
        out[o] = chosen;
      }
      // Floyd-Steinberg at three quarters: 21, 9, 15, 3 out of 64, between
      // opaque pixels only. A transparent pixel neither passes its error on
      // nor takes any: its colour is not shown, and the error of the
      // transparent index would tint every sprite outline.
      if (a == 0) continue;
      const RgbColor& c = newPalette->entries[chosen];
      const int32_t error[3] = {r - c.red, g - c.green, b - c.blue};
      if (error[0] == 0 && error[1] == 0 && error[2] == 0) continue;
      uint8_t* q = nextRow != nullptr ? nextRow + static_cast<size_t>(x) * 4 : nullptr;
      Diffuse(x + 1 < width ? p + 4 : nullptr, error, 21);
      Diffuse(q != nullptr && x > 0 ? q - 4 : nullptr, error, 9);
      Diffuse(q, error, 15);
      Diffuse(q != nullptr && x + 1 < width ? q + 4 : nullptr, error, 3);
    }
  }
  std::free(pixels);
  std::free(palette);
  pixels = out;
  palette = newPalette;
  paletteCount = used;
  format = target;
  checksum = 0;
  return 1;
}
