/*
 * Builds and tears down a mesh, and saves one image as a PNG by copying it into a disk file
 * record.
 */
#include "models/TexturedMesh.h"

#include "core/FileTypes.h"
#include "images/DiskFile.h"

TexturedMesh::TexturedMesh() {
  for (int k = 0; k < 3; ++k) boundsMin[k] = boundsMax[k] = pivot[k] = 0.0f;
}

TexturedMesh::~TexturedMesh() {
  DestroyMeshTextures(textures);
  triangles.free();
  vertices.free();
}

OpResult WriteMeshPng(const Image& image, const std::string& path) {
  DiskFile file(path);
  file.kind = kFileKindImage;
  file.format = kFileFormatPng;
  // A failed copy fails with the path before any file is saved.
  if (!file.image.copyFrom(image)) return OpResult::Failed("'" + path + "': there is not enough memory for the image");
  return file.save();
}

void DestroyMeshTextures(std::vector<std::unique_ptr<MeshTexture>>& textures) {
  for (auto& t : textures) {
    // Null records are skipped; the array is emptied and its capacity given back afterwards.
    if (!t) continue;
    t->image.release();
    t->alphaMask.release();
    t->name.clear();
    t->imageName.clear();
    t.reset();
  }
  textures.clear();
  textures.shrink_to_fit();
}
