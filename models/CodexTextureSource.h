// The geometry viewer's texture source over the Codex: the 'core' tag of a
// geometry names a '.256' collection, which is read with its bitmaps; each
// material's sequence then lends the bitmap of its frame 0, view 0.
#pragma once

#include <memory>

#include "models/GeometryTextureSource.h"

class Collection;

class CodexTextureSource : public GeometryTextureSource {
 public:
  CodexTextureSource();
  ~CodexTextureSource() override;

  bool open(uint32_t coreTagId) override;
  bool sequenceTexture(uint32_t sequenceIndex, GeometrySequenceTexture* out) override;

 private:
  std::unique_ptr<Collection> collection_;
};
