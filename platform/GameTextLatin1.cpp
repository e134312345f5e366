// Interim conversion used until the character map is available to the
// platform library: game bytes are taken as Latin-1. Replaced by GameText.cpp.
#include "platform/GameText.h"

#include "platform/Utf8.h"

std::string GameTextToUtf8(const std::string& game) {
  std::vector<uint16_t> units;
  for (char c : game) units.push_back(static_cast<uint8_t>(c));
  return Utf16ToUtf8(units);
}

std::string Utf8ToGameText(const std::string& utf8) {
  std::string out;
  for (uint16_t u : Utf8ToUtf16(utf8)) out += static_cast<char>(u > 255 ? 255 : u);
  return out;
}
