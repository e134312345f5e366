// Four 16-bit words: red, green, blue, flags. An 8-bit channel v is stored as
// v << 8. The entry of a colour-table record (flags 0), the replacement colour
// of a hue change (flags bit 0: reversed), and after toHsv an HSV colour.
#pragma once

#include <cstdint>

struct Color16 {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  uint16_t flags;

  // The colour as hue (fraction of 65536), saturation and value (0-65535);
  // flags copied.
  Color16 toHsv() const;
};
static_assert(sizeof(Color16) == 8, "Color16 is four words");
