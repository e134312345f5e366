// A LightWave object's first layer as a textured mesh for model import.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/FileTypes.h"
#include "images/DiskFile.h"
#include "models/LwoModel.h"
#include "models/ModelImport.h"

namespace {

// The surface's first colour texture layer, or null.
const LwoTextureLayer* FirstColorLayer(const LwoModel& model, int32_t surface) {
  // A negative surface (a polygon without one) or an index past the list gives null, so such
  // polygons get a texture without an image.
  if (surface < 0 || static_cast<size_t>(surface) >= model.surfaces.size()) return nullptr;
  const std::vector<LwoTextureLayer>& layers = model.surfaces[static_cast<size_t>(surface)].color.layers;
  return layers.empty() ? nullptr : &layers.front();
}

bool IsImageMap(const LwoTextureLayer* layer) { return layer && layer->type == MakeLwoId("IMAP"); }

// The clip's file name without a volume ("Q:") or folders.
std::string ClipFileName(const std::string& imageName) {
  // Example: "Disk:tex/wood.iff" loses "Disk:" and then "tex/", leaving "wood.iff". Only the first
  // colon is cut, and only '/' counts as a folder separator.
  std::string name = imageName;
  size_t colon = name.find(':');
  if (colon != std::string::npos) name.erase(0, colon + 1);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

// A texture for a surface: the clip image of its colour image map when one
// loads from the working folder, else a texture without image.
std::unique_ptr<MeshTexture> MakeTexture(const LwoModel& model, const LwoTextureLayer* color) {
  auto texture = std::make_unique<MeshTexture>();
  // Every early return still gives a texture object, so each surface that polygons use always owns
  // a slot in the mesh's textures.
  if (!IsImageMap(color) || model.clips.empty()) return texture;
  const LwoClip* clip = FindLwoClip(model.clips, color->imageMap.clipIndex);
  if (!clip) return texture;
  std::string fileName = ClipFileName(clip->imageName);
  if (fileName.empty()) return texture;
  DiskFile file(fileName);
  file.kind = kFileKindImage;
  // The kind is set before probing and checked after it, so a file that probes as some other kind
  // is refused.
  if (!file.probe() || file.kind != kFileKindImage || !file.loadImage()) return texture;
  // Indexed pixels are expanded through their palette for the reduction.
  if (file.image.format == kFormatColorIndex && !file.image.convert(kFormatRGB)) return texture;
  texture->imageName = fileName;
  texture->image = std::move(file.image);
  return texture;
}

// (u, v) of a polygon vertex from the first map named mapName in refs.
bool FindUV(const LwoLayer& layer, const std::vector<LwoMapRef>& refs, const std::string& mapName, float* u,
            float* v) {
  // Only the first ref whose map has the wanted name decides. If its entry lies outside the
  // values, the search ends with false rather than trying later refs.
  for (const LwoMapRef& ref : refs) {
    if (ref.map >= layer.vertexMaps.size()) continue;
    const LwoVertexMap& map = layer.vertexMaps[ref.map];
    if (map.name != mapName) continue;
    // Example: dimension 2 and entry 4 read values[8] and values[9]. The second value is flipped
    // to 1 - v.
    const size_t at = static_cast<size_t>(ref.entry) * map.dimension;
    if (map.dimension < 2 || at + 1 >= map.values.size()) return false;
    *u = map.values[at];
    *v = 1.0f - map.values[at + 1];
    return true;
  }
  return false;
}

}  // namespace

// Only the first layer is converted, and only when every polygon is a triangle. Any other polygon
// refuses the whole model with null, as does a model without layers.
std::unique_ptr<TexturedMesh> ConvertLwoToMesh(const LwoModel& model) {
  if (model.layers.empty()) return nullptr;
  const LwoLayer& layer = model.layers.front();
  for (const LwoPolygon& polygon : layer.polygons)
    if (polygon.vertices.size() != 3) return nullptr;
  // Counts above half of UINT32_MAX are refused before they are narrowed to uint32_t for the
  // resizes below.
  if (layer.points.size() > UINT32_MAX / 2 || layer.polygons.size() > UINT32_MAX / 2) return nullptr;

  auto mesh = std::make_unique<TexturedMesh>();
  // X is mirrored, which swaps its ends: min x is minus bbox[3] and max x is minus bbox[0], with
  // bbox holding min xyz then max xyz. Example: x from -1 to 3 becomes -3 to 1.
  mesh->boundsMin[0] = -layer.bbox[3];
  mesh->boundsMin[1] = layer.bbox[1];
  mesh->boundsMin[2] = layer.bbox[2];
  mesh->boundsMax[0] = -layer.bbox[0];
  mesh->boundsMax[1] = layer.bbox[4];
  mesh->boundsMax[2] = layer.bbox[5];
  mesh->pivot[0] = -layer.pivot[0];
  mesh->pivot[1] = layer.pivot[1];
  mesh->pivot[2] = layer.pivot[2];

  // Vertex i and triangle t line up with layer point i and polygon t, so corner point indices
  // carry over unchanged.
  if (!mesh->vertices.resize(static_cast<uint32_t>(layer.points.size())) ||
      !mesh->triangles.resize(static_cast<uint32_t>(layer.polygons.size())))
    return nullptr;
  for (uint32_t i = 0; i < mesh->vertices.length; ++i) {
    MeshVertex& vertex = mesh->vertices[i];
    vertex = MeshVertex{};
    const float* p = layer.points[i].position;
    vertex.position[0] = -p[0];
    vertex.position[1] = p[1];
    vertex.position[2] = p[2];
  }

  // Surface (or -1 for polygons without one) -> texture number.
  std::map<int32_t, int32_t> textureOfSurface;
  // Textures are numbered in the order their surface first appears. Example: polygons on surfaces
  // 2, 2, 0 get textures 0, 0, 1. A surface no polygon uses gets no texture.
  for (uint32_t t = 0; t < mesh->triangles.length; ++t) {
    const LwoPolygon& polygon = layer.polygons[t];
    const LwoTextureLayer* color = FirstColorLayer(model, polygon.surface);
    auto found = textureOfSurface.find(polygon.surface);
    int32_t textureIndex;
    if (found == textureOfSurface.end()) {
      textureIndex = static_cast<int32_t>(mesh->textures.size());
      textureOfSurface[polygon.surface] = textureIndex;
      mesh->textures.push_back(MakeTexture(model, color));
    } else {
      textureIndex = found->second;
    }
    // UVs are read only for an image-map colour layer whose projection is 5; every other corner
    // keeps (0, 0).
    const bool withUV = IsImageMap(color) && color->imageMap.projection == 5;

    MeshTriangle& triangle = mesh->triangles[t];
    triangle = MeshTriangle{};
    triangle.owner = mesh.get();
    triangle.textureIndex = textureIndex;
    // Triangles start white and opaque; colour comes only from the texture.
    std::memset(triangle.rgba, 255, sizeof triangle.rgba);
    // Normals are mirrored in x like the positions and bounds, so they match the negated geometry.
    triangle.normal[0] = -polygon.normal[0];
    triangle.normal[1] = polygon.normal[1];
    triangle.normal[2] = polygon.normal[2];
    for (int k = 0; k < 3; ++k) {
      const LwoPolygonVertex& pv = polygon.vertices[static_cast<size_t>(k)];
      MeshCorner& corner = triangle.corners[k];
      corner.vertexIndex = static_cast<int32_t>(pv.point);
      corner.normal[0] = -pv.normal[0];
      corner.normal[1] = pv.normal[1];
      corner.normal[2] = pv.normal[2];
      corner.u = corner.v = 0;
      if (!withUV) continue;
      const std::vector<LwoMapRef>* refs = &pv.maps;
      // The polygon vertex's own maps are searched first. The point's maps are used only when the
      // vertex has none and the point index is in range.
      if (refs->empty() && pv.point < layer.points.size()) refs = &layer.points[pv.point].maps;
      float u, v;
      if (FindUV(layer, *refs, color->imageMap.vertexMapName, &u, &v)) corner.u = u, corner.v = v;
    }
  }
  return mesh;
}
