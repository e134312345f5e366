// The interface images ("res/texturepack"): a list of RGBA images with ids,
// packed into a few texture pages and found by id; the quads of a draw,
// stretched or tiled in eight orientations, are made here without OpenGL.
// The toolkit makes the page textures and draws through its queue
// (TextureQueue.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "toolkitdata/RectPacker.h"

// File layout, all little-endian: u32 count, then per image a 28-byte header
// (u16 width at 12, u16 height at 14, u32 id at 24; the rest zeros) followed
// by width x height x 4 bytes of RGBA, rows top-down.
namespace TexturePackLayout {
constexpr size_t kCountSize = 4;
constexpr size_t kHeaderSize = 28;
constexpr size_t kWidthOffset = 12;
constexpr size_t kHeightOffset = 14;
constexpr size_t kIdOffset = 24;
constexpr int kMaxPageSide = 1024;  // largest page; larger images are refused
}  // namespace TexturePackLayout

// Why a texture-pack file was refused.
enum class TexturePackError {
  kNone,
  kShortCount,        // fewer than 4 bytes
  kTooManyImages,     // the count cannot fit in the bytes that follow
  kShortHeader,       // an image header is cut off
  kZeroSizeImage,     // an image of zero width or height
  kImageTooLarge,     // an image wider or taller than the largest page
  kShortPixels,       // an image's pixels are cut off
  kFileTooLarge,      // more than 2 GB of images
};

// Bit set of a draw.
enum ImageOrientation : int {
  kImageStretch = 1,     // one stretched quad; without it the image is tiled
  kImageQuarterTurn = 2, // a quarter turn clockwise
  kImageMirrorX = 4,     // mirror left-right (after the turn)
  kImageMirrorY = 8,     // mirror top-bottom (last)
};

struct TexturePage {
  int width = 0;
  int height = 0;
  uint32_t texture = 0;          // GL texture name once uploaded
  std::vector<uint8_t> pixels;   // RGBA while the page is filled
};

// One textured quad: vertices top-left, top-right, bottom-right, bottom-left.
struct TexQuad {
  uint32_t texture;
  float x[4], y[4];
  float u[4], v[4];
};

class TexturePackImage : public PackItem {
 public:
  // Either pointer may be null.
  void getSize(int* width, int* height) const;
  // The quads of one draw of the source part (sx, sy, sw, sh) over the
  // destination (x, y, w, h); appended to out.
  void emitQuads(const TexturePage& page, int sx, int sy, int sw, int sh, int x, int y, int w,
                 int h, int orientation, std::vector<TexQuad>* out) const;

  std::vector<uint8_t> pixels;  // RGBA until upload
  uint32_t id = 0;
};

// Makes the texture of one finished page; returns its name.
using TexturePageUploader = std::function<uint32_t(TexturePage& page)>;
// Deletes a page texture that the uploader made, when the pages go.
using TexturePageReleaser = std::function<void(uint32_t texture)>;

class TexturePack {
 public:
  // A new empty pack.
  static TexturePack* create();
  // Frees the images and pages, releases the page textures and deletes the
  // pack.
  void destroy();
  ~TexturePack();

  // Reads a pack file; the bytes read, or 0 when it cannot be opened or is invalid.
  int load(const char* path);
  // Reads from the current position to the end of the file; 0 on failure.
  int read(FILE* file);
  // Parses a whole file image; appends every image or none. Returns the bytes
  // used (0 on failure, with the reason in *error when given).
  int readBytes(const uint8_t* data, size_t size, TexturePackError* error = nullptr);

  // Packs into pages no larger than maxSide, handing each finished page to
  // uploader before its pixels are freed; the textures of an earlier pack
  // are released first, and these go to releaser (when given) when the
  // pages go. Returns the number of images left unplaced (too large for
  // maxSide).
  int pack(int maxSide, const TexturePageUploader& uploader,
           TexturePageReleaser releaser = TexturePageReleaser());
  // Frees the pixels of every image (after upload they live in the pages).
  void freePixels();
  // The first image with that id in list order, or null.
  TexturePackImage* findImage(uint32_t id) const;

  const std::vector<TexturePage>& pages() const { return pages_; }
  const PackItemList& images() const { return images_; }
  // The page an image was placed on, or null when it has none.
  const TexturePage* pageOf(const TexturePackImage* image) const;

 private:
  TexturePack() = default;
  void releaseTextures();
  void clearImages();

  std::vector<TexturePage> pages_;
  PackItemList images_;
  TexturePageReleaser releaser_;  // deletes the page textures; empty: not ours
};
