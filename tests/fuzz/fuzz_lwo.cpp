// LightWave objects: any bytes must read or be refused without overrun or
// unbounded work; an object that comes back has every polygon point, map
// reference and surface inside its lists.
#include <cstdint>
#include <cstdlib>

#include "models/LwoReader.h"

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
  return 0;
}
