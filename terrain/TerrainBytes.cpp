/*
 * Reads a stated number of bytes from a stdio stream in chunks of at most 1 MiB, growing the
 * vector only as the bytes arrive, and reads a tag body by seeking to its data offset first.
 */
#include "terrain/TerrainBytes.h"

#include <algorithm>

namespace terrain {

namespace {
constexpr size_t kReadChunk = 1u << 20;
}  // namespace

bool ReadGrowing(FILE* stream, size_t length, std::vector<uint8_t>* bytes) {
  const size_t end = bytes->size() + length;
  while (bytes->size() < end) {
    const size_t chunk = std::min<size_t>(kReadChunk, end - bytes->size());
    const size_t at = bytes->size();
    bytes->resize(at + chunk);
    if (std::fread(&(*bytes)[at], 1, chunk, stream) != chunk) return false;
  }
  return true;
}

bool ReadTagBodyBytes(FILE* stream, const TagHeader& header, std::vector<uint8_t>* body) {
  body->clear();
  if (!stream || std::fseek(stream, static_cast<long>(header.dataOffset), SEEK_SET) != 0) return false;
  return ReadGrowing(stream, header.size, body);
}

}  // namespace terrain
