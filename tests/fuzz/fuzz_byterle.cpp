// Byte run-length streams: the first two bytes give the length asked for,
// the rest is the stream. Decoding, from memory and from a stream, must never
// write past that length, both must agree, and what was decoded must encode
// into a stream that decodes to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/ByteRLE.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t length = static_cast<uint32_t>(data[0] | (data[1] << 8));
  const uint8_t* stream = data + 2;
  const size_t streamSize = size - 2;

  // One guard byte after the requested length must stay untouched.
  std::vector<uint8_t> fromMemory(length + 1, 0xA5);
  const size_t consumed = DecodeByteRLE(stream, streamSize, fromMemory.data(), length);
  Check(consumed <= streamSize && consumed % 2 == 0);
  Check(fromMemory[length] == 0xA5);

  FILE* f = std::tmpfile();
  Check(f != nullptr);
  if (streamSize) Check(std::fwrite(stream, 1, streamSize, f) == streamSize);
  std::rewind(f);
  std::vector<uint8_t> fromFile(length + 1, 0xA5);
  const uint32_t read = ReadByteRLE(f, fromFile.data(), length);
  Check(read == consumed);
  Check(fromFile[length] == 0xA5);
  if (consumed == 0) {
    std::fclose(f);
    return 0;
  }
  Check(fromFile == fromMemory);

  // Encode what was decoded and decode it again.
  std::rewind(f);
  const uint32_t written = WriteByteRLE(f, fromMemory.data(), length);
  Check(written > 0 && written % 2 == 0 && written <= 2 * static_cast<uint64_t>(length));
  std::rewind(f);
  std::vector<uint8_t> again(length + 1, 0xA5);
  Check(ReadByteRLE(f, again.data(), length) == written);
  std::fclose(f);
  Check(again == fromMemory);
  return 0;
}
