// A detail texture ('dtex' tag) shared through the resource cache: a 24-bit
// RGB image. The views that draw it keep their own GL textures of it
// (terrainui/DtexTextures.h), made again when pixelsRevision() changes.
//
// Body: u32 width, u32 height, u32 0, u32 reserved (big-endian), then the
// detail image container (terrain/DetailImage.h), whose size is the one used.
#pragma once

#include <cstdint>
#include <vector>

#include "codex/TagGroup.h"
#include "codex/TagResource.h"
#include "codex/TagResourceManager.h"

constexpr uint32_t kDtexGroup = MakeFourCC("dtex");

namespace DtexLayout {
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kWidth = 0, kHeight = 4, kZero = 8, kReserved = 12;
constexpr int kNewSide = 256;    // a new texture's size
constexpr int kNewSquare = 16;   // and its squares
}  // namespace DtexLayout

class DtexTag : public TagResource {
 public:
  explicit DtexTag(Tag* tag) : TagResource(tag) {}
  ~DtexTag() override;

  const char* className() const override { return "DtexTag"; }
  // A 256 x 256 board of 16-pixel squares, black at the top left.
  void initNew() override;
  // Reads header->size bytes of body at header->dataOffset.
  bool readBody(FILE* stream, TagHeader* header) override;
  // Writes the body at header->dataOffset; false for an image the codec
  // cannot hold (no pixels, a side over 4095).
  bool writeBody(FILE* stream, TagHeader* header) override;
  // Decodes size bytes of body.
  bool parseBody(const uint8_t* data, size_t size);

  // The current pixels (still owned here) and size.
  void image(const uint8_t** rgb, int* w, int* h) const;
  // Replaces the image by a copy of width x height x 3 bytes and tells the
  // Codex listeners (TagDataChanged).
  void setImage(const uint8_t* rgb, int w, int h);
  // Changes whenever the pixels do: a read, setImage, or pixelsChanged()
  // after an edit in place. Never the same for two images, even of two
  // resources, so a view's texture made at one revision is of those pixels.
  uint64_t pixelsRevision() const { return revision_; }
  void pixelsChanged();

  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height x 3, empty without image
  uint32_t reserved = 0;        // the body header's fourth word, carried over

 private:
  uint64_t revision_ = 0;
};

using DtexManager = TagResourceManager<DtexTag>;

// The one cache of detail textures that every editor shares.
DtexManager& DtexResources();
