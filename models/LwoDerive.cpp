// What a LightWave object leaves implicit: bounding boxes, polygon normals,
// the polygons of each point, polygon surfaces, smoothed vertex normals and
// the vertex-map entries of each point and polygon vertex.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "models/LwoReader.h"

namespace lwo_detail {

namespace {

void Normalize(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

// Fills the box only when the layer has points and every stored bound is zero, so a box the file
// gave is kept; each min starts at 1e20 and each max at -1e20 before every point is folded in.
void DeriveBoundingBox(LwoLayer& l) {
  if (l.points.empty()) return;
  for (float f : l.bbox)
    if (f != 0.0f) return;
  for (int k = 0; k < 3; ++k) {
    l.bbox[k] = 1e20f;
    l.bbox[k + 3] = -1e20f;
  }
  for (const LwoPoint& p : l.points)
    for (int k = 0; k < 3; ++k) {
      l.bbox[k] = std::min(l.bbox[k], p.position[k]);
      l.bbox[k + 3] = std::max(l.bbox[k + 3], p.position[k]);
    }
}

// Takes the cross product of the edges from the first vertex to the second and to the last.
// Polygons of fewer than three vertices keep their normal, and a degenerate one stays zero because
// Normalize skips a zero length.
void DerivePolygonNormals(LwoLayer& l) {
  for (LwoPolygon& poly : l.polygons) {
    if (poly.vertices.size() < 3) continue;
    const float* p0 = l.points[poly.vertices.front().point].position;
    const float* p1 = l.points[poly.vertices[1].point].position;
    const float* pn = l.points[poly.vertices.back().point].position;
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {pn[0] - p0[0], pn[1] - p0[1], pn[2] - p0[2]};
    poly.normal[0] = a[1] * b[2] - a[2] * b[1];
    poly.normal[1] = a[2] * b[0] - a[0] * b[2];
    poly.normal[2] = a[0] * b[1] - a[1] * b[0];
    Normalize(poly.normal);
  }
}

// Visits polygons in ascending index order, so each point's list comes out sorted and a repeat
// from the same polygon is always at its back.
void DerivePointPolygons(LwoLayer& l) {
  for (uint32_t i = 0; i < l.polygons.size(); ++i)
    for (const LwoPolygonVertex& v : l.polygons[i].vertices) {
      std::vector<uint32_t>& list = l.points[v.point].polygons;
      // A polygon that names a point twice is listed once.
      if (list.empty() || list.back() != i) list.push_back(i);
    }
}

// The surface of every tag string, in tag order: the first surface of that
// name, or a default surface of that name appended when there is none (so
// a tag no polygon uses has a surface too, and equal names share one).
struct TagSurfaces {
  void resolve(LwoModel& model) {
    if (surfaceOf.size() == model.tags.size()) return;  // done for an earlier layer
    std::unordered_map<std::string, int32_t> firstByName;
    for (size_t s = 0; s < model.surfaces.size(); ++s) firstByName.emplace(model.surfaces[s].name, static_cast<int32_t>(s));
    for (const std::string& tag : model.tags) {
      auto it = firstByName.find(tag);
      // AddDefaultLwoSurface appends to model.surfaces, so the index it returns stays valid, and
      // later tags of the same name find it in the map.
      if (it == firstByName.end()) it = firstByName.emplace(tag, AddDefaultLwoSurface(model, tag)).first;
      surfaceOf.push_back(it->second);
    }
  }
  std::vector<int32_t> surfaceOf;
};

// With no tags, returns true without touching polygons, so each keeps surface -1; a polygon whose
// tag index is outside the tag list fails the whole derivation.
bool DeriveSurfaces(LwoModel& model, LwoLayer& l, TagSurfaces& tags) {
  if (model.tags.empty()) return true;
  tags.resolve(model);
  for (LwoPolygon& poly : l.polygons) {
    if (poly.tag < 0 || static_cast<size_t>(poly.tag) >= model.tags.size()) return false;
    poly.surface = tags.surfaceOf[static_cast<size_t>(poly.tag)];
  }
  return true;
}

bool DeriveVertexNormals(const LwoModel& model, LwoLayer& l, uint64_t* work) {
  // Count the comparisons first, so a refused object costs no more than this.
  for (const LwoPolygon& poly : l.polygons) {
    // Only polygons whose surface has a positive smoothing angle are counted. Each vertex costs
    // one comparison per polygon sharing its point, and work accumulates across layers.
    if (!(poly.surface >= 0 && model.surfaces[poly.surface].smoothingAngle > 0.0f)) continue;
    for (const LwoPolygonVertex& v : poly.vertices) {
      *work += l.points[v.point].polygons.size();
      if (*work > kMaxLwoSmoothingWork) return false;
    }
  }
  for (LwoPolygon& poly : l.polygons) {
    const float angle = poly.surface >= 0 ? model.surfaces[poly.surface].smoothingAngle : 0.0f;
    for (LwoPolygonVertex& v : poly.vertices) {
      for (int k = 0; k < 3; ++k) v.normal[k] = poly.normal[k];
      if (!(angle > 0.0f)) continue;
      const std::vector<uint32_t>& others = l.points[v.point].polygons;
      for (uint32_t o : others) {
        const LwoPolygon& other = l.polygons[o];
        if (&other == &poly || other.smoothingGroup != poly.smoothingGroup) continue;
        float dot = poly.normal[0] * other.normal[0] + poly.normal[1] * other.normal[1] +
                    poly.normal[2] * other.normal[2];
        dot = std::max(-1.0f, std::min(1.0f, dot));  // rounding can pass 1
        // Adds the neighbour's normal when the angle between the face normals is within the
        // surface's smoothing angle: dot 0.9 is about 0.45 rad, so it passes a 0.5 rad limit.
        if (std::acos(dot) <= angle)
          for (int k = 0; k < 3; ++k) v.normal[k] += other.normal[k];
      }
      Normalize(v.normal);
    }
  }
  return true;
}

// Links per-point maps to points first. Per-polygon maps then link to the first vertex of the
// named polygon that uses the named point. Entries naming a point or polygon out of range are
// dropped, and an entry whose point the polygon lacks links nothing.
bool DeriveMapReferences(LwoLayer& l, uint64_t* work) {
  for (uint32_t m = 0; m < l.vertexMaps.size(); ++m) {
    const LwoVertexMap& map = l.vertexMaps[m];
    if (map.perPolygon) continue;
    for (uint32_t e = 0; e < map.count(); ++e)
      if (map.points[e] < l.points.size()) l.points[map.points[e]].maps.push_back({m, e});
  }
  for (uint32_t m = 0; m < l.vertexMaps.size(); ++m) {
    const LwoVertexMap& map = l.vertexMaps[m];
    if (!map.perPolygon) continue;
    for (uint32_t e = 0; e < map.count(); ++e) {
      if (map.polygons[e] >= l.polygons.size()) continue;
      std::vector<LwoPolygonVertex>& vertices = l.polygons[map.polygons[e]].vertices;
      *work += vertices.size();
      if (*work > kMaxLwoSmoothingWork) return false;
      for (LwoPolygonVertex& v : vertices)
        if (v.point == map.points[e]) {
          v.maps.push_back({m, e});
          break;
        }
    }
  }
  return true;
}

}  // namespace

int32_t AddDefaultLwoSurface(LwoModel& model, const std::string& name) {
  LwoSurface s = DefaultLwoSurface();
  s.name = name;
  model.surfaces.push_back(std::move(s));
  return static_cast<int32_t>(model.surfaces.size() - 1);
}

// Derives layer by layer with one shared work budget; tooComplex is set only when that budget runs
// out, so false with it unset means a polygon had a bad tag.
bool DeriveLwoModel(LwoModel& model, bool withMaps, bool* tooComplex) {
  *tooComplex = false;
  uint64_t work = 0;
  TagSurfaces tags;
  for (LwoLayer& l : model.layers) {
    DeriveBoundingBox(l);
    DerivePolygonNormals(l);
    DerivePointPolygons(l);
    if (!DeriveSurfaces(model, l, tags)) return false;
    if (!DeriveVertexNormals(model, l, &work) || (withMaps && !DeriveMapReferences(l, &work))) {
      *tooComplex = true;
      return false;
    }
  }
  return true;
}

}  // namespace lwo_detail
