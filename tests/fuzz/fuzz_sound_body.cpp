// Sound tag bodies ('soun'): the input is the body itself. Reading must
// never touch memory outside what it allocated, whatever the counts,
// offsets and packet counts say; every decoded sound is walked whole and
// written as WAV.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzScratch.h"
#include "tagdata/SoundTagData.h"
#include "tagdata/WavWriter.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0xFFFFFFFFu) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  TagHeader header = {};
  header.dataOffset = 0;
  header.size = uint32_t(size);
  SoundTagData sound;
  const SoundBodyError error = ReadSoundBody(sound, f, &header);
  std::fclose(f);
  if (error != SoundBodyError::kNone) return 0;
  Check(!sound.sounds.empty() && sound.sounds.size() == sound.names.size());
  for (size_t i = 0; i < sound.sounds.size(); ++i) {
    const SoundRecord& s = sound.sounds[i];
    Check(s.bits == 16 && s.channels >= 1);
    Check(sound.names[i].name[sizeof sound.names[i].name - 1] == 0 || sound.names[i].reserved1 == 0);
    (void)s.durationSeconds();
    if (s.packets == 0) continue;
    Check(s.samples != nullptr && uint64_t(s.packets) * 34 <= size);
    int64_t sum = 0;
    for (uint64_t k = 0; k < s.sampleCount(); ++k) sum += s.samples[k];
    (void)sum;
    Check(ExportSoundAsWav(s, FuzzScratchFile().c_str()).value() == 1);
  }
  return 0;
}
