// Chunk parsers shared by the two LightWave readers. Each reads one chunk's
// bytes through a reader bounded to it; false when a field runs past it.
#pragma once

#include "models/LwoByteReader.h"
#include "models/LwoModel.h"

namespace lwo_detail {
bool ReadLwoSurface(LwoByteReader& r, LwoModel& model);
bool ReadLwoClip(LwoByteReader& r, LwoModel& model);
bool ReadLwoEnvelope(LwoByteReader& r, LwoModel& model);
// A sub-chunk header (u4 id, u2 size rounded up to even) and its bounded
// reader; false when the header or the body does not fit.
bool NextLwoSubChunk(LwoByteReader& r, uint32_t* id, LwoByteReader* body);

// PNTS: appends the chunk's points (three f4 each) to the layer and sets its
// point offset to where they start; a partial point at the end is skipped.
bool ReadLwoPoints(LwoByteReader& r, LwoLayer& layer);
}  // namespace lwo_detail
