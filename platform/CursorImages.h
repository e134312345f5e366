// Cursor images the window library does not have, drawn in code as 32x32 RGBA.
#pragma once

#include <array>
#include <cstdint>

#include "platform/CursorShape.h"

struct CursorBitmap {
  static constexpr int kSize = 32;
  int hotX = 0;
  int hotY = 0;
  std::array<uint8_t, kSize * kSize * 4> rgba{};  // rows top-down, R G B A
};

// Whether the image is drawn by us (the diagonal resize arrows, the forbidden
// sign and the four hands) rather than taken from the window library.
bool IsDrawnCursor(CursorImage image);
// Draws one of the images IsDrawnCursor accepts; the arrow for any other.
// Hands have their hot spot at (8, 8), the others at the centre.
CursorBitmap DrawCursor(CursorImage image);
