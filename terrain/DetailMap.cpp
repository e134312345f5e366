/*
 * Reads and writes the detail map body. read takes the tag's body bytes and passes them to
 * readBody, which picks a reader by version. Version 1 has a fixed header followed by the raw
 * vertex layer. Version 2 has a 256-byte header giving the offsets of a 64-byte-per-slot entry
 * table and two run-length-coded layers. Before writing, write reserves space for the header, then
 * writes the table and both layers while recording their offsets relative to the body start, and
 * finally fills in the header.
 */
#include "terrain/DetailMap.h"

#include <algorithm>
#include <cstring>

#include "core/ByteRLE.h"
#include "terrain/TerrainBytes.h"

namespace {

using terrain::LoadBE32;
using terrain::StoreBE32;

void ClampSlots(std::vector<uint8_t>* layer) {
  // Any value with no slot becomes 0; for example, 200 reads as 0.
  for (uint8_t& v : *layer)
    if (v >= kDetailMapSlots) v = 0;
}

}  // namespace

// Zeroing the entries means that fields a version-1 body never sets start as zero.
DetailMap::DetailMap() { std::memset(entries, 0, sizeof entries); }

void DetailMap::allocateLayers() {
  const size_t cells = static_cast<size_t>(width) * height;
  vertexLayer.assign(cells, 0);
  // The triangle layer holds two bytes per position, one for each triangle.
  triangleLayer.assign(cells * 2, 0);
}

bool DetailMap::resize(uint32_t w, uint32_t h) {
  // The product is taken in 64 bits so that a size such as 70000 x 70000 cannot wrap below the
  // limit; on refusal the map is emptied.
  if (static_cast<uint64_t>(w) * h > DetailMapLayout::kMaxCells) {
    width = height = 0;
    allocateLayers();
    return false;
  }
  width = w;
  height = h;
  allocateLayers();
  return true;
}

bool DetailMap::read(FILE* stream, const TagHeader& header) {
  // Both layers are cleared first, so a body that cannot be read leaves no stale layers behind.
  vertexLayer.clear();
  triangleLayer.clear();
  std::vector<uint8_t> body;
  if (!terrain::ReadTagBodyBytes(stream, header, &body)) return false;
  return readBody(body.data(), body.size(), header.version);
}

bool DetailMap::readBody(const uint8_t* data, size_t size, uint32_t version) {
  vertexLayer.clear();
  triangleLayer.clear();
  if (version == 1) return readVersion1(data, size);
  if (version == 2) return readVersion2(data, size);
  return false;
}

bool DetailMap::readVersion1(const uint8_t* data, size_t size) {
  using namespace DetailMapLayout;
  if (size < kV1HeaderSize) return false;
  const uint32_t w = LoadBE32(data + kWidth);
  const uint32_t h = LoadBE32(data + kHeight);
  const uint64_t cells = static_cast<uint64_t>(w) * h;
  // Because size is at least the header size here, the subtraction cannot wrap, and the raw vertex
  // bytes must fit after the header; any extra bytes are ignored.
  if (cells == 0 || cells > kMaxCells || cells > size - kV1HeaderSize) return false;
  for (int k = 0; k < kDetailMapSlots; ++k) {
    // Version 1 sets only the tag id and scale, so the other fields of each entry keep their
    // current values.
    entries[k].tagId = LoadBE32(data + kV1TagIds + 4 * k);
    const uint8_t scale = data[kV1Scales + k];
    // A stored scale byte of 5 becomes 4, while 0 and 1 both become 0.
    entries[k].scale = scale <= 1 ? 0 : static_cast<uint8_t>(scale - 1);
  }
  width = w;
  height = h;
  allocateLayers();
  std::memcpy(vertexLayer.data(), data + kV1HeaderSize, cells);
  ClampSlots(&vertexLayer);
  return true;
}

bool DetailMap::readVersion2(const uint8_t* data, size_t size) {
  using namespace DetailMapLayout;
  if (size < kHeaderSize) return false;
  const uint32_t w = LoadBE32(data + kWidth);
  const uint32_t h = LoadBE32(data + kHeight);
  const uint32_t vertexAt = LoadBE32(data + kVertexOffset);
  const uint32_t triangleAt = LoadBE32(data + kTriangleOffset);
  const uint32_t entryAt = LoadBE32(data + kEntryOffset);
  const uint64_t cells = static_cast<uint64_t>(w) * h;
  if (cells == 0 || cells > kMaxCells) return false;
  // Each offset is compared to size before it is subtracted, so a bad offset cannot wrap the
  // remaining length.
  if (entryAt > size || size - entryAt < kEntryTableSize) return false;
  // As a worked example, 1000 cells need (1000 + 255) / 256 = 4 run pairs, so at least 8 bytes
  // must lie after the vertex offset.
  if (vertexAt > size || triangleAt > size) return false;
  // Each run pair makes at most 256 bytes: the layers must fit the bytes there.
  if ((cells + 255) / 256 > (size - vertexAt) / 2 || (2 * cells + 255) / 256 > (size - triangleAt) / 2) return false;
  for (int k = 0; k < kDetailMapSlots; ++k) {
    const uint8_t* e = data + entryAt + static_cast<size_t>(k) * kEntrySize;
    DetailMapEntry& entry = entries[k];
    entry.tagId = LoadBE32(e);
    // Version 2 stores the scale byte exactly as it appears on disk.
    entry.scale = e[4];
    std::memcpy(entry.color, e + 5, 3);
    // The reserved bytes are always zero in memory, whatever the disk holds, and the description
    // is always terminated.
    std::memset(entry.reserved, 0, sizeof entry.reserved);
    std::memcpy(entry.description, e + 32, 31);
    entry.description[31] = 0;
  }
  width = w;
  height = h;
  allocateLayers();
  // A result of 0 from the decoder is taken as failure; by then the size and entries have already
  // been replaced.
  if (DecodeByteRLE(data + vertexAt, size - vertexAt, vertexLayer.data(), static_cast<uint32_t>(cells)) == 0)
    return false;
  if (DecodeByteRLE(data + triangleAt, size - triangleAt, triangleLayer.data(), static_cast<uint32_t>(2 * cells)) ==
      0)
    return false;
  ClampSlots(&vertexLayer);
  ClampSlots(&triangleLayer);
  return true;
}

bool DetailMap::write(FILE* stream, TagHeader* header) const {
  using namespace DetailMapLayout;
  // The version is set even when the write goes on to fail.
  header->version = 2;
  const uint64_t cells = static_cast<uint64_t>(width) * height;
  // Both layers must exactly match width x height, or the write is refused.
  if (!stream || cells == 0 || cells > kMaxCells || vertexLayer.size() != cells || triangleLayer.size() != 2 * cells)
    return false;
  const long start = static_cast<long>(header->dataOffset);
  uint8_t head[kHeaderSize] = {};
  StoreBE32(head + kWidth, width);
  StoreBE32(head + kHeight, height);
  // Space is left for the header, which can only be filled once all the offsets are known.
  if (std::fseek(stream, start + kHeaderSize, SEEK_SET) != 0) return false;

  StoreBE32(head + kEntryOffset, static_cast<uint32_t>(std::ftell(stream) - start));
  // The table starts zeroed, so the reserved bytes and description byte 31 are written as zero.
  uint8_t table[kEntryTableSize] = {};
  for (int k = 0; k < kDetailMapSlots; ++k) {
    uint8_t* e = table + static_cast<size_t>(k) * kEntrySize;
    StoreBE32(e, entries[k].tagId);
    e[4] = entries[k].scale;
    std::memcpy(e + 5, entries[k].color, 3);
    std::memcpy(e + 32, entries[k].description, 31);
  }
  if (std::fwrite(table, 1, sizeof table, stream) != sizeof table) return false;

  StoreBE32(head + kVertexOffset, static_cast<uint32_t>(std::ftell(stream) - start));
  if (WriteByteRLE(stream, vertexLayer.data(), static_cast<uint32_t>(cells)) == 0) return false;
  StoreBE32(head + kTriangleOffset, static_cast<uint32_t>(std::ftell(stream) - start));
  if (WriteByteRLE(stream, triangleLayer.data(), static_cast<uint32_t>(2 * cells)) == 0) return false;

  // The end position is saved before seeking back to write the header.
  const long end = std::ftell(stream);
  if (std::fseek(stream, start, SEEK_SET) != 0) return false;
  if (std::fwrite(head, 1, sizeof head, stream) != sizeof head) return false;
  // Leave the stream at the body's end, where the commit expects it.
  return std::fseek(stream, end, SEEK_SET) == 0;
}
