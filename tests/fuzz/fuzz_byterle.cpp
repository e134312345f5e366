// Byte run-length streams: the first two bytes give the length asked for,
// the rest is the stream. Decoding must never write past that length.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteRLE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t length = static_cast<uint32_t>(data[0] | (data[1] << 8));
  std::vector<uint8_t> out(length);
  size_t consumed = DecodeByteRLE(data + 2, size - 2, out.data(), length);
  if (consumed > size - 2 || consumed % 2 != 0) std::abort();
  return 0;
}
