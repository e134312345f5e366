// Drawing collection bitmaps through the shared tile texture.
#include "imageui/BitmapDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/Rect.h"
#include "images/Collection.h"
#include "toolkit/GLTexture.h"

namespace {

// One full tile in RGBA (512 x 512 x 4 bytes), reused by every FillBitmapTile call.
uint8_t gStaging[kBitmapTileSize * kBitmapTileSize * 4];
// 0 means the texture has not been made yet.
GLuint gTexture = 0;

}  // namespace

void FillBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                    const Collection& collection, const ColorTable& table, const BitmapTile& tile) {
  ColorBitmapTile(pixels, bitmapWidth, bitmapFormat, bitmapFlags, collection, table, tile, gStaging);
  // Only the tile's own width and height are uploaded at texel (0, 0); texels beyond them keep
  // older data, which is why the quads use texture coordinates u and v below 1.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tile.right - tile.left, tile.bottom - tile.top, GL_RGBA, GL_UNSIGNED_BYTE,
                  gStaging);
  CheckTextureUpload(nullptr);
}

unsigned int SharedBitmapTexture() {
  if (gTexture == 0) {
    glGenTextures(1, &gTexture);
    glBindTexture(GL_TEXTURE_2D, gTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, kBitmapTileSize, kBitmapTileSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    CheckTextureUpload(&gTexture);  // made again at the next draw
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
    // bitmapFormat serves as bytes per pixel here; a decode shorter than width x height x that
    // draws nothing.
    const size_t bytes = static_cast<size_t>(bw) * bh * bitmap->bitmapFormat;
    if (pixels.size() >= bytes) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      // For example, a 700-pixel-wide bitmap gives tiles 0..512 and 512..700; the second is 188
      // texels wide, so u = 188 / 512.
      for (int ty = 0; ty < bh; ty += kBitmapTileSize) {
        for (int tx = 0; tx < bw; tx += kBitmapTileSize) {
          BitmapTile tile{std::max(tx, 0), std::max(ty, 0), std::min(bw, tx + kBitmapTileSize),
                          std::min(bh, ty + kBitmapTileSize)};
          FillBitmapTile(pixels.data(), bw, bitmap->bitmapFormat, bitmap->flags, collection, table, tile);
          // When mirrored, a tile's edges are measured from the other side: with bw = 700, the
          // first tile runs from 700 to 188, so the quad and its texture are flipped.
          const int xa = (mirrorFlags & 1) ? bw - tile.left : tile.left;
          const int xb = (mirrorFlags & 1) ? bw - tile.right : tile.right;
          const int ya = (mirrorFlags & 2) ? bh - tile.top : tile.top;
          const int yb = (mirrorFlags & 2) ? bh - tile.bottom : tile.bottom;
          // Tile edges are scaled separately and truncated, so adjacent tiles share the same
          // screen edge.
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
  // The integer halving of the spare space centres the fitted size in the square, with any odd
  // pixel on the right or bottom.
  DrawCollectionBitmap(collection, &bitmap, mirrorFlags, cell.left + (side - static_cast<int>(w)) / 2,
                       cell.top + (side - static_cast<int>(h)) / 2, static_cast<int>(w), static_cast<int>(h));
}
