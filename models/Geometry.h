// The body of a geometry tag ('geom'): a model's triangles in fixed point
// (512 units per world unit; X = -512 x, Y = 512 z, Z = 512 y of the mesh),
// with a plane per triangle and materials naming collection sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/BigEndianLayout.h"
#include "core/DynArray.h"
#include "codex/TagHeader.h"
#include "models/TexturedMesh.h"

class GeometryTextureSource;

struct GeometryTable {
  uint32_t offset;  // from the data start
  uint32_t size;    // bytes
  uint32_t ignored;
};

struct GeometryHeader {
  uint32_t word0;  // written 0
  uint32_t coreTagId;
  int16_t materialCount;
  int16_t vertexCount;
  int16_t triangleCount;
  uint16_t reserved14;
  int16_t pivot[3];
  uint8_t ignored22[6];
  GeometryTable materials;
  GeometryTable vertices;
  GeometryTable triangles;
  uint32_t reserved64[2];
  uint32_t ignored72;
  uint32_t dataStart;  // 128
  uint32_t totalSize;  // of the three tables
  uint32_t ignored84;
  int16_t boundsMin[3];
  int16_t boundsMax[3];
  uint16_t reserved100[13];
  uint16_t ignored126;
};
static_assert(sizeof(GeometryHeader) == 128 && offsetof(GeometryHeader, pivot) == 16 &&
                  offsetof(GeometryHeader, materials) == 28 && offsetof(GeometryHeader, vertices) == 40 &&
                  offsetof(GeometryHeader, triangles) == 52 && offsetof(GeometryHeader, dataStart) == 76 &&
                  offsetof(GeometryHeader, boundsMin) == 88 && offsetof(GeometryHeader, reserved100) == 100,
              "geometry header follows the file");

struct GeometryMaterial {
  char name[32];  // at most 31 characters; the last byte is always 0
  uint16_t sequenceIndex;
  uint16_t reserved[3];
  uint8_t ignored[24];
};
static_assert(sizeof(GeometryMaterial) == 64 && offsetof(GeometryMaterial, sequenceIndex) == 32,
              "geometry material follows the file");

struct GeometryVertex {
  int16_t x, y, z;
};
static_assert(sizeof(GeometryVertex) == 6, "geometry vertex follows the file");

struct GeometryCorner {
  uint16_t v;  // x 65535
  uint16_t u;  // x 65535
  uint16_t vertex;
  uint16_t reserved;
};

struct GeometryTriangle {
  uint16_t flags;  // bit 0: transparency is used
  int16_t normal[3];  // unit length x 16384
  int32_t planeConstant;
  uint16_t reserved12[6];
  uint16_t transparency;  // (1 - opacity) x 65535
  uint16_t material;
  GeometryCorner corners[3];
  uint16_t tail[5];  // 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF
  uint16_t ignored62;
};
static_assert(sizeof(GeometryTriangle) == 64 && offsetof(GeometryTriangle, planeConstant) == 8 &&
                  offsetof(GeometryTriangle, transparency) == 24 && offsetof(GeometryTriangle, corners) == 28 &&
                  offsetof(GeometryTriangle, tail) == 52,
              "geometry triangle follows the file");

namespace GeometryLayout {
constexpr uint32_t kDataStart = 128;
constexpr uint16_t kHeaderWords[] = {128, 1, 6, 1, 2, 3, 1, 1, 5, 3, 1, 6, 4, 2, 2, 1, 6, 2, 2, 1, 6, 2,
                                     2,   1, 6, 2, 6, 1, 6, 2, 2, 1, 6, 6, 1, 13, 5, 1, 5};
constexpr BigEndianLayout kHeader(kHeaderWords);
constexpr uint16_t kMaterialWords[] = {64, 32, 0x10, 1, 1, 3, 5, 24, 4};
constexpr BigEndianLayout kMaterial(kMaterialWords);
constexpr uint16_t kTriangleWords[] = {64, 1, 1, 3, 1, 1, 2, 6, 5, 2, 1, 3, 32, 8, 3, 1, 1, 5, 5, 1, 1, 5};
constexpr BigEndianLayout kTriangle(kTriangleWords);
static_assert(kHeader.valid() && kHeader.memorySize() == sizeof(GeometryHeader), "header layout");
static_assert(kMaterial.valid() && kMaterial.memorySize() == sizeof(GeometryMaterial), "material layout");
static_assert(kTriangle.valid() && kTriangle.memorySize() == sizeof(GeometryTriangle), "triangle layout");
}  // namespace GeometryLayout

// Why a body was refused.
enum class GeometryError {
  kNone = 0,
  kTruncatedHeader,     // fewer than 128 bytes
  kNegativeCount,       // a count below 0
  kTableOutOfBounds,    // a table reaches past the body
  kBadVertexIndex,      // a corner names a vertex that does not exist
  kBadMaterialIndex,    // a triangle names a material that does not exist
  kReadFailed,          // the stream could not be read
};

// Largest count a table may hold (the counts are i16).
constexpr uint32_t kMaxGeometryCount = 32767;

class Geometry {
 public:
  // Zero header, empty tables.
  Geometry();

  // Parses a body of size bytes; false with error set (the geometry is then
  // left empty).
  bool readBytes(const uint8_t* data, size_t size, GeometryError* error = nullptr);
  // Reads the body of bodySize bytes at bodyOffset of the stream.
  bool read(FILE* stream, uint32_t bodyOffset, uint32_t bodySize, GeometryError* error = nullptr);
  // Writes the body at bodyOffset: tables from offset 128, then the header.
  // False on a failed seek or write.
  bool write(FILE* stream, uint32_t bodyOffset);
  // The same for a stream from OpenTag / OpenTagForWriting, whose header
  // gives the body's offset (and size, for reading).
  bool read(FILE* stream, const TagHeader& header, GeometryError* error = nullptr) {
    return read(stream, header.dataOffset, header.size, error);
  }
  bool write(FILE* stream, TagHeader& header) { return write(stream, header.dataOffset); }

  // Builder, in this order. Positions are model units.
  void setHeader(uint32_t word0, uint32_t coreTagId, const float min[3], const float max[3], const float pivot[3]);
  // Each count makes that many zero-filled entries; false above 32767.
  bool setMaterialCount(uint32_t n);
  void setMaterial(uint32_t index, const char* name, uint16_t sequenceIndex);
  bool setVertexCount(uint32_t n);
  void setVertex(uint32_t index, float x, float y, float z);
  bool setTriangleCount(uint32_t n);
  void setCorner(uint32_t triangle, int corner, uint16_t vertexIndex, float u, float v);
  // Stores flags, material and transparency, fills the tail and computes the
  // plane from the three corner vertices' stored values.
  void finishTriangle(uint32_t triangle, uint16_t flags, uint16_t material, float opacity);

  // 2 when some triangle overlaps the unit map cell (x, y), else 0.
  int cellBlocked(int x, int y) const;

  // A new mesh in model units for display. Textures come from source (null:
  // none); the caller uploads them (MeshTextureRGBA gives the pixels).
  std::unique_ptr<TexturedMesh> buildDisplayMesh(GeometryTextureSource* source) const;

  GeometryHeader header;
  DynArrayOf<GeometryMaterial> materials;
  DynArrayOf<GeometryVertex> vertices;
  DynArrayOf<GeometryTriangle> triangles;
};

// A model coordinate in geometry units: truncated toward zero, low 16 bits
// kept (values beyond the 32-bit range saturate first; NaN gives 0).
int16_t ToGeometryUnits(float modelUnits);

// RGBA pixels of a display texture, for its upload: palette colour of each
// index of image, alpha from alphaMask; empty when the texture has no image.
std::vector<uint8_t> MeshTextureRGBA(const MeshTexture& texture);
