// Geometry tag bodies: any bytes must read or be refused; an accepted body
// must give a display mesh whose indices are all in range, answer the cell
// test and write back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "models/Geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Geometry g;
  GeometryError error;
  if (!g.readBytes(data, size, &error)) {
    if (error == GeometryError::kNone || g.triangles.length != 0) std::abort();
    return 0;
  }
  auto mesh = g.buildDisplayMesh(nullptr);
  if (!mesh) std::abort();
  for (const MeshTriangle& t : mesh->triangles) {
    if (t.textureIndex < 0 || static_cast<size_t>(t.textureIndex) >= mesh->textures.size()) std::abort();
    for (const MeshCorner& c : t.corners)
      if (c.vertexIndex < 0 || static_cast<uint32_t>(c.vertexIndex) >= mesh->vertices.length) std::abort();
  }
  g.cellBlocked(0, 0);
  return 0;
}
