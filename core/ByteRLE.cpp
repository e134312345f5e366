/*
 * Run-length codes bytes as pairs of a value and its repeat count minus one, so one pair covers 1
 * to 256 equal bytes. Reading from a file or from memory clips every run to the requested length.
 */
#include "core/ByteRLE.h"

#include <cstring>

uint32_t ReadByteRLE(FILE* file, uint8_t* out, uint32_t length) {
  if (!file || length == 0) return 0;
  uint32_t produced = 0, consumed = 0;
  while (produced < length) {
    uint8_t run[2];
    // Returns the bytes consumed, or 0 when the stream ends before length bytes are produced.
    if (std::fread(run, 1, 2, file) != 2) return 0;
    consumed += 2;
    uint32_t count = run[1] + 1u;
    if (count > length - produced) count = length - produced;  // damaged stream: never past length
    std::memset(out + produced, run[0], count);
    produced += count;
  }
  return consumed;
}

size_t DecodeByteRLE(const uint8_t* src, size_t srcSize, uint8_t* out, uint32_t length) {
  if (length == 0) return 0;
  uint32_t produced = 0;
  size_t consumed = 0;
  while (produced < length) {
    // Running out of source before length is filled returns 0.
    if (srcSize - consumed < 2) return 0;
    uint8_t value = src[consumed];
    uint32_t count = src[consumed + 1] + 1u;
    consumed += 2;
    if (count > length - produced) count = length - produced;
    std::memset(out + produced, value, count);
    produced += count;
  }
  return consumed;
}

uint32_t WriteByteRLE(FILE* file, const uint8_t* data, uint32_t length) {
  if (!file) return 0;
  uint32_t written = 0;
  uint32_t i = 0;
  while (i < length) {
    uint32_t run = 1;
    while (run < 256 && i + run < length && data[i + run] == data[i]) ++run;
    uint8_t pair[2] = {data[i], static_cast<uint8_t>(run - 1)};
    if (std::fwrite(pair, 1, 2, file) != 2) return 0;
    written += 2;
    i += run;
  }
  return written;
}
