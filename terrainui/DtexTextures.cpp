/*
 * Keeps one GL texture per DtexTag, keyed by its address. It uploads again only when the
 * resource's pixel revision differs from the revision last uploaded, and forget erases the entry
 * together with its texture.
 */
#include "terrainui/DtexTextures.h"

#include <GL/gl.h>

#include "core/MemoryReserve.h"
#include "terrain/DtexTag.h"

GLTexture* DtexTextures::texture(const DtexTag& dtex) {
  // While memory is short no entry is added either, so a resource seen for the first time gets
  // null.
  if (IsMemoryShort()) {
    const auto made = made_.find(&dtex);
    return made != made_.end() && made->second.gl.id ? &made->second.gl : nullptr;
  }
  Made& made = made_[&dtex];
  if (made.revision != dtex.pixelsRevision() && !dtex.pixels.empty()) {
    NeedMemoryHeadroom();
    made.gl.create(dtex.pixels.data(), GL_RGB, dtex.width, dtex.height, 1, 1);
    made.revision = dtex.pixelsRevision();  // an upload that ran out of memory is made again
    ++uploads_;
  }
  return &made.gl;
}

void DtexTextures::forget(const DtexTag* dtex) { made_.erase(dtex); }
