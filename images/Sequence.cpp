/*
 * Builds, resizes and converts to and from bytes an animation sequence: a header plus a
 * frames-by-views grid of cells. readBody decodes a big-endian body into the header and frames,
 * resolving each view's cell index against the collection's cell and shadow tables and attaching
 * bitmap pointers. writeBody emits the header, the frame records and each frame's viewIndex. The
 * header's views and frames counts must stay in step with frameList and each frame's cells, which
 * setDimensions maintains.
 */
#include "images/Sequence.h"

#include "core/StringUtil.h"
#include "images/Collection.h"

Sequence::Sequence(const char* sequenceName) : header{} {
  CopyStringLimited(name, sequenceName ? sequenceName : "", sizeof name);
  header.flags = kSequenceHasFrames;
  // 1.0 in 16.16; radius 20.0, bottom -10.0 and top 60.0 below use the same scale.
  header.scale = 0x10000;
  header.firstSoundTag = header.keySoundTag = header.lastSoundTag = 0xFFFFFFFFu;
  header.radius = 20 * 0x10000;
  header.bottom = -10 * 0x10000;
  header.top = 60 * 0x10000;
  // header.views and header.frames are still zero here, so every cell is built fresh with the
  // defaults.
  setDimensions(1, 1);
}

uint16_t Sequence::storedViewCount() const {
  // Example: 8 mirrored views store 8 / 2 + 1 = 5.
  return (header.flags & kSequenceMirrored) ? static_cast<uint16_t>(header.views / 2 + 1) : header.views;
}

void Sequence::setDimensions(uint32_t views, uint32_t frames) {
  const uint32_t oldViews = header.views;
  const uint32_t oldFrames = header.frames;
  frameList.resize(frames);
  // With an unchanged view count, existing frames are left whole and only new frames are set up.
  // When it changes, every kept frame is revisited so its cells get the new length.
  const uint32_t first = views == oldViews ? oldFrames : 0;
  for (uint32_t i = first; i < frames; ++i) {
    SequenceFrame& f = frameList[i];
    f.cells.resize(views);
    f.viewIndex.resize(views);
    // Only views past the old count are defaulted in a kept frame; a new frame gets all of them.
    // Example: 2 views by 3 frames to 4 by 2 drops frame 2 and defaults views 2 and 3 of frames 0
    // and 1.
    for (uint32_t k = i < oldFrames ? oldViews : 0; k < views; ++k) {
      f.viewIndex[k] = static_cast<uint16_t>(k);
      // The integer part of the 16.16 radius and top, so 20 and 60 by default.
      f.cells[k].regX = static_cast<int16_t>(header.radius / 65536);
      f.cells[k].regY = static_cast<int16_t>(header.top / 65536);
    }
  }
  header.views = static_cast<uint16_t>(views);
  header.frames = static_cast<uint16_t>(frames);
}

void Sequence::setExtents(int above, int left, int right, int below) {
  extents[0] = above;
  extents[1] = left;
  extents[2] = right;
  extents[3] = below;
}

SequenceBodyResult Sequence::readBody(const uint8_t* body, size_t size, const Collection& collection,
                                      const std::vector<FrameCell>& cells,
                                      const std::vector<FrameShadowRecord>& shadows, uint64_t* cellBudget,
                                      uint64_t* frameBudget) {
  // Even an empty body must hold the full header.
  if (size < sizeof(SequenceHeader)) return SequenceBodyResult::kTooShort;
  ConvertBigEndianStructs(&header, body, 1, CollectionLayout::kSequenceHeader);
  // Each frame is its record followed by a 2-byte cell index per view.
  const uint64_t frameBytes = sizeof(FrameRecord) + 2ull * header.views;
  // Division keeps the check free of overflow from frames * frameBytes. The header has already
  // been overwritten when this or a later check fails.
  if (header.frames > (size - sizeof(SequenceHeader)) / frameBytes) return SequenceBodyResult::kTooShort;
  const uint64_t cellCount = uint64_t(header.frames) * header.views;
  // Both budgets are checked before either is reduced, so a refused body leaves them unchanged and
  // they never wrap below zero.
  if (header.frames > *frameBudget) return SequenceBodyResult::kTooManyFrames;
  if (cellCount > *cellBudget) return SequenceBodyResult::kTooManyCells;
  *frameBudget -= header.frames;
  *cellBudget -= cellCount;
  auto bitmapAt = [&collection](int16_t index) {
    return index >= 0 ? collection.bitmap(static_cast<uint32_t>(index)) : nullptr;
  };
  // Clearing first makes every frame freshly default-constructed, with nothing left from an
  // earlier read.
  frameList.clear();
  frameList.resize(header.frames);
  for (uint32_t i = 0; i < header.frames; ++i) {
    const uint8_t* fp = body + sizeof(SequenceHeader) + i * frameBytes;
    SequenceFrame& frame = frameList[i];
    // Only the FrameRecord base is converted; cells and shadow are filled below.
    ConvertBigEndianStructs(static_cast<FrameRecord*>(&frame), fp, 1, CollectionLayout::kFrame);
    frame.cells.resize(header.views);
    for (uint32_t v = 0; v < header.views; ++v) {
      const uint8_t* ip = fp + sizeof(FrameRecord) + 2 * v;
      // Big-endian 16-bit index, read as signed so 0xFFFF becomes -1 and is skipped.
      const int16_t d = static_cast<int16_t>((ip[0] << 8) | ip[1]);
      if (d < 0 || static_cast<size_t>(d) >= cells.size()) continue;
      FrameCell& c = frame.cells[v];
      c = cells[d];
      c.bitmap = bitmapAt(c.bitmapIndex);
    }
    // The same signed reading: the default 0xFFFF is -1 and attaches no shadow.
    const int16_t si = static_cast<int16_t>(frame.shadowIndex);
    if (si >= 0 && static_cast<size_t>(si) < shadows.size()) {
      // Copies only the record part; the bitmap pointer is resolved from its index next.
      static_cast<FrameShadowRecord&>(frame.shadow) = shadows[si];
      frame.shadow.bitmap = bitmapAt(frame.shadow.bitmapIndex);
    }
  }
  return SequenceBodyResult::kOk;
}

uint32_t Sequence::writeBody(std::vector<uint8_t>* out) {
  if (header.frames > 0) {
    header.flags |= kSequenceHasFrames;
  } else {
    header.flags &= ~kSequenceHasFrames;
  }
  // Remembered so the returned count covers only this body even when out already holds data.
  const size_t start = out->size();
  out->resize(start + sizeof(SequenceHeader));
  ConvertBigEndianStructs(out->data() + start, &header, 1, CollectionLayout::kSequenceHeader);
  for (const SequenceFrame& f : frameList) {
    const size_t at = out->size();
    out->resize(at + sizeof(FrameRecord));
    ConvertBigEndianStructs(out->data() + at, static_cast<const FrameRecord*>(&f), 1, CollectionLayout::kFrame);
    for (uint32_t k = 0; k < header.views; ++k) {
      // A view with no viewIndex entry is written as 0xFFFF, which readBody takes as no cell.
      const uint16_t v = k < f.viewIndex.size() ? f.viewIndex[k] : 0xFFFF;
      out->push_back(static_cast<uint8_t>(v >> 8));
      out->push_back(static_cast<uint8_t>(v));
    }
  }
  return static_cast<uint32_t>(out->size() - start);
}
