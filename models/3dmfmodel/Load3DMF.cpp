/*
 * Loads a 3DMF text model. The file is size-checked, read whole, copied into a zero-terminated
 * buffer, tokenized and parsed into x3DMFTriMesh records, and BuildMesh then concatenates those
 * records into one TexturedMesh. Each source mesh contributes one texture named Pixmap followed by
 * its number, plus its points and triangles. Triangle vertex indexes are offset by the points of
 * the earlier meshes. Failures return null with the error string set.
 */
#include "models/3dmfmodel/Load3DMF.h"

#include <cfloat>
#include <cstring>
#include <vector>

#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "models/3dmfmodel/x3DMFParser.h"

namespace {

std::unique_ptr<TexturedMesh> BuildMesh(const std::vector<x3DMFTriMesh>& meshes, std::string& error) {
  uint64_t pointTotal = 0, triangleTotal = 0;
  for (const x3DMFTriMesh& m : meshes) {
    pointTotal += m.pointCount();
    triangleTotal += m.triangleCount();
  }
  auto mesh = std::make_unique<TexturedMesh>();
  // Totals are summed in 64 bits and capped at INT32_MAX, because triangle corners store vertex
  // indexes as int32_t.
  if (pointTotal > INT32_MAX || triangleTotal > INT32_MAX ||
      !mesh->vertices.setExactSize(static_cast<uint32_t>(pointTotal)) ||
      !mesh->triangles.setExactSize(static_cast<uint32_t>(triangleTotal))) {
    error = "The model is too large.";
    return nullptr;
  }
  for (MeshTriangle& t : mesh->triangles) t = MeshTriangle{};
  for (MeshVertex& v : mesh->vertices) v = MeshVertex{};
  // Bounds start inverted so that the first vertex sets both min and max; a model without points
  // keeps FLT_MAX and -FLT_MAX.
  for (int k = 0; k < 3; ++k) {
    mesh->boundsMin[k] = FLT_MAX;
    mesh->boundsMax[k] = -FLT_MAX;
  }
  uint32_t vertexOut = 0, triangleOut = 0;
  for (size_t j = 0; j < meshes.size(); ++j) {
    const x3DMFTriMesh& src = meshes[j];
    auto texture = std::make_unique<MeshTexture>();
    // Every mesh gets a texture sized from its parsed width and height; a null pixel pointer is
    // passed when the mesh has no pixel data.
    if (!texture->image.allocate(static_cast<uint32_t>(src.width), static_cast<uint32_t>(src.height), kFormatRGBA,
                                 src.pixels.empty() ? nullptr : src.pixels.data())) {
      error = "The model is too large.";
      return nullptr;
    }
    texture->name = FormatString("Pixmap%d", static_cast<int>(j));
    texture->imageName = texture->name;
    mesh->textures.push_back(std::move(texture));

    // For example, when the first mesh has 10 points, the second mesh's point 3 becomes vertex 13.
    const uint32_t pointOffset = vertexOut;
    for (uint32_t p = 0; p < src.pointCount(); ++p) {
      MeshVertex& v = mesh->vertices[vertexOut++];
      for (int k = 0; k < 3; ++k) {
        v.position[k] = src.points[p * 3 + k];
        if (v.position[k] < mesh->boundsMin[k]) mesh->boundsMin[k] = v.position[k];
        if (v.position[k] > mesh->boundsMax[k]) mesh->boundsMax[k] = v.position[k];
      }
    }
    const int64_t uvCount = src.uvCount();
    for (uint32_t t = 0; t < src.triangleCount(); ++t) {
      MeshTriangle& tri = mesh->triangles[triangleOut++];
      const int32_t* idx = &src.triangles[t * 3];
      // UVs are used only when all three corners have one; otherwise the corners keep the zeroed u
      // and v from the reset above.
      const bool haveUV = idx[0] < uvCount && idx[1] < uvCount && idx[2] < uvCount;
      for (int k = 0; k < 3; ++k) {
        tri.corners[k].vertexIndex = static_cast<int32_t>(pointOffset) + idx[k];
        if (haveUV) {
          tri.corners[k].u = src.uvs[idx[k] * 2];
          tri.corners[k].v = src.uvs[idx[k] * 2 + 1];
        }
      }
      // Ties each triangle to texture j, which was pushed above for the same source mesh.
      tri.textureIndex = static_cast<int32_t>(j);
      for (uint8_t& c : tri.rgba) c = 255;
    }
  }
  return mesh;
}

}  // namespace

std::unique_ptr<TexturedMesh> Load3DMFFromBytes(const uint8_t* data, size_t size, std::string& error) {
  if (size > kMax3DMFFileBytes) {
    error = "Input file is too large.";
    return nullptr;
  }
  // The extra zero byte terminates the text, since the tokenizer is given only a char pointer and
  // no length.
  std::vector<char> buffer(size + 1, 0);
  if (size) std::memcpy(buffer.data(), data, size);
  x3DMFTokenizer tokenizer(buffer.data());
  tokenizer.tokenize();
  x3DMFParser parser(tokenizer);
  if (!parser.parse3DMetaFile()) {
    error = parser.error;
    return nullptr;
  }
  return BuildMesh(parser.meshes, error);
}

std::unique_ptr<TexturedMesh> Load3DMF(const std::string& path, std::string& error) {
  FileInfo info;
  // A failed GetFileInfo is not treated as an error here: ReadWholeFile then reports whether the
  // file opens, and Load3DMFFromBytes checks the size again.
  if (GetFileInfo(&info, path) && info.size > kMax3DMFFileBytes) {
    error = "Input file is too large.";
    return nullptr;
  }
  DynArrayOf<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, false)) {
    error = "Input file failed to open.";
    return nullptr;
  }
  return Load3DMFFromBytes(bytes.items(), bytes.length, error);
}
