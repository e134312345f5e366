// Putting collection bitmaps on the screen: each bitmap is decoded,
// coloured through the hue-changed colour table (or the shaded-pixel rules)
// and drawn tile by tile through one 512 x 512 RGBA texture shared by the
// whole program, so a bitmap of any size is drawn without new textures.
#pragma once

#include <cstdint>

#include "images/BitmapColoring.h"
#include "images/ColorTable.h"

class Collection;
struct Bitmap;
struct Rect;

// Side of the shared texture and of the largest tile, in texels.
constexpr int kBitmapTileSize = 512;

// Colours the tile into the shared staging buffer and uploads it to the
// bound texture at texel (0, 0).
void FillBitmapTile(const uint8_t* pixels, int bitmapWidth, uint16_t bitmapFormat, uint16_t bitmapFlags,
                    const Collection& collection, const ColorTable& table, const BitmapTile& tile);
// The shared texture's name; made on the first call (needs a GL context).
unsigned int SharedBitmapTexture();

// Draws the bitmap scaled into the screen rectangle in the current GL state
// (bit 0 of mirrorFlags mirrors horizontally, bit 1 vertically); leaves
// GL_TEXTURE_2D disabled. Needs a GL context.
void DrawCollectionBitmap(const Collection& collection, const Bitmap* bitmap, int mirrorFlags, int x, int y, int width,
                          int height);
// Draws the bitmap (mirrorFlags as DrawCollectionBitmap's) fitted by
// FitSizeInSquare into the square of the cell's width at its top-left,
// centred in that square.
void DrawBitmapInSquare(const Collection& collection, const Bitmap& bitmap, int mirrorFlags, const Rect& cell);
