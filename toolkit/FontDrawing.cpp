/*
 * Puts a bitmap font on screen with OpenGL. LoadBitmapFont gives the font loader a routine that
 * uploads each glyph page as an alpha texture and a routine that deletes it. DrawBitmapText has
 * the font lay text out as glyph quads, then draws them page by page in the current colour.
 */
#include "toolkit/FontDrawing.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "toolkit/GLTexture.h"

namespace {

uint32_t UploadAlphaPage(FontPage& page) {
  glPushAttrib(GL_ENABLE_BIT);
  glEnable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Alpha pages hold one byte per texel, so rows are read packed, without the default 4-byte row
  // padding that would skew pages of odd widths.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, page.width, page.height, 0, GL_ALPHA,
               GL_UNSIGNED_BYTE, page.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPopAttrib();
  CheckTextureUpload(&name);
  return name;
}

void DeletePageTexture(uint32_t texture) {
  GLuint name = texture;
  glDeleteTextures(1, &name);
}

}  // namespace

BitmapFont* LoadBitmapFont(const char* path) {
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // When the size query gives no positive answer, pages are limited to 64 texels a side.
  return BitmapFont::loadWith(path, maxTexture > 0 ? maxTexture : 64, UploadAlphaPage, nullptr, DeletePageTexture);
}

int DrawBitmapText(BitmapFont* font, const char* text, int style, int flags, const Rect* rect) {
  if (flags & kTextMeasureOnly)
    return BitmapFont::layoutText(font, text, style, flags, rect, nullptr);
  std::vector<GlyphQuad> quads;
  const int widest = BitmapFont::layoutText(font, text, style, flags, rect, &quads);
  if (quads.empty())
    return widest;
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  GLint color[4];
  glGetIntegerv(GL_CURRENT_COLOR, color);
  uint8_t rgba[4];
  // Integer colour components map 1.0 to the largest int, so the top eight magnitude bits give the
  // byte: 2147483647 >> 23 is 255.
  for (int i = 0; i < 4; ++i)
    rgba[i] = static_cast<uint8_t>(static_cast<uint32_t>(color[i]) >> 23);
  // One pass per page, in the order the quads were laid out.
  const std::vector<FontPage>& pages = font->pages();
  for (size_t p = 0; p < pages.size(); ++p) {
    bool begun = false;
    for (const GlyphQuad& q : quads) {
      if (q.page != static_cast<int>(p))
        continue;
      if (!begun) {
        // Each page's texture is bound once, before its glBegin, because binding is not allowed
        // between glBegin and glEnd.
        glBindTexture(GL_TEXTURE_2D, pages[p].texture);
        glBegin(GL_QUADS);
        begun = true;
      }
      // Shadow quads are black but keep the text's alpha.
      if (q.shadow)
        glColor4ub(0, 0, 0, rgba[3]);
      else
        glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
      for (int i = 0; i < 4; ++i) {
        glTexCoord2f(q.u[i], q.v[i]);
        glVertex2f(q.x[i], q.y[i]);
      }
    }
    if (begun)
      glEnd();
  }
  // Shadow quads changed the current colour, which GL_ENABLE_BIT does not save, so the caller's
  // colour is set back.
  glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
  glPopAttrib();
  return widest;
}
