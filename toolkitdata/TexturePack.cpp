/*
 * Reads RGBA images from a pack file into a list of TexturePackImage items, packs them into
 * texture pages through PackIntoPages, and turns draws of an image into textured quads. pageOf
 * finds an image's page only after pack. After freePixels, a later pack copies nothing for those
 * images. The pack owns its images and, when given a releaser, releases the page textures on
 * repack or destruction.
 */
#include "toolkitdata/TexturePack.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "core/RegularFile.h"

namespace {

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Which image corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left)
// shows at each destination corner, in the same order, per orientation / 2.
constexpr int kCornerTable[8][4] = {
    {0, 1, 2, 3}, {3, 0, 1, 2}, {1, 0, 3, 2}, {0, 3, 2, 1},
    {3, 2, 1, 0}, {2, 1, 0, 3}, {2, 3, 0, 1}, {1, 2, 3, 0},
};

void AddQuad(uint32_t texture, float x0, float y0, float x1, float y1, float u0, float v0,
             float u1, float v1, int orientation, std::vector<TexQuad>* out) {
  const float cu[4] = {u0, u1, u1, u0};
  const float cv[4] = {v0, v0, v1, v1};
  // Bits 1-3 (turn, mirror left-right, mirror top-bottom) pick one of the eight rows, and the
  // stretch bit is ignored here. cu and cv list the image corners top-left, top-right,
  // bottom-right, bottom-left.
  const int* corners = kCornerTable[(orientation & 14) >> 1];
  TexQuad q;
  q.texture = texture;
  const float qx[4] = {x0, x1, x1, x0};
  const float qy[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    q.x[i] = qx[i];
    q.y[i] = qy[i];
    // Destination vertex i samples image corner corners[i], which turns or mirrors the image
    // inside a fixed screen rectangle.
    q.u[i] = cu[corners[i]];
    q.v[i] = cv[corners[i]];
  }
  out->push_back(q);
}

}  // namespace

// ---- TexturePackImage ----

void TexturePackImage::getSize(int* w, int* h) const {
  if (w)
    *w = width;
  if (h)
    *h = height;
}

void TexturePackImage::emitQuads(const TexturePage& page, int sx, int sy, int sw, int sh, int x,
                                 int y, int w, int h, int orientation,
                                 std::vector<TexQuad>* out) const {
  // An empty page, source or destination draws nothing; this also keeps the tiling loops from
  // stepping by zero.
  if (page.width <= 0 || page.height <= 0 || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
    return;
  const float pu = 1.0f / static_cast<float>(page.width);
  const float pv = 1.0f / static_cast<float>(page.height);
  auto source = [&](int ssx, int ssy, int ssw, int ssh, float x0, float y0, float x1, float y1) {
    // Source coordinates are relative to the image, so the image's page position is added before
    // scaling to 0..1.
    AddQuad(page.texture, x0, y0, x1, y1, static_cast<float>(this->x + ssx) * pu,
            static_cast<float>(this->y + ssy) * pv, static_cast<float>(this->x + ssx + ssw) * pu,
            static_cast<float>(this->y + ssy + ssh) * pv, orientation, out);
  };
  if (orientation & kImageStretch) {
    source(sx, sy, sw, sh, static_cast<float>(x), static_cast<float>(y),
           static_cast<float>(x + w), static_cast<float>(y + h));
    return;
  }
  const bool turned = (orientation & kImageQuarterTurn) != 0;
  // A quarter turn shows an sw x sh source as sh wide and sw tall on screen, so the tile steps
  // swap.
  const int tileW = turned ? sh : sw;
  const int tileH = turned ? sw : sh;
  for (int ty = y; ty < y + h; ty += tileH) {
    const int ch = std::min(tileH, y + h - ty);
    for (int tx = x; tx < x + w; tx += tileW) {
      const int cw = std::min(tileW, x + w - tx);
      // The last column and row are cut to the destination and take a part of the same size from
      // the source origin: sw 32 across w 80 gives tiles 32, 32 and 16 wide, and the last one
      // samples 16 source columns.
      source(sx, sy, turned ? ch : cw, turned ? cw : ch, static_cast<float>(tx),
             static_cast<float>(ty), static_cast<float>(tx + cw), static_cast<float>(ty + ch));
    }
  }
}

// ---- TexturePack: life cycle and reading ----

TexturePack* TexturePack::create() { return new TexturePack; }

void TexturePack::destroy() { delete this; }

TexturePack::~TexturePack() {
  releaseTextures();
  clearImages();
}

void TexturePack::clearImages() {
  while (PackItem* item = images_.first) {
    images_.remove(item);
    // Every item in images_ is a TexturePackImage made by readBytes, so the downcast holds.
    delete static_cast<TexturePackImage*>(item);
  }
}

int TexturePack::load(const char* path) {
  FILE* f = OpenRegularFile(path, nullptr);  // never waits on a pipe or device
  if (!f)
    return 0;
  const int bytes = read(f);
  std::fclose(f);
  return bytes;
}

int TexturePack::read(FILE* file) {
  // Measures from the current position to the end and seeks back, so the read starts where the
  // caller left the file.
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
    return 0;
  const long end = std::ftell(file);
  if (end < start || std::fseek(file, start, SEEK_SET) != 0)
    return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(end - start));
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    return 0;
  TexturePackError error;
  const int used = readBytes(bytes.data(), bytes.size(), &error);
  if (!used)
    LogToChannel(kLogError, "Toolkit", "Texture pack refused (error %d)\n", static_cast<int>(error));
  return used;
}

int TexturePack::readBytes(const uint8_t* data, size_t size, TexturePackError* error) {
  using namespace TexturePackLayout;
  TexturePackError dummy;
  TexturePackError& err = error ? *error : dummy;
  err = TexturePackError::kNone;
  if (size < kCountSize) {
    err = TexturePackError::kShortCount;
    return 0;
  }
  const uint64_t count = GetU32(data);
  size_t pos = kCountSize;
  // Every image needs at least its 28-byte header, which bounds the count before any allocation:
  // 60 bytes allow at most 2 images.
  if (count > (size - pos) / kHeaderSize) {
    err = TexturePackError::kTooManyImages;
    return 0;
  }
  PackItemList added;
  // Images parsed so far are held apart and deleted on any failure, so images_ gains all of them
  // or none.
  auto fail = [&](TexturePackError e) {
    err = e;
    while (PackItem* item = added.first) {
      added.remove(item);
      delete static_cast<TexturePackImage*>(item);
    }
    return 0;
  };
  for (uint64_t i = 0; i < count; ++i) {
    if (size - pos < kHeaderSize)
      return fail(TexturePackError::kShortHeader);
    const uint8_t* h = data + pos;
    const uint32_t w = GetU16(h + kWidthOffset);
    const uint32_t hh = GetU16(h + kHeightOffset);
    const uint32_t id = GetU32(h + kIdOffset);
    pos += kHeaderSize;
    if (w == 0 || hh == 0)
      return fail(TexturePackError::kZeroSizeImage);
    if (w > kMaxPageSide || hh > kMaxPageSide)
      return fail(TexturePackError::kImageTooLarge);
    const uint64_t bytes = uint64_t{w} * hh * 4;
    if (bytes > size - pos)
      return fail(TexturePackError::kShortPixels);
    // The byte count is returned as an int, so the images may not end past INT_MAX.
    if (pos + bytes > static_cast<uint64_t>(INT_MAX))
      return fail(TexturePackError::kFileTooLarge);
    auto* image = new TexturePackImage;
    image->width = static_cast<uint16_t>(w);
    image->height = static_cast<uint16_t>(hh);
    image->id = id;
    image->pixels.assign(data + pos, data + pos + bytes);
    added.append(image);
    pos += static_cast<size_t>(bytes);
  }
  images_.appendList(&added);
  // Bytes after the last image are ignored; a count of 0 still returns 4.
  return static_cast<int>(pos);
}

// ---- Packing ----

void TexturePack::releaseTextures() {
  if (!releaser_)
    return;  // names from an uploader without a releaser are not ours to delete
  for (TexturePage& page : pages_)
    if (page.texture) {
      releaser_(page.texture);
      page.texture = 0;
    }
  // A second call then returns at once, until pack stores a new releaser.
  releaser_ = nullptr;
}

int TexturePack::pack(int maxSide, const TexturePageUploader& uploader, TexturePageReleaser releaser) {
  releaseTextures();
  pages_.clear();
  releaser_ = std::move(releaser);
  for (PackItem* it = images_.first; it; it = it->newer)
    it->flags = 0;
  auto copy = [](TexturePage& page, PackItem* item) {
    const auto* image = static_cast<TexturePackImage*>(item);
    if (image->pixels.size() != size_t{image->width} * image->height * 4)
      return;  // pixels already freed: the page keeps zeros there
    const size_t rowBytes = size_t{image->width} * 4;
    for (int row = 0; row < image->height; ++row)
      std::memcpy(&page.pixels[((size_t{image->y} + row) * page.width + image->x) * 4],
                  &image->pixels[row * rowBytes], rowBytes);
  };
  // PackRectangles reorders images_ into placement order, which can change which image findImage
  // returns for a repeated id.
  return PackIntoPages(&images_, maxSide, 4, &pages_, copy, uploader);
}

void TexturePack::freePixels() {
  for (PackItem* it = images_.first; it; it = it->newer) {
    auto* image = static_cast<TexturePackImage*>(it);
    image->pixels.clear();
    image->pixels.shrink_to_fit();
  }
}

TexturePackImage* TexturePack::findImage(uint32_t id) const {
  for (PackItem* it = images_.first; it; it = it->newer)
    if (static_cast<TexturePackImage*>(it)->id == id)
      return static_cast<TexturePackImage*>(it);
  return nullptr;
}

const TexturePage* TexturePack::pageOf(const TexturePackImage* image) const {
  if (!image || !(image->flags & kPackPlaced) || image->page >= pages_.size())
    return nullptr;
  return &pages_[image->page];
}
