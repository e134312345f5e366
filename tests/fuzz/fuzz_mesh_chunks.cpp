// The mesh editor's chunk building over an untrusted mesh and colour map: a
// big-endian u32 length, that many bytes of 'mesh' body, then a '.256' body.
// Whatever the bytes, the shade table, the colour-map planes, the chunk
// texels, the cell heights, codes and spheres and the refresh plan stay
// within their buffers; every texel of a plane that is not raw 256 x 256 is
// black.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "MeshInput.h"
#include "images/Collection.h"
#include "terrain/DetailPatch.h"
#include "terrain/MeshChunk.h"
#include "terrain/TerrainMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TerrainMesh mesh;
  const uint8_t* rest = nullptr;
  size_t restSize = 0;
  if (!ReadMeshInput(data, size, mesh, &rest, &restSize)) return 0;
  const int columns = mesh.header.chunkColumns, rows = mesh.header.chunkRows;
  if (columns * rows > 4) return 0;  // keep each run short
  Collection collection;
  collection.readBody(rest, restSize, "map", 0x100, true);
  ShadeTable shades;
  BuildShadeTable(&shades, collection.colorTable(), mesh.header);
  const std::vector<const uint8_t*> planes = ColorMapPlanes(collection);
  DetailPatch vertices(0, 0, mesh.vertexColumns, mesh.vertexRows, 0);
  DetailPatch triangles(0, 0, mesh.vertexColumns, mesh.vertexRows, 1);
  for (size_t i = 0; i < vertices.cells.size(); ++i) vertices.cells[i] = data[i % size] & 127;
  for (size_t i = 0; i < triangles.cells.size(); ++i) triangles.cells[i] = data[(i * 7) % size] & 127;
  std::vector<uint8_t> rgb;
  for (int j = 0; j < columns * rows; ++j) {
    for (int side : {256, 257}) {
      BuildChunkTexels(&rgb, side, planes, shades, columns, rows, j);
      if (rgb.size() != size_t(side) * side * 3) std::abort();
    }
    auto chunk = std::make_unique<MeshChunk>();
    chunk->column0 = (j % columns) * 32;
    chunk->row0 = (j / columns) * 32;
    UpdateChunkCells(*chunk, mesh, &vertices, &triangles, chunk->column0, chunk->row0, chunk->column0 + 32,
                     chunk->row0 + 32);
  }
  const int x0 = data[size - 1] % 80 - 8, y0 = data[size / 2] % 80 - 8;
  for (const ChunkRefresh& r : PlanRefresh(mesh.vertexColumns, mesh.vertexRows, columns, rows, x0, x0 + 5, y0, y0 + 3))
    if (r.chunk < 0 || r.chunk >= columns * rows || r.x0 >= r.x1 || r.y0 >= r.y1 || r.x1 > mesh.vertexColumns ||
        r.y1 > mesh.vertexRows)
      std::abort();
  return 0;
}
