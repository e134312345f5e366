// Moving pixels between a collection and image files: bitmaps from 8-bit
// paletted images (their palette merged into the colour table), alpha from
// 8-bit grey images, and bitmaps or their alpha written out. Colour-table
// entries 0 and 1 are transparent in every imported image; index 0 also
// asks for run-length rows (flag 0x04).
//
// Every failure leaves the collection unchanged and comes back as a message
// naming the file, for the calling command to show; a cancelled palette merge
// has nothing to tell.
#pragma once

#include <cstdint>
#include <functional>

#include "images/ColorTable.h"
#include "core/OpResult.h"

class Collection;
class DiskFile;
struct Bitmap;

// Asked when an image's colours do not fit the colour table: true replaces
// the table with the image's palette, false cancels the import.
using ReplaceTableQuestion = std::function<bool()>;

// Merges palette (count entries) into table (tableCount entries; both are
// padded to 256 with their entry 0). Only the palette's own paletteCount
// entries are looked for in the table: the padding is no colour of the image. An unset table of a collection without
// bitmaps becomes the palette. Colours missing from the table go into its
// duplicated slots from 2 on, lowest first (an opaque colour, palette entry
// 2 on, found only at the transparent entries 0 or 1 counts as missing);
// when they do not fit, askReplace is asked: no gives 0 (table unchanged), yes copies the palette and
// gives 1. Otherwise 1 when the table is unchanged, 2 when it changed.
int MergePalette(uint32_t bitmapCount, ColorTable* table, uint32_t tableCount, ColorTable* palette,
                 uint32_t paletteCount, const ReplaceTableQuestion& askReplace);

// Where pixel index i of an image with palette should point in table: i
// itself when the entries agree; otherwise the first entry from 2 on with
// the same colour (the first one at all when only 0 or 1 has it, 0 when
// none does). Indices 0 and 1 keep their transparent role.
void BuildPaletteRemap(const ColorTable& table, const ColorTable& palette, uint8_t map[256]);

// A bitmap from a loaded 8-bit paletted image (kFormatColorIndex or
// kFormatIndexAlpha with a palette), named after the file, appended or
// put in replace's place. Null when the image does not qualify, the merge
// was cancelled (askReplace as MergePalette's) or the bitmap could not be made.
Bitmap* AddBitmapFromImageFile(Collection* collection, DiskFile* file, Bitmap* replace,
                               const ReplaceTableQuestion& askReplace);

// The alpha of a format-2 bitmap from a loaded grey image of its size; 1 on
// success, else 0 and the message.
OpResult ApplyAlphaMask(Collection* collection, Bitmap* bitmap, DiskFile* file);
// Writes a format-2 bitmap's indices as an 8-bit paletted image in the
// file's format (a grey bitmap gets a grey ramp, others the colour table):
// done with 1 when written, done with 0 for a bitmap that has no such image
// (another format), failed with the file and the reason (DiskFile::
// saveFailure) when the file could not be written.
OpResult ExportBitmapImage(Collection* collection, const Bitmap* bitmap, DiskFile* file);
// Writes a format-2 bitmap's alpha as an 8-bit grey image, as
// ExportBitmapImage.
OpResult ExportBitmapAlpha(const Bitmap* bitmap, DiskFile* file);
