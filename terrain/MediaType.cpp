/*
 * Decodes 'medi' records. Of each 256-byte record only six big-endian 16-bit words at fixed
 * offsets are kept.
 */
#include "terrain/MediaType.h"

#include <limits>

void DecodeMediaType(MediaType* record, const uint8_t raw[kMediaRecordSize]) {
  for (int i = 0; i < 3; ++i) {
    const uint8_t* a = raw + MediaTypeLayout::kAmplitudes + 2 * i;
    const uint8_t* f = raw + MediaTypeLayout::kFrequencies + 2 * i;
    record->amplitude[i] = static_cast<int16_t>(a[0] << 8 | a[1]);
    record->frequency[i] = static_cast<int16_t>(f[0] << 8 | f[1]);
  }
}

uint32_t ReadMediaTypes(MediaType* records, FILE* stream, uint32_t count) {
  // This bound keeps count x 256 within 32 bits for the return value.
  if (!stream || count == 0 || count > std::numeric_limits<uint32_t>::max() / kMediaRecordSize) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t raw[kMediaRecordSize];
    // A short read returns 0, yet the records before it are already decoded.
    if (std::fread(raw, 1, sizeof raw, stream) != sizeof raw) return 0;
    DecodeMediaType(&records[i], raw);
  }
  return count * kMediaRecordSize;
}
