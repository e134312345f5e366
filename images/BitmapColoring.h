// Colouring collection bitmaps into RGBA pixels, a tile at a time, and
// fitting a bitmap's size into a square: what the screen drawing (imageui/)
// uploads, kept free of GL so that it is tested headless.
#pragma once

#include <cstdint>

#include "images/ColorTable.h"

class Collection;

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
// Scales width x height so that the larger side becomes size, keeping the
// aspect in unsigned integer arithmetic; both 0 when a side is 0.
void FitSizeInSquare(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight, uint32_t size);
