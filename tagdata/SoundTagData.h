// The body of a sound tag ('soun'): the permutations of one game sound, each
// a run of IMA4 packets, decoded into 16-bit samples. Big-endian; offsets
// are relative to the body's start (the tag header's data offset).
//
//   body header (64 bytes): @20 u32 sound-record offset, @36 u32 count n,
//     @40 u32 name-record offset; the rest is not used
//   name record (32 bytes, n of them): @6 the name, at most 25 characters
//   sound record (32 bytes, n of them): @0 u32 flags (bit 0 IMA4), @4 i16
//     bits, @8 i16 channels, @12 u32 rate (16.16), @16 u32 packet count p,
//     @28 a pointer slot
//   then the packets of sound 0, sound 1, ...: 34 bytes each, stereo
//   packets alternating left and right
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "codex/TagHeader.h"

struct SoundBodyHeader {
  uint32_t unused0;
  uint16_t unused1[8];
  uint32_t soundOffset;
  uint32_t unused2[2];
  uint16_t unused3;
  uint16_t reserved0;
  uint32_t soundCount;
  uint32_t nameOffset;
  uint32_t unused4;
  uint32_t reserved1;
  uint8_t reserved2[12];
};
static_assert(sizeof(SoundBodyHeader) == 64, "sound body header is 64 bytes");

struct SoundNameRecord {
  uint16_t unused[2];
  uint16_t reserved0;
  char name[25];
  uint8_t reserved1;  // always 0: a name has at most 25 characters
};
static_assert(sizeof(SoundNameRecord) == 32, "sound name record is 32 bytes");

struct SoundRecord {
  uint32_t flags;  // bit 0: IMA4-compressed
  int16_t bits;    // bits per sample, always 16
  uint16_t unused0;
  int16_t channels;  // 1 or 2
  uint16_t reserved0;
  uint32_t rate;     // 16.16 fixed point; the integer part is used
  uint32_t packets;  // p: 64 samples of one channel each
  uint32_t unused1[2];
  int16_t* samples;  // p x 64 samples, channels interleaved; owned

  // The integer part of the sample rate.
  uint32_t sampleRate() const { return rate >> 16; }
  // Samples over all channels: p x 64.
  uint64_t sampleCount() const { return uint64_t(packets) * 64; }
  // Whole seconds, (p x 64 / channels) / rate; -1 when the rate or the
  // channel count is 0.
  int64_t durationSeconds() const;
};
static_assert(offsetof(SoundRecord, rate) == 12 && offsetof(SoundRecord, packets) == 16 &&
                  offsetof(SoundRecord, samples) % sizeof(void*) == 0 && offsetof(SoundRecord, samples) >= 28,
              "sound record follows its layout");

constexpr uint32_t kIma4PacketBytes = 34;
constexpr uint32_t kIma4PacketSamples = 64;

// The decoded tag: its header, names and sounds (in the same order).
class SoundTagData {
 public:
  SoundTagData() = default;
  ~SoundTagData();
  SoundTagData(const SoundTagData&) = delete;
  SoundTagData& operator=(const SoundTagData&) = delete;

  // Frees every sample buffer and empties both lists.
  void clear();

  SoundBodyHeader header = {};
  std::vector<SoundNameRecord> names;
  std::vector<SoundRecord> sounds;
};

// Why a body was refused.
enum class SoundBodyError {
  kNone = 0,
  kShortBody,       // the stream or the tag's size ends before a part of it
  kNoSounds,        // the count is 0
  kRecordsOutside,  // name or sound records reach past the body
  kNotIma4,         // a sound with packets that is not 16-bit IMA4 mono or stereo
  kPacketsOutside,  // a sound's packets reach past the body
  kBadFormat,       // a sound without packets has no channel or is not 16-bit
};

// Reads the body at header->dataOffset of the stream, header->size bytes at
// most, and decodes every sound; data is cleared first. Every count and
// offset is checked against the body before anything is allocated.
SoundBodyError ReadSoundBody(SoundTagData& data, FILE* stream, const TagHeader* header);

// Reads p packets in one piece and decodes them into out (p x 64 samples,
// channels interleaved; a surplus packet of an odd stereo count is read but
// not decoded and its samples are left as they are). False on a short read.
bool DecodeIma4Packets(int16_t* out, int channels, uint32_t packets, FILE* stream);

// Decodes one 34-byte packet into 64 samples written every `stride` entries.
void DecodeIma4Packet(const uint8_t packet[kIma4PacketBytes], int16_t* out, int stride);

// Encodes 64 samples, read every `stride` entries, into one packet that
// DecodeIma4Packet turns back into a close copy of them. *stepIndex (0..88)
// carries the step size from one packet of a channel to the next.
void EncodeIma4Packet(const int16_t* in, int stride, int* stepIndex, uint8_t packet[kIma4PacketBytes]);
