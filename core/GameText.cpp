/*
 * Converts text between game bytes and UTF-8, using one UTF-16 unit per game byte.
 */
#include "core/GameText.h"

#include <vector>

#include "core/CharMap.h"
#include "core/Utf8.h"

std::string GameTextToUtf8(const std::string& game) {
  std::vector<uint16_t> units;
  units.reserve(game.size());
  for (char c : game) units.push_back(GameCharToUtf16(static_cast<uint8_t>(c)));
  return Utf16ToUtf8(units);
}

std::string Utf8ToGameText(const std::string& utf8) {
  std::vector<uint16_t> units = Utf8ToUtf16(utf8);
  std::string out(units.size(), '\0');
  // The character map converts zero-terminated runs; a U+0000 in the text
  // stays a zero byte between them.
  size_t start = 0;
  // Each zero unit ends a run and stays a zero byte in out, which starts as all zeros. The runs
  // between zeros are converted separately, each with its own terminator, so out keeps exactly one
  // byte per unit.
  while (start < units.size()) {
    size_t end = start;
    while (end < units.size() && units[end] != 0) ++end;
    if (end > start) {
      std::vector<uint16_t> run(units.begin() + start, units.begin() + end);
      run.push_back(0);
      std::vector<char> bytes(run.size());
      Utf16ToGameChars(bytes.data(), run.data());
      for (size_t i = start; i < end; ++i) out[i] = bytes[i - start];
    }
    start = end + 1;
  }
  return out;
}
