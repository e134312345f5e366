// The in-memory textured triangle mesh that every model path passes around:
// the model readers build it, model import turns it into tags, the
// LightWave export writes it, and the model view draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DynArray.h"
#include "core/OpResult.h"
#include "images/Image.h"

class TexturedMesh;

struct MeshVertex {
  float position[3];  // model units
  float screen[3];    // window x, y (from the top) and depth; set by the model view
};

struct MeshCorner {
  int32_t vertexIndex;  // into TexturedMesh::vertices
  float u, v;           // v is 0 at the image's top row, 1 at its bottom
  float normal[3];      // smoothed vertex normal
};

struct MeshTriangle {
  float depth;  // the model view's sort key
  MeshTriangle* drawPrev;
  MeshTriangle* drawNext;
  TexturedMesh* owner;
  int32_t textureIndex;  // into TexturedMesh::textures
  uint8_t rgba[4];
  MeshCorner corners[3];  // in drawing order
  float normal[3];
};

// The model view keeps the GL texture made from a mesh texture's image.
struct MeshTexture {
  Image image;            // colour pixels; format 0 when none could be loaded
  Image alphaMask;        // GL_ALPHA pixels (geometry display meshes only)
  std::string name;       // the collection sequence this texture becomes
  std::string imageName;  // the image's own name (bitmap, PNG or clip file)
};

// Writes one texture image as a PNG file at path.
using MeshPngWriter = std::function<OpResult(const Image& image, const std::string& path)>;

// The PNG writer of the export: the image file code, through a temporary
// file that replaces an old file only when the write succeeded.
OpResult WriteMeshPng(const Image& image, const std::string& path);

class TexturedMesh {
 public:
  // Every field zero, the arrays empty.
  TexturedMesh();
  // Destroys the textures, then the triangles and vertices.
  ~TexturedMesh();
  TexturedMesh(const TexturedMesh&) = delete;
  TexturedMesh& operator=(const TexturedMesh&) = delete;

  // Writes the mesh as a LightWave object "<folder>/<baseName>.lwo" with one
  // PNG per texture that has an image beside it (through pngWriter, by
  // default WriteMeshPng). A PNG that cannot be written does not stop the
  // object: its failure (the file and the reason) is appended to
  // *textureFailures when given. Done when the object file was written
  // whole; it replaces an old one only then, else failed naming the file
  // and the reason.
  OpResult writeLWO(const std::string& folder, const std::string& baseName,
                    std::vector<std::string>* textureFailures = nullptr,
                    const MeshPngWriter& pngWriter = MeshPngWriter()) const;

  // The object file's bytes as writeLWO writes them (no files touched).
  std::vector<uint8_t> buildLWO() const;

  float boundsMin[3];
  float boundsMax[3];
  float pivot[3];
  DynArrayOf<MeshVertex> vertices;
  DynArrayOf<MeshTriangle> triangles;
  std::vector<std::unique_ptr<MeshTexture>> textures;
};

// Releases every texture's images and names, deletes the records and
// empties the array.
void DestroyMeshTextures(std::vector<std::unique_ptr<MeshTexture>>& textures);
