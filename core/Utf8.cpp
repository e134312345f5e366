/*
 * Converts between UTF-8 bytes and UTF-16 units by decoding each side to code points and
 * re-encoding them. Malformed input becomes U+FFFD instead of failing the conversion.
 */
#include "core/Utf8.h"

namespace {

void PushCodePoint(std::vector<uint16_t>* out, uint32_t cp) {
  if (cp >= 0x10000) {
    // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D give 0xD83D and its low ten
    // bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out->push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<uint16_t>(cp));
  }
}

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::vector<uint16_t> Utf8ToUtf16(const std::string& utf8) {
  std::vector<uint16_t> out;
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    // extra is the number of continuation bytes the lead byte announces; a stray continuation byte
    // or a lead of 0xF8-0xFF gives -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // 0x3F >> extra keeps the payload bits of the lead: 5 for a two-byte form, 4 for three bytes,
    // 3 for four.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= n) break;
      uint8_t c = static_cast<uint8_t>(utf8[i + j]);
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The byte that broke the sequence is not consumed, so it is decoded again as a possible lead.
    if (j <= static_cast<size_t>(extra)) {  // cut short: skip what was read
      out.push_back(0xFFFD);
      i += j;
      continue;
    }
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it becomes U+FFFD.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    PushCodePoint(&out, cp);
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(const std::vector<uint16_t>& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    AppendUtf8(&out, u);
  }
  return out;
}
