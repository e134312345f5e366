/*
 * Whole-collection clean-ups that work on a Collection in place and answer counts, plus the report
 * texts built from those counts. Each pass that deletes bitmaps walks indices from the last down
 * to the first, so the bitmaps still to visit always sit below the one just deleted.
 * MarkAllBitmapUses feeds DeleteUnusedBitmaps. MergeIdenticalBitmaps points cells and shadows at
 * the kept copy before deleting the duplicate. The Report functions only format numbers and do no
 * work on the collection.
 */
#include "collectiondata/CollectionOptimize.h"

#include <set>

#include "core/StringUtil.h"
#include "images/Collection.h"

namespace {

// Compares size, flags and data with ==; the name and every other field play no part, so two
// bitmaps differing only in name count as the same.
bool SameBitmap(const Bitmap& a, const Bitmap& b) {
  return a.width == b.width && a.height == b.height && a.flags == b.flags && a.data == b.data;
}

}  // namespace

// Calls markUsedBitmaps first and then adds the index-only references. A cell's saved and
// high-resolution indices count only when its 0x20 flag is set, and a negative index marks
// nothing.
void MarkAllBitmapUses(Collection* collection) {
  collection->markUsedBitmaps();
  auto mark = [collection](int32_t index) {
    if (Bitmap* b = index >= 0 ? collection->bitmap(static_cast<uint32_t>(index)) : nullptr) b->used = 1;
  };
  for (uint32_t s = 0; s < collection->sequenceCount(); ++s) {
    for (SequenceFrame& frame : collection->sequence(s)->frameList) {
      for (FrameCell& cell : frame.cells) {
        if (!(cell.flags & 0x20)) continue;
        mark(cell.savedBitmapIndex);
        mark(cell.highResBitmapIndex);
      }
    }
  }
}

int DeleteUnusedBitmaps(Collection* collection) {
  // An empty collection answers 0 without running the marking pass.
  if (collection->bitmapCount() == 0) return 0;
  MarkAllBitmapUses(collection);
  int deleted = 0;
  for (uint32_t i = collection->bitmapCount(); i-- > 0;) {
    Bitmap* b = collection->bitmap(i);
    if (b->used) continue;
    collection->deleteBitmap(b);
    ++deleted;
  }
  return deleted;
}

int MergeIdenticalBitmaps(Collection* collection) {
  int merged = 0;
  // For each bitmap, from the last down, the first equal bitmap at a lower index is kept. With
  // bitmaps 0 and 2 equal, i = 2 finds k = 0, so 2's users move to 0 and 2 is deleted.
  for (uint32_t i = collection->bitmapCount(); i-- > 0;) {
    Bitmap* doomed = collection->bitmap(i);
    for (uint32_t k = 0; k < i; ++k) {
      Bitmap* kept = collection->bitmap(k);
      if (!SameBitmap(*kept, *doomed)) continue;
      // Narrowed to int16 because the cell and shadow index fields hold that width.
      const int16_t from = static_cast<int16_t>(i), to = static_cast<int16_t>(k);
      for (uint32_t s = 0; s < collection->sequenceCount(); ++s) {
        for (SequenceFrame& frame : collection->sequence(s)->frameList) {
          for (FrameCell& cell : frame.cells) {
            // Cells are matched by pointer, while the saved and high-resolution fields, matched by
            // index, are only rewritten when the 0x20 flag is set.
            if (cell.bitmap == doomed) {
              cell.bitmap = kept;
              cell.bitmapIndex = to;
            }
            // References held by index only (the other of a high-res pair).
            if (cell.flags & 0x20) {
              if (cell.savedBitmapIndex == from) cell.savedBitmapIndex = to;
              if (cell.highResBitmapIndex == from) cell.highResBitmapIndex = to;
            }
          }
          if (frame.shadow.bitmap == doomed) {
            frame.shadow.bitmap = kept;
            frame.shadow.bitmapIndex = to;
          }
        }
      }
      collection->deleteBitmap(doomed);
      ++merged;
      // The doomed bitmap is gone, so it is not compared with later k.
      break;
    }
  }
  return merged;
}

CropAllResult CropAllBitmaps(Collection* collection) {
  CropAllResult result;
  for (uint32_t i = collection->bitmapCount(); i-- > 0;) {
    Bitmap* b = collection->bitmap(i);
    // A positive answer is the number of pixels cropped away, a negative one means the bitmap was
    // entirely transparent, and zero changes nothing.
    const int removed = collection->cropBitmap(b);
    if (removed > 0) {
      ++result.cropped;
      result.pixels += removed;
    } else if (removed < 0) {
      // The area is read before the delete, and the bitmap counts both as cropped and as removed.
      result.pixels += b->width * b->height;
      collection->deleteBitmap(b);
      ++result.cropped;
      ++result.removed;
    }
  }
  return result;
}

int AutoRenameBitmaps(Collection* collection) {
  // A bitmap shown by several cells is named only once, after the first cell met in sequence,
  // frame and view order; the answer is the count of distinct bitmaps named.
  std::set<const Bitmap*> named;
  for (uint32_t s = 0; s < collection->sequenceCount(); ++s) {
    Sequence* sequence = collection->sequence(s);
    const uint32_t frames = sequence->frameCount();
    const uint32_t views = sequence->storedViewCount();
    // Bounded both by the counts the sequence reports and by the cells actually stored.
    for (uint32_t i = 0; i < frames && i < sequence->frameList.size(); ++i) {
      for (uint32_t j = 0; j < views && j < sequence->frameList[i].cells.size(); ++j) {
        Bitmap* b = sequence->cellBitmap(i, j);
        if (b == nullptr || !named.insert(b).second) continue;
        std::string name;
        // For sequence "walk", frame 3 of view 5 gives "walk 03~05", frame 3 of a one-view
        // sequence gives "walk 03", and a lone cell takes the bare name; %.2d pads to at least two
        // digits.
        if (views == 1 && frames == 1) name = sequence->name;
        else if (views == 1) name = FormatString("%s %.2d", sequence->name, static_cast<int>(i));
        else if (frames == 1) name = FormatString("%s %.2d", sequence->name, static_cast<int>(j));
        else name = FormatString("%s %.2d~%.2d", sequence->name, static_cast<int>(i), static_cast<int>(j));
        // The copy is limited to the size of the bitmap's name field.
        CopyStringLimited(b->name, name.c_str(), sizeof b->name);
      }
    }
  }
  return static_cast<int>(named.size());
}

// Sums texel counts and turns them into megabytes. A 100 x 60 bitmap adds 6000 exact texels, which
// is 6000 x 2 / 1048576 ≈ 0.0114 MB at 16 bits.
RuntimeSize ComputeRuntimeSize(const Collection& collection) {
  uint32_t exact = 0, padded = 0;  // the sums wrap at 32 bits like the texel counts they estimate
  for (uint32_t i = 0; i < collection.bitmapCount(); ++i) {
    const Bitmap* b = collection.bitmap(i);
    const uint32_t w = static_cast<uint32_t>(b->width), h = static_cast<uint32_t>(b->height);
    exact += w * h;
    padded += NextPowerOfTwo(w) * NextPowerOfTwo(h);
  }
  // Two bytes per texel for 16-bit and four for 32-bit, over 1048576 bytes to the megabyte.
  const double mb = 1.0 / 1048576.0;
  RuntimeSize size;
  size.po2x16 = padded * 2.0 * mb;
  size.npo2x16 = exact * 2.0 * mb;
  size.po2x32 = padded * 4.0 * mb;
  size.npo2x32 = exact * 4.0 * mb;
  return size;
}

// Gives "1 bitmap was" but "0 bitmaps were" and "3 bitmaps were".
const char* WasOrWere(int count) { return count == 1 ? " was" : "s were"; }

std::string DeleteUnusedReport(int deleted) {
  return FormatString("%d unused bitmap%s removed.", deleted, WasOrWere(deleted));
}

std::string MergeReport(int merged) {
  return FormatString("%d bitmap%s deleted after merging.", merged, WasOrWere(merged));
}

std::string CropAllReport(const CropAllResult& r) {
  std::string text = FormatString("%d bitmap%s cropped (%d pixels removed).", r.cropped, WasOrWere(r.cropped), r.pixels);
  if (r.removed > 0) {
    text += FormatString("\n Additionally, %d bitmap%s removed due to being completely transparent.", r.removed,
                         WasOrWere(r.removed));
  }
  // The finished text is cut to at most 255 characters.
  if (text.size() > 255) text.resize(255);
  return text;
}

std::string RuntimeSizeReport(const RuntimeSize& s) {
  // Each size is printed with two decimals.
  return FormatString(
      "Approximate texture cache consumption, by format:\n16 bit po2 => %.2lf MB\n16 bit npo2 => %.2lf MB\n"
      "32 bit po2 => %.2lf MB\n32 bit npo2 => %.2lf MB\n",
      s.po2x16, s.npo2x16, s.po2x32, s.npo2x32);
}
