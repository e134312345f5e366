// Colouring bitmap pixels into RGBA: the colour table for indexed bitmaps,
// the shaded-pixel rules with the collection's hue changes for shaded ones.
#include "images/BitmapColoring.h"

#include <algorithm>

#include "images/Collection.h"
#include "images/ColorSpace.h"

namespace {

// Selectors are three bits: 0 is the pixel's own colour, 1 to 7 a hue change.
constexpr uint32_t kSelectableHueChanges = 7;

// Caches, for each hue change a selector can name, its record and its replacement colour already
// in HSV, so the per-pixel loop converts nothing; count is at most seven, and the slots past count
// stay null.
struct ShadeTable {
  const HueChange* change[kSelectableHueChanges] = {};
  Color16 hsv[kSelectableHueChanges] = {};
  uint32_t count = 0;
};

// A selector of 0, or one past count, gives the three bytes back unchanged. A mode above 1 (read
// as a signed byte) gives the replacement colour's high bytes. Mode 0 reads the bytes as HSV. Any
// other mode moves the hue and scales saturation and value by the cached colour.
void ColorFromBytes(const ShadeTable& shades, uint8_t p, uint8_t q, uint8_t r, uint32_t selector, uint8_t out[3]) {
  if (selector == 0 || selector > shades.count) {
    out[0] = p, out[1] = q, out[2] = r;
    return;
  }
  const HueChange& h = *shades.change[selector - 1];
  const Color16& v = shades.hsv[selector - 1];
  const int8_t mode = static_cast<int8_t>(h.mode);
  if (mode > 1) {
    out[0] = static_cast<uint8_t>(h.replacementColor.red >> 8);
    out[1] = static_cast<uint8_t>(h.replacementColor.green >> 8);
    out[2] = static_cast<uint8_t>(h.replacementColor.blue >> 8);
    return;
  }
  // The bytes are ordered as hue p, saturation r, value q, so q and r change places here.
  uint8_t hsv[3] = {p, r, q};
  if (mode != 0) {
    const int median = h.medianHue >> 8, base = v.red >> 8;
    // Flag bit 0 mirrors the hue around the median. Example: median 0x4000 gives 64, base 100 and
    // p 70 give 106, or 94 with the bit set.
    const int hue = (v.flags & 1) ? base + (median - p) : base + (p - median);
    // The double modulo wraps negatives into 0-255: -10 becomes 246.
    hsv[0] = static_cast<uint8_t>(((hue % 256) + 256) % 256);
    // Example: r 200 scaled by a green of 0x8000 (128) gives 200 * 128 >> 8 = 100.
    hsv[1] = static_cast<uint8_t>((r * (v.green >> 8)) >> 8);
    hsv[2] = static_cast<uint8_t>((q * (v.blue >> 8)) >> 8);
  }
  uint8_t rgb[4];
  HsvToRgb8(hsv, rgb);
  out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
}

}  // namespace

void ColorBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                     const Collection& collection, const ColorTable& table, const BitmapTile& tile, uint8_t* rgba) {
  const size_t tileWidth = static_cast<size_t>(tile.right - tile.left);
  ShadeTable shades;
  if (bitmapFormat == kShadedFormat) {
    // Selectors are three bits, so a collection's hue changes past the seventh are never looked
    // up.
    shades.count = std::min(collection.hueChangeCount(), kSelectableHueChanges);
    for (uint32_t k = 0; k < shades.count; ++k) {
      shades.change[k] = collection.hueChange(k);
      shades.hsv[k] = shades.change[k]->replacementColor.toHsv();
    }
  }
  for (int y = tile.top; y < tile.bottom; ++y) {
    // Output rows are packed at the tile's width, while i below indexes the whole bitmap's row of
    // bitmapWidth pixels.
    uint8_t* out = rgba + static_cast<size_t>(y - tile.top) * tileWidth * 4;
    for (int x = tile.left; x < tile.right; ++x, out += 4) {
      const size_t i = static_cast<size_t>(y) * bitmapWidth + x;
      if (bitmapFormat == kIndexAlphaFormat) {
        const uint8_t alpha = pixels[i * 2], index = pixels[i * 2 + 1];
        if (bitmapFlags & kBitmapGrey) {
          out[0] = out[1] = out[2] = static_cast<uint8_t>(255 - index);
        } else {
          out[0] = table.entries[index].red;
          out[1] = table.entries[index].green;
          out[2] = table.entries[index].blue;
        }
        out[3] = alpha;
      } else if (bitmapFormat == kShadedFormat) {
        const uint8_t* s = pixels + i * 8;
        const uint8_t c = s[3], c2 = s[7];
        // Five alpha bits stretch to 0-255: 31 gives 255, and 16 gives 4080 / 31 = 131.
        out[3] = static_cast<uint8_t>((c & 31) * 255 / 31);
        uint8_t first[3];
        ColorFromBytes(shades, s[0], s[1], s[2], c >> 5, first);
        // Bit 0 of byte 2 marks a second colour in bytes 4-7. Its weight is out of 64 but at most
        // 31, so the first colour always weighs more. With w = 16 the result is (second * 16 +
        // first * 48) >> 6.
        if (s[2] & 1) {
          uint8_t second[3];
          ColorFromBytes(shades, s[4], s[5], s[6], c2 >> 5, second);
          const int w = c2 & 31;
          for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>((second[k] * w + first[k] * (64 - w)) >> 6);
        } else {
          out[0] = first[0], out[1] = first[1], out[2] = first[2];
        }
      } else {
        out[0] = out[1] = out[2] = out[3] = 0;
      }
    }
  }
}

// The longer side becomes size and the other side is scaled by it and truncated. Example: 300 x
// 150 into 64 gives 64 x 150 * 64 / 300 = 64 x 32. A square goes to the second branch and gives
// size x size.
void FitSizeInSquare(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight, uint32_t size) {
  if (width == 0 || height == 0) {
    *outWidth = *outHeight = 0;
    return;
  }
  if (height < width) {
    *outHeight = height * size / width;
    *outWidth = size;
  } else {
    *outWidth = width * size / height;
    *outHeight = size;
  }
}
