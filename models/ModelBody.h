// The body of a model tag ('mode'): the geometry it shows, one flag per
// geometry vertex and one record per map cell it covers. Written only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/BigEndianLayout.h"
#include "core/DynArray.h"
#include "codex/TagHeader.h"

// 64 bytes: the first u16 and the last 30 bytes are written as zero.
struct ModelEntry {
  uint16_t first;
  uint8_t data[32];
  uint16_t reserved[15];
};
static_assert(sizeof(ModelEntry) == 64 && offsetof(ModelEntry, data) == 2 && offsetof(ModelEntry, reserved) == 34,
              "model entry follows the file");

// 8 bytes: x and y in whole map units; the last u16 is written as zero.
struct ModelCell {
  int16_t x;
  int16_t y;
  uint16_t flags;
  uint16_t reserved;
};
static_assert(sizeof(ModelCell) == 8, "model cell follows the file");

// Offset (from arraysStart), byte size and a reserved word of one array.
struct ModelArrayDescriptor {
  uint32_t offset;
  uint32_t size;
  uint32_t reserved;
};

// The 64-byte header of the body.
struct ModelBodyHeader {
  uint32_t word0;
  uint32_t geometryTagId;
  uint16_t reserved8;
  uint16_t vertexFlagCount;
  uint16_t entryCount;
  uint16_t cellCount;
  ModelArrayDescriptor vertexFlags;
  ModelArrayDescriptor entries;
  ModelArrayDescriptor cells;
  uint32_t arraysStart;
  uint32_t arraysSize;
  uint32_t reserved60;
};
static_assert(sizeof(ModelBodyHeader) == 64 && offsetof(ModelBodyHeader, vertexFlags) == 16 &&
                  offsetof(ModelBodyHeader, entries) == 28 && offsetof(ModelBodyHeader, cells) == 40 &&
                  offsetof(ModelBodyHeader, arraysStart) == 52 && offsetof(ModelBodyHeader, reserved60) == 60,
              "model body header follows the file");

namespace ModelLayout {
constexpr uint32_t kArraysStart = 72;
constexpr uint16_t kHeaderWords[] = {64, 2, 2, 1, 5, 3, 1, 2, 2, 1, 6, 2, 2, 1, 6, 2, 2, 1, 6, 2, 2, 1, 6};
constexpr BigEndianLayout kHeader(kHeaderWords);
constexpr uint16_t kEntryWords[] = {64, 1, 5, 32, 0x10, 15, 5};
constexpr BigEndianLayout kEntry(kEntryWords);
constexpr uint16_t kCellWords[] = {8, 3, 1, 1, 5};
constexpr BigEndianLayout kCell(kCellWords);
static_assert(kHeader.valid() && kHeader.memorySize() == sizeof(ModelBodyHeader), "header layout");
static_assert(kEntry.valid() && kEntry.memorySize() == sizeof(ModelEntry), "entry layout");
static_assert(kCell.valid() && kCell.memorySize() == sizeof(ModelCell), "cell layout");
}  // namespace ModelLayout

class ModelBody {
 public:
  // All fields zero, arrays empty.
  ModelBody();
  ModelBody(const ModelBody&) = delete;
  ModelBody& operator=(const ModelBody&) = delete;

  // Stores the geometry tag id and the header's first word.
  void setGeometry(uint32_t geometryTagId, uint32_t word0);
  // Appends a cell; false when it cannot grow.
  bool addCell(int16_t x, int16_t y, uint16_t flags);
  // Sets the entry array to exactly n elements (contents not cleared).
  bool setEntryCount(uint32_t n);
  // Zeroes entry index and sets its first u16.
  void clearEntry(uint32_t index, uint16_t first);
  // Sets the vertex flag array to exactly n elements (contents not cleared).
  bool setVertexCount(uint32_t n);
  // Stores one vertex flag.
  void setVertexFlag(uint32_t index, uint32_t value);

  ModelBodyHeader header;  // counts, descriptors and sizes are set by the writer
  DynArrayOf<uint32_t> vertexFlags;
  DynArrayOf<ModelEntry> entries;
  DynArrayOf<ModelCell> cells;
};

// Writes the body at bodyStart of the stream: header, 8 zero bytes, then the
// vertex flags, entries and cells packed from offset 72. False on a failed
// seek or write, or when an array holds more than 65535 elements (its u16
// count could not describe it).
bool WriteModelBody(const ModelBody& body, FILE* stream, uint32_t bodyStart);
// The same for a stream from OpenTagForWriting, whose header gives the body's start.
inline bool WriteModelBody(const ModelBody& body, FILE* stream, const TagHeader& header) {
  return WriteModelBody(body, stream, header.dataOffset);
}
