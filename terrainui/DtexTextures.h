// The GL textures a view draws detail textures with: one per resource,
// made from its pixels when first asked for and again after they change.
#pragma once

#include <cstdint>
#include <map>

#include "toolkit/GLTexture.h"

class DtexTag;

class DtexTextures {
 public:
  // The texture of the resource's pixels, uploaded first when they changed
  // since the last upload (needs a GL context). Without pixels nothing is
  // uploaded: the texture stays as it was (none at first). While memory is
  // short nothing is uploaded either: the texture made before, or null.
  GLTexture* texture(const DtexTag& dtex);
  // Drops the texture of a resource the view no longer holds.
  void forget(const DtexTag* dtex);
  // Textures made so far.
  uint32_t uploads() const { return uploads_; }

 private:
  struct Made {
    GLTexture gl;
    uint64_t revision = 0;  // the pixels' revision gl was made from
  };
  std::map<const DtexTag*, Made> made_;
  uint32_t uploads_ = 0;
};
