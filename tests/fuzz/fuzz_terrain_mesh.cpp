// 'mesh' bodies (version 11). The reader must refuse malformed bodies
// without reading past the bytes; an accepted mesh has exactly the grid its
// chunk counts give, and heights can be asked anywhere.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "terrain/TerrainMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TerrainMesh mesh;
  if (!ParseTerrainMesh(mesh, data, size, 11)) return 0;
  if (mesh.vertexColumns != mesh.header.chunkColumns * 32 || mesh.vertexRows != mesh.header.chunkRows * 32 ||
      mesh.vertices.size() != static_cast<size_t>(mesh.vertexColumns) * mesh.vertexRows)
    std::abort();
  float probe[4] = {0, 0, 0, 0};
  std::memcpy(probe, data + 200, 16);  // any bit patterns, NaN and infinities included
  volatile float sink = mesh.heightAt(probe[0], probe[1]) + mesh.heightAt(probe[2], probe[3]) +
                        mesh.heightAt(mesh.vertexColumns - 0.5f, mesh.vertexRows - 0.5f);
  (void)sink;
  return 0;
}
