/*
 * Implements the canvas SkinCanvas::gl() returns. Each primitive becomes immediate-mode OpenGL
 * calls under the current matrices and colour, and every caller shares one function-local
 * instance.
 */
#include "toolkit/SkinCanvas.h"

#include <GL/gl.h>

namespace {

class GLSkinCanvas : public SkinCanvas {
 public:
  void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override { glColor4ub(r, g, b, a); }
  void fillRect(const Rect& r) override {
    // An empty or inverted rectangle draws nothing, so drawOutline's side strips vanish when twice
    // the thickness reaches the height.
    if (r.right <= r.left || r.bottom <= r.top)
      return;
    glBegin(GL_QUADS);
    glVertex2i(r.left, r.top);
    glVertex2i(r.right, r.top);
    glVertex2i(r.right, r.bottom);
    glVertex2i(r.left, r.bottom);
    glEnd();
  }
  void drawOutline(const Rect& r, int t) override {
    // The top and bottom strips span the full width and the side strips stop short of them, so no
    // pixel is filled twice. A double fill would show under blending.
    fillRect({r.left, r.top, r.right, r.top + t});
    fillRect({r.left, r.bottom - t, r.right, r.bottom});
    fillRect({r.left, r.top + t, r.left + t, r.bottom - t});
    fillRect({r.right - t, r.top + t, r.right, r.bottom - t});
  }
  void lineLoop(const float* xy, int count) override {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < count; ++i)
      glVertex2f(xy[2 * i], xy[2 * i + 1]);
    glEnd();
  }
};

}  // namespace

SkinCanvas* SkinCanvas::gl() {
  static GLSkinCanvas canvas;
  return &canvas;
}
