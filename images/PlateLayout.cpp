// Plate layout, drawing and cutting, and the plate operations built on them.
#include "images/PlateLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "images/Bitmap.h"
#include "images/BitmapImport.h"
#include "images/Collection.h"
#include "images/DiskFile.h"

namespace {

// A cut refuses plates with more cells than any collection could take.
constexpr size_t kMaxPlateCells = 65536;

// Clearing the lowest set bit leaves 0 only for a power of two.
bool IsPowerOfTwo(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Smallest power of two strictly above v: 8 and 9 both give 16, and v of 0 or less gives 1.
int64_t NextPowerOfTwoAbove(int64_t v) {
  int64_t p = 1;
  while (p <= v) p <<= 1;
  return p;
}

// A null bitmap counts as 0 by 0 and gets an empty cell.
void BitmapSize(const Bitmap* b, int32_t* w, int32_t* h) {
  *w = b ? b->width : 0;
  *h = b ? b->height : 0;
}

std::string BaseName(const DiskFile& file) { return GetFileName(file.path.c_str(), true); }
std::string FullName(const DiskFile& file) { return GetFileName(file.path.c_str(), false); }

// Copies the loaded image of file into plate's image.
bool TakePlateImage(const DiskFile& file, PlateLayout* plate) {
  const Image& source = file.image;
  if (source.pixels == nullptr) return false;
  // The palette is copied separately, and only when the loaded image has one.
  if (!plate->image.allocate(source.width, source.height, source.format, source.pixels)) return false;
  if (source.palette) plate->image.setPalette(source.paletteCount, source.palette->bytes(), false);
  return true;
}

void CellName(const DiskFile& file, size_t index, char out[64]) {
  // Example: base name tiles and index 7 give "tiles #0007"; snprintf cuts longer names to 63
  // characters.
  std::snprintf(out, 64, "%s #%04d", BaseName(file).c_str(), static_cast<int>(index));
}

}  // namespace

void PlateLayout::layout(const std::vector<const Bitmap*>& bitmaps, int32_t maxWidth, uint32_t perRow) {
  cells.assign(bitmaps.size(), PlateCell{});
  bands.clear();
  int64_t plateWidth = 2, plateHeight = 2;
  int64_t x = 2, bandHeight = 0;
  uint32_t inBand = 0;
  size_t bandStart = 0;  // first cell of the open band
  // Records the band's rows from plateHeight down to its separator row and gives every cell opened
  // since bandStart that row as its bottom; plateHeight starts at 2, below the two frame rows.
  auto closeBand = [&](size_t end) {
    const int64_t first = plateHeight;
    bands.push_back({static_cast<int32_t>(first), static_cast<int32_t>(first + bandHeight - 1)});
    for (size_t k = bandStart; k < end; ++k) cells[k].bottom = static_cast<int32_t>(first + bandHeight - 1);
    plateHeight += bandHeight;
    x = 2;
    bandHeight = 0;
    inBand = 0;
    bandStart = end;
  };
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    int32_t w, h;
    BitmapSize(bitmaps[i], &w, &h);
    // Example: a 10-wide bitmap at x = 2 gets left 2 and right 14, and the next cell starts at 15.
    // Columns 3 to 12 hold pixels, 13 the marker and 14 the next separator column.
    int64_t nextX = x + w + 3;
    // A band is closed only after it holds a cell, so a bitmap wider than maxWidth still gets a
    // band of its own; with perRow set, the width is not checked.
    if (inBand > 0 && (perRow > 0 ? inBand % perRow == 0 : nextX > maxWidth)) {
      closeBand(i);
      // Recomputed because closeBand reset x to 2.
      nextX = x + w + 3;
    }
    PlateCell& c = cells[i];
    c.left = static_cast<int32_t>(x);
    c.top = static_cast<int32_t>(plateHeight);
    c.right = static_cast<int32_t>(x + w + 2);
    // Three rows beyond the bitmap: the area's top row, the marker row and the separator row.
    bandHeight = std::max<int64_t>(bandHeight, h + 3);
    // The plate ends one column past the last cell's right edge, so that edge is the frame column
    // at width - 1.
    plateWidth = std::max(plateWidth, nextX);
    x = nextX;
    ++inBand;
  }
  // Each placed cell adds at least 3 rows, so bandHeight is 0 only for an empty list, which leaves
  // a 2 by 2 plate with no band.
  if (bandHeight != 0) closeBand(bitmaps.size());
  width = static_cast<int32_t>(std::min<int64_t>(plateWidth, INT32_MAX));
  height = static_cast<int32_t>(std::min<int64_t>(plateHeight, INT32_MAX));
}

void PlateLayout::chooseLayout(const std::vector<const Bitmap*>& bitmaps, uint32_t perRow) {
  if (perRow > 0) {
    layout(bitmaps, 0, perRow);
    return;
  }
  // Without any bitmap the widest one counts as 0 wide, so the search
  // still starts from a width and ends.
  int32_t widest = 0;
  for (const Bitmap* b : bitmaps) {
    if (b) widest = std::max<int32_t>(widest, b->width);
  }
  int64_t d = static_cast<int64_t>(widest) + 5;
  int64_t best = 0;
  float bestError = 0;
  bool haveBest = false;
  for (;;) {
    int64_t candidate;
    // Example: widest 100 gives d = 105, and the candidates run 128, 192, 256, 384 and so on to
    // 24576 and 32768, where the loop stops. A d above 32768 is tried once as it stands.
    if (d <= 32768)
      candidate = IsPowerOfTwo(d) ? d + d / 2 : NextPowerOfTwoAbove(d);
    else
      candidate = d;
    layout(bitmaps, static_cast<int32_t>(std::min<int64_t>(candidate, INT32_MAX)), 0);
    const float error = std::fabs(static_cast<float>(height) / static_cast<float>(width) - 1.0f);
    // Ties keep the narrower of two equally square plates.
    if (!haveBest || error < bestError) {
      best = candidate;
      bestError = error;
      haveBest = true;
    }
    d = candidate;
    if (candidate >= 32768) break;
  }
  // Laid out again because the loop leaves the last candidate's layout in cells and bands.
  layout(bitmaps, static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX)), 0);
}

bool PlateLayout::draw(const std::vector<const Bitmap*>& bitmaps, const ColorTable& table, bool alphaPlate) {
  if (width < 2 || height < 2 || cells.size() != bitmaps.size()) return false;
  if (!image.allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kFormatColorIndex, nullptr))
    return false;
  // Every pixel starts as background index 0.
  std::memset(image.pixels, 0, static_cast<size_t>(width) * height);
  uint8_t* p = image.pixels;
  const size_t W = static_cast<size_t>(width);
  auto at = [&](int32_t x, int32_t y) -> uint8_t& { return p[static_cast<size_t>(y) * W + x]; };
  // Frame: the single 1 in row 0, all of row 1, and the right column below row 0. Column 1 comes
  // from each band's first cell, whose separator column it is.
  at(1, 0) = 1;
  for (int32_t x = 0; x < width; ++x) at(x, 1) = 1;
  for (int32_t y = 1; y < height; ++y) at(width - 1, y) = 1;

  std::vector<uint8_t> pairs;
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const PlateCell& c = cells[i];
    if (const Bitmap* b = bitmaps[i]) {
      if (!b->decodePixels(&pairs)) return false;
      // In a run-length bitmap a transparent pixel is drawn as 0, otherwise as 1; cellPixels reads
      // a 0 back as the run-length flag.
      const uint8_t transparent = (b->flags & kBitmapRle) ? 0 : 1;
      for (int32_t y = 0; y < b->height; ++y) {
        for (int32_t x = 0; x < b->width; ++x) {
          const uint8_t* pair = &pairs[(static_cast<size_t>(y) * b->width + x) * 2];
          uint8_t v;
          if (alphaPlate)
            v = pair[0];
          else
            v = (pair[0] != 0 && pair[1] > 1) ? pair[1] : transparent;
          at(c.left + 1 + x, c.top + 1 + y) = v;
        }
      }
      // Marker one pixel below and right of the bitmap; cut finds the bitmap's extent from it.
      at(c.left + b->width + 1, c.top + b->height + 1) = 1;
    }
    // Separator column left of the cell, down to the row before the band's separator row, which is
    // drawn below.
    for (int32_t y = c.top; y < c.bottom; ++y) at(c.left - 1, y) = 1;
  }
  for (const PlateBand& band : bands) {
    for (int32_t x = 0; x < width; ++x) at(x, band.last) = 1;
  }
  image.setPalette(ColorTable::kEntries, table.bytes(), false);
  if (alphaPlate) {
    // Indices 0 and 1 keep the table's colours for the grid. From 2 up an entry's grey equals its
    // index, so an index reads directly as alpha.
    for (uint32_t i = 2; i < ColorTable::kEntries; ++i) {
      const uint8_t v = static_cast<uint8_t>(i);
      image.palette->entries[i] = {v, v, v};
    }
  }
  return true;
}

bool PlateLayout::isValid() const {
  // A plate whose palette happens to be a grey ramp loads as 8-bit grey:
  // same bytes, so it is taken too.
  if (image.format != kFormatColorIndex && image.format != kFormatAlpha) return false;
  if (image.pixels == nullptr || image.width < 6 || image.height < 6) return false;
  const uint8_t* p = image.pixels;
  const size_t W = image.width, H = image.height;
  // The checks below test, in order: row 0 is 0, 1, 0 then all 0; rows 1 and H - 1 are all 1;
  // column 0 is at most 1 and column 1 is all 1.
  if (p[0] != 0 || p[1] != 1 || p[2] != 0) return false;
  for (size_t x = 3; x < W; ++x) {
    if (p[x] != 0) return false;
  }
  for (size_t x = 0; x < W; ++x) {
    if (p[W + x] != 1 || p[(H - 1) * W + x] != 1) return false;
  }
  for (size_t y = 0; y < H; ++y) {
    if (p[y * W] > 1 || p[y * W + 1] != 1) return false;
  }
  return true;
}

bool PlateLayout::cut() {
  cells.clear();
  bands.clear();
  if (!isValid()) return false;
  const uint8_t* p = image.pixels;
  const int32_t W = static_cast<int32_t>(image.width), H = static_cast<int32_t>(image.height);
  auto at = [&](int32_t x, int32_t y) { return p[static_cast<size_t>(y) * W + x]; };
  int32_t first = 2;
  // A row from 2 down with a 1 in column 0 must be wholly 1 and closes a band. isValid makes the
  // last row one of these.
  for (int32_t y = 2; y < H; ++y) {
    if (at(0, y) != 1) continue;
    for (int32_t x = 0; x < W; ++x) {
      if (at(x, y) != 1) return false;
    }
    bands.push_back({first, y});
    first = y + 1;
  }
  for (const PlateBand& band : bands) {
    // A band without an inner row (two separator rows in a row) holds no cells.
    if (band.first >= band.last) continue;
    int32_t areaStart = 2;
    // Each 1 in the band's first row is a separator column that ends the current cell area;
    // columns 0 and 1 are never scanned.
    for (int32_t x = 2; x < W; ++x) {
      if (at(x, band.first) != 1) continue;
      // The bitmap's box runs to the furthest 1 right and down in the area. Example: a 10 by 4
      // bitmap drawn at left 2, top 2 has its marker at (13, 7), so the cell is {3, 3, 13, 7}.
      int32_t maxX = areaStart, maxY = band.first;
      for (int32_t y = band.first; y < band.last; ++y) {
        for (int32_t ax = areaStart; ax < x; ++ax) {
          if (at(ax, y) != 1) continue;
          maxX = std::max(maxX, ax);
          maxY = std::max(maxY, y);
        }
      }
      PlateCell c{areaStart + 1, band.first + 1, maxX, maxY};
      // A box of no inner pixels (a marker on the area's first row or
      // column, or right beside it) is an empty cell, not a bitmap.
      if ((maxX == areaStart && maxY == band.first) || c.empty()) c = {areaStart, band.first, areaStart, band.first};
      cells.push_back(c);
      // The count is checked as each cell is added, so the scan stops as soon as it passes the
      // limit. A failed cut leaves cells and bands empty, as they were at the start.
      if (cells.size() > kMaxPlateCells) {
        cells.clear();
        bands.clear();
        return false;
      }
      // The next area begins just right of this separator column.
      areaStart = x + 1;
    }
  }
  return true;
}

void PlateLayout::cellPixels(const PlateCell& cell, std::vector<uint8_t>* pairs, bool* rle) const {
  *rle = false;
  pairs->clear();
  if (cell.empty()) return;
  pairs->resize(static_cast<size_t>(cell.width()) * cell.height() * 2);
  uint8_t* out = pairs->data();
  for (int32_t y = cell.top; y < cell.bottom; ++y) {
    const uint8_t* row = image.pixels + static_cast<size_t>(y) * image.width;
    for (int32_t x = cell.left; x < cell.right; ++x) {
      const uint8_t v = row[x];
      // Pairs are (alpha, index). An index above 1 becomes (255, v); 0 and 1 become (0, 0), and a
      // 0 also marks the bitmap as run-length, matching draw's choice of transparent value.
      if (v > 1) {
        *out++ = 255;
        *out++ = v;
      } else {
        if (v == 0) *rle = true;
        *out++ = 0;
        *out++ = 0;
      }
    }
  }
}

int MergePlatePalette(Collection* collection, Image* plate, const ReplaceTableQuestion& askReplace) {
  ColorTable table;
  uint32_t tableCount = 0;
  collection->copyColorTable(&table, &tableCount);
  ColorTable palette;
  uint32_t paletteCount = ColorTable::kEntries;
  if (plate->palette) {
    palette = *plate->palette;
    paletteCount = plate->paletteCount;
  } else {  // loaded as grey: its palette was the grey ramp
    for (uint32_t i = 0; i < ColorTable::kEntries; ++i) {
      const uint8_t v = static_cast<uint8_t>(i);
      palette.entries[i] = {v, v, v};
    }
  }
  const int merged =
      MergePalette(collection->bitmapCount(), &table, tableCount, &palette, paletteCount, askReplace);
  // A zero result returns before the table is set or any pixel is touched.
  if (merged == 0) return 0;
  collection->setColorTable(table.bytes(), ColorTable::kEntries);
  uint8_t map[256];
  // Every plate pixel is passed through map, so the indices read by cellPixels later are those of
  // the merged table.
  BuildPaletteRemap(table, palette, map);
  const size_t count = static_cast<size_t>(plate->width) * plate->height;
  for (size_t i = 0; i < count; ++i) plate->pixels[i] = map[plate->pixels[i]];
  return merged;
}

OpResult ExportBitmapPlate(Collection* collection, const std::vector<const Bitmap*>& bitmaps, DiskFile* file,
                           int alphaPlate, uint32_t bitmapsPerRow) {
  const std::string fileName = FullName(*file);
  // A plate of empty cells only would be too small to read back.
  if (std::find_if(bitmaps.begin(), bitmaps.end(), [](const Bitmap* b) { return b != nullptr; }) == bitmaps.end()) {
    return OpResult::Failed(FormatString("'%s': There are no bitmaps to write to the plate.", fileName.c_str()));
  }
  // draw reads each bitmap as (alpha, index) pairs, so any other format is refused before the
  // layout is made.
  for (const Bitmap* b : bitmaps) {
    if (b && b->bitmapFormat != kIndexAlphaFormat) {
      return OpResult::Failed(
          FormatString("'%s': The bitmap ('%s') cannot be written to a plate.", fileName.c_str(), b->name));
    }
  }
  PlateLayout plate;
  plate.chooseLayout(bitmaps, bitmapsPerRow);
  // A plate no image reader would take back is not written (plates are
  // 8-bit, kFormatColorIndex).
  const uint32_t width = static_cast<uint32_t>(plate.width), height = static_cast<uint32_t>(plate.height);
  if (!ImageFileSizeAllowed(width, height, kFormatColorIndex)) {
    return OpResult::Failed(FormatString("'%s': The plate would be %s; %s. Export fewer bitmaps at a time.",
                                         fileName.c_str(), ImageSizeText(width, height, kFormatColorIndex).c_str(),
                                         kImageFileSizeRule));
  }
  if (!plate.draw(bitmaps, collection->colorTable(), alphaPlate != 0)) {
    return OpResult::Failed(FormatString("'%s': The plate could not be made.", fileName.c_str()));
  }
  file->kind = kFileKindImage;
  // The drawn image replaces the file's image and is saved in the file's format; plate.image is
  // left moved from.
  file->image = std::move(plate.image);
  const OpResult saved = file->save();
  if (saved.failed()) return OpResult::Failed("The plate could not be written.\n" + saved.message());
  return saved;
}

OpResult AddBitmapsFromPlate(Collection* collection, DiskFile* file, std::vector<Bitmap*>* made,
                             const ReplaceTableQuestion& askReplace) {
  PlateLayout plate;
  if (!TakePlateImage(*file, &plate) || !plate.cut()) {
    return OpResult::Failed(
        FormatString("'%s': The color plate is not of the correct format.", FullName(*file).c_str()));
  }
  // The palette is merged before any bitmap is added, so a cancel leaves the bitmap list
  // unchanged.
  if (MergePlatePalette(collection, &plate.image, askReplace) == 0) return OpResult::Cancelled();
  if (made) made->clear();
  std::vector<uint8_t> pairs;
  // made keeps cell order, with null for empty cells, so made[i] matches cell i.
  for (size_t i = 0; i < plate.cells.size(); ++i) {
    const PlateCell& c = plate.cells[i];
    Bitmap* b = nullptr;
    if (!c.empty()) {
      bool rle = false;
      plate.cellPixels(c, &pairs, &rle);
      char name[64];
      CellName(*file, i, name);
      b = collection->addBitmap(name, rle ? kBitmapRle : 0, pairs.data(), c.width(), c.height(), kIndexAlphaFormat,
                                nullptr);
    }
    if (made) made->push_back(b);
  }
  return OpResult::Done();
}

OpResult Collection::replaceBitmapsFromPlate(DiskFile* file, const std::vector<Bitmap*>& list) {
  PlateLayout plate;
  if (!TakePlateImage(*file, &plate) || !plate.cut()) {
    return OpResult::Failed(
        FormatString("'%s': The color plate is not of the correct format or the image dimensions do not match.",
                     FullName(*file).c_str()));
  }
  return replaceBitmapsFromPlateCells(file, plate, list);
}

OpResult Collection::replaceBitmapsFromPlateCells(DiskFile* file, const PlateLayout& plate,
                                             const std::vector<Bitmap*>& list) {
  // The plate must have exactly one cell per listed bitmap; cell i replaces list[i].
  bool fits = plate.cells.size() == list.size();
  // Every entry must be a distinct bitmap of this collection: a repeated one
  // would be freed by its first replacement.
  for (size_t i = 0; i < list.size() && fits; ++i) {
    // indexOfBitmap below 0 means the bitmap is not in this collection; the find rejects an entry
    // already seen earlier in the list.
    fits = list[i] != nullptr && indexOfBitmap(list[i]) >= 0 &&
           std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) ==
               list.begin() + static_cast<std::ptrdiff_t>(i);
  }
  if (!fits) {
    return OpResult::Failed(
        FormatString("'%s': The color plate is not of the correct format or the image dimensions do not match.",
                     FullName(*file).c_str()));
  }
  std::vector<uint8_t> pairs;
  for (size_t i = 0; i < list.size(); ++i) {
    const PlateCell& c = plate.cells[i];
    if (c.empty()) {
      // An empty cell deletes its bitmap instead of replacing it.
      deleteBitmap(list[i]);
      continue;
    }
    bool rle = false;
    plate.cellPixels(c, &pairs, &rle);
    char name[64];
    CellName(*file, i, name);
    // list[i] as the last argument names the bitmap this one replaces, which is why the list may
    // hold no repeats.
    addBitmap(name, rle ? kBitmapRle : 0, pairs.data(), c.width(), c.height(), kIndexAlphaFormat, list[i]);
  }
  return OpResult::Done();
}

OpResult ApplyAlphaPlate(Collection* /*collection*/, DiskFile* file, const std::vector<Bitmap*>& list) {
  if (list.empty()) return OpResult::Done();
  PlateLayout plate;
  // Every cell is checked before any bitmap changes, so a mismatch anywhere leaves every alpha as
  // it was.
  bool fits = TakePlateImage(*file, &plate) && plate.cut() && plate.cells.size() == list.size();
  for (size_t i = 0; i < list.size() && fits; ++i) {
    const Bitmap* b = list[i];
    const PlateCell& c = plate.cells[i];
    fits = b != nullptr && b->bitmapFormat == kIndexAlphaFormat && !c.empty() && c.width() == b->width &&
           c.height() == b->height;
  }
  if (!fits) {
    return OpResult::Failed(
        FormatString("'%s': The alpha plate is not of the correct format or the image dimensions do not match.",
                     FullName(*file).c_str()));
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const PlateCell& c = plate.cells[i];
    // Passes the cell's top-left pixel and the plate's row length as the stride; the check above
    // ensures the cell has the bitmap's size.
    list[i]->setAlphaFromPlane(plate.image.pixels + static_cast<size_t>(c.top) * plate.image.width + c.left,
                               plate.image.width);
  }
  return OpResult::Done();
}
