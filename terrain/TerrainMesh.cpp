/*
 * Decodes the big-endian 'mesh' body into a TerrainMesh and answers height queries on it.
 * ParseMeshHeader reads the header fields, works out where the grid starts and how many vertices
 * it holds, and refuses a grid that would run past the body. DecodeVertices turns 12-byte records
 * into vertices, and TakeVertices installs them and derives flags. ParseTerrainMesh works on a
 * body in memory and ReadTerrainMesh on a stream in slices; the mesh is written only by
 * TakeVertices, the last step, so a refusal leaves it as it was.
 */
#include "terrain/TerrainMesh.h"

#include <algorithm>

#include "terrain/TerrainBytes.h"

namespace {

using terrain::LoadBE32;

uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Row 0 and column 0 are skipped because each vertex is tested with its left, upper and upper-left
// neighbours, so their flags stay as decoded.
void DeriveFlags(TerrainMesh& mesh) {
  using namespace TerrainFlags;
  const uint16_t allLiquid = kFirstLiquid | kSecondLiquid;
  auto at = [&](int c, int r) -> TerrainVertex& {
    return mesh.vertices[static_cast<size_t>(r) * mesh.vertexColumns + c];
  };
  for (int r = 1; r < mesh.vertexRows; ++r)
    for (int c = 1; c < mesh.vertexColumns; ++c) {
      TerrainVertex& v = at(c, r);
      v.flags = static_cast<uint16_t>(v.flags & ~(kCleared | kCleared2));
      // kLiquidVertex is only ever set here, and only when this vertex and all three neighbours
      // carry both liquid bits; one bit alone on any of them adds nothing.
      if ((v.flags & allLiquid) == allLiquid && (at(c - 1, r).flags & allLiquid) == allLiquid &&
          (at(c, r - 1).flags & allLiquid) == allLiquid && (at(c - 1, r - 1).flags & allLiquid) == allLiquid)
        v.flags |= kLiquidVertex;
    }
}

}  // namespace

namespace {

// The header of a body of `size` bytes from its first kHeaderSize bytes, with
// where its grid starts and how many vertices it holds; false when the body
// cannot hold them.
bool ParseMeshHeader(const uint8_t* data, uint64_t size, TerrainMeshHeader* out, uint64_t* gridAt, uint64_t* count) {
  using namespace TerrainMeshLayout;
  TerrainMeshHeader h{};
  h.colorMapId = LoadBE32(data + kColorMapId);
  h.mediaId = LoadBE32(data + kMediaId);
  h.chunkColumns = static_cast<int16_t>(BE16(data + kChunkColumns));
  h.chunkRows = static_cast<int16_t>(BE16(data + kChunkRows));
  h.baseOffset = LoadBE32(data + kBaseOffset);
  h.gridOffset = LoadBE32(data + kGridOffset);
  h.tintLow = static_cast<int16_t>(BE16(data + kTintLow));
  h.tintHigh = static_cast<int16_t>(BE16(data + kTintHigh));
  for (int i = 0; i < 3; ++i) h.tintColor[i] = BE16(data + kTintColor + 2 * i);
  h.neutralShade = static_cast<int32_t>(LoadBE32(data + kNeutralShade));
  if (h.chunkColumns < 0 || h.chunkRows < 0) return false;
  *gridAt = static_cast<uint64_t>(h.baseOffset) + h.gridOffset;
  *count = static_cast<uint64_t>(h.chunkColumns) * kChunkSide * static_cast<uint64_t>(h.chunkRows) * kChunkSide;
  // Dividing the remaining bytes by kVertexSize keeps count * kVertexSize from overflowing; one
  // chunk by one has 32 * 32 = 1024 vertices and needs 12288 bytes from gridAt. An empty grid
  // passes whatever gridAt is.
  if (*count > 0 && (*gridAt > size || *count > (size - *gridAt) / kVertexSize)) return false;
  *out = h;
  return true;
}

void DecodeVertices(const uint8_t* data, size_t count, TerrainVertex* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * TerrainMeshLayout::kVertexSize;
    TerrainVertex& v = out[i];
    v.height = static_cast<int16_t>(BE16(p));
    v.unused = BE16(p + 2);
    v.flags = BE16(p + 4);
    v.pad1 = 0;
    v.liquidHeight = static_cast<int16_t>(BE16(p + 8));
    v.pad2 = 0;
  }
}

void TakeVertices(TerrainMesh& mesh, const TerrainMeshHeader& h, std::vector<TerrainVertex>&& vertices) {
  mesh.header = h;
  mesh.vertices = std::move(vertices);
  mesh.vertexColumns = static_cast<int32_t>(h.chunkColumns) * TerrainMeshLayout::kChunkSide;
  mesh.vertexRows = static_cast<int32_t>(h.chunkRows) * TerrainMeshLayout::kChunkSide;
  DeriveFlags(mesh);
}

}  // namespace

bool ParseTerrainMesh(TerrainMesh& mesh, const uint8_t* data, size_t size, uint16_t version) {
  using namespace TerrainMeshLayout;
  // ParseMeshHeader reads fixed offsets in the first kHeaderSize bytes without checking them, so a
  // shorter body is refused here.
  if (version != kTerrainMeshVersion || size < kHeaderSize) return false;
  TerrainMeshHeader h;
  uint64_t gridAt = 0, count = 0;
  if (!ParseMeshHeader(data, size, &h, &gridAt, &count)) return false;
  std::vector<TerrainVertex> vertices(count);
  if (count) DecodeVertices(data + gridAt, count, vertices.data());
  TakeVertices(mesh, h, std::move(vertices));
  return true;
}

bool ReadTerrainMesh(TerrainMesh& mesh, FILE* stream, const TagHeader& header) {
  using namespace TerrainMeshLayout;
  if (header.version != kTerrainMeshVersion || !stream) return false;
  // The grid is decoded as it is read, a slice at a time, so that a large
  // mesh is not held twice; a file shorter than its header says is refused
  // before anything big is allocated, as a whole read would refuse it.
  if (std::fseek(stream, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(stream);
  // The file must hold the whole body, so a short file is refused before the vertex vector is
  // sized.
  if (end < 0 || static_cast<uint64_t>(end) < static_cast<uint64_t>(header.dataOffset) + header.size) return false;
  if (header.size < kHeaderSize) return false;
  uint8_t head[kHeaderSize];
  if (std::fseek(stream, static_cast<long>(header.dataOffset), SEEK_SET) != 0 ||
      std::fread(head, 1, kHeaderSize, stream) != kHeaderSize)
    return false;
  TerrainMeshHeader h;
  uint64_t gridAt = 0, count = 0;
  // header.size is passed as the body size, so the grid is checked against the whole body although
  // only its head is in memory.
  if (!ParseMeshHeader(head, header.size, &h, &gridAt, &count)) return false;
  std::vector<TerrainVertex> vertices(count);
  if (count && std::fseek(stream, static_cast<long>(header.dataOffset + gridAt), SEEK_SET) != 0) return false;
  constexpr size_t kSlice = 1u << 16;  // vertices a read
  // The buffer holds at most 65536 records, 786432 bytes, however large the grid.
  std::vector<uint8_t> bytes(std::min<uint64_t>(count, kSlice) * kVertexSize);
  for (uint64_t done = 0; done < count;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, kSlice));
    if (std::fread(bytes.data(), kVertexSize, n, stream) != n) return false;
    DecodeVertices(bytes.data(), n, vertices.data() + done);
    done += n;
  }
  TakeVertices(mesh, h, std::move(vertices));
  return true;
}

float TerrainMesh::heightAt(float x, float y) const {
  // Far outside (or not a number): every corner is missing.
  if (!(x > -1e9f && x < 1e9f && y > -1e9f && y < 1e9f)) return 0.0f;
  const int c = static_cast<int>(x);
  const int r = static_cast<int>(y);
  const float fx = x - static_cast<float>(c);
  const float fy = y - static_cast<float>(r);
  auto h = [&](int cc, int rr) -> float {
    // A negative index cast to unsigned becomes huge, so one comparison per axis rejects both
    // sides of the grid.
    if (static_cast<uint32_t>(cc) >= static_cast<uint32_t>(vertexColumns) ||
        static_cast<uint32_t>(rr) >= static_cast<uint32_t>(vertexRows))
      return 0.0f;
    return vertex(cc, rr).drawnHeight();
  };
  const float h00 = h(c, r), h10 = h(c + 1, r), h11 = h(c + 1, r + 1), h01 = h(c, r + 1);
  // Even cells split along the (c, r)-(c+1, r+1) diagonal and odd ones along (c+1, r)-(c, r+1);
  // each formula is the plane through its triangle's corners. With fx 0.5 and fy 0.25 in an even
  // cell: h10 + 0.5 * (h00 - h10) + 0.25 * (h11 - h10).
  if (((c + r) & 1) == 0) {
    if (fx >= fy) return h10 + (h00 - h10) * (1 - fx) + (h11 - h10) * fy;
    return h01 + (h00 - h01) * (1 - fy) + (h11 - h01) * fx;
  }
  if (fx + fy >= 1) return h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fy);
  return h00 + (h10 - h00) * fx + (h01 - h00) * fy;
}
