// Whole-collection clean-ups of the "Optimize" page: deleting unused
// bitmaps, merging identical ones, cropping all, naming the bitmaps of
// sequences after their first use, and the estimate of texture memory. Each
// works on any Collection and answers counts; the report texts are built
// apart so that the page only shows them.
#pragma once

#include <cstdint>
#include <string>

class Collection;

// Marks (Bitmap::used) every bitmap that a frame cell shows or a frame
// shadow uses, and also the cells' own and high-resolution bitmaps that are
// referenced by index only while the other one is shown.
void MarkAllBitmapUses(Collection* collection);

// Deletes, from the last to the first, every bitmap that nothing uses; the
// number deleted.
int DeleteUnusedBitmaps(Collection* collection);

// Merges each bitmap into the first earlier one with the same size, flags
// and encoded bytes (cells and shadows follow it); the number deleted.
int MergeIdenticalBitmaps(Collection* collection);

struct CropAllResult {
  int cropped = 0;  // bitmaps cropped, the removed ones included
  int pixels = 0;   // pixels removed
  int removed = 0;  // entirely transparent bitmaps deleted
};
CropAllResult CropAllBitmaps(Collection* collection);

// Names the bitmaps that frame cells show after the first cell showing
// them; the number renamed.
int AutoRenameBitmaps(Collection* collection);

// Texture memory of all bitmaps in megabytes: 16-bit and 32-bit texels,
// padded to power-of-two sides (po2) and exact (npo2).
struct RuntimeSize {
  double po2x16 = 0, npo2x16 = 0, po2x32 = 0, npo2x32 = 0;
};
RuntimeSize ComputeRuntimeSize(const Collection& collection);

// ---- report texts -----------------------------------------------------------
// " was" for one, "s were" otherwise.
const char* WasOrWere(int count);
std::string DeleteUnusedReport(int deleted);
std::string MergeReport(int merged);
std::string CropAllReport(const CropAllResult& result);
std::string RuntimeSizeReport(const RuntimeSize& size);
