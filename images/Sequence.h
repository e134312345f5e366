// An animation sequence of a collection: a grid of frames (time steps) by
// views (directions). Frames are held by value in the sequence, cells by
// value in their frame. Cells and frame shadows point at bitmaps of the
// same collection without owning them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/CollectionRecords.h"

struct Bitmap;
class Collection;

// Outcome of reading a sequence body.
enum class SequenceBodyResult : uint8_t { kOk, kTooShort, kTooManyCells, kTooManyFrames };

// 10.0 in 16.16: a cell's bitmap shown at natural size.
constexpr int32_t kNaturalCellScale = 0xA0000;

// One view of one frame: the 64-byte record plus what lives only in memory.
struct FrameCell : FrameCellRecord {
  int16_t savedBitmapIndex = 0;  // the cell's own bitmap while the high-res one is shown
  int16_t savedRegX = 0;
  int16_t savedRegY = 0;
  int32_t currentScale = kNaturalCellScale;  // 16.16
  Bitmap* bitmap = nullptr;                  // authoritative in memory

  // Zero-filled, highResBitmapIndex -1, currentScale 10.0.
  FrameCell() : FrameCellRecord{} { highResBitmapIndex = -1; }
};

// A frame's shadow: the 32-byte record plus its bitmap.
struct FrameShadow : FrameShadowRecord {
  Bitmap* bitmap = nullptr;  // authoritative in memory

  FrameShadow() : FrameShadowRecord{} {}
};

// One frame: the 46-byte record, a cell per view and its shadow.
struct SequenceFrame : FrameRecord {
  std::vector<FrameCell> cells;      // index = view
  std::vector<uint16_t> viewIndex;   // each view's position in the cell table of the file
  FrameShadow shadow;

  // Zero-filled with shadowIndex 0xFFFF.
  SequenceFrame() : FrameRecord{} { shadowIndex = 0xFFFF; }
};

// Sequence flags.
enum SequenceFlags : uint32_t {
  kSequenceMirrored = 0x1,
  kSequenceHasFrames = 0x2,
  kSequenceNoRotation = 0x4,
};

class Sequence {
 public:
  char name[64] = {};  // at most 63 characters
  SequenceHeader header;  // flags, scale, views, frames, ... as in the file
  std::vector<SequenceFrame> frameList;  // one per frame
  int32_t extents[4] = {};  // above, left, right, below (resolveMirroredViews)

  // A sequence of one view by one frame: flags 2, scale 1.0, no sounds,
  // radius 20, bottom -10, top 60.
  explicit Sequence(const char* name);

  uint16_t viewCount() const { return header.views; }
  uint16_t frameCount() const { return header.frames; }
  // Views holding their own cells: views / 2 + 1 when mirrored, else views.
  uint16_t storedViewCount() const;
  // The stored views that have cells: storedViewCount(), but none for a
  // sequence of no views (mirrored, it still answers 1 stored view).
  uint16_t cellViewCount() const { return header.views == 0 ? 0 : storedViewCount(); }
  uint32_t flags() const { return header.flags; }
  void setFlags(uint32_t flags) { header.flags = flags; }
  // The frame; frame < frameCount().
  SequenceFrame& frame(uint32_t frame) { return frameList[frame]; }
  // The cell of (frame, view); both in range.
  FrameCell& cell(uint32_t frame, uint32_t view) { return frameList[frame].cells[view]; }
  const FrameCell& cell(uint32_t frame, uint32_t view) const { return frameList[frame].cells[view]; }
  Bitmap* cellBitmap(uint32_t frame, uint32_t view) const { return frameList[frame].cells[view].bitmap; }
  // Resizes to views x frames; new cells get the defaults and the point
  // (radius, top); shrinking keeps the first cells and frames.
  void setDimensions(uint32_t views, uint32_t frames);
  void setExtents(int above, int left, int right, int below);

  // Reads a body of size bytes: the header, then per frame its record and
  // one cell index per view. Cells and shadows are the collection's tables;
  // an index outside them leaves the defaults and no bitmap. The budgets
  // (cells and frames this body may still unfold into) are decreased.
  SequenceBodyResult readBody(const uint8_t* body, size_t size, const Collection& collection,
                              const std::vector<FrameCell>& cells, const std::vector<FrameShadowRecord>& shadows,
                              uint64_t* cellBudget, uint64_t* frameBudget);
  // Appends the body (flag 0x2 set exactly when there are frames; each
  // frame's viewIndex as its cell indices); the bytes added.
  uint32_t writeBody(std::vector<uint8_t>* out);
};
