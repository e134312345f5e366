/*
 * Converts geometry tag bodies between their big-endian file form and memory, builds them from
 * model data, and turns them into display meshes. readBytes checks sizes, counts and every corner
 * and material index, and it empties all tables on any refusal. write lays the tables out after
 * byte 128 and writes the header last, once its offsets and sizes are known. The builder setters
 * fill tables that the count setters have zeroed, and finishTriangle derives each plane from
 * vertices already stored.
 */
#include "models/Geometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/StringUtil.h"
#include "models/GeometryTextureSource.h"
#include "models/TriangleBoxOverlap.h"

// Clamping to the 32-bit range before the int64_t cast keeps the conversion defined for infinities
// and huge values. Example: 1.25 gives 640, -0.001 gives trunc(-0.512) = 0, and 100 gives 51200,
// whose low 16 bits read as -14336.
int16_t ToGeometryUnits(float modelUnits) {
  double d = std::trunc(static_cast<double>(modelUnits) * 512.0);
  if (std::isnan(d)) d = 0.0;
  d = std::fmax(-2147483648.0, std::fmin(2147483647.0, d));
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(d) & 0xFFFF));
}

namespace {

// trunc(value x 65535), low 16 bits kept.
uint16_t ToFraction16(float value) {
  // Example: 0.5 gives trunc(32767.5) = 32767, 1.0 gives 65535, and -0.25 gives -16383, whose low
  // 16 bits read as 49153.
  double d = std::trunc(static_cast<double>(value) * 65535.0);
  if (std::isnan(d)) d = 0.0;
  d = std::fmax(-2147483648.0, std::fmin(2147483647.0, d));
  return static_cast<uint16_t>(static_cast<int64_t>(d) & 0xFFFF);
}

template <class T>
void ZeroFill(DynArrayOf<T>& a) {
  // An empty array is left untouched; otherwise every byte of its records is set to 0.
  if (a.length) std::memset(static_cast<void*>(a.data), 0, sizeof(T) * a.length);
}

}  // namespace

Geometry::Geometry() { std::memset(&header, 0, sizeof header); }

// ---- Reading ----------------------------------------------------------------

bool Geometry::readBytes(const uint8_t* data, size_t size, GeometryError* error) {
  // Every refusal resets the header and frees all three tables, so a failed read leaves an empty
  // geometry rather than part of a body.
  auto refuse = [&](GeometryError e) {
    if (error) *error = e;
    std::memset(&header, 0, sizeof header);
    materials.free();
    vertices.free();
    triangles.free();
    return false;
  };
  if (error) *error = GeometryError::kNone;
  // The whole 128-byte header must be present before it is decoded.
  if (size < GeometryLayout::kDataStart) return refuse(GeometryError::kTruncatedHeader);
  ConvertBigEndianStructs(&header, data, 1, GeometryLayout::kHeader);
  const GeometryHeader& h = header;
  // A count below 0 is refused before any table is sized from it.
  if (h.materialCount < 0 || h.vertexCount < 0 || h.triangleCount < 0) return refuse(GeometryError::kNegativeCount);

  // Each table lies wholly inside the body: count <= (size - start) / record.
  auto table = [&](const GeometryTable& t, int16_t count, uint32_t recordSize, const uint8_t** at) {
    // Offsets count from the header's own dataStart, not the fixed 128. A 64-bit sum keeps start +
    // offset from wrapping.
    const uint64_t start = static_cast<uint64_t>(h.dataStart) + t.offset;
    // An empty table needs no room, whatever its offset says.
    if (count == 0) {
      *at = nullptr;
      return true;
    }
    // Dividing instead of multiplying avoids overflow. Example: size 1000, start 200 and 64-byte
    // records allow at most 800 / 64 = 12 entries.
    if (start > size || static_cast<uint64_t>(count) > (size - start) / recordSize) return false;
    *at = data + start;
    return true;
  };
  const uint8_t *mAt, *vAt, *tAt;
  // A vertex record is 6 bytes: three 16-bit coordinates.
  if (!table(h.materials, h.materialCount, GeometryLayout::kMaterial.fileSize(), &mAt) ||
      !table(h.vertices, h.vertexCount, 6, &vAt) ||
      !table(h.triangles, h.triangleCount, GeometryLayout::kTriangle.fileSize(), &tAt))
    return refuse(GeometryError::kTableOutOfBounds);

  if (!materials.setExactSize(static_cast<uint32_t>(h.materialCount)) ||
      !vertices.setExactSize(static_cast<uint32_t>(h.vertexCount)) ||
      !triangles.setExactSize(static_cast<uint32_t>(h.triangleCount)))
    return refuse(GeometryError::kReadFailed);
  if (h.materialCount) ConvertBigEndianStructs(materials.data, mAt, materials.length, GeometryLayout::kMaterial);
  // Forcing the last byte to 0 keeps every name terminated, whatever the file holds.
  for (GeometryMaterial& m : materials) m.name[31] = 0;
  if (h.vertexCount) ConvertLayoutRun(vertices.data, vAt, vertices.length * 3u, 1);
  if (h.triangleCount) ConvertBigEndianStructs(triangles.data, tAt, triangles.length, GeometryLayout::kTriangle);
  // Corner and material indices are read as i16 by the display code: every
  // one must name an existing entry.
  for (const GeometryTriangle& t : triangles) {
    for (const GeometryCorner& c : t.corners)
      if (static_cast<int16_t>(c.vertex) < 0 || static_cast<int16_t>(c.vertex) >= h.vertexCount)
        return refuse(GeometryError::kBadVertexIndex);
    // Indices of 32768 and above read as negative and are refused like ones past the table.
    if (static_cast<int16_t>(t.material) < 0 || static_cast<int16_t>(t.material) >= h.materialCount)
      return refuse(GeometryError::kBadMaterialIndex);
  }
  return true;
}

// The stream length comes from seeking to its end. A failed seek, or a body reaching past that
// end, is a read failure before any byte is read.
bool Geometry::read(FILE* stream, uint32_t bodyOffset, uint32_t bodySize, GeometryError* error) {
  std::vector<uint8_t> body;
  long end = -1;
  if (stream && std::fseek(stream, 0, SEEK_END) == 0) end = std::ftell(stream);
  if (end < 0 || static_cast<uint64_t>(bodyOffset) + bodySize > static_cast<uint64_t>(end) ||
      std::fseek(stream, static_cast<long>(bodyOffset), SEEK_SET) != 0) {
    if (error) *error = GeometryError::kReadFailed;
    return false;
  }
  // A zero-size body skips fread and is then refused by readBytes as a truncated header.
  body.resize(bodySize);
  if (bodySize && std::fread(body.data(), 1, bodySize, stream) != bodySize) {
    if (error) *error = GeometryError::kReadFailed;
    return false;
  }
  return readBytes(body.data(), body.size(), error);
}

// ---- Writing ----------------------------------------------------------------

bool Geometry::write(FILE* stream, uint32_t bodyOffset) {
  if (!stream) return false;
  // Counts must fit the i16 fields of the header.
  if (materials.length > kMaxGeometryCount || vertices.length > kMaxGeometryCount ||
      triangles.length > kMaxGeometryCount)
    return false;
  header.dataStart = GeometryLayout::kDataStart;
  // totalSize is rebuilt below as the sum of the three table sizes.
  header.totalSize = 0;
  const uint64_t dataAt = static_cast<uint64_t>(bodyOffset) + header.dataStart;
  if (std::fseek(stream, static_cast<long>(dataAt), SEEK_SET) != 0) return false;

  // A table whose stored offset is nonzero is written at that offset; with offset 0 it follows
  // wherever the previous write ended. Its offset is then taken from the stream position. An empty
  // table keeps its old offset, and its count and size become 0. A nonempty table that writes 0
  // bytes fails the whole write.
  auto writeTable = [&](GeometryTable& t, int16_t& count, uint32_t length, auto writeEntries) {
    if (t.offset != 0 && std::fseek(stream, static_cast<long>(dataAt + t.offset), SEEK_SET) != 0) return false;
    count = static_cast<int16_t>(length);
    uint64_t written = 0;
    if (length) {
      const long pos = std::ftell(stream);
      if (pos < 0 || static_cast<uint64_t>(pos) < dataAt) return false;
      t.offset = static_cast<uint32_t>(pos - dataAt);
      written = writeEntries();
      if (written == 0) return false;
    }
    t.size = static_cast<uint32_t>(written);
    header.totalSize += t.size;
    return true;
  };
  if (!writeTable(header.materials, header.materialCount, materials.length, [&] {
        return WriteBigEndianStructs(materials.data, materials.length, GeometryLayout::kMaterial, stream);
      }))
    return false;
  if (!writeTable(header.vertices, header.vertexCount, vertices.length,
                  [&] { return WriteBigEndianArray(vertices.data, vertices.length * 3u, 1, stream); }))
    return false;
  if (!writeTable(header.triangles, header.triangleCount, triangles.length, [&] {
        return WriteBigEndianStructs(triangles.data, triangles.length, GeometryLayout::kTriangle, stream);
      }))
    return false;
  // The header is written last, back at bodyOffset, because only now are its counts, offsets and
  // totalSize known. Success needs exactly 128 bytes.
  if (std::fseek(stream, static_cast<long>(bodyOffset), SEEK_SET) != 0) return false;
  return WriteBigEndianStructs(&header, 1, GeometryLayout::kHeader, stream) == GeometryLayout::kDataStart;
}

// ---- Building ---------------------------------------------------------------

void Geometry::setHeader(uint32_t word0, uint32_t coreTagId, const float min[3], const float max[3],
                         const float pivot[3]) {
  header.word0 = word0;
  header.coreTagId = coreTagId;
  // Example: (1, 2, 3) in model units becomes (-512, 1536, 1024): x is negated and y and z are
  // swapped, at 512 units each.
  auto convert = [](const float m[3], int16_t out[3]) {
    out[0] = ToGeometryUnits(-m[0]);
    out[1] = ToGeometryUnits(m[2]);
    out[2] = ToGeometryUnits(m[1]);
  };
  convert(min, header.boundsMin);
  convert(max, header.boundsMax);
  convert(pivot, header.pivot);
  // Negating x (and any source) can reverse an axis.
  for (int k = 0; k < 3; ++k)
    if (header.boundsMax[k] < header.boundsMin[k]) std::swap(header.boundsMin[k], header.boundsMax[k]);
}

// Above 32767, or if the resize fails, the call returns false. On success every entry is replaced
// by zeros.
bool Geometry::setMaterialCount(uint32_t n) {
  if (n > kMaxGeometryCount || !materials.setExactSize(n)) return false;
  ZeroFill(materials);
  return true;
}

void Geometry::setMaterial(uint32_t index, const char* name, uint16_t sequenceIndex) {
  // An index past the table is ignored without notice, as in the other setters.
  if (index >= materials.length) return;
  GeometryMaterial& m = materials[index];
  // Clearing the whole field first leaves no old bytes after the copied name. A null name stores
  // an empty one.
  std::memset(m.name, 0, sizeof m.name);
  CopyStringLimited(m.name, name ? name : "", 31);
  m.sequenceIndex = sequenceIndex;
}

bool Geometry::setVertexCount(uint32_t n) {
  if (n > kMaxGeometryCount || !vertices.setExactSize(n)) return false;
  ZeroFill(vertices);
  return true;
}

void Geometry::setVertex(uint32_t index, float x, float y, float z) {
  if (index >= vertices.length) return;
  // The same axis mapping as setHeader, so buildDisplayMesh can invert it.
  vertices[index] = GeometryVertex{ToGeometryUnits(-x), ToGeometryUnits(z), ToGeometryUnits(y)};
}

bool Geometry::setTriangleCount(uint32_t n) {
  if (n > kMaxGeometryCount || !triangles.setExactSize(n)) return false;
  ZeroFill(triangles);
  return true;
}

void Geometry::setCorner(uint32_t triangle, int corner, uint16_t vertexIndex, float u, float v) {
  // Out-of-range triangles and corners other than 0 to 2 are ignored.
  if (triangle >= triangles.length || corner < 0 || corner > 2) return;
  GeometryCorner& c = triangles[triangle].corners[corner];
  c.vertex = vertexIndex;
  // Example: u = 0.5 is stored as 32767.
  c.u = ToFraction16(u);
  c.v = ToFraction16(v);
}

void Geometry::finishTriangle(uint32_t triangle, uint16_t flags, uint16_t material, float opacity) {
  if (triangle >= triangles.length) return;
  GeometryTriangle& t = triangles[triangle];
  t.flags = flags;
  t.material = material;
  // Example: opacity 1 stores 0, and opacity 0.25 stores trunc(0.75 x 65535) = 49151.
  t.transparency = ToFraction16(1.0f - opacity);
  t.tail[0] = t.tail[1] = t.tail[2] = t.tail[4] = 0xFFFF;
  t.tail[3] = 0;
  GeometryVertex v[3];
  for (int k = 0; k < 3; ++k) {
    const uint16_t i = t.corners[k].vertex;
    // A corner naming a missing vertex counts as the origin, so vertices and corners must be set
    // before this call.
    v[k] = i < vertices.length ? vertices[i] : GeometryVertex{0, 0, 0};
  }
  // The edges are taken back to model units before the cross product e2 x e1.
  const float e1[3] = {(v[1].x - v[0].x) / 512.0f, (v[1].y - v[0].y) / 512.0f, (v[1].z - v[0].z) / 512.0f};
  const float e2[3] = {(v[2].x - v[0].x) / 512.0f, (v[2].y - v[0].y) / 512.0f, (v[2].z - v[0].z) / 512.0f};
  const float n[3] = {e2[1] * e1[2] - e2[2] * e1[1], e2[2] * e1[0] - e2[0] * e1[2], e2[0] * e1[1] - e2[1] * e1[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A degenerate triangle (zero or NaN length) gets a zero normal and a zero plane constant.
  if (!(length > 0.0f)) {
    t.normal[0] = t.normal[1] = t.normal[2] = 0;
    t.planeConstant = 0;
    return;
  }
  // Example: the unit normal (0, 0, 1) is stored as (0, 0, 16384).
  for (int k = 0; k < 3; ++k) t.normal[k] = static_cast<int16_t>(std::trunc(n[k] / length * 16384.0f));
  // With d = normal dot first vertex in stored units, points p on the plane satisfy normal dot p +
  // planeConstant = 0. Example: normal (0, 0, 16384) and z = 1024 give -16777216. The 64-bit
  // products avoid overflow.
  const int64_t d = static_cast<int64_t>(t.normal[0]) * v[0].x + static_cast<int64_t>(t.normal[1]) * v[0].y +
                    static_cast<int64_t>(t.normal[2]) * v[0].z;
  t.planeConstant = static_cast<int32_t>(-d);
}

// ---- Queries ----------------------------------------------------------------

int Geometry::cellBlocked(int x, int y) const {
  // The test box sits in the middle of the cell with x and y half-sizes of 0.49, just inside its
  // edges, and spans z from 0 to 1 in stored axes divided by 512.
  const float centre[3] = {x + 0.5f, y + 0.5f, 0.5f};
  const float half[3] = {0.49f, 0.49f, 0.5f};
  for (const GeometryTriangle& t : triangles) {
    float c[3][3];
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = t.corners[k].vertex;
      // A corner naming a missing vertex ends the scan with 0, so later triangles are not tested.
      if (i >= vertices.length) return 0;
      c[k][0] = vertices[i].x / 512.0f;
      c[k][1] = vertices[i].y / 512.0f;
      c[k][2] = vertices[i].z / 512.0f;
    }
    // The first overlapping triangle decides; the order of triangles does not change the result.
    if (TriangleBoxOverlap(centre, half, c[0], c[1], c[2])) return 2;
  }
  return 0;
}

std::unique_ptr<TexturedMesh> Geometry::buildDisplayMesh(GeometryTextureSource* source) const {
  // Bounds start at FLT_MAX and -FLT_MAX and shrink to the vertices; with no vertices they stay
  // inverted.
  auto mesh = std::make_unique<TexturedMesh>();
  if (!mesh->vertices.setExactSize(vertices.length) || !mesh->triangles.setExactSize(triangles.length))
    return nullptr;
  for (int k = 0; k < 3; ++k) {
    mesh->boundsMin[k] = FLT_MAX;
    mesh->boundsMax[k] = -FLT_MAX;
  }
  for (uint32_t i = 0; i < vertices.length; ++i) {
    MeshVertex& out = mesh->vertices[i];
    out = MeshVertex{};
    const GeometryVertex& g = vertices[i];
    // This inverts setVertex: x is negated back, y and z are swapped back, and each value is
    // divided by 512.
    out.position[0] = -g.x / 512.0f;
    out.position[1] = g.z / 512.0f;
    out.position[2] = g.y / 512.0f;
    for (int k = 0; k < 3; ++k) {
      mesh->boundsMin[k] = std::fmin(mesh->boundsMin[k], out.position[k]);
      mesh->boundsMax[k] = std::fmax(mesh->boundsMax[k], out.position[k]);
    }
  }
  mesh->pivot[0] = -header.pivot[0] / 512.0f;
  mesh->pivot[1] = header.pivot[2] / 512.0f;
  mesh->pivot[2] = header.pivot[1] / 512.0f;
  for (uint32_t i = 0; i < triangles.length; ++i) {
    const GeometryTriangle& g = triangles[i];
    MeshTriangle& t = mesh->triangles[i];
    t = MeshTriangle{};
    t.owner = mesh.get();
    // The material index doubles as the texture index, with one texture slot per material.
    t.textureIndex = static_cast<int16_t>(g.material);
    t.rgba[0] = t.rgba[1] = t.rgba[2] = t.rgba[3] = 255;
    // When flag bit 0 is set, alpha is transparency / 257, mapping 0 to 65535 onto 0 to 255.
    if (g.flags & 1) t.rgba[3] = static_cast<uint8_t>(g.transparency / 257);
    for (int k = 0; k < 3; ++k) {
      const int16_t vi = static_cast<int16_t>(g.corners[k].vertex);
      // Built tables are checked on read; keep a built one safe too.
      if (vi < 0 || static_cast<uint32_t>(vi) >= vertices.length) return nullptr;
      t.corners[k].vertexIndex = vi;
      t.corners[k].u = g.corners[k].u / 65535.0f;
      t.corners[k].v = g.corners[k].v / 65535.0f;
    }
    // Any bad index discards the whole mesh with null.
    if (t.textureIndex < 0 || static_cast<uint32_t>(t.textureIndex) >= materials.length) return nullptr;
  }
  // Every material gets an empty texture first, so with no source, or a core tag that cannot be
  // opened, the mesh keeps blank textures.
  for (uint32_t i = 0; i < materials.length; ++i) mesh->textures.push_back(std::make_unique<MeshTexture>());
  if (!source || !source->open(header.coreTagId)) return mesh;
  for (uint32_t i = 0; i < materials.length; ++i) {
    GeometrySequenceTexture seq;
    // A failed lookup leaves that material's texture blank. A successful one sets at least the
    // name.
    if (!source->sequenceTexture(materials[i].sequenceIndex, &seq)) continue;
    MeshTexture& tex = *mesh->textures[i];
    tex.name = seq.sequenceName;
    const uint64_t n = static_cast<uint64_t>(seq.width) * seq.height;
    // The pixels must hold exactly two bytes per pixel and the table 256 RGB triples (768 bytes);
    // otherwise only the name is kept.
    if (!seq.hasBitmap || seq.indexAlpha.size() != n * 2 || seq.colorTable.size() != 768) continue;
    // If either allocation fails, both images are released, so the texture has neither.
    if (!tex.alphaMask.allocate(seq.width, seq.height, kFormatAlpha, nullptr) ||
        !tex.image.allocate(seq.width, seq.height, kFormatColorIndex, nullptr)) {
      tex.alphaMask.release();
      tex.image.release();
      continue;
    }
    // The interleaved pairs split: even bytes go to the alpha mask and odd bytes to the colour
    // index.
    for (uint64_t p = 0; p < n; ++p) {
      tex.alphaMask.pixels[p] = seq.indexAlpha[p * 2];
      tex.image.pixels[p] = seq.indexAlpha[p * 2 + 1];
    }
    tex.image.setPalette(256, seq.colorTable.data(), false);
    tex.imageName = seq.bitmapName;
  }
  return mesh;
}

std::vector<uint8_t> MeshTextureRGBA(const MeshTexture& texture) {
  const Image& image = texture.image;
  const uint64_t n = static_cast<uint64_t>(image.width) * image.height;
  std::vector<uint8_t> out;
  // Only a colour-indexed image with pixels, a palette and a nonzero area is expanded; anything
  // else gives an empty vector.
  if (image.format != kFormatColorIndex || !image.pixels || !image.palette || n == 0) return out;
  // The mask is used only when it is an alpha image of exactly the image's size; otherwise every
  // pixel is opaque.
  const bool haveAlpha = texture.alphaMask.format == kFormatAlpha && texture.alphaMask.pixels &&
                         texture.alphaMask.width == image.width && texture.alphaMask.height == image.height;
  const uint8_t* palette = image.palette->bytes();
  out.resize(n * 4);
  for (uint64_t p = 0; p < n; ++p) {
    const uint8_t i = image.pixels[p];
    // Each index picks three consecutive palette bytes. Example: index 7 reads bytes 21, 22 and
    // 23.
    out[p * 4] = palette[i * 3];
    out[p * 4 + 1] = palette[i * 3 + 1];
    out[p * 4 + 2] = palette[i * 3 + 2];
    out[p * 4 + 3] = haveAlpha ? texture.alphaMask.pixels[p] : 255;
  }
  return out;
}
