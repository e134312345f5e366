#include "images/Sequence.h"

#include "core/StringUtil.h"

Sequence::Sequence(const char* sequenceName) : header{} {
  CopyStringLimited(name, sequenceName ? sequenceName : "", sizeof name);
  header.flags = kSequenceHasFrames;
  header.scale = 0x10000;
  header.firstSoundTag = header.keySoundTag = header.lastSoundTag = 0xFFFFFFFFu;
  header.radius = 20 * 0x10000;
  header.bottom = -10 * 0x10000;
  header.top = 60 * 0x10000;
  setDimensions(1, 1);
}

uint16_t Sequence::storedViewCount() const {
  return (header.flags & kSequenceMirrored) ? static_cast<uint16_t>(header.views / 2 + 1) : header.views;
}

void Sequence::setDimensions(uint32_t views, uint32_t frames) {
  const uint32_t oldViews = header.views;
  const uint32_t oldFrames = header.frames;
  frameList.resize(frames);
  const uint32_t first = views == oldViews ? oldFrames : 0;
  for (uint32_t i = first; i < frames; ++i) {
    SequenceFrame& f = frameList[i];
    f.cells.resize(views);
    f.viewIndex.resize(views);
    for (uint32_t k = i < oldFrames ? oldViews : 0; k < views; ++k) {
      f.viewIndex[k] = static_cast<uint16_t>(k);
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
