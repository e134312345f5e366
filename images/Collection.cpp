/*
 * Keeps three owned lists (bitmaps, hue changes and sequences) and keeps every sequence's frame
 * cells and shadows consistent with the bitmap list. Cells name a bitmap by pointer and by several
 * index fields. Deleting, replacing or moving a bitmap walks every sequence, frame and cell to
 * clear or redirect pointers and to remap the saved and high-res indices. Cells with flag 0x20
 * hold two sides (saved and high-res). The shared flag highResShown_ decides which side the shown
 * fields hold, and ownBitmapOf and shiftCellsShowing read it. The hue-change code widens the 8-bit
 * colour table to 16-bit channels, tests each entry against each hue range and recolours it in
 * HSV.
 */
#include "images/Collection.h"

#include <algorithm>
#include <cstring>

#include "core/StringUtil.h"
#include "images/ColorSpace.h"

namespace {

// Bounds-checked lookup: any index at or past the size yields null, so callers can pass untrusted
// positions.
template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, uint32_t index) {
  return index < list.size() ? list[index].get() : nullptr;
}

// Linear scan by pointer identity, so its cost grows with the list length.
template <class T>
int32_t IndexOf(const std::vector<std::unique_ptr<T>>& list, const T* element) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == element) return static_cast<int32_t>(i);
  }
  return -1;
}

// Moves element to newIndex (counted before removal); the final index, or
// -1 when it is already there, absent, or newIndex lies beyond the list.
template <class T>
int32_t MoveInList(std::vector<std::unique_ptr<T>>& list, const T* element, uint32_t newIndex, int32_t* from) {
  const int32_t p = IndexOf(list, element);
  *from = p;
  // *from is set before this check, so callers see the old position even when nothing moves.
  if (p < 0 || newIndex > list.size() || static_cast<uint32_t>(p) == newIndex) return -1;
  std::unique_ptr<T> taken = std::move(list[p]);
  list.erase(list.begin() + p);
  // Example: moving A in [A,B,C,D] to 3 erases it ([B,C,D]), lowers newIndex to 2 and inserts it
  // there, giving [B,C,A,D]; newIndex equal to the size moves the element to the end.
  if (static_cast<uint32_t>(p) < newIndex) --newIndex;
  list.insert(list.begin() + newIndex, std::move(taken));
  return static_cast<int32_t>(newIndex);
}

template <class T>
void DeleteFromList(std::vector<std::unique_ptr<T>>& list, const T* element) {
  const int32_t p = IndexOf(list, element);
  if (p >= 0) list.erase(list.begin() + p);
}

// The hue, saturation and value of a Color16 at 16-bit precision, from
// single-precision channels.
void Hsv16(const Color16& c, uint32_t* hue, uint32_t* sat, uint32_t* val) {
  double h, s, v;
  // Hue is scaled by 65536 and the others by 65535, so callers mask or truncate the hue to 16
  // bits.
  RgbToHsv(static_cast<float>(c.red / 65535.0f), static_cast<float>(c.green / 65535.0f),
           static_cast<float>(c.blue / 65535.0f), &h, &s, &v);
  *hue = static_cast<uint32_t>(h * 65536);
  *sat = static_cast<uint32_t>(s * 65535);
  *val = static_cast<uint32_t>(v * 65535);
}

Color16 ToColor16(const RgbColor& c) {
  // The 8-bit channel goes into the high byte: 0xFF becomes 0xFF00, not 0xFFFF; flags are 0.
  return {static_cast<uint16_t>(c.red << 8), static_cast<uint16_t>(c.green << 8),
          static_cast<uint16_t>(c.blue << 8), 0};
}

// True when the colour falls in the hue change's range and is saturated
// enough.
bool Affects(const HueChange& h, const Color16& colour) {
  uint32_t hue, sat, val;
  Hsv16(colour, &hue, &sat, &val);
  // Folds a hue of 65536 onto 0.
  hue &= 0xFFFF;
  // Saturation equal to minSaturation does not qualify.
  if (!(sat > h.minSaturation)) return false;
  // Half-open range; startHue == endHue matches nothing.
  if (h.startHue <= h.endHue) return hue >= h.startHue && hue < h.endHue;
  // Wrapped range: with start 0xF000 and end 0x1000, hues 0xF800 and 0x0800 match but 0x8000 does
  // not.
  return hue >= h.startHue || hue < h.endHue;
}

}  // namespace

// Packs hue, saturation and value into the red, green and blue fields and keeps flags.
Color16 Color16::toHsv() const {
  uint32_t hue, sat, val;
  Hsv16(*this, &hue, &sat, &val);
  return {static_cast<uint16_t>(hue), static_cast<uint16_t>(sat), static_cast<uint16_t>(val), flags};
}

uint32_t NearestPaletteIndex(const ColorTable& table, uint32_t first, uint32_t last, uint32_t colour) {
  // Clamping keeps every index inside the 256-entry table.
  if (last > 255) last = 255;
  uint32_t best = first;
  uint64_t bestDistance = UINT64_MAX;
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (uint32_t i = first; i <= last; ++i) {
    const RgbColor& e = table.entries[i];
    const int dr = e.red - r, dg = e.green - g, db = e.blue - b;
    // At most 3 x 255 x 255 = 195075, so the int products cannot overflow.
    const uint64_t d = static_cast<uint64_t>(dr * dr + dg * dg + db * db);
    if (d == 0) return i;
    // A strict comparison keeps the first of equal distances.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void MakeColorTableRecord(const ColorTable& table, ColorTableRecord* out) {
  // Zeroes flags and any padding before the count and entries are filled.
  std::memset(out, 0, sizeof *out);
  out->count = 256;
  for (uint32_t i = 0; i < 256; ++i) out->entries[i] = ToColor16(table.entries[i]);
}

Collection::Collection() = default;
Collection::~Collection() = default;

Bitmap* Collection::bitmap(uint32_t index) const { return At(bitmaps_, index); }
HueChange* Collection::hueChange(uint32_t index) const { return At(hueChanges_, index); }
Sequence* Collection::sequence(uint32_t index) const { return At(sequences_, index); }
int32_t Collection::indexOfBitmap(const Bitmap* b) const { return IndexOf(bitmaps_, b); }
int32_t Collection::indexOfHueChange(const HueChange* h) const { return IndexOf(hueChanges_, h); }
int32_t Collection::indexOfSequence(const Sequence* s) const { return IndexOf(sequences_, s); }

void Collection::copyColorTable(ColorTable* out, uint32_t* count) const {
  *out = colorTable_;
  *count = 256;
}

void Collection::setColorTable(const uint8_t* rgb, uint32_t count) {
  // rgb is read as packed 3-byte triples; count 0 leaves an all-black table and reads nothing.
  count = std::min<uint32_t>(count, 256);
  std::memset(&colorTable_, 0, sizeof colorTable_);
  if (count) std::memcpy(colorTable_.bytes(), rgb, count * 3);
}

template <class Map>
void Collection::remapStoredIndices(Map map) {
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        c.savedBitmapIndex = static_cast<int16_t>(map(c.savedBitmapIndex));
        // High-res indices are remapped only for cells that have a high-res side.
        if (c.flags & 0x20) c.highResBitmapIndex = static_cast<int16_t>(map(c.highResBitmapIndex));
      }
    }
  }
}

Bitmap* Collection::addBitmap(const char* bitmapName, uint16_t bitmapFlags, const uint8_t* pixels, int width,
                              int height, uint16_t bitmapFormat, Bitmap* replace) {
  // Sizes are 16-bit in the bitmap and in the body.
  if (width < 1 || width > 32767 || height < 1 || height > 32767) return nullptr;
  if (bitmapFormat != kIndexAlphaFormat && bitmapFormat != kShadedFormat) return nullptr;
  const int32_t at = replace ? indexOfBitmap(replace) : -1;
  // An unknown replace is refused before anything is allocated, so nothing changes.
  if (replace && at < 0) return nullptr;
  auto made = std::make_unique<Bitmap>();
  made->flags = bitmapFlags;
  CopyStringLimited(made->name, bitmapName ? bitmapName : "", sizeof made->name);
  made->encode(pixels, width, height, bitmapFormat);
  Bitmap* result = made.get();
  if (!replace) {
    bitmaps_.push_back(std::move(made));
    return result;
  }
  // Redirects pointers while the old bitmap is still alive. The new bitmap takes the same
  // position, so index fields stay valid.
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        if (c.bitmap == replace) c.bitmap = result;
      }
      if (f.shadow.bitmap == replace) f.shadow.bitmap = result;
    }
  }
  // Resetting the owning pointer destroys the old bitmap; no cell or shadow points at it now.
  bitmaps_[at] = std::move(made);  // frees the old bitmap
  return result;
}

void Collection::deleteBitmap(Bitmap* b) {
  const int32_t p = indexOfBitmap(b);
  if (p < 0) return;
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        // Pointers are cleared first, so no cell or shadow is left pointing at the freed bitmap.
        if (c.bitmap == b) c.bitmap = nullptr;
      }
      if (f.shadow.bitmap == b) f.shadow.bitmap = nullptr;
    }
  }
  // Keep the saved and high-res positions pointing at the same bitmaps.
  remapStoredIndices([p](int32_t i) { return i == p ? -1 : (i > p ? i - 1 : i); });
  // The remap above, with p = 2: stored index 2 becomes -1, 5 becomes 4, and 1 and -1 stay.
  bitmaps_.erase(bitmaps_.begin() + p);
}

int32_t Collection::moveBitmap(Bitmap* b, uint32_t newIndex) {
  int32_t p;
  const int32_t n = MoveInList(bitmaps_, b, newIndex, &p);
  if (n < 0) return -1;
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        // Cells and shadows showing the moved bitmap get its final index through the pointer
        // comparison.
        if (c.bitmap == b) c.bitmapIndex = static_cast<int16_t>(n);
      }
      if (f.shadow.bitmap == b) f.shadow.bitmapIndex = static_cast<int16_t>(n);
    }
  }
  // Example: p = 1, n = 3 (newIndex 4 in five bitmaps): 1 becomes 3, 2 becomes 1, 3 becomes 2, 4
  // stays; -1 never matches a branch.
  remapStoredIndices([p, n](int32_t i) {
    if (i == p) return n;
    if (p < n && i > p && i <= n) return i - 1;
    if (p > n && i >= n && i < p) return i + 1;
    return i;
  });
  return n;
}

HueChange* Collection::addHueChange(const char* hueName) {
  auto h = std::make_unique<HueChange>();
  // Zeroing leaves mode 0, so hueChangedColorTable skips a new hue change until its mode is set.
  std::memset(h.get(), 0, sizeof(HueChange));
  CopyStringLimited(h->name, hueName ? hueName : "", sizeof h->name);
  h->startHue = 0x5556;
  h->endHue = 0xAAAB;
  h->medianHue = 0x8001;
  hueChanges_.push_back(std::move(h));
  return hueChanges_.back().get();
}

void Collection::deleteHueChange(HueChange* h) { DeleteFromList(hueChanges_, h); }

int32_t Collection::moveHueChange(HueChange* h, uint32_t newIndex) {
  int32_t p;
  return MoveInList(hueChanges_, h, newIndex, &p);
}

Sequence* Collection::addSequence(const char* sequenceName) {
  sequences_.push_back(std::make_unique<Sequence>(sequenceName));
  return sequences_.back().get();
}

void Collection::deleteSequence(Sequence* s) { DeleteFromList(sequences_, s); }

int32_t Collection::moveSequence(Sequence* s, uint32_t newIndex) {
  int32_t p;
  return MoveInList(sequences_, s, newIndex, &p);
}

void Collection::markUsedBitmaps() {
  // Every flag is reset first, so bitmaps no longer shown end at 0.
  for (auto& b : bitmaps_) b->used = 0;
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        if (c.bitmap) c.bitmap->used = 1;
      }
      if (f.shadow.bitmap) f.shadow.bitmap->used = 1;
    }
  }
}

void Collection::useHighResFrames(bool on) {
  // Already showing that side: the cells hold it, with any edits.
  if (on == highResShown_) return;
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        // Cells without flag 0x20 keep their shown fields untouched.
        if (!(c.flags & 0x20)) continue;
        // The side being hidden keeps what the cell shows now, so that
        // edits made while it was shown are not undone by the switch.
        storeShownValues(&c, highResShown_);
        if (on) {
          c.bitmapIndex = c.highResBitmapIndex;
          c.regX = c.highResRegX;
          c.regY = c.highResRegY;
          c.currentScale = c.highResScale;
        } else {
          c.bitmapIndex = c.savedBitmapIndex;
          c.regX = c.savedRegX;
          c.regY = c.savedRegY;
          // The saved side has no stored scale, so switching off always restores
          // kNaturalCellScale.
          c.currentScale = kNaturalCellScale;
        }
        // The pointer is re-resolved from the index; an index at or past the count gives null.
        c.bitmap = c.bitmapIndex >= 0 ? bitmap(static_cast<uint32_t>(c.bitmapIndex)) : nullptr;
      }
    }
  }
  // Flipped only after every cell is switched, since storeShownValues above relies on the old
  // value.
  highResShown_ = on;
}

void Collection::storeShownValues(FrameCell* cell, bool intoHighRes) const {
  // The index comes from the pointer, not from bitmapIndex, so redirections made by addBitmap are
  // captured.
  const int16_t index = static_cast<int16_t>(cell->bitmap ? indexOfBitmap(cell->bitmap) : -1);
  if (intoHighRes) {
    cell->highResBitmapIndex = index;
    cell->highResRegX = cell->regX;
    cell->highResRegY = cell->regY;
  } else {
    cell->savedBitmapIndex = index;
    cell->savedRegX = cell->regX;
    cell->savedRegY = cell->regY;
  }
}

Bitmap* Collection::ownBitmapOf(const FrameCell& cell) const {
  // While high-res is shown, cell.bitmap is the high-res bitmap, so the cell's own one is found
  // through savedBitmapIndex.
  if (highResShown_ && (cell.flags & 0x20)) {
    return cell.savedBitmapIndex >= 0 ? bitmap(static_cast<uint32_t>(cell.savedBitmapIndex)) : nullptr;
  }
  return cell.bitmap;
}

void Collection::shiftCellsShowing(const Bitmap* b, int top, int rightCut, int bottomCut, int left) {
  // The side of a high-resolution pair that is hidden names its bitmap by
  // index only; its point moves with that bitmap's pixels just as the shown
  // side's does. The key point belongs to the side shown.
  const int32_t index = indexOfBitmap(b);
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      for (FrameCell& c : f.cells) {
        // Flag 0x1 selects the right cut instead of the left for x, and flag 0x2 the bottom cut
        // instead of the top for y. Example: cutting 3 left columns moves regX 10 to 7 on an
        // unflagged cell.
        const int dx = (c.flags & 0x1) ? rightCut : left;
        const int dy = (c.flags & 0x2) ? bottomCut : top;
        if (c.bitmap == b) {
          c.regX = static_cast<int16_t>(c.regX - dx);
          c.keyX = static_cast<int16_t>(c.keyX - dx);
          c.regY = static_cast<int16_t>(c.regY - dy);
          c.keyY = static_cast<int16_t>(c.keyY - dy);
        }
        // The hidden side is matched by index, so a bitmap absent from the list moves only the
        // shown points.
        if (!(c.flags & 0x20) || index < 0) continue;
        // The hidden side is the saved one while high-res is shown and the high-res one otherwise;
        // hidden sides have no key point.
        if (highResShown_ && c.savedBitmapIndex == index) {
          c.savedRegX = static_cast<int16_t>(c.savedRegX - dx);
          c.savedRegY = static_cast<int16_t>(c.savedRegY - dy);
        } else if (!highResShown_ && c.highResBitmapIndex == index) {
          c.highResRegX = static_cast<int16_t>(c.highResRegX - dx);
          c.highResRegY = static_cast<int16_t>(c.highResRegY - dy);
        }
      }
    }
  }
}

void Collection::resolveMirroredViews() {
  for (auto& s : sequences_) {
    const uint32_t n = s->header.views;
    // Fewer than 3 views are all stored; otherwise views 0..n/2 are stored. Example: n = 8 stores
    // 0..4 and derives 5, 6 and 7 from 3, 2 and 1.
    const uint32_t stored = n < 3 ? n : n / 2 + 1;
    const bool mirrored = (s->header.flags & kSequenceMirrored) != 0;
    if (mirrored) s->header.flags &= ~kSequenceNoRotation;
    int above = 0, left = 0, right = 0, below = 0;
    for (SequenceFrame& f : s->frameList) {
      // Bounded by the cell count too, so frames with fewer cells than views are not overrun.
      for (uint32_t k = 0; k < n && k < f.cells.size(); ++k) {
        FrameCell& c = f.cells[k];
        const bool derived = mirrored && k >= stored;
        if (derived) {
          // Copies the whole stored cell and toggles flag 0x1 on the copy.
          c = f.cells[n - k];
          c.flags ^= 0x1;
        }
        // A cell whose index names no bitmap is not measured.
        const Bitmap* b = c.bitmapIndex >= 0 ? bitmap(static_cast<uint32_t>(c.bitmapIndex)) : nullptr;
        if (c.bitmapIndex == -1 || !b) continue;
        // Mirrors the point across the bitmap: width 40 turns regX 12 into 28.
        if (derived) c.regX = static_cast<int16_t>(b->width - c.regX);
        // Extents are maxima over every frame and view, starting at 0, so a sequence with no
        // measurable cell gets all zeros.
        above = std::max(above, static_cast<int>(c.regY));
        left = std::max(left, static_cast<int>(c.regX));
        right = std::max(right, b->width - c.regX);
        below = std::max(below, b->height - c.regY);
      }
    }
    s->setExtents(above, left, right, below);
  }
}

void Collection::buildHueChangeRecords(std::vector<HueChange>* out) const {
  out->resize(hueChanges_.size());
  Color16 colours[256];
  for (uint32_t j = 0; j < 256; ++j) colours[j] = ToColor16(colorTable_.entries[j]);
  for (size_t i = 0; i < hueChanges_.size(); ++i) {
    HueChange& r = (*out)[i];
    // Masks are recomputed from the original table, not from colours already changed by earlier
    // hue changes.
    r = *hueChanges_[i];
    std::memset(r.affectedMask, 0, sizeof r.affectedMask);
    for (uint32_t j = 0; j < 256; ++j) {
      // Entry j sets bit j % 8 of byte j / 8: entry 10 sets bit 2 of byte 1.
      if (Affects(r, colours[j])) r.affectedMask[j / 8] |= static_cast<uint8_t>(1u << (j % 8));
    }
  }
}

void Collection::hueChangedColorTable(ColorTable* out, uint32_t* count) const {
  Color16 original[256];
  for (uint32_t j = 0; j < 256; ++j) original[j] = ToColor16(colorTable_.entries[j]);
  Color16 changed[256];
  std::memcpy(changed, original, sizeof changed);
  for (const auto& h : hueChanges_) {
    if (h->mode == 0) continue;
    const Color16 target = h->replacementColor.toHsv();
    for (uint32_t j = 0; j < 256; ++j) {
      // Membership is tested on the original colour, but the change below applies to changed[], so
      // successive hue changes compound.
      if (!Affects(*h, original[j])) continue;
      uint32_t hue2, sat2, val2;
      Hsv16(changed[j], &hue2, &sat2, &val2);
      // Flag bit 1 of the target reverses the offset from medianHue. Example: median 0x8001 and
      // hue 0x9000 give d = 0x0FFF; target hue 0x2000 then yields 0x2FFF.
      const int64_t d = (target.flags & 1) ? int64_t(h->medianHue) - hue2 : int64_t(hue2) - h->medianHue;
      // The double modulo keeps negative sums inside 0..65535.
      const int64_t newHue = ((target.red + d) % 65536 + 65536) % 65536;
      // Target saturation and value act as fractions of 65536: a target green of 0x8000 halves the
      // saturation.
      const uint64_t newSat = (uint64_t(sat2) * target.green) >> 16;
      const uint64_t newVal = (uint64_t(val2) * target.blue) >> 16;
      double r, g, b;
      HsvToRgb(newHue / 65536.0, newSat / 65535.0, newVal / 65535.0, &r, &g, &b);
      changed[j].red = static_cast<uint16_t>(r * 65535);
      changed[j].green = static_cast<uint16_t>(g * 65535);
      changed[j].blue = static_cast<uint16_t>(b * 65535);
    }
  }
  for (uint32_t j = 0; j < 256; ++j) {
    // Takes the high byte, the inverse of ToColor16's shift.
    out->entries[j] = {static_cast<uint8_t>(changed[j].red >> 8), static_cast<uint8_t>(changed[j].green >> 8),
                       static_cast<uint8_t>(changed[j].blue >> 8)};
  }
  *count = 256;
}
