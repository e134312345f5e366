// Putting collection bitmaps on the screen: each bitmap is decoded,
// coloured through the hue-changed colour table (or the shaded-pixel rules)
// and drawn tile by tile through one 512 x 512 RGBA texture shared by the
// whole program, so a bitmap of any size is drawn without new textures.
#pragma once

#include <cstdint>

#include "images/ColorTable.h"

class Collection;
struct Bitmap;
struct Rect;

// Side of the shared texture and of the largest tile, in texels.
constexpr int kBitmapTileSize = 512;

// Pixel rectangle of a tile; right and bottom exclusive.
struct BitmapTile {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Colours the tile's pixels into rgba (4 bytes a texel, rows packed at the
// tile's width): format 2 through table (a grey bitmap as 255 - index),
// format 8 by the shaded-pixel rules with the collection's hue changes
// (only the first seven can be selected; a selector naming a missing one
// gives the pixel's own bytes). Other formats give transparent black.
void ColorBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                     const Collection& collection, const ColorTable& table, const BitmapTile& tile, uint8_t* rgba);
// Colours the tile into the shared staging buffer and uploads it to the
// bound texture at texel (0, 0).
void FillBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                    const Collection& collection, const ColorTable& table, const BitmapTile& tile);
// The shared texture's name; made on the first call (needs a GL context).
unsigned int SharedBitmapTexture();

// Scales width x height so that the larger side becomes size, keeping the
// aspect in unsigned integer arithmetic; both 0 when a side is 0.
void FitSizeInSquare(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight, uint32_t size);
// Draws the bitmap scaled into the screen rectangle in the current GL state
// (bit 0 of mirrorFlags mirrors horizontally, bit 1 vertically); leaves
// GL_TEXTURE_2D disabled. Needs a GL context.
void DrawCollectionBitmap(const Collection& collection, const Bitmap* bitmap, int mirrorFlags, int x, int y, int width,
                          int height);
// Draws the bitmap (mirrorFlags as DrawCollectionBitmap's) fitted by
// FitSizeInSquare into the square of the cell's width at its top-left,
// centred in that square.
void DrawBitmapInSquare(const Collection& collection, const Bitmap& bitmap, int mirrorFlags, const Rect& cell);
