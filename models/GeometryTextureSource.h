// Where a geometry's display mesh finds its textures: the 'core' tag named
// by the geometry, the '.256' collection it refers to, and the bitmap that
// frame 0, view 0 of each material's sequence shows. The tag editing side
// implements it over the Codex and the collection reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one material's sequence supplies.
struct GeometrySequenceTexture {
  std::string sequenceName;
  bool hasBitmap = false;  // frame 0, view 0 shows a bitmap of the collection
  std::string bitmapName;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> indexAlpha;  // width x height pixels of (alpha, index)
  std::vector<uint8_t> colorTable;  // 256 RGB triples
};

class GeometryTextureSource {
 public:
  virtual ~GeometryTextureSource() = default;
  // Loads the collection that the 'core' tag with this id refers to; false
  // when either tag is missing or cannot be read.
  virtual bool open(uint32_t coreTagId) = 0;
  // The collection's sequence at this index; false when there is none.
  virtual bool sequenceTexture(uint32_t sequenceIndex, GeometrySequenceTexture* out) = 0;
};
