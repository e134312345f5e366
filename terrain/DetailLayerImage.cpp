/*
 * Converts between a detail layer's slot bytes and an 8-bit image made of one 8 x 8 pixel block
 * per grid position. Build writes each position's one or two slot values into its block, splitting
 * the block along the cell diagonal with InFirstTriangle for a triangle layer, and then mirrors
 * every row. Load probes a chosen file, checks its size and format, and only then loads its
 * pixels. Apply expects pixels already mirrored back, counts each block region's values, and
 * writes the winner into the layer unless the current slot is locked.
 */
#include "terrain/DetailLayerImage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/RegularFile.h"
#include "images/DiskFile.h"
#include "images/Image.h"

// Putting the larger count first leaves the winner at index 0 after qsort, and equal counts fall
// back to the smaller value so the choice is deterministic; for example, counts 3:10, 9:10, 5:4
// sort as 3, 9, 5.
int CompareCountThenValue(const void* a, const void* b) {
  const ValueCount* x = static_cast<const ValueCount*>(a);
  const ValueCount* y = static_cast<const ValueCount*>(b);
  if (x->count != y->count) return x->count > y->count ? -1 : 1;
  return x->value < y->value ? -1 : (x->value > y->value ? 1 : 0);
}

// A width of 1 swaps nothing, because i and j start equal.
void MirrorRows(uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pixels + size_t(y) * width;
    for (int i = 0, j = width - 1; i < j; ++i, --j) std::swap(row[i], row[j]);
  }
}

namespace DetailLayerImage {

namespace {

// The layer's byte t of grid position (c, r), 0 outside the layer.
uint8_t CellValue(const DetailLayerView& layer, int c, int r, int t) {
  // The drawn grid may be larger than the layer, so positions past the layer's columns or rows
  // read as 0.
  if (!layer.cells || c >= layer.layerColumns || r >= layer.layerRows) return 0;
  // For example, with layerColumns 10, position (3, 2), elementShift 1 and t 1, the index is (23
  // << 1) + 1 = 47.
  const size_t at = ((size_t(r) * layer.layerColumns + c) << layer.elementShift) + t;
  return layer.cells[at];
}

// The most frequent value of a region's counts and whether it is the only one.
uint8_t Choose(const uint32_t counts[256], bool* single) {
  std::vector<ValueCount> pairs;
  for (int v = 0; v < 256; ++v)
    if (counts[v]) pairs.push_back(ValueCount{v, counts[v]});
  *single = pairs.size() <= 1;
  if (pairs.empty()) return 0;
  std::qsort(pairs.data(), pairs.size(), sizeof(ValueCount), CompareCountThenValue);
  // Slots run from 0 to 127, so a winning value of 200 is stored as 127.
  return uint8_t(pairs[0].value > 127 ? 127 : pairs[0].value);
}

}  // namespace

// For an odd cell, row 0 is all triangle 0 and row 7 has only x 0 in triangle 0; for an even cell,
// row 0 has no triangle 0 pixels and row 7 has x 0 to 6.
bool InFirstTriangle(bool oddCell, int k, int x) { return oddCell ? x < kBlock - k : x < k; }

bool Build(const DetailLayerView& layer, int columns, int rows, const uint8_t palette[768], Image* out) {
  if (columns <= 0 || rows <= 0) return false;
  // The sides are computed in 32 unsigned bits so that columns x 8 cannot overflow an int.
  const uint32_t w = uint32_t(columns) * kBlock, h = uint32_t(rows) * kBlock;
  if (!out->allocate(w, h, kFormatColorIndex, nullptr)) return false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const bool odd = ((c + r) & 1) != 0;
      const uint8_t first = CellValue(layer, c, r, 0);
      // A vertex layer has one byte per position, so both halves of its block get the same value.
      const uint8_t second = layer.elementShift ? CellValue(layer, c, r, 1) : first;
      for (int k = 0; k < kBlock; ++k) {
        uint8_t* row = out->pixels + (size_t(r) * kBlock + k) * w + size_t(c) * kBlock;
        for (int x = 0; x < kBlock; ++x) row[x] = InFirstTriangle(odd, k, x) ? first : second;
      }
    }
  }
  // Blocks are filled in grid order first and mirrored afterwards, so grid column 0 ends up at the
  // right edge.
  MirrorRows(out->pixels, int(w), int(h));
  out->setPalette(256, palette, false);
  return true;
}

namespace {

// "Unable to read the file '<path>': <why>." for a file that did not probe
// or load.
OpResult Unreadable(const DiskFile& file) {
  std::string why;
  if (file.lastError == ImageError::OpenFailed) {
    // The reader keeps no reason for an open that failed: ask again.
    if (FILE* again = OpenRegularFile(file.path, &why)) std::fclose(again);
  }
  if (why.empty()) {
    why = ImageErrorText(file.lastError);
    // The library text is fitted into the sentence by dropping its final period and lowercasing
    // its first letter.
    if (!why.empty() && why.back() == '.') why.pop_back();
    if (!why.empty()) why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
  }
  return OpResult::Failed("Unable to read the file '" + file.path + "': " + why + ".");
}

}  // namespace

OpResult Load(DiskFile* file, int columns, int rows, bool perTriangle) {
  if (!file->probe()) {
    // A too-large image reports the file's own message instead of the unreadable text.
    return file->lastError == ImageError::TooLarge ? OpResult::Failed(file->errorText()) : Unreadable(*file);
  }
  const int w = int(file->image.width), h = int(file->image.height);
  // The size is checked on the probe alone, before any pixels are loaded.
  if (w != columns * kBlock || h != rows * kBlock) {
    char text[160];
    std::snprintf(text, sizeof text,
                  perTriangle ? "Image dimensions (%d,%d) do not match expected dimensions (%d,%d)"
                              : "Image dimensions (%d,%d) do not match mesh dimensions (%d,%d)",
                  w, h, columns * kBlock, rows * kBlock);
    return OpResult::Failed(text);
  }
  if (file->image.format != kFormatColorIndex && file->image.format != kFormatAlpha) {
    return OpResult::Failed("Image must be 8-bit paletted or greyscale.");
  }
  // The format is checked again after the load, and a load without pixels counts as unreadable.
  if (!file->loadImage() || !file->image.pixels ||
      (file->image.format != kFormatColorIndex && file->image.format != kFormatAlpha)) {
    return Unreadable(*file);
  }
  return OpResult::Done();
}

bool Apply(const uint8_t* pixels, int columns, int rows, const DetailLayerView& layer, const bool locked[128],
           bool overrideLocks) {
  bool perfect = true;
  const size_t w = size_t(columns) * kBlock;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      uint32_t counts[2][256] = {};
      const bool odd = ((c + r) & 1) != 0;
      for (int k = 0; k < kBlock; ++k) {
        const uint8_t* row = pixels + (size_t(r) * kBlock + k) * w + size_t(c) * kBlock;
        for (int x = 0; x < kBlock; ++x) {
          // In a vertex layer every pixel counts toward region 0.
          const int region = layer.elementShift && !InFirstTriangle(odd, k, x) ? 1 : 0;
          ++counts[region][row[x]];
        }
      }
      // Positions outside the layer are counted but never written.
      if (!layer.cells || c >= layer.layerColumns || r >= layer.layerRows) continue;
      const int regions = layer.elementShift ? 2 : 1;
      for (int t = 0; t < regions; ++t) {
        bool single = true;
        const uint8_t value = Choose(counts[t], &single);
        // A mixed region makes the result false even when its cell is locked and left unchanged.
        perfect = perfect && single;
        uint8_t& cell = layer.cells[((size_t(r) * layer.layerColumns + c) << layer.elementShift) + t];
        // The lock is judged by the cell's current value; a value of 128 or more is never looked
        // up, which keeps the index inside locked[128].
        if (!overrideLocks && locked && cell < 128 && locked[cell]) continue;
        cell = value;
      }
    }
  }
  return perfect;
}

}  // namespace DetailLayerImage
