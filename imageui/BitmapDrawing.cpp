// Drawing collection bitmaps through the shared tile texture.
#include "imageui/BitmapDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/Rect.h"
#include "images/Collection.h"
#include "images/ColorSpace.h"

namespace {

// Selectors are three bits: 0 is the pixel's own colour, 1 to 7 a hue change.
constexpr uint32_t kSelectableHueChanges = 7;

struct ShadeTable {
  const HueChange* change[kSelectableHueChanges] = {};
  Color16 hsv[kSelectableHueChanges] = {};
  uint32_t count = 0;
};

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
  uint8_t hsv[3] = {p, r, q};
  if (mode != 0) {
    const int median = h.medianHue >> 8, base = v.red >> 8;
    const int hue = (v.flags & 1) ? base + (median - p) : base + (p - median);
    hsv[0] = static_cast<uint8_t>(((hue % 256) + 256) % 256);
    hsv[1] = static_cast<uint8_t>((r * (v.green >> 8)) >> 8);
    hsv[2] = static_cast<uint8_t>((q * (v.blue >> 8)) >> 8);
  }
  uint8_t rgb[4];
  HsvToRgb8(hsv, rgb);
  out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
}

uint8_t gStaging[kBitmapTileSize * kBitmapTileSize * 4];
GLuint gTexture = 0;

}  // namespace

void ColorBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                     const Collection& collection, const ColorTable& table, const BitmapTile& tile, uint8_t* rgba) {
  const size_t tileWidth = static_cast<size_t>(tile.right - tile.left);
  ShadeTable shades;
  if (bitmapFormat == kShadedFormat) {
    shades.count = std::min(collection.hueChangeCount(), kSelectableHueChanges);
    for (uint32_t k = 0; k < shades.count; ++k) {
      shades.change[k] = collection.hueChange(k);
      shades.hsv[k] = shades.change[k]->replacementColor.toHsv();
    }
  }
  for (int y = tile.top; y < tile.bottom; ++y) {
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
        out[3] = static_cast<uint8_t>((c & 31) * 255 / 31);
        uint8_t first[3];
        ColorFromBytes(shades, s[0], s[1], s[2], c >> 5, first);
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

void FillBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                    const Collection& collection, const ColorTable& table, const BitmapTile& tile) {
  ColorBitmapTile(pixels, bitmapWidth, bitmapFormat, bitmapFlags, collection, table, tile, gStaging);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tile.right - tile.left, tile.bottom - tile.top, GL_RGBA, GL_UNSIGNED_BYTE,
                  gStaging);
}

unsigned int SharedBitmapTexture() {
  if (gTexture == 0) {
    glGenTextures(1, &gTexture);
    glBindTexture(GL_TEXTURE_2D, gTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, kBitmapTileSize, kBitmapTileSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return gTexture;
}

void DrawCollectionBitmap(const Collection& collection, const Bitmap* bitmap, int mirrorFlags, int x, int y, int width,
                          int height) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, SharedBitmapTexture());
  const int bw = bitmap ? bitmap->width : 0, bh = bitmap ? bitmap->height : 0;
  if (bw > 0 && bh > 0) {
    ColorTable table;
    uint32_t count = 0;
    collection.hueChangedColorTable(&table, &count);
    const float sx = static_cast<float>(width) / static_cast<float>(bw);
    const float sy = static_cast<float>(height) / static_cast<float>(bh);
    std::vector<uint8_t> pixels;
    bitmap->decodeAnyPixels(&pixels);
    const size_t bytes = static_cast<size_t>(bw) * bh * bitmap->bitmapFormat;
    if (pixels.size() >= bytes) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      for (int ty = 0; ty < bh; ty += kBitmapTileSize) {
        for (int tx = 0; tx < bw; tx += kBitmapTileSize) {
          BitmapTile tile{std::max(tx, 0), std::max(ty, 0), std::min(bw, tx + kBitmapTileSize),
                          std::min(bh, ty + kBitmapTileSize)};
          FillBitmapTile(pixels.data(), bw, bitmap->bitmapFormat, bitmap->flags, collection, table, tile);
          const int xa = (mirrorFlags & 1) ? bw - tile.left : tile.left;
          const int xb = (mirrorFlags & 1) ? bw - tile.right : tile.right;
          const int ya = (mirrorFlags & 2) ? bh - tile.top : tile.top;
          const int yb = (mirrorFlags & 2) ? bh - tile.bottom : tile.bottom;
          const int x0 = x + static_cast<int>(xa * sx), x1 = x + static_cast<int>(xb * sx);
          const int y0 = y + static_cast<int>(ya * sy), y1 = y + static_cast<int>(yb * sy);
          const float u = static_cast<float>(tile.right - tile.left) / kBitmapTileSize;
          const float v = static_cast<float>(tile.bottom - tile.top) / kBitmapTileSize;
          glBegin(GL_QUADS);
          glTexCoord2f(0, 0);
          glVertex2i(x0, y0);
          glTexCoord2f(u, 0);
          glVertex2i(x1, y0);
          glTexCoord2f(u, v);
          glVertex2i(x1, y1);
          glTexCoord2f(0, v);
          glVertex2i(x0, y1);
          glEnd();
        }
      }
    }
  }
  glDisable(GL_TEXTURE_2D);
}

void DrawBitmapInSquare(const Collection& collection, const Bitmap& bitmap, int mirrorFlags, const Rect& cell) {
  const int side = cell.right - cell.left;
  uint32_t w = 0, h = 0;
  FitSizeInSquare(static_cast<uint32_t>(bitmap.width), static_cast<uint32_t>(bitmap.height), &w, &h,
                  static_cast<uint32_t>(side));
  DrawCollectionBitmap(collection, &bitmap, mirrorFlags, cell.left + (side - static_cast<int>(w)) / 2,
                       cell.top + (side - static_cast<int>(h)) / 2, static_cast<int>(w), static_cast<int>(h));
}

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
