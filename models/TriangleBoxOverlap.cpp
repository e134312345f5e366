#include "models/TriangleBoxOverlap.h"

#include <algorithm>
#include <cmath>

namespace {

struct V3 {
  float x, y, z;
};

V3 Sub(const float a[3], const float b[3]) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Get(V3 v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// An axis separates only when the projections are strictly apart.
bool Separates(V3 axis, const V3 tri[3], V3 half) {
  const float p0 = Dot(axis, tri[0]), p1 = Dot(axis, tri[1]), p2 = Dot(axis, tri[2]);
  const float lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
  const float r = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
  return lo > r || hi < -r;
}

// The box corners lowest and highest along the normal on opposite sides of
// the plane through v, or on it.
bool PlaneTouchesBox(V3 normal, V3 v, V3 half) {
  V3 vmin, vmax;
  for (int k = 0; k < 3; ++k) {
    const float n = Get(normal, k), h = Get(half, k), p = Get(v, k);
    const float lo = n > 0.0f ? -h - p : h - p;
    const float hi = n > 0.0f ? h - p : -h - p;
    (k == 0 ? vmin.x : k == 1 ? vmin.y : vmin.z) = lo;
    (k == 0 ? vmax.x : k == 1 ? vmax.y : vmax.z) = hi;
  }
  if (Dot(normal, vmin) > 0.0f) return false;
  return Dot(normal, vmax) >= 0.0f;
}

}  // namespace

bool TriangleBoxOverlap(const float centre[3], const float half[3], const float v0[3], const float v1[3],
                        const float v2[3]) {
  const V3 tri[3] = {Sub(v0, centre), Sub(v1, centre), Sub(v2, centre)};
  const V3 h = {half[0], half[1], half[2]};
  const V3 edges[3] = {{tri[1].x - tri[0].x, tri[1].y - tri[0].y, tri[1].z - tri[0].z},
                       {tri[2].x - tri[1].x, tri[2].y - tri[1].y, tri[2].z - tri[1].z},
                       {tri[0].x - tri[2].x, tri[0].y - tri[2].y, tri[0].z - tri[2].z}};
  const V3 boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The nine cross axes first.
  for (const V3& e : edges)
    for (const V3& a : boxAxes)
      if (Separates(Cross(a, e), tri, h)) return false;
  // Then the box's own axes against the triangle's extent.
  for (int k = 0; k < 3; ++k) {
    const float p0 = Get(tri[0], k), p1 = Get(tri[1], k), p2 = Get(tri[2], k);
    const float hk = Get(h, k);
    if (std::min({p0, p1, p2}) > hk || std::max({p0, p1, p2}) < -hk) return false;
  }
  // Last the triangle's plane.
  return PlaneTouchesBox(Cross(edges[0], edges[1]), tri[0], h);
}
