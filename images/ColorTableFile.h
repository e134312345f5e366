// Adobe colour-table files (.act): 256 RGB entries (768 bytes), optionally
// followed by a big-endian uint16 colour count and a uint16 transparent
// index (0xFFFF, none). A 768-byte file holds 256 colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/OpResult.h"

namespace ColorTableLayout {
constexpr size_t kTableBytes = 768;       // entries, red first
constexpr size_t kCountOffset = 768;      // uint16 colours in use
constexpr size_t kFileBytesWithCount = 772;
constexpr uint32_t kMaxColors = 256;
constexpr uint16_t kNoTransparentIndex = 0xFFFF;
}  // namespace ColorTableLayout

// Decodes the first size bytes of an .act file. False when fewer than 768
// bytes are given. The count is the uint16 after the table, or 256 when it is
// absent; a count above 256 is taken as 256. Entries from the count on are
// zero. count may be null.
bool ParseColorTable(const uint8_t* data, size_t size, uint8_t rgb[768], uint32_t* count);

// Reads an .act file (at most its first 772 bytes); false when it cannot be
// opened or is shorter than 768 bytes, rgb and count then unchanged.
bool ReadColorTable(const std::string& path, uint8_t rgb[768], uint32_t* count);

// Writes an .act file: count x 3 bytes of rgb, and when count is not 256,
// zeros up to offset 768 followed by the count and 0xFFFF. A complete new
// file replaces the old one. Failed, naming the file and the reason, when
// count is above 256 or the file cannot be written completely; an old file
// then stays as it was.
OpResult WriteColorTable(const std::string& path, const uint8_t rgb[], uint32_t count);
