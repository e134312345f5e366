/*
 * Holds a detail texture's pixels and reads or writes its tag body. readBody passes the body bytes
 * to parseBody, which checks the 16-byte header and decodes the rest as a detail image. writeBody
 * writes the header, then the encoded pixels. Every read, parse or setImage draws a fresh revision
 * from one counter shared by all textures.
 */
#include "terrain/DtexTag.h"

#include <algorithm>
#include <cstring>

#include "codex/CodexIndex.h"
#include "terrain/DetailImage.h"
#include "terrain/TerrainBytes.h"

using terrain::LoadBE32;
using terrain::StoreBE32;

DtexManager& DtexResources() {
  // Built on the first call and shared afterwards.
  static DtexManager manager;
  return manager;
}

DtexTag::~DtexTag() {
  pixels.clear();
  width = height = 0;
}

void DtexTag::pixelsChanged() {
  static uint64_t lastRevision = 0;
  // The pre-increment starts at 1, so a changed image never has revision 0, the value held before
  // any change.
  revision_ = ++lastRevision;
}

void DtexTag::initNew() {
  using namespace DtexLayout;
  std::vector<uint8_t> board(static_cast<size_t>(kNewSide) * kNewSide * 3);
  for (int y = 0; y < kNewSide; ++y)
    for (int x = 0; x < kNewSide; ++x) {
      // 256 / 16 gives 16 squares a side. Pixel (20, 5) lies in square (1, 0), the parity is 1, so
      // it is white.
      const uint8_t v = (((x / kNewSquare) ^ (y / kNewSquare)) & 1) ? 255 : 0;
      std::memset(&board[(static_cast<size_t>(y) * kNewSide + x) * 3], v, 3);
    }
  setImage(board.data(), kNewSide, kNewSide);
}

void DtexTag::image(const uint8_t** rgb, int* w, int* h) const {
  *rgb = pixels.empty() ? nullptr : pixels.data();
  *w = width;
  *h = height;
}

void DtexTag::setImage(const uint8_t* rgb, int w, int h) {
  pixelsChanged();
  pixels.clear();
  width = std::max(w, 0);
  height = std::max(h, 0);
  // A null rgb keeps the new size but leaves pixels empty, so image() then reports null.
  if (rgb) pixels.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
  if (tag) NotifyCodexListeners(TagDataChanged, tag, nullptr);
}

bool DtexTag::readBody(FILE* stream, TagHeader* header) {
  pixelsChanged();
  pixels.clear();
  width = height = 0;
  std::vector<uint8_t> body;
  if (!terrain::ReadTagBodyBytes(stream, *header, &body)) return false;
  return parseBody(body.data(), body.size());
}

bool DtexTag::parseBody(const uint8_t* data, size_t size) {
  using namespace DtexLayout;
  pixelsChanged();
  pixels.clear();
  width = height = 0;
  if (size < kHeaderSize) return false;
  const uint32_t storedReserved = LoadBE32(data + kReserved);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (ParseDetailImage(&rgb, &w, &h, data + kHeaderSize, size - kHeaderSize) == 0) return false;
  // reserved is taken only after decoding succeeds, so a failed parse keeps the previous value.
  reserved = storedReserved;
  pixels = std::move(rgb);
  width = w;
  height = h;
  return true;
}

bool DtexTag::writeBody(FILE* stream, TagHeader* header) {
  using namespace DtexLayout;
  if (!stream || pixels.empty()) return false;
  if (std::fseek(stream, static_cast<long>(header->dataOffset), SEEK_SET) != 0) return false;
  // Zero-initialised, so the third word is written as 0.
  uint8_t head[kHeaderSize] = {};
  StoreBE32(head + kWidth, static_cast<uint32_t>(width));
  StoreBE32(head + kHeight, static_cast<uint32_t>(height));
  StoreBE32(head + kReserved, reserved);
  if (std::fwrite(head, 1, sizeof head, stream) != sizeof head) return false;
  return WriteDetailImage(pixels.data(), width, height, stream) != 0;
}
