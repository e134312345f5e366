// Bitmaps from paletted images, alpha from grey images, and both written out.
#include "images/BitmapImport.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "images/Bitmap.h"
#include "images/Collection.h"
#include "images/DiskFile.h"
#include "images/Image.h"

namespace {

bool SameColor(const RgbColor& a, const RgbColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A short table is filled from count onward with its entry 0, so the unused slots repeat a colour
// and the free-slot search below treats them as duplicates.
void PadWithFirst(ColorTable* table, uint32_t count) {
  for (uint32_t i = count; i < ColorTable::kEntries; ++i) table->entries[i] = table->entries[0];
}

}  // namespace

int MergePalette(uint32_t bitmapCount, ColorTable* table, uint32_t tableCount, ColorTable* palette,
                 uint32_t paletteCount, const ReplaceTableQuestion& askReplace) {
  if (tableCount < ColorTable::kEntries) PadWithFirst(table, tableCount);
  if (paletteCount < ColorTable::kEntries) PadWithFirst(palette, paletteCount);

  // A table whose every entry equals entry 0 counts as unset. It is taken over wholesale only when
  // no bitmap indexes it yet.
  if (bitmapCount == 0) {
    bool unset = true;
    for (uint32_t i = 1; i < ColorTable::kEntries && unset; ++i)
      unset = SameColor(table->entries[i], table->entries[0]);
    if (unset) *table = *palette;
  }

  ColorTable work = *table;
  // A slot whose colour an earlier slot already holds is free. Entries 0
  // and 1 are transparent wherever they are used, so they are never handed
  // out, and an opaque colour (palette entry 2 on) counts as present only
  // when an entry from 2 on holds it.
  std::vector<uint32_t> freeSlots;
  // A slot from 2 on is free when any lower slot, 0 and 1 included, holds its colour. Example:
  // entries black, white, red, black leave slot 3 free. The list is built once, before anything is
  // written.
  for (uint32_t j = 2; j < ColorTable::kEntries; ++j) {
    for (uint32_t k = 0; k < j; ++k) {
      if (SameColor(work.entries[k], work.entries[j])) {
        freeSlots.push_back(j);
        break;
      }
    }
  }
  size_t nextFree = 0;
  // Only the image's own entries are looked for, clamped to the table size; the padding added
  // above is never searched.
  const uint32_t ownEntries = paletteCount < ColorTable::kEntries ? paletteCount : ColorTable::kEntries;
  for (uint32_t i = 0; i < ownEntries; ++i) {
    const RgbColor& c = palette->entries[i];
    bool present = false;
    // Palette entries 0 and 1 may match anywhere. From entry 2 on, only table entries from 2 on
    // count, so an opaque colour held only at 0 or 1 is added.
    for (uint32_t k = i < 2 ? 0 : 2; k < ColorTable::kEntries && !present; ++k) present = SameColor(work.entries[k], c);
    if (present) continue;
    if (nextFree < freeSlots.size()) {
      work.entries[freeSlots[nextFree++]] = c;
      continue;
    }
    // The first colour that fits nowhere asks. Yes puts the whole padded palette in place of the
    // table and returns at once.
    if (!askReplace()) return 0;
    *table = *palette;
    return 1;
  }
  // work still equals the table when every colour was already present, which gives 1; otherwise
  // the merged table is stored and 2 is returned.
  if (std::memcmp(work.bytes(), table->bytes(), ColorTable::kBytes) == 0) return 1;
  *table = work;
  return 2;
}

// Example: palette entry 5 is red and table entry 5 blue. If table entry 9 is red, map[5] is 9. If
// red sits only at table entry 1, map[5] is 1. If no entry is red, map[5] is 0 and that pixel
// becomes transparent.
void BuildPaletteRemap(const ColorTable& table, const ColorTable& palette, uint8_t map[256]) {
  map[0] = 0;
  map[1] = 1;
  for (uint32_t i = 2; i < ColorTable::kEntries; ++i) {
    const RgbColor& c = palette.entries[i];
    if (SameColor(table.entries[i], c)) {
      map[i] = static_cast<uint8_t>(i);
      continue;
    }
    int found = -1;
    for (uint32_t k = 2; k < ColorTable::kEntries && found < 0; ++k) {
      if (SameColor(table.entries[k], c)) found = static_cast<int>(k);
    }
    for (uint32_t k = 0; k < 2 && found < 0; ++k) {
      if (SameColor(table.entries[k], c)) found = static_cast<int>(k);
    }
    map[i] = static_cast<uint8_t>(found < 0 ? 0 : found);
  }
}

Bitmap* AddBitmapFromImageFile(Collection* collection, DiskFile* file, Bitmap* replace,
                               const ReplaceTableQuestion& askReplace) {
  Image& image = file->image;
  // Only 8-bit indexed images with both a palette and pixels qualify, and each side must fit the
  // 16-bit size fields.
  if (image.palette == nullptr || image.pixels == nullptr) return nullptr;
  if (image.format != kFormatColorIndex && image.format != kFormatIndexAlpha) return nullptr;
  if (image.width < 1 || image.width > 32767 || image.height < 1 || image.height > 32767) return nullptr;

  ColorTable table;
  uint32_t tableCount = 0;
  collection->copyColorTable(&table, &tableCount);
  ColorTable palette = *image.palette;
  // The merge pads palette in place, but palette is a local copy, so the loaded image is left as
  // it was.
  const int merged = MergePalette(collection->bitmapCount(), &table, tableCount, &palette, image.paletteCount, askReplace);
  if (merged == 0) return nullptr;

  // Index 0 and 1 are transparent; the rest point at the merged table (the
  // image may hold the table's colours at other indices even when nothing
  // had to be added).
  uint8_t map[256];
  BuildPaletteRemap(table, palette, map);
  // Index-alpha images hold alpha then index for each pixel, so the index sits at offset 1.
  // Colour-index images hold the index alone.
  const uint32_t step = image.format == kFormatIndexAlpha ? 2 : 1;
  const uint32_t indexOffset = step - 1;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> pairs(count * 2);
  uint16_t flags = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t index = image.pixels[i * step + indexOffset];
    // Indices 0 and 1 both become the fully transparent pair (0, 0). Any index 0 in the image
    // makes the whole bitmap use RLE rows.
    if (index <= 1) {
      if (index == 0) flags |= kBitmapRle;
      pairs[i * 2] = 0;
      pairs[i * 2 + 1] = 0;
    } else {
      // Colour-index pixels are fully opaque; index-alpha pixels keep their own alpha.
      pairs[i * 2] = step == 2 ? image.pixels[i * 2] : 255;
      pairs[i * 2 + 1] = map[index];
    }
  }
  const std::string name = GetFileName(file->path.c_str(), true);
  Bitmap* made = collection->addBitmap(name.c_str(), flags, pairs.data(), static_cast<int>(image.width),
                                       static_cast<int>(image.height), kIndexAlphaFormat, replace);
  if (made == nullptr) return nullptr;
  // The merged table is stored only after the bitmap was made, so a failed add leaves the colour
  // table as it was.
  collection->setColorTable(table.bytes(), ColorTable::kEntries);
  return made;
}

OpResult ApplyAlphaMask(Collection* /*collection*/, Bitmap* bitmap, DiskFile* file) {
  const Image& image = file->image;
  const std::string fileName = GetFileName(file->path.c_str(), false);
  // The size is checked first so that a mismatch gets its own message with both sizes. The decode
  // below serves only as a check that the bitmap's data are sound.
  const bool sameSize = image.width == static_cast<uint32_t>(bitmap->width) &&
                        image.height == static_cast<uint32_t>(bitmap->height);
  if (!sameSize) {
    return OpResult::Failed(FormatString(
        "'%s': The alpha mask must have the same dimensions as the bitmap ('%s'). Found: %d x %d. Expected: %d x %d.",
        fileName.c_str(), bitmap->name, static_cast<int>(image.width), static_cast<int>(image.height),
        bitmap->width, bitmap->height));
  }
  std::vector<uint8_t> pairs;
  if (bitmap->bitmapFormat != kIndexAlphaFormat || image.format != kFormatAlpha || image.pixels == nullptr ||
      !bitmap->decodePixels(&pairs)) {
    return OpResult::Failed(
        FormatString("'%s': The alpha mask could not be applied to the bitmap ('%s') because of a mismatched or "
                     "unexpected format.",
                     fileName.c_str(), bitmap->name));
  }
  // The grey plane's rows are image.width bytes apart.
  bitmap->setAlphaFromPlane(image.pixels, image.width);
  return OpResult::Done();
}

OpResult ExportBitmapImage(Collection* collection, const Bitmap* bitmap, DiskFile* file) {
  if (bitmap->bitmapFormat != kIndexAlphaFormat) return OpResult::Done(0);
  file->kind = kFileKindImage;
  ColorTable palette;
  // A grey bitmap is written with a ramp whose entry i is grey level i, not with the collection's
  // colours.
  if (bitmap->flags & kBitmapGrey) {
    for (uint32_t i = 0; i < ColorTable::kEntries; ++i) {
      const uint8_t v = static_cast<uint8_t>(i);
      palette.entries[i] = {v, v, v};
    }
  } else {
    palette = collection->colorTable();
  }
  Image image;
  // A bitmap that cannot be converted is reported like another format: done with 0, and nothing is
  // saved.
  if (!bitmap->toImage(&image, kFormatColorIndex, &palette)) return OpResult::Done(0);
  file->image = std::move(image);
  return file->save();
}

OpResult ExportBitmapAlpha(const Bitmap* bitmap, DiskFile* file) {
  file->kind = kFileKindImage;
  Image image;
  // No palette is attached; toImage refuses bitmaps that are not format 2, so those give done with
  // 0 here as well.
  if (!bitmap->toImage(&image, kFormatAlpha, nullptr)) return OpResult::Done(0);
  file->image = std::move(image);
  return file->save();
}
