// The few untextured primitives the skin painter draws (colour, fills,
// outlines, line loops). The default canvas issues OpenGL calls; tests
// install a recorder instead.
#pragma once

#include <cstdint>

#include "core/Rect.h"

class SkinCanvas {
 public:
  virtual ~SkinCanvas() = default;
  // Sets the current drawing colour (also used by image draws).
  virtual void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
  // Fills the rectangle in the current colour.
  virtual void fillRect(const Rect& rect) = 0;
  // Draws a frame of the given thickness inside the rectangle.
  virtual void drawOutline(const Rect& rect, int thickness) = 0;
  // Draws a closed line through count points (x, y pairs).
  virtual void lineLoop(const float* xy, int count) = 0;

  // The OpenGL canvas (immediate mode, current matrices).
  static SkinCanvas* gl();
};
