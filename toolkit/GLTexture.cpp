/*
 * Creates, binds, draws and deletes OpenGL textures for GLTexture. create uploads an image
 * directly when the driver accepts its size. Otherwise it lets GLU scale the image to power-of-two
 * levels, or it reserves an empty power-of-two texture when there are no pixels. Every upload path
 * ends in CheckTextureUpload. quad maps the logical size onto the real level-0 size, which draw
 * reads back from the bound texture.
 */
#include "toolkit/GLTexture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <new>
#include <utility>

#include "platform/VarnGL.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif

namespace {

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
// Smallest power of two at least v, capped at 2^30: 100 gives 128, and 0 or 1 give 1.
int NextPow2(int v) {
  int p = 1;
  while (p < v && p < (1 << 30))
    p <<= 1;
  return p;
}

}  // namespace

GLTexture::~GLTexture() { release(); }

void GLTexture::create(const void* pixels, int format, int w, int h, int mipmaps,
                       int anisotropic) {
  // Any owned texture is deleted first, so a second create replaces the texture rather than
  // leaking it.
  release();
  height = h;
  owned = 1;
  width = w;
  glPushAttrib(GL_ENABLE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A row length equal to the width makes rows read without gaps. The client pixel store is pushed
  // so the caller's settings come back afterwards.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  GLuint name = 0;
  glGenTextures(1, &name);
  id = name;
  glBindTexture(GL_TEXTURE_2D, name);
  const int components = format == GL_ALPHA ? 1 : (format == GL_RGB || format == GL_BGR) ? 3 : 4;
  // Formats other than alpha get a legacy component-count internal format of 3 or 4, so BGR and
  // BGRA data are stored as RGB and RGBA.
  const GLint internal = format == GL_ALPHA ? GL_ALPHA : components;
  const bool fallback = (!PowerOfTwo(w) || !PowerOfTwo(h)) && !HasNonPowerOfTwoTextures();
  // GLU builds every level when it has pixels; otherwise only level 0 exists
  // and a mipmapping filter would leave the texture incomplete.
  const bool gluLevels = fallback && pixels && w > 0 && h > 0;
  const bool mipmapped = fallback ? gluLevels : mipmaps != 0;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Set before the upload so that loading level 0 also builds the other levels.
  if (!fallback && mipmaps)
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  if (anisotropic && HasAnisotropicFiltering()) {
    GLfloat most = 1;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, AnisotropyForRenderer(renderer, most));
  }
  GLint gluResult = 0;
  // There are three uploads. The first takes the image as is. The second has GLU scale it to
  // power-of-two sizes with every level. The third, without pixels and with sizes the driver
  // refuses, makes an empty power-of-two level 0: 100x50 reserves 128x64 while width and height
  // stay 100 and 50.
  if (!fallback)
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, static_cast<GLenum>(format),
                 GL_UNSIGNED_BYTE, pixels);
  else if (gluLevels)
    gluResult = gluBuild2DMipmaps(GL_TEXTURE_2D, internal, w, h, static_cast<GLenum>(format),
                                  GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, internal, NextPow2(w), NextPow2(h), 0,
                 static_cast<GLenum>(format), GL_UNSIGNED_BYTE, nullptr);
  glPopClientAttrib();
  glPopAttrib();
  CheckTextureUpload(&id, gluResult);
}

void CheckTextureUpload(uint32_t* name, int gluResult) {
  // GLU reports its own failure through its return value rather than through glGetError, so that
  // value is counted here too.
  bool outOfMemory = gluResult == GLU_OUT_OF_MEMORY;
  // Each kind of error is kept once until read; the bound keeps a lost
  // context, which may answer an error every time, from holding us here.
  for (int i = 0; i < 16; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
      break;
    outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
  }
  if (!outOfMemory)
    return;
  if (name && *name) {
    GLuint made = *name;
    glDeleteTextures(1, &made);
    *name = 0;
  }
  throw std::bad_alloc();
}

void GLTexture::bind() const { glBindTexture(GL_TEXTURE_2D, id); }

GLTextureQuad GLTexture::quad(int gw, int gh, int flags, int x, int y, int w, int h, int sx,
                              int sy, int sw, int sh) const {
  GLTextureQuad q{};
  // rx and ry scale logical pixels to real texels, so sx * rx / gw comes to sx / width. With
  // logical width 100 in a 128-texel texture, sx 50 gives u 0.5, and sw 50 ends at u 1. A zero sw
  // spans a full texture width from sx.
  const float rx = width ? static_cast<float>(gw) / static_cast<float>(width) : 1.0f;
  const float ry = height ? static_cast<float>(gh) / static_cast<float>(height) : 1.0f;
  const float fgw = static_cast<float>(gw), fgh = static_cast<float>(gh);
  float uLeft = static_cast<float>(sx) * rx / fgw;
  float uRight = (static_cast<float>(sx) * rx + (sw ? static_cast<float>(sw) * rx : fgw)) / fgw;
  float vTop = static_cast<float>(sy) * ry / fgh;
  float vBottom = (static_cast<float>(sy) * ry + (sh ? static_cast<float>(sh) * ry : fgh)) / fgh;
  if (flags & 2)
    std::swap(uLeft, uRight);
  if (flags & 1)
    std::swap(vTop, vBottom);
  const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
  const float x1 = x0 + static_cast<float>(w ? w : width);
  const float y1 = y0 + static_cast<float>(h ? h : height);
  const float qx[4] = {x0, x1, x1, x0}, qy[4] = {y0, y0, y1, y1};
  const float qu[4] = {uLeft, uRight, uRight, uLeft}, qv[4] = {vTop, vTop, vBottom, vBottom};
  for (int i = 0; i < 4; ++i) {
    q.x[i] = qx[i];
    q.y[i] = qy[i];
    q.u[i] = qu[i];
    q.v[i] = qv[i];
  }
  return q;
}

void GLTexture::draw(int flags, int x, int y, int w, int h, int sx, int sy, int sw,
                     int sh) const {
  GLint gw = 0, gh = 0;
  // Sizes come from whatever texture is bound, not from id; nothing is drawn when level 0 of the
  // bound texture is empty.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &gw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &gh);
  if (gw == 0 || gh == 0)
    return;
  const GLTextureQuad q = quad(gw, gh, flags, x, y, w, h, sx, sy, sw, sh);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(q.u[i], q.v[i]);
    glVertex2f(q.x[i], q.y[i]);
  }
  glEnd();
}

void GLTexture::adopt(uint32_t newId, int w, int h, int own) {
  release();
  id = newId;
  width = w;
  height = h;
  owned = own;
}

void GLTexture::release() {
  // A texture that is not owned keeps its id, so a borrowed name is never deleted here.
  if (owned && id) {
    GLuint name = id;
    glDeleteTextures(1, &name);
    id = 0;
  }
}
