// Writes interleaved 16-bit samples as a RIFF WAVE (PCM) file: the 44-byte
// little-endian header, then the samples, little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "core/OpResult.h"

struct SoundRecord;

class WavWriter {
 public:
  // count is the number of samples over all channels.
  void init(int bits, uint32_t rate, int channels, const int16_t* samples, uint64_t count);
  // Done with 1 when the file was written. A complete new file replaces one
  // of the same name; also without samples, when it is left empty (done
  // with 0). When the file cannot be written, failed with the file and the
  // reason, and an old file stays as it was.
  OpResult write(const char* path) const;

 private:
  int bits_ = 16;
  uint32_t rate_ = 0;
  int channels_ = 1;
  const int16_t* samples_ = nullptr;
  uint64_t count_ = 0;
};

// Writes the sound's samples to path, as WavWriter::write.
OpResult ExportSoundAsWav(const SoundRecord& sound, const char* path);

// The file name of an exported sound: the name with '/', '\\' and control
// bytes as '_' and a leading ".." as "__", then ".wav" (an empty name
// gives "_.wav"), so that it stays inside the chosen folder.
std::string WavFileName(const char* soundName);
