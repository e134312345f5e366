// A palette of 256 RGB entries, red first: 768 bytes with no padding, so a
// table can be read from or written to a file or handed to a codec as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct RgbColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
static_assert(sizeof(RgbColor) == 3, "an RGB entry is 3 bytes");

struct ColorTable {
  static constexpr uint32_t kEntries = 256;
  static constexpr uint32_t kBytes = 768;

  RgbColor entries[kEntries];

  // The table as 768 bytes (r, g, b, r, g, b, ...).
  uint8_t* bytes() { return &entries[0].red; }
  const uint8_t* bytes() const { return &entries[0].red; }
};
static_assert(sizeof(ColorTable) == ColorTable::kBytes, "a colour table is 768 bytes");
static_assert(offsetof(ColorTable, entries) == 0, "entries start the table");
