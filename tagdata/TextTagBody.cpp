/*
 * Converts text tag bodies to what the editor shows, and edited text back to body bytes.
 */
#include "tagdata/TextTagBody.h"

#include <cstring>

#include "codex/TagGroup.h"

namespace TextTagBody {

bool IsFreeTextGroup(uint32_t group) {
  return group == MakeFourCC("ditl") || group == MakeFourCC("scri") || group == MakeFourCC("text");
}

std::string FreeText(const uint8_t* data, size_t size) {
  // An empty body skips the search; otherwise the text stops at the first 0 byte.
  const void* end = size ? std::memchr(data, 0, size) : nullptr;
  size_t n = end ? size_t(static_cast<const uint8_t*>(end) - data) : size;
  return std::string(reinterpret_cast<const char*>(data), n);
}

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < size) {
    while (i < size && (data[i] == 0 || data[i] == 10 || data[i] == 13)) ++i;
    size_t start = i;
    while (i < size && data[i] != 0 && data[i] != 10 && data[i] != 13) ++i;
    if (i > start) lines.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
  }
  return lines;
}

std::string Encode(const std::string& text) {
  std::string bytes = text;
  // Example: "x\ny" becomes "x\ry", with no terminator added.
  for (char& c : bytes)
    if (c == '\n') c = '\r';
  return bytes;
}

}  // namespace TextTagBody
