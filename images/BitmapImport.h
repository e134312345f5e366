// Moving pixels between a collection and image files: bitmaps from 8-bit
// paletted images (their palette merged into the colour table), alpha from
// 8-bit grey images, and bitmaps or their alpha written out. Colour-table
// entries 0 and 1 are transparent in every imported image; index 0 also
// asks for run-length rows (flag 0x04).
//
// Every failure is reported at once in an error box naming the file and
// leaves the collection unchanged; a cancelled palette merge reports nothing.
#pragma once

#include <cstdint>

#include "images/ColorTable.h"

class Collection;
class DiskFile;
class DiskFileArray;
struct Bitmap;

// Merges palette (count entries) into table (tableCount entries; both are
// padded to 256 with their entry 0). Only the palette's own paletteCount
// entries are looked for in the table: the padding is no colour of the image. An unset table of a collection without
// bitmaps becomes the palette. Colours missing from the table go into its
// duplicated slots from 2 on, lowest first (an opaque colour, palette entry
// 2 on, found only at the transparent entries 0 or 1 counts as missing);
// when they do not fit, "Overwrite Palette?" asks: "Cancel" gives 0 (table unchanged), "Replace" copies the palette and
// gives 1. Otherwise 1 when the table is unchanged, 2 when it changed.
int MergePalette(uint32_t bitmapCount, ColorTable* table, uint32_t tableCount, ColorTable* palette,
                 uint32_t paletteCount);

// Where pixel index i of an image with palette should point in table: i
// itself when the entries agree; otherwise the first entry from 2 on with
// the same colour (the first one at all when only 0 or 1 has it, 0 when
// none does). Indices 0 and 1 keep their transparent role.
void BuildPaletteRemap(const ColorTable& table, const ColorTable& palette, uint8_t map[256]);

// A bitmap from a loaded 8-bit paletted image (kFormatColorIndex or
// kFormatIndexAlpha with a palette), named after the file, appended or
// put in replace's place. Null when the image does not qualify, the merge
// was cancelled or the bitmap could not be made.
Bitmap* AddBitmapFromImageFile(Collection* collection, DiskFile* file, Bitmap* replace);

// The alpha of a format-2 bitmap from a loaded grey image of its size; 1 on
// success, else an error box and 0.
int ApplyAlphaMask(Collection* collection, Bitmap* bitmap, DiskFile* file);
// Writes a format-2 bitmap's indices as an 8-bit paletted image in the
// file's format (a grey bitmap gets a grey ramp, others the colour table);
// DiskFile::save's result, 0 for other formats.
int ExportBitmapImage(Collection* collection, const Bitmap* bitmap, DiskFile* file);
// Writes a format-2 bitmap's alpha as an 8-bit grey image; save's result.
int ExportBitmapAlpha(const Bitmap* bitmap, DiskFile* file);

// The preference shared by the import and export dialogs of bitmap lists:
// 0 pairs files with bitmaps by order (names exports by numbering), 1 by name.
constexpr const char* kBitmapImportMappingModeKey = "BitmapImportMappingMode";

// Multi-select open dialog of image files (no initial name, no options);
// false when cancelled. The files are probed when they are loaded, so that
// a broken one is reported by its name.
bool ChooseImageFiles(const char* title, DiskFileArray* out);
// As ChooseImageFiles with the group "Replace:" ("By Order" 0, "By Name" 1)
// preselected from the preference (else *mode); on success *mode is the
// choice, also stored in the preference.
bool ChooseBitmapImportFiles(const char* title, DiskFileArray* out, int* mode);
