// "charmap" bytes: loading must never read past the input, and conversions
// through the loaded table must stay within their buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/CharMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadCharMapBytes(data, size);
  std::vector<char> text(data, data + size);
  text.push_back(0);
  uint16_t* units = GameCharsToUtf16(nullptr, text.data());
  char* bytes = Utf16ToGameChars(nullptr, units);
  std::free(bytes);
  std::free(units);
  std::vector<uint16_t> in;
  for (size_t i = 0; i + 1 < size; i += 2) in.push_back(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
  in.push_back(0);
  std::free(Utf16ToGameChars(nullptr, in.data()));
  for (size_t i = 0; i + 1 < size && i < 64; i += 2)
    MapTypedChar(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)), data[i] & 1);
  // The built-in table (in force after a short file) maps every byte from 32
  // up to a distinct unit, so text survives the trip there and back.
  if (size < kCharMapFileBytes) {
    std::vector<char> game;
    for (size_t i = 0; i < size; ++i)
      if (data[i] >= 32) game.push_back(static_cast<char>(data[i]));
    game.push_back(0);
    uint16_t* there = GameCharsToUtf16(nullptr, game.data());
    char* back = Utf16ToGameChars(nullptr, there);
    if (std::strcmp(back, game.data()) != 0) std::abort();
    std::free(back);
    std::free(there);
  }
  ResetCharMap();
  return 0;
}
