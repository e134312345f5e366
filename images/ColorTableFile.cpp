/*
 * Decodes and writes .act colour tables. ParseColorTable works on bytes already in memory, and
 * ReadColorTable only fetches them from disk. WriteColorTable goes through ReplaceFile, so the old
 * file survives a failed write.
 */
#include "images/ColorTableFile.h"

#include <cstdio>
#include <cstring>

#include "core/BigEndianLayout.h"
#include "core/FileReplacement.h"

namespace {
constexpr uint16_t kBigEndianU16 = 1;  // plain run code of a 16-bit value
}

bool ParseColorTable(const uint8_t* data, size_t size, uint8_t rgb[768], uint32_t* count) {
  using namespace ColorTableLayout;
  if (!data || size < kTableBytes) return false;
  uint32_t colors = kMaxColors;
  if (size >= kCountOffset + 2) {
    colors = static_cast<uint32_t>(data[kCountOffset]) << 8 | data[kCountOffset + 1];
    if (colors > kMaxColors) colors = kMaxColors;
  }
  std::memcpy(rgb, data, kTableBytes);
  // Count bytes 00 10 give 16 colours, so bytes 48..767 are zeroed. A 768-byte input keeps all 256
  // colours and clears nothing.
  std::memset(rgb + colors * 3, 0, kTableBytes - colors * 3);
  if (count) *count = colors;
  return true;
}

bool ReadColorTable(const std::string& path, uint8_t rgb[768], uint32_t* count) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t bytes[ColorTableLayout::kFileBytesWithCount];
  // A short read at end of file is not an error here: got tells ParseColorTable whether the count
  // bytes are present.
  size_t got = std::fread(bytes, 1, ColorTableLayout::kCountOffset + 2, file);
  std::fclose(file);
  return ParseColorTable(bytes, got, rgb, count);
}

OpResult WriteColorTable(const std::string& path, const uint8_t rgb[], uint32_t count) {
  using namespace ColorTableLayout;
  if (count > kMaxColors || (count > 0 && !rgb))
    return OpResult::Failed("'" + path + "': not a colour table of at most 256 colours");
  // The old file stays whole until the new one is complete.
  std::string error;
  const bool replaced = ReplaceFile(
      path,
      [&](FILE* file) {
        bool ok = count == 0 || std::fwrite(rgb, 3, count, file) == count;
        // Seeking past the 3 x count bytes written leaves a gap that reads back as zeros. Count 16
        // writes 48 bytes, then 00 10 FF FF at offset 768, for 772 bytes in all.
        if (ok && count != kMaxColors) {
          uint16_t tail[2] = {static_cast<uint16_t>(count), kNoTransparentIndex};
          ok = std::fseek(file, static_cast<long>(kCountOffset), SEEK_SET) == 0 &&
               WriteBigEndianArray(tail, 2, kBigEndianU16, file) == 4;
        }
        return ok;
      },
      &error);
  return replaced ? OpResult::Done() : OpResult::Failed(error);
}
