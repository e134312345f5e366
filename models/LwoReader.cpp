// LightWave object framing and the geometry chunks of LWO2 (LAYR, PNTS,
// BBOX, POLS, PTAG, TAGS, VMAP, VMAD); surfaces, clips and envelopes are in
// LwoSurfaceReader.cpp, the older LWOB type in LwobReader.cpp, derived data
// in LwoDerive.cpp.
#include "models/LwoReader.h"

#include "core/FileSystem.h"
#include "models/LwoChunks.h"

namespace {

using lwo_detail::NextLwoSubChunk;

constexpr uint32_t kFORM = MakeLwoId("FORM");
constexpr uint32_t kLWO2 = MakeLwoId("LWO2");
constexpr uint32_t kLWOB = MakeLwoId("LWOB");

// Keeps state across chunks in file order: the first LAYR reuses the layer made by ReadLwoBytes
// and each later one appends a layer; PNTS, POLS and TAGS record offsets that later indices count
// from.
struct Lwo2Reader {
  LwoModel& model;
  size_t layer = 0;
  bool sawLayer = false;
  // Size of model.tags before the latest TAGS chunk; PTAG tag values are added to it.
  uint32_t tagOffset = 0;

  LwoLayer& current() { return model.layers[layer]; }

  // Polygon vertices read so far per layer, one entry per layer, kept in step with model.layers by
  // readLayer.
  std::vector<uint64_t> layerVertexTotal = std::vector<uint64_t>(1, 0);

  bool readLayer(LwoByteReader& r) {
    if (sawLayer) {
      model.layers.emplace_back();
      layerVertexTotal.push_back(0);
      layer = model.layers.size() - 1;
    }
    sawLayer = true;
    LwoLayer& l = current();
    l.number = r.u2();
    l.flags = r.u2();
    for (float& f : l.pivot) f = r.f4();
    l.name = r.s0();
    // Optional field, read only when two bytes remain; otherwise the layer keeps its default
    // parent.
    if (r.remaining() >= 2) l.parent = r.u2();
    return r.ok();
  }

  bool readBBox(LwoByteReader& r) {
    for (float& f : current().bbox) f = r.f4();
    return r.ok();
  }

  // Each polygon word holds the vertex count in its low 10 bits and flags in its high 6 bits:
  // 0x0403 gives flags 1 and 3 vertices.
  bool readPolygons(LwoByteReader& r) {
    LwoLayer& l = current();
    const uint32_t type = r.u4();
    l.polygonOffset = static_cast<uint32_t>(l.polygons.size());
    l.polygonVertexOffset = static_cast<uint32_t>(layerVertexTotal[layer]);
    while (r.ok() && !r.atEnd()) {
      const uint16_t word = r.u2();
      LwoPolygon poly;
      poly.type = type;
      poly.flags = static_cast<uint16_t>(word >> 10);
      const uint32_t count = word & 0x3FF;
      poly.vertices.resize(count);
      for (LwoPolygonVertex& v : poly.vertices) {
        // Indices count from the latest PNTS chunk; the sum is widened so it cannot wrap past the
        // bounds test.
        const uint64_t index = static_cast<uint64_t>(r.vx()) + l.pointOffset;
        // A polygon may only use points read before it.
        if (index >= l.points.size()) return false;
        v.point = static_cast<uint32_t>(index);
      }
      // A polygon cut short by the chunk end is refused before it is stored or counted.
      if (!r.ok()) return false;
      layerVertexTotal[layer] += poly.vertices.size();
      l.polygons.push_back(std::move(poly));
    }
    return r.ok();
  }

  // Keeps SURF, PART and SMGP tags and skips other types. Each entry pairs a polygon index,
  // counted from the latest POLS, with a value counted from the latest TAGS; a later entry for a
  // polygon overwrites an earlier one.
  bool readPolygonTags(LwoByteReader& r) {
    LwoLayer& l = current();
    const uint32_t type = r.u4();
    const bool surf = type == MakeLwoId("SURF"), part = type == MakeLwoId("PART"),
               smgp = type == MakeLwoId("SMGP");
    if (!surf && !part && !smgp) {
      r.skipRest();
      return r.ok();
    }
    while (r.ok() && !r.atEnd()) {
      const uint64_t polygon = static_cast<uint64_t>(r.vx()) + l.polygonOffset;
      // The tag range is checked later by DeriveLwoModel, whose failure ReadLwoBytes reports as
      // PTAG.
      const int64_t tag = static_cast<int64_t>(r.vx()) + tagOffset;
      if (!r.ok()) return false;
      if (polygon >= l.polygons.size()) return false;
      LwoPolygon& p = l.polygons[polygon];
      const int32_t value = static_cast<int32_t>(tag);
      if (surf) p.tag = value;
      else if (part) p.part = value;
      else p.smoothingGroup = value;
    }
    return r.ok();
  }

  // With 3 tags already read, this chunk's strings start at 3, so a PTAG value of 1 then means
  // model.tags[4].
  bool readTags(LwoByteReader& r) {
    tagOffset = static_cast<uint32_t>(model.tags.size());
    while (r.ok() && !r.atEnd()) model.tags.push_back(r.s0());
    return r.ok();
  }

  // VMAD entries add a polygon index after the point index. Indices are stored as read, with no
  // offsets, and values are flat, dimension floats per entry. The map is kept only if it reads
  // whole.
  bool readVertexMap(LwoByteReader& r, bool perPolygon) {
    LwoVertexMap map;
    map.perPolygon = perPolygon;
    map.type = r.u4();
    map.dimension = r.u2();
    map.name = r.s0();
    while (r.ok() && !r.atEnd()) {
      map.points.push_back(r.vx());
      if (perPolygon) map.polygons.push_back(r.vx());
      for (uint32_t k = 0; k < map.dimension; ++k) map.values.push_back(r.f4());
      if (!r.ok()) return false;
    }
    // Catches a header cut short, in which case the loop never runs.
    if (!r.ok()) return false;
    current().vertexMaps.push_back(std::move(map));
    return true;
  }

  // Unknown ids succeed unread, so they are skipped rather than fatal.
  bool readChunk(uint32_t id, LwoByteReader& r) {
    switch (id) {
      case MakeLwoId("LAYR"): return readLayer(r);
      case MakeLwoId("PNTS"): return lwo_detail::ReadLwoPoints(r, current());
      case MakeLwoId("BBOX"): return readBBox(r);
      case MakeLwoId("POLS"): return readPolygons(r);
      case MakeLwoId("PTAG"): return readPolygonTags(r);
      case MakeLwoId("TAGS"): return readTags(r);
      case MakeLwoId("VMAP"): return readVertexMap(r, false);
      case MakeLwoId("VMAD"): return readVertexMap(r, true);
      case MakeLwoId("SURF"): return lwo_detail::ReadLwoSurface(r, model);
      case MakeLwoId("CLIP"): return lwo_detail::ReadLwoClip(r, model);
      case MakeLwoId("ENVL"): return lwo_detail::ReadLwoEnvelope(r, model);
      default: return true;
    }
  }
};

// The position fits 32 bits because files over kMaxLwoFileBytes are refused first.
void Report(uint32_t* failId, uint32_t* failPosition, uint32_t id, size_t position) {
  if (failId) *failId = id;
  if (failPosition) *failPosition = static_cast<uint32_t>(position);
}

}  // namespace

namespace lwo_detail {

// Sub-chunks have a 2-byte size. It is padded to even, so 5 becomes 6, unless only 5 bytes remain,
// in which case it stays 5.
bool NextLwoSubChunk(LwoByteReader& r, uint32_t* id, LwoByteReader* body) {
  *id = r.u4();
  uint32_t size = r.u2();
  if (!r.ok()) return false;
  size += size & 1;
  // A last sub-chunk may lack its pad byte.
  if (size == r.remaining() + 1) --size;
  *body = r.sub(size);
  return body->ok();
}

// 12 bytes per point; 30 bytes give 2 points and skip 6. pointOffset is the base for later POLS
// indices.
bool ReadLwoPoints(LwoByteReader& r, LwoLayer& l) {
  l.pointOffset = static_cast<uint32_t>(l.points.size());
  const size_t n = r.remaining() / 12;
  l.points.reserve(l.points.size() + n);
  for (size_t i = 0; i < n; ++i) {
    LwoPoint p;
    for (float& f : p.position) f = r.f4();
    l.points.push_back(std::move(p));
  }
  r.skipRest();
  return r.ok();
}

}  // namespace lwo_detail

// The FORM ends 8 + formSize bytes in. If it claims more than the file holds, the next chunk
// header fails to read and is reported.
std::unique_ptr<LwoModel> ReadLwoBytes(const uint8_t* data, size_t size, uint32_t* failId, uint32_t* failPosition) {
  // Refused without setting failId or failPosition.
  if (!data || size < 12 || size > kMaxLwoFileBytes) return nullptr;
  LwoByteReader file(data, size);
  const uint32_t form = file.u4();
  const uint32_t formSize = file.u4();
  const uint32_t type = file.u4();
  if (form == kFORM && type == kLWOB) return ReadLwobBytes(data, size, failId, failPosition);
  if (form != kFORM || type != kLWO2) {
    Report(failId, failPosition, form, 12);
    return nullptr;
  }
  auto model = std::make_unique<LwoModel>();
  model->layers.emplace_back();
  Lwo2Reader reader{*model};
  const uint64_t formEnd = 8ull + formSize;
  while (file.position() < formEnd) {
    const size_t chunkAt = file.position();
    const uint32_t id = file.u4();
    // Held in 64 bits so the pad cannot wrap a size of 0xFFFFFFFF.
    uint64_t chunkSize = file.u4();
    if (!file.ok()) {
      Report(failId, failPosition, id, chunkAt);
      return nullptr;
    }
    chunkSize += chunkSize & 1;
    // A last chunk may lack its pad byte.
    if (chunkSize == file.remaining() + 1ull) --chunkSize;
    if (chunkSize > file.remaining()) {
      Report(failId, failPosition, id, chunkAt);
      return nullptr;
    }
    LwoByteReader body = file.sub(static_cast<size_t>(chunkSize));
    if (!reader.readChunk(id, body)) {
      Report(failId, failPosition, id, chunkAt);
      return nullptr;
    }
  }
  bool tooComplex = false;
  // tooComplex tells the work limit apart from a bad polygon tag.
  if (!lwo_detail::DeriveLwoModel(*model, true, &tooComplex)) {
    Report(failId, failPosition, tooComplex ? kFORM : MakeLwoId("PTAG"), file.position());
    return nullptr;
  }
  return model;
}

namespace {

using ReadLwoBytesFn = std::unique_ptr<LwoModel> (*)(const uint8_t*, size_t, uint32_t*, uint32_t*);

// Refuses an oversized file by its size before loading it; if the size is unknown, ReadLwoBytes
// checks the length instead.
std::unique_ptr<LwoModel> ReadFileWith(ReadLwoBytesFn read, const std::string& path, uint32_t* failId,
                                       uint32_t* failPosition) {
  FileInfo info;
  if (GetFileInfo(&info, path) && info.size > kMaxLwoFileBytes) return nullptr;
  DynArrayOf<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, false)) return nullptr;
  return read(bytes.items(), bytes.length, failId, failPosition);
}

}  // namespace

std::unique_ptr<LwoModel> ReadLwoFile(const std::string& path, uint32_t* failId, uint32_t* failPosition) {
  return ReadFileWith(ReadLwoBytes, path, failId, failPosition);
}

// Matches the clip's file index, not its list position; the first match wins.
const LwoClip* FindLwoClip(const std::vector<LwoClip>& clips, int32_t index) {
  for (const LwoClip& c : clips)
    if (c.index == index) return &c;
  return nullptr;
}
