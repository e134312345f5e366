// Feeds arbitrary bytes to the settings-file ("script.txt") reader, from
// memory and through a file, and checks that both readings agree and that a
// frame list never holds more entries than the text has characters or an
// entry below the empty one.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzScratch.h"
#include "collectiondata/SequenceSettings.h"

namespace {

// Floats are compared by their bit patterns through memcmp, so a NaN read both ways still counts
// as equal, where == would fail.
bool SameSettings(const SequenceSettings& a, const SequenceSettings& b) {
  auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return a.regPoint[0] == b.regPoint[0] && a.regPoint[1] == b.regPoint[1] && same(a.radius, b.radius) &&
         same(a.bottom, b.bottom) && same(a.top, b.top) && a.alignIndividually == b.alignIndividually &&
         a.views == b.views && a.frames == b.frames && a.bitmapOrder == b.bitmapOrder && a.frameList == b.frameList &&
         a.noRotation == b.noRotation && a.ticksPerFrame == b.ticksPerFrame && a.keyFrame == b.keyFrame &&
         a.loopFrame == b.loopFrame && a.firstSoundTag == b.firstSoundTag && a.keySoundTag == b.keySoundTag &&
         a.lastSoundTag == b.lastSoundTag && a.transferPeriod == b.transferPeriod &&
         a.transferMode == b.transferMode && a.generateShadows == b.generateShadows &&
         same(a.shadowParameters.sunElevation, b.shadowParameters.sunElevation) &&
         same(a.shadowParameters.sunYaw, b.shadowParameters.sunYaw) &&
         same(a.shadowParameters.maxDarkness, b.shadowParameters.maxDarkness) &&
         same(a.shadowParameters.maxFalloff, b.shadowParameters.maxFalloff);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SequenceSettings fromMemory;
  // The reading from memory is the reference: the limits below are checked on it, and the file
  // reading must match it field for field.
  ApplySequenceScript(reinterpret_cast<const char*>(data), size, fromMemory);
  // Each frame-list entry needs at least one character of text, so empty input must give an empty
  // list.
  if (fromMemory.frameList.size() > size) std::abort();
  for (int32_t entry : fromMemory.frameList)
    if (entry < kEmptyFrame) std::abort();
  // Whatever the text says, the order ends up as one of the two known values and the transfer mode
  // as one of the six listed.
  if (fromMemory.bitmapOrder != kFramesThenViews && fromMemory.bitmapOrder != kViewsThenFrames) std::abort();
  static const int32_t kModes[] = {0, 1, 2, 5, 6, 7};
  bool knownMode = false;
  for (int32_t mode : kModes) knownMode |= fromMemory.transferMode == mode;
  if (!knownMode) std::abort();

  const std::string& path = FuzzScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  // A scratch file that cannot be opened ends the run without failing it.
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  SequenceSettings fromFile;
  ReadSequenceScript(path, fromFile);
  // Any field that differs between the two readings aborts.
  if (!SameSettings(fromMemory, fromFile)) std::abort();
  return 0;
}
