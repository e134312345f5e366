/*
 * Reads a sound tag body and decodes its IMA4 packets into 16-bit samples, and encodes samples
 * back into packets. ReadSoundBody checks that the body lies inside the stream, then reads the
 * header, the name records and the sound records at their offsets. It then decodes each sound's
 * packets, which lie one after another past the sound records. Sample buffers are calloc'd into
 * SoundRecord::samples and freed by clear(), which the destructor and ReadSoundBody both call.
 */
#include "tagdata/SoundTagData.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "core/BigEndianLayout.h"

namespace {

// Each word list must match its struct's size, which the static_asserts enforce at compile time.
constexpr uint16_t kHeaderWords[] = {64, 1, 2, 8, 1, 3, 2, 1, 1, 1, 5, 3, 2, 1, 6, 12, 4};
constexpr BigEndianLayout kHeaderLayout(kHeaderWords);
static_assert(kHeaderLayout.valid() && kHeaderLayout.memorySize() == sizeof(SoundBodyHeader), "header layout");

constexpr uint16_t kNameWords[] = {32, 2, 1, 1, 5, 25, 0, 1, 4};
constexpr BigEndianLayout kNameLayout(kNameWords);
static_assert(kNameLayout.valid() && kNameLayout.memorySize() == sizeof(SoundNameRecord), "name layout");

constexpr uint16_t kSoundWords[] = {0x8020, 1, 2, 3, 1, 1, 5, 4, 2, 1, 14};
constexpr BigEndianLayout kSoundLayout(kSoundWords);
static_assert(kSoundLayout.valid() && kSoundLayout.memorySize() == sizeof(SoundRecord), "sound layout");

// IMA ADPCM tables.
constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole nibble; both halves are equal, so the sign bit never changes how the step
// index moves.
constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Bytes from offset to the end of the stream, or -1.
int64_t StreamLength(FILE* stream) {
  // Returns the end offset, which equals the stream's length, and seeks back to where it was; -1
  // when a tell or seek fails.
  off_t here = ftello(stream);
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(stream);
  if (fseeko(stream, here, SEEK_SET) != 0) return -1;
  return int64_t(end);
}

// True when count records of recordSize bytes at offset lie inside size bytes.
bool Fits(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t size) {
  // Dividing instead of multiplying keeps count × recordSize from overflowing, and checking offset
  // first keeps size - offset from wrapping. Example: offset 64, three 32-byte records, size 160:
  // 96 / 32 = 3, which fits.
  if (offset > size) return false;
  return count <= (size - offset) / recordSize;
}

}  // namespace

int64_t SoundRecord::durationSeconds() const {
  uint32_t r = sampleRate();
  if (r == 0 || channels <= 0) return -1;
  // Example: 1000 packets, 2 channels, rate 22050 in the integer part: 64000 / 2 / 22050 = 1 whole
  // second.
  return int64_t(sampleCount() / uint64_t(channels) / r);
}

SoundTagData::~SoundTagData() { clear(); }

void SoundTagData::clear() {
  for (SoundRecord& s : sounds) {
    std::free(s.samples);
    s.samples = nullptr;
  }
  sounds.clear();
  names.clear();
  header = {};
}

// One sample's step of the decoder: the nibble moves the predictor by the
// current step size and then the step index.
static void ApplyIma4Nibble(int nibble, int* predictor, int* index) {
  const int step = kStepTable[*index];
  int diff = step >> 3;
  // Example: step 7 and nibble 5 give diff 0 + 7 + 1 = 8.
  if (nibble & 4) diff += step;
  if (nibble & 2) diff += step >> 1;
  if (nibble & 1) diff += step >> 2;
  *predictor += (nibble & 8) ? -diff : diff;
  if (*predictor > 32767) *predictor = 32767;
  if (*predictor < -32768) *predictor = -32768;
  *index += kIndexTable[nibble];
  if (*index < 0) *index = 0;
  if (*index > 88) *index = 88;
}

void DecodeIma4Packet(const uint8_t packet[kIma4PacketBytes], int16_t* out, int stride) {
  const uint16_t head = uint16_t((packet[0] << 8) | packet[1]);
  // The top nine bits are the predictor and the low seven the index; seven bits reach 127, hence
  // the clamp to the table's last entry, 88. Example: head 0x1285 gives predictor 0x1280 (4736)
  // and index 5.
  int predictor = int16_t(head & 0xFF80);
  int index = head & 0x7F;
  if (index > 88) index = 88;
  for (uint32_t k = 0; k < kIma4PacketSamples; ++k) {
    const uint8_t byte = packet[2 + k / 2];
    // Even samples come from a byte's low nibble, odd ones from its high nibble.
    const int nibble = (k & 1) ? (byte >> 4) : (byte & 0x0F);
    ApplyIma4Nibble(nibble, &predictor, &index);
    out[size_t(k) * size_t(stride)] = int16_t(predictor);
  }
}

void EncodeIma4Packet(const int16_t* in, int stride, int* stepIndex, uint8_t packet[kIma4PacketBytes]) {
  int index = *stepIndex < 0 ? 0 : *stepIndex > 88 ? 88 : *stepIndex;
  // The header keeps the top nine bits of the first sample as the predictor.
  const uint16_t head = uint16_t((uint16_t(in[0]) & 0xFF80) | index);
  int predictor = int16_t(head & 0xFF80);
  // Zeroing is required because the nibbles are OR'ed in.
  std::memset(packet, 0, kIma4PacketBytes);
  packet[0] = uint8_t(head >> 8);
  packet[1] = uint8_t(head);
  for (uint32_t k = 0; k < kIma4PacketSamples; ++k) {
    const int step = kStepTable[index];
    int delta = in[size_t(k) * size_t(stride)] - predictor;
    int nibble = 0;
    if (delta < 0) nibble = 8, delta = -delta;
    // Greedy choice of the step, step/2 and step/4 bits, the same parts the decoder adds back.
    if (delta >= step) nibble |= 4, delta -= step;
    if (delta >= step >> 1) nibble |= 2, delta -= step >> 1;
    if (delta >= step >> 2) nibble |= 1;
    // The decoder's own step, so that the two never drift apart.
    ApplyIma4Nibble(nibble, &predictor, &index);
    packet[2 + k / 2] |= uint8_t(nibble << ((k & 1) ? 4 : 0));
  }
  *stepIndex = index;
}

bool DecodeIma4Packets(int16_t* out, int channels, uint32_t packets, FILE* stream) {
  if (channels < 1 || packets == 0) return packets == 0;
  const size_t bytes = size_t(packets) * kIma4PacketBytes;
  std::vector<uint8_t> raw(bytes);
  if (std::fread(raw.data(), 1, bytes, stream) != bytes) return false;
  const uint32_t groups = packets / uint32_t(channels);
  for (uint32_t g = 0; g < groups; ++g) {
    for (int c = 0; c < channels; ++c) {
      const uint8_t* packet = raw.data() + (size_t(g) * size_t(channels) + size_t(c)) * kIma4PacketBytes;
      // Packet g × channels + c holds channel c; with stride channels, its sample k lands at g ×
      // 64 × channels + k × channels + c. Example: 5 stereo packets make 2 groups, and packet 4 is
      // read but not decoded.
      DecodeIma4Packet(packet, out + size_t(g) * kIma4PacketSamples * size_t(channels) + size_t(c), channels);
    }
  }
  return true;
}

SoundBodyError ReadSoundBody(SoundTagData& data, FILE* stream, const TagHeader* header) {
  data.clear();
  const uint64_t start = header->dataOffset;
  const uint64_t size = header->size;
  const int64_t length = StreamLength(stream);
  // start is compared before subtracting, so length - start cannot wrap.
  if (length < 0 || start > uint64_t(length) || size > uint64_t(length) - start) return SoundBodyError::kShortBody;
  if (size < kHeaderLayout.fileSize()) return SoundBodyError::kShortBody;
  if (fseeko(stream, off_t(start), SEEK_SET) != 0 ||
      ReadBigEndianStructs(&data.header, 1, kHeaderLayout, stream) == 0)
    return SoundBodyError::kShortBody;
  const uint32_t n = data.header.soundCount;
  if (n == 0) return SoundBodyError::kNoSounds;
  if (!Fits(data.header.nameOffset, n, kNameLayout.fileSize(), size) ||
      !Fits(data.header.soundOffset, n, kSoundLayout.fileSize(), size))
    return SoundBodyError::kRecordsOutside;
  data.names.resize(n);
  if (fseeko(stream, off_t(start + data.header.nameOffset), SEEK_SET) != 0 ||
      ReadBigEndianStructs(data.names.data(), n, kNameLayout, stream) == 0)
    return SoundBodyError::kShortBody;
  data.sounds.resize(n);
  if (fseeko(stream, off_t(start + data.header.soundOffset), SEEK_SET) != 0 ||
      ReadBigEndianStructs(data.sounds.data(), n, kSoundLayout, stream) == 0) {
    // Emptied so that clear() never frees the samples values that the failed read left in the
    // records.
    data.sounds.clear();
    return SoundBodyError::kShortBody;
  }
  // The read leaves samples holding whatever it wrote there; nulling it before any buffer is
  // allocated keeps clear() from freeing such a value.
  for (SoundRecord& s : data.sounds) s.samples = nullptr;
  // Zeroing the last byte guarantees that each name is terminated within its 26 bytes.
  for (SoundNameRecord& r : data.names) r.reserved1 = 0;  // a name ends within its field
  // The packets follow the sound records.
  uint64_t position = uint64_t(data.header.soundOffset) + uint64_t(n) * kSoundLayout.fileSize();
  for (SoundRecord& s : data.sounds) {
    if (s.packets == 0) continue;
    if ((s.channels != 1 && s.channels != 2) || s.bits != 16 || !(s.flags & 1)) return SoundBodyError::kNotIma4;
    if (!Fits(position, s.packets, kIma4PacketBytes, size)) return SoundBodyError::kPacketsOutside;
    // Zero-filled: a surplus packet of an odd stereo count leaves silence.
    s.samples = static_cast<int16_t*>(std::calloc(size_t(s.packets), kIma4PacketSamples * sizeof(int16_t)));
    // Buffers already allocated stay in their records and are freed by clear() or the destructor.
    if (!s.samples) return SoundBodyError::kShortBody;
    if (fseeko(stream, off_t(start + position), SEEK_SET) != 0 ||
        !DecodeIma4Packets(s.samples, s.channels, s.packets, stream))
      return SoundBodyError::kShortBody;
    position += uint64_t(s.packets) * kIma4PacketBytes;
  }
  for (const SoundRecord& s : data.sounds)
    if (s.channels < 1 || s.bits != 16) return SoundBodyError::kBadFormat;
  return SoundBodyError::kNone;
}
