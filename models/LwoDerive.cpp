// What a LightWave object leaves implicit: bounding boxes, polygon normals,
// the polygons of each point, polygon surfaces, smoothed vertex normals and
// the vertex-map entries of each point and polygon vertex.
#include <algorithm>
#include <cmath>

#include "models/LwoReader.h"

namespace lwo_detail {

namespace {

void Normalize(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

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

void DerivePointPolygons(LwoLayer& l) {
  for (uint32_t i = 0; i < l.polygons.size(); ++i)
    for (const LwoPolygonVertex& v : l.polygons[i].vertices) {
      std::vector<uint32_t>& list = l.points[v.point].polygons;
      // A polygon that names a point twice is listed once.
      if (list.empty() || list.back() != i) list.push_back(i);
    }
}

bool DeriveSurfaces(LwoModel& model, LwoLayer& l) {
  if (model.tags.empty()) return true;
  std::vector<int32_t> tagSurface(model.tags.size(), -1);
  for (size_t t = 0; t < model.tags.size(); ++t) {
    for (size_t s = 0; s < model.surfaces.size(); ++s)
      if (model.surfaces[s].name == model.tags[t]) {
        tagSurface[t] = static_cast<int32_t>(s);
        break;
      }
  }
  for (LwoPolygon& poly : l.polygons) {
    if (poly.tag < 0 || static_cast<size_t>(poly.tag) >= model.tags.size()) return false;
    int32_t& s = tagSurface[poly.tag];
    if (s < 0) s = AddDefaultLwoSurface(model, model.tags[poly.tag]);
    poly.surface = s;
  }
  return true;
}

bool DeriveVertexNormals(const LwoModel& model, LwoLayer& l, uint64_t* work) {
  for (LwoPolygon& poly : l.polygons) {
    const float angle = poly.surface >= 0 ? model.surfaces[poly.surface].smoothingAngle : 0.0f;
    for (LwoPolygonVertex& v : poly.vertices) {
      for (int k = 0; k < 3; ++k) v.normal[k] = poly.normal[k];
      if (!(angle > 0.0f)) continue;
      const std::vector<uint32_t>& others = l.points[v.point].polygons;
      *work += others.size();
      if (*work > kMaxLwoSmoothingWork) return false;
      for (uint32_t o : others) {
        const LwoPolygon& other = l.polygons[o];
        if (&other == &poly || other.smoothingGroup != poly.smoothingGroup) continue;
        float dot = poly.normal[0] * other.normal[0] + poly.normal[1] * other.normal[1] +
                    poly.normal[2] * other.normal[2];
        dot = std::max(-1.0f, std::min(1.0f, dot));  // rounding can pass 1
        if (std::acos(dot) <= angle)
          for (int k = 0; k < 3; ++k) v.normal[k] += other.normal[k];
      }
      Normalize(v.normal);
    }
  }
  return true;
}

void DeriveMapReferences(LwoLayer& l) {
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
      for (LwoPolygonVertex& v : l.polygons[map.polygons[e]].vertices)
        if (v.point == map.points[e]) {
          v.maps.push_back({m, e});
          break;
        }
    }
  }
}

}  // namespace

int32_t AddDefaultLwoSurface(LwoModel& model, const std::string& name) {
  LwoSurface s = DefaultLwoSurface();
  s.name = name;
  model.surfaces.push_back(std::move(s));
  return static_cast<int32_t>(model.surfaces.size() - 1);
}

bool DeriveLwoModel(LwoModel& model, bool withMaps) {
  uint64_t work = 0;
  for (LwoLayer& l : model.layers) {
    DeriveBoundingBox(l);
    DerivePolygonNormals(l);
    DerivePointPolygons(l);
    if (!DeriveSurfaces(model, l)) return false;
    if (!DeriveVertexNormals(model, l, &work)) return false;
    if (withMaps) DeriveMapReferences(l);
  }
  return true;
}

}  // namespace lwo_detail
