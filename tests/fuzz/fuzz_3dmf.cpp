// 3DMF text models: any bytes must parse or fail with a message; a mesh
// that comes back must have every corner inside its vertex list and every
// triangle on one of its textures.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "models/3dmfmodel/Load3DMF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto mesh = Load3DMFFromBytes(data, size, error);
  if (!mesh) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const MeshTriangle& t : mesh->triangles) {
    if (t.textureIndex < 0 || static_cast<size_t>(t.textureIndex) >= mesh->textures.size()) std::abort();
    for (const MeshCorner& c : t.corners)
      if (c.vertexIndex < 0 || static_cast<uint32_t>(c.vertexIndex) >= mesh->vertices.length) std::abort();
  }
  for (const auto& tex : mesh->textures)
    if (tex->image.byteSize() != static_cast<uint64_t>(tex->image.width) * tex->image.height * 4) std::abort();
  return 0;
}
