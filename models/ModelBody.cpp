/*
 * Holds a model body in memory and writes it to a stream. The setters fill the header and the
 * three arrays. WriteModelBody works on a copy of the header: it writes the zero gap, then each
 * array through WriteArray, which fills that copy's counts, descriptors and total size. It writes
 * the header at bodyStart last, once those values are known.
 */
#include "models/ModelBody.h"

#include <cstring>

// Zeroing leaves every descriptor offset at 0, so the writer packs each array at the stream's
// current position instead of seeking to a stored one.
ModelBody::ModelBody() { std::memset(&header, 0, sizeof header); }

void ModelBody::setGeometry(uint32_t geometryTagId, uint32_t word0) {
  header.geometryTagId = geometryTagId;
  header.word0 = word0;
}

bool ModelBody::addCell(int16_t x, int16_t y, uint16_t flags) { return cells.append(ModelCell{x, y, flags, 0}); }

bool ModelBody::setEntryCount(uint32_t n) { return entries.setExactSize(n); }

void ModelBody::clearEntry(uint32_t index, uint16_t first) {
  if (index >= entries.length) return;
  // Zeroes data and reserved too, so nothing left from an earlier entry reaches the file.
  std::memset(&entries[index], 0, sizeof(ModelEntry));
  entries[index].first = first;
}

bool ModelBody::setVertexCount(uint32_t n) { return vertexFlags.setExactSize(n); }

void ModelBody::setVertexFlag(uint32_t index, uint32_t value) {
  if (index < vertexFlags.length) vertexFlags[index] = value;
}

namespace {

constexpr uint32_t kMaxCount = 0xFFFF;

// Writes one array at the stream's position (or at its stored offset when
// that is not 0) and fills its descriptor; false on failure.
template <class WriteFn>
bool WriteArray(FILE* stream, uint64_t arraysAt, uint32_t length, uint16_t* count, ModelArrayDescriptor* d,
                uint32_t* total, WriteFn write) {
  if (length > kMaxCount) return false;
  if (d->offset != 0 && std::fseek(stream, static_cast<long>(arraysAt + d->offset), SEEK_SET) != 0) return false;
  *count = static_cast<uint16_t>(length);
  uint64_t written = 0;
  if (length) {
    const long pos = std::ftell(stream);
    if (pos < 0 || static_cast<uint64_t>(pos) < arraysAt) return false;
    // Offsets count from arraysAt: with arraysAt 172 and the stream at 212, the stored offset is
    // 40.
    d->offset = static_cast<uint32_t>(pos - arraysAt);
    written = write();
    if (written == 0) return false;
  }
  // An empty array keeps its offset and gets size 0, adding nothing to the total.
  d->size = static_cast<uint32_t>(written);
  *total += d->size;
  return true;
}

}  // namespace

bool WriteModelBody(const ModelBody& body, FILE* stream, uint32_t bodyStart) {
  if (!stream) return false;
  ModelBodyHeader h = body.header;
  h.arraysStart = ModelLayout::kArraysStart;
  h.arraysSize = 0;
  const uint64_t arraysAt = static_cast<uint64_t>(bodyStart) + ModelLayout::kArraysStart;
  // Bytes 64-71 are zero whatever the stream held before.
  static const uint8_t kZeros[8] = {};
  // Writing these 8 bytes also leaves the stream at arraysAt, where the first array begins.
  if (std::fseek(stream, static_cast<long>(bodyStart) + 64, SEEK_SET) != 0 ||
      std::fwrite(kZeros, 1, sizeof kZeros, stream) != sizeof kZeros)
    return false;
  if (!WriteArray(stream, arraysAt, body.vertexFlags.length, &h.vertexFlagCount, &h.vertexFlags, &h.arraysSize,
                  [&] { return WriteBigEndianArray(body.vertexFlags.items(), body.vertexFlags.length, 2, stream); }))
    return false;
  if (!WriteArray(stream, arraysAt, body.entries.length, &h.entryCount, &h.entries, &h.arraysSize, [&] {
        return WriteBigEndianStructs(body.entries.items(), body.entries.length, ModelLayout::kEntry, stream);
      }))
    return false;
  if (!WriteArray(stream, arraysAt, body.cells.length, &h.cellCount, &h.cells, &h.arraysSize, [&] {
        return WriteBigEndianStructs(body.cells.items(), body.cells.length, ModelLayout::kCell, stream);
      }))
    return false;
  if (std::fseek(stream, static_cast<long>(bodyStart), SEEK_SET) != 0) return false;
  // The header goes last because its counts, descriptors and arraysSize are only known after the
  // arrays are written.
  return WriteBigEndianStructs(&h, 1, ModelLayout::kHeader, stream) == 64;
}
