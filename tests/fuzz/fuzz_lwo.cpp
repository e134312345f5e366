// LightWave objects: any bytes must read or be refused without overrun or
// unbounded work; an object that comes back has every polygon point, map
// reference and surface inside its lists. Its conversion for model import
// names only vertices and textures of the mesh it makes.
#include <cstdint>
#include <cstdlib>

#include "models/LwoReader.h"
#include "models/ModelImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto model = ReadLwoBytes(data, size);
  if (!model) return 0;
  if (model->layers.empty()) std::abort();
  for (const LwoLayer& l : model->layers) {
    for (const LwoPolygon& p : l.polygons) {
      if (p.surface >= 0 && static_cast<size_t>(p.surface) >= model->surfaces.size()) std::abort();
      for (const LwoPolygonVertex& v : p.vertices) {
        if (v.point >= l.points.size()) std::abort();
        for (const LwoMapRef& r : v.maps)
          if (r.map >= l.vertexMaps.size() || r.entry >= l.vertexMaps[r.map].count()) std::abort();
      }
    }
    for (const LwoPoint& pt : l.points)
      for (const LwoMapRef& r : pt.maps)
        if (r.map >= l.vertexMaps.size() || r.entry >= l.vertexMaps[r.map].count()) std::abort();
  }
  auto mesh = ConvertLwoToMesh(*model);
  if (!mesh) return 0;
  for (const MeshTriangle& t : mesh->triangles) {
    if (t.textureIndex < 0 || static_cast<size_t>(t.textureIndex) >= mesh->textures.size()) std::abort();
    for (const MeshCorner& c : t.corners)
      if (c.vertexIndex < 0 || static_cast<uint32_t>(c.vertexIndex) >= mesh->vertices.length) std::abort();
  }
  (void)ModelImportRefusal(*mesh);
  return 0;
}
