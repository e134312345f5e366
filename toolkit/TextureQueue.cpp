/*
 * Uploads a texture pack's pages as OpenGL textures and batches image draws in a fixed 64-slot
 * array. QueueTextureImage fills the next slot and, when the array is full, flushes it unsorted
 * first. FlushTextureQueue zeroes the count, can sort the batch by pack and page, and then either
 * hands the array to the installed hook or draws it through OpenGL. On the OpenGL path a page
 * texture is bound only when it differs from the previous draw's, and DrawImage emits the quads.
 * UploadTexturePack passes UploadRgbaPage and DeletePageTexture to the pack as its page callbacks.
 */
#include "toolkit/TextureQueue.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "toolkit/GLTexture.h"

namespace {

// Fixed capacity: the 65th queued draw first flushes the 64 before it, so their order is kept.
constexpr int kQueueSize = 64;
TextureDraw gQueue[kQueueSize];
int gQueueCount = 0;
TextureFlushHook gFlushHook;

// Internal format 4 is the legacy component-count form for RGBA. An unpack alignment of 1 reads
// rows of any width without padding. Nearest filtering never blends texels, so neighbouring images
// on a page are not sampled into each other.
uint32_t UploadRgbaPage(TexturePage& page) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               page.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  CheckTextureUpload(&name);
  return name;
}

void DeletePageTexture(uint32_t texture) {
  GLuint name = texture;
  glDeleteTextures(1, &name);
}

// The quads of one draw between GL_QUADS begin and end; the page texture
// must be bound.
void DrawImage(const TexturePackImage& image, const TexturePage& page, const TextureDraw& d) {
  std::vector<TexQuad> quads;
  image.emitQuads(page, d.sx, d.sy, d.sw, d.sh, d.x, d.y, d.w, d.h, d.orientation, &quads);
  glBegin(GL_QUADS);
  for (const TexQuad& q : quads)
    for (int i = 0; i < 4; ++i) {
      glTexCoord2f(q.u[i], q.v[i]);
      glVertex2f(q.x[i], q.y[i]);
    }
  glEnd();
}

}  // namespace

void UploadTexturePack(TexturePack* pack) {
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // A query result of 0 or less falls back to 64; the side is then capped at kMaxPageSide.
  const int maxSide = std::min<int>(maxTexture > 0 ? maxTexture : 64, TexturePackLayout::kMaxPageSide);
  // The push and pop restore the GL_TEXTURE_2D enable state that packing changes.
  glPushAttrib(GL_ENABLE_BIT);
  glEnable(GL_TEXTURE_2D);
  // The return value counts images that fit on no page; 0 logs nothing.
  const int unplaced = pack->pack(maxSide, UploadRgbaPage, DeletePageTexture);
  glPopAttrib();
  if (unplaced)
    LogToChannel(kLogError, "Toolkit", "%d interface images are larger than a texture page\n",
                 unplaced);
}

void QueueTextureImage(TexturePack* pack, TexturePackImage* image, int x, int y, int width, int height,
                       int orientation) {
  if (gQueueCount == kQueueSize)
    FlushTextureQueue(0);  // no caller queues this many; keep the order and carry on
  // The source is always the whole image, from (0, 0) to its width and height. Every value is
  // narrowed to 16 bits.
  TextureDraw& d = gQueue[gQueueCount++];
  d.sx = 0;
  d.sy = 0;
  d.sw = static_cast<int16_t>(image ? image->width : 0);
  d.sh = static_cast<int16_t>(image ? image->height : 0);
  d.x = static_cast<int16_t>(x);
  d.y = static_cast<int16_t>(y);
  d.w = static_cast<int16_t>(width);
  d.h = static_cast<int16_t>(height);
  d.pack = pack;
  d.image = image;
  d.orientation = orientation;
}

// The swap returns the previous hook. Installing an empty function sends later flushes back to
// OpenGL.
TextureFlushHook SetTextureFlushHook(TextureFlushHook hook) {
  std::swap(hook, gFlushHook);
  return hook;
}

void FlushTextureQueue(int sortByPage) {
  const int count = gQueueCount;
  gQueueCount = 0;
  // std::sort is not stable, so draws on one page may change order. Pointers are ordered with
  // std::less because plain pointer comparison has no guaranteed total order. Null images sort as
  // page 0.
  if (sortByPage)
    std::sort(gQueue, gQueue + count, [](const TextureDraw& a, const TextureDraw& b) {
      if (a.pack != b.pack)
        return std::less<const TexturePack*>()(a.pack, b.pack);
      return (a.image ? a.image->page : 0) < (b.image ? b.image->page : 0);
    });
  if (gFlushHook) {
    gFlushHook(gQueue, count);
    return;
  }
  glPushAttrib(GL_ENABLE_BIT);
  glEnable(GL_TEXTURE_2D);
  bool bound = false;
  uint32_t boundTexture = 0;
  for (int i = 0; i < count; ++i) {
    const TextureDraw& d = gQueue[i];
    const TexturePage* page = d.pack ? d.pack->pageOf(d.image) : nullptr;
    // Draws with no pack, or whose pack reports no page for the image, are skipped here.
    if (!page)
      continue;
    // The bound flag makes the first draw bind even when its texture name equals the initial 0.
    if (!bound || page->texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, page->texture);
      boundTexture = page->texture;
      bound = true;
    }
    // Each draw gets its own glBegin/glEnd pair.
    DrawImage(*d.image, *page, d);
  }
  glPopAttrib();
}
