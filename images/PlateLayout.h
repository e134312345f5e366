// Plates: one 8-bit image holding many bitmaps in a grid, written for a
// paint program and read back to add or replace bitmaps or their alpha.
//
// Index 1 draws the grid, 0 is background. Row 0 holds a single 1 at x = 1;
// row 1 and column 1 are all 1. From row 2 down come bands, each closed by
// a separator row of 1s (the last row is one). Within a band, 1s in its
// first row mark separator columns; between two of them lies a cell area
// whose bitmap is boxed by the area's first row and column and by the 1s
// furthest right and down in it (one marker pixel below right of the
// bitmap). Colour plates hold indices (0 and 1 transparent, 0 also asking
// for run-length rows); alpha plates hold alpha with a grey-ramp palette.
#pragma once

#include <cstdint>
#include <vector>

#include "images/BitmapImport.h"
#include "images/Image.h"
#include "core/OpResult.h"

class Collection;
class DiskFile;
struct Bitmap;

// Cell rectangle; right and bottom are exclusive once a plate is cut.
struct PlateCell {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return width() <= 0 || height() <= 0; }
};

// First and last row of a band; the last is its separator row.
struct PlateBand {
  int32_t first = 0;
  int32_t last = 0;
};

class PlateLayout {
 public:
  Image image;  // kFormatColorIndex with 256 palette entries
  std::vector<PlateCell> cells;
  std::vector<PlateBand> bands;
  int32_t width = 0;   // size found by layout
  int32_t height = 0;

  // Places the bitmaps (null entries take an empty cell) in bands starting
  // a new band after perRow bitmaps (perRow > 0) or past maxWidth.
  void layout(const std::vector<const Bitmap*>& bitmaps, int32_t maxWidth, uint32_t perRow);
  // Lays out with perRow, or with 0 the width whose plate is closest to
  // square among powers of two and their one-and-a-half multiples.
  void chooseLayout(const std::vector<const Bitmap*>& bitmaps, uint32_t perRow);
  // Draws the laid-out grid and the bitmaps' indices (or alpha with
  // alphaPlate) into image; the palette is table (grey ramp from 2 up for
  // an alpha plate). False when a bitmap does not decode or the image
  // cannot be made.
  bool draw(const std::vector<const Bitmap*>& bitmaps, const ColorTable& table, bool alphaPlate);

  // True when image has the plate's frame (see the file comment).
  bool isValid() const;
  // Finds the bands and the cells of image; false when it is no plate.
  // Cells without a positive width and height are empty.
  bool cut();
  // (alpha, index) pairs of a cut cell: values above 1 are opaque indices,
  // 0 and 1 transparent; *rle set when some value is 0.
  void cellPixels(const PlateCell& cell, std::vector<uint8_t>* pairs, bool* rle) const;
};

// The palette of the plate merged into the collection's colour table (see
// MergePalette) and, when the table changed, the plate's indices remapped;
// the merge's result (0 cancelled: nothing changed).
int MergePlatePalette(Collection* collection, Image* plate, const ReplaceTableQuestion& askReplace);
// Writes the bitmaps (null entries leave an empty cell) as a colour or alpha
// plate in the file's format; save's result, or 0 and the message when the
// list holds no bitmap, a bitmap is not an index-and-alpha one or the plate
// would be too large.
OpResult ExportBitmapPlate(Collection* collection, const std::vector<const Bitmap*>& bitmaps, DiskFile* file,
                           int alphaPlate, uint32_t bitmapsPerRow);
// Adds a bitmap "<file> #NNNN" for each non-empty cell of a loaded plate
// (NNNN the cell's number); made, when given, receives one entry per cell
// (null for empty ones). 1 on success; 0 with the message, or without one
// after a cancelled merge (askReplace as MergePalette's).
OpResult AddBitmapsFromPlate(Collection* collection, DiskFile* file, std::vector<Bitmap*>* made,
                             const ReplaceTableQuestion& askReplace);
// Sets the alpha of list[i] from cell i of a loaded alpha plate; every cell
// must match its bitmap's size. 1, or 0 and the message (nothing changed).
OpResult ApplyAlphaPlate(Collection* collection, DiskFile* file, const std::vector<Bitmap*>& list);
