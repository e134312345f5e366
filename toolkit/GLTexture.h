// One OpenGL texture made from an image in memory. Remembers the image's own
// (logical) size even when the driver needed a power-of-two copy, and draws
// the texture as one quad. Needs a current GL context for everything but the
// quad arithmetic; an owned texture is deleted on release and destruction.
#pragma once

#include <cstdint>

// The vertices (top-left, top-right, bottom-right, bottom-left) and texture
// coordinates of one draw.
struct GLTextureQuad {
  float x[4], y[4], u[4], v[4];
};

class GLTexture {
 public:
  GLTexture() = default;
  // Releases an owned texture (the GL context must still be current).
  ~GLTexture();
  GLTexture(const GLTexture&) = delete;
  GLTexture& operator=(const GLTexture&) = delete;

  // Replaces the texture by one made from pixels (may be null) of format
  // GL_ALPHA, GL_RGB, GL_BGR, GL_RGBA or GL_BGRA, rows without gaps. The new
  // texture is always complete and stays bound. When the driver runs out of
  // memory for it, throws std::bad_alloc and leaves no texture (id 0).
  void create(const void* pixels, int format, int width, int height, int mipmaps, int anisotropic);
  // Binds the texture (0 unbinds).
  void bind() const;
  // Draws the bound texture as one quad; flags 1 flips vertically, 2
  // horizontally; zero sizes mean the logical size / the whole texture.
  void draw(int flags, int x, int y, int w, int h, int sx, int sy, int sw, int sh) const;
  // The quad draw emits for a bound texture whose level 0 is realWidth x realHeight.
  GLTextureQuad quad(int realWidth, int realHeight, int flags, int x, int y, int w, int h, int sx,
                     int sy, int sw, int sh) const;
  // Takes over an existing texture name after releasing the owned one.
  void adopt(uint32_t id, int width, int height, int owned);
  // Deletes the texture when owned; width, height and owned stay.
  void release();

  uint32_t id = 0;
  int width = 0;   // logical size of the image
  int height = 0;
  int owned = 0;
};

// Every texture upload ends here: reads all the errors the GL has gathered
// (so that none is left for a later check) and, when one of them, or GLU's
// answer gluResult, says the memory ran out, deletes the texture *name (when
// given and nonzero), sets it to 0 and throws std::bad_alloc. A texture the
// driver could not make is never drawn; the out-of-memory path of the step
// that made it tells the user and skips the frame.
void CheckTextureUpload(uint32_t* name, int gluResult = 0);
