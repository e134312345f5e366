/*
 * Writes a sound as a 16-bit PCM WAV file. init stores the format and a borrowed sample pointer,
 * which must stay valid until write. write builds the 44-byte RIFF header and streams the samples
 * little-endian through ReplaceFile. A sound without samples, not 16-bit, without channels or too
 * large gives an empty file and a count of 0.
 */
#include "tagdata/WavWriter.h"

#include <cstdio>
#include <vector>

#include "codex/TagOperations.h"
#include "core/FileReplacement.h"
#include "tagdata/SoundTagData.h"

namespace {

void PutLE(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutText(std::vector<uint8_t>& b, const char* four) { b.insert(b.end(), four, four + 4); }

}  // namespace

void WavWriter::init(int bits, uint32_t rate, int channels, const int16_t* samples, uint64_t count) {
  bits_ = bits;
  rate_ = rate;
  channels_ = channels;
  samples_ = samples;
  count_ = count;
}

OpResult WavWriter::write(const char* path) const {
  // count_ is the number of int16 values written, so 16 bits and 1000 samples give 2000 data
  // bytes.
  const uint64_t dataSize = uint64_t(bits_) * count_ / 8;
  // A RIFF file cannot describe more than 4 GiB.
  const bool writable = samples_ && count_ != 0 && bits_ == 16 && channels_ >= 1 && dataSize <= 0xFFFFFFFFull - 36;
  // The old file stays whole until the new one is complete; a sound
  // without samples replaces it by an empty file.
  std::string error;
  const bool replaced = ReplaceFile(
      path,
      [&](FILE* file) {
        // Returning true still replaces the old file, which leaves it empty.
        if (!writable) return true;
        // Example: 16-bit stereo gives 2 × 2 = 4 bytes per frame.
        const uint32_t blockAlign = uint32_t(bits_ / 8) * uint32_t(channels_);
        std::vector<uint8_t> head;
        PutText(head, "RIFF");
        // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the data.
        PutLE(head, uint32_t(dataSize + 36), 4);
        PutText(head, "WAVE");
        PutText(head, "fmt ");
        // The format chunk is 16 bytes long; format tag 1 is uncompressed PCM.
        PutLE(head, 16, 4);
        PutLE(head, 1, 2);
        PutLE(head, uint32_t(channels_), 2);
        PutLE(head, rate_, 4);
        PutLE(head, rate_ * blockAlign, 4);
        PutLE(head, blockAlign, 2);
        PutLE(head, uint32_t(bits_), 2);
        PutText(head, "data");
        PutLE(head, uint32_t(dataSize), 4);
        bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
        std::vector<uint8_t> chunk;
        // Samples are converted 32768 at a time, so each fwrite takes at most 65536 bytes and the
        // buffer stays small.
        const uint64_t kChunk = 32768;
        for (uint64_t i = 0; ok && i < count_; i += kChunk) {
          chunk.clear();
          for (uint64_t k = i; k < count_ && k < i + kChunk; ++k) PutLE(chunk, uint16_t(samples_[k]), 2);
          ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
        }
        return ok;
      },
      &error);
  if (!replaced) return OpResult::Failed(error);
  // Done(1) when samples were written, Done(0) when the file was emptied.
  return OpResult::Done(writable ? 1 : 0);
}

OpResult ExportSoundAsWav(const SoundRecord& sound, const char* path) {
  WavWriter writer;
  writer.init(sound.bits, sound.sampleRate(), sound.channels, sound.samples, sound.sampleCount());
  return writer.write(path);
}

std::string WavFileName(const char* soundName) {
  std::string safe = SafeFileName(soundName ? soundName : "");
  // A name that yields nothing after SafeFileName becomes "_.wav".
  if (safe.empty()) safe = "_";
  return safe + ".wav";
}
