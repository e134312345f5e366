// The input of the mesh fuzz targets: a big-endian u32 length, that many
// bytes of a version-11 'mesh' body, then bytes each target reads its own way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terrain/TerrainMesh.h"

// Parses the mesh into mesh and points rest at the bytes after it; false
// when the input is too short for its length or the body is not a mesh.
inline bool ReadMeshInput(const uint8_t* data, size_t size, TerrainMesh& mesh, const uint8_t** rest,
                          size_t* restSize) {
  if (size < 4) return false;
  const size_t meshSize = size_t(data[0]) << 24 | size_t(data[1]) << 16 | size_t(data[2]) << 8 | data[3];
  if (meshSize > size - 4) return false;
  if (!ParseTerrainMesh(mesh, data + 4, meshSize, 11)) return false;
  *rest = data + 4 + meshSize;
  *restSize = size - 4 - meshSize;
  return true;
}
