// Layout codec fuzz target. Input: one byte n, then n big-endian 16-bit
// descriptor words, then record bytes. The descriptor is validated; when it
// is accepted, the records are read, written, read again and written again,
// and both reads and both writes must agree. Same-form descriptors are also
// checked against converting the bytes twice in place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/BigEndianLayout.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Writes records into a temporary stream and returns its bytes.
std::vector<uint8_t> WriteAll(const void* records, uint32_t count, const BigEndianLayout& layout) {
  FILE* f = std::tmpfile();
  Check(f != nullptr);
  uint64_t written = WriteBigEndianStructs(records, count, layout, f);
  Check(written == static_cast<uint64_t>(count) * layout.fileSize());
  std::vector<uint8_t> bytes(static_cast<size_t>(written));
  std::rewind(f);
  Check(std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
  return bytes;
}

// Reads count records from bytes into a fresh buffer of the memory form.
std::vector<uint8_t> ReadAll(const std::vector<uint8_t>& bytes, uint32_t count, const BigEndianLayout& layout) {
  FILE* f = std::tmpfile();
  Check(f != nullptr);
  Check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::rewind(f);
  std::vector<uint8_t> memory(static_cast<size_t>(count) * layout.memorySize() + 1, 0xA5);
  Check(ReadBigEndianStructs(memory.data(), count, layout, f) == static_cast<uint64_t>(count) * layout.fileSize());
  Check(memory.back() == 0xA5);  // nothing beyond the records was touched
  std::fclose(f);
  memory.pop_back();
  return memory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t wordCount = data[0];
  if (size < 1 + 2 * wordCount) return 0;
  std::vector<uint16_t> words(wordCount);
  for (size_t i = 0; i < wordCount; ++i)
    words[i] = static_cast<uint16_t>((data[1 + 2 * i] << 8) | data[2 + 2 * i]);
  const uint8_t* body = data + 1 + 2 * wordCount;
  const size_t bodySize = size - 1 - 2 * wordCount;

  // Plain arrays with a code taken from the first body byte.
  if (bodySize >= 1) {
    const uint16_t code = body[0] & 0x3F;
    std::vector<uint8_t> copy(body, body + bodySize);
    const uint32_t count = static_cast<uint32_t>(bodySize >> (code & 3));
    void* done = SwapBigEndianArray(copy.data(), count, code);
    Check((done != nullptr) == IsPlainRunCode(code));
  }

  const BigEndianLayout layout(words.data(), words.size());
  if (!layout.valid()) return 0;
  Check(layout.memorySize() >= layout.fileSize());
  Check(layout.hasPointerSlots() || layout.memorySize() == layout.fileSize());
  if (layout.fileSize() == 0) return 0;
  uint32_t count = static_cast<uint32_t>(bodySize / layout.fileSize());
  if (count > 64) count = 64;
  if (count == 0) return 0;
  const std::vector<uint8_t> input(body, body + static_cast<size_t>(count) * layout.fileSize());

  const std::vector<uint8_t> first = ReadAll(input, count, layout);
  const std::vector<uint8_t> written = WriteAll(first.data(), count, layout);
  const std::vector<uint8_t> second = ReadAll(written, count, layout);
  Check(first == second);
  Check(WriteAll(second.data(), count, layout) == written);

  if (!layout.hasPointerSlots()) {
    std::vector<uint8_t> twice = input;
    Check(ConvertBigEndianStructsInPlace(twice.data(), count, layout) == twice.data());
    Check(std::memcmp(twice.data(), first.data(), twice.size()) == 0);
    Check(ConvertBigEndianStructsInPlace(twice.data(), count, layout) == twice.data());
    Check(twice == written);
  }
  return 0;
}
