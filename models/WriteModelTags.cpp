// The four tags of an imported model: geometry, texture collection,
// collection reference and model.
#include <cmath>
#include <cstring>
#include <vector>

#include "codex/TagOperations.h"
#include "codex/TagWriter.h"
#include "core/Log.h"
#include "images/Collection.h"
#include "images/CollectionReference.h"
#include "images/Quantizer.h"
#include "models/Geometry.h"
#include "models/ModelBody.h"
#include "models/ModelImport.h"

namespace {

constexpr uint32_t kGeometryGroup = MakeFourCC("geom");
constexpr uint32_t kCollectionGroup = MakeFourCC(".256");
constexpr uint32_t kReferenceGroup = MakeFourCC("core");
constexpr uint32_t kModelGroup = MakeFourCC("mode");

// Geometry units of the largest coordinate the 16-bit values hold.
constexpr double kMaxGeometryUnits = 32767.0;

bool FitsGeometryUnits(float modelUnits) {
  if (!std::isfinite(modelUnits)) return false;
  return std::fabs(std::trunc(static_cast<double>(modelUnits) * 512.0)) <= kMaxGeometryUnits;
}

// Begins the tag's write, runs write on its stream and commits with its
// result. A tag whose stream cannot be opened, or whose write fails, may be
// gone afterwards (the Codex forgets a tag that has no file and no holder).
template <class Write>
bool WriteTagBody(Tag* tag, TagHeader* header, uint16_t version, Write write) {
  TagWriter writer;
  if (!writer.begin(tag, header)) return false;
  const bool ok = write(writer.stream());
  header->version = version;
  return writer.commit(ok) && ok;
}

// The textures as one bitmap and one single-cell sequence each, over one
// shared palette. A texture without image gets a 1 x 1 bitmap of the first
// reserved colour so that sequence i still shows bitmap i.
bool FillCollection(TexturedMesh& mesh, Collection* collection) {
  std::vector<Image*> images;
  for (auto& texture : mesh.textures)
    if (texture->image.format != 0 && texture->image.width && texture->image.height)
      images.push_back(&texture->image);
  ColorTable palette;
  int32_t produced = QuantizeImages(images.data(), static_cast<uint32_t>(images.size()), kFormatColorIndex,
                                    &palette, 256, true, false);
  if (produced < 0) return false;
  collection->setColorTable(palette.bytes(), static_cast<uint32_t>(produced) + 2);

  std::vector<uint8_t> pixels;
  for (size_t i = 0; i < mesh.textures.size(); ++i) {
    const MeshTexture& texture = *mesh.textures[i];
    const Image& image = texture.image;
    const bool hasImage = image.format != 0 && image.width && image.height;
    const uint32_t width = hasImage ? image.width : 1, height = hasImage ? image.height : 1;
    const size_t count = static_cast<size_t>(width) * height;
    const bool maskFits = hasImage && texture.alphaMask.pixels && texture.alphaMask.width == width &&
                          texture.alphaMask.height == height;
    pixels.assign(count * 2, 0);
    for (size_t p = 0; p < count; ++p) {
      pixels[p * 2] = maskFits ? texture.alphaMask.pixels[p] : 255;
      pixels[p * 2 + 1] = hasImage ? image.pixels[p] : 0;
    }
    Bitmap* bitmap = collection->addBitmap(texture.imageName.c_str(), 0, pixels.data(), static_cast<int>(width),
                                           static_cast<int>(height), 2, nullptr);
    if (!bitmap) return false;
    Sequence* sequence = collection->addSequence(texture.name.c_str());
    if (!sequence) return false;
    sequence->setDimensions(1, 1);
    sequence->cell(0, 0).bitmap = bitmap;
  }
  return true;
}

// One cell per map unit under the geometry's box, y outer, x inner.
bool FillCells(const ModelImportOptions& options, const Geometry& geometry, ModelBody* body) {
  const GeometryHeader& h = geometry.header;
  const int xFirst = static_cast<int>(std::floor(h.boundsMin[0] / 512.0));
  const int xEnd = static_cast<int>(std::ceil(h.boundsMax[0] / 512.0));
  const int yFirst = static_cast<int>(std::floor(h.boundsMin[1] / 512.0));
  const int yEnd = static_cast<int>(std::ceil(h.boundsMax[1] / 512.0));
  for (int y = yFirst; y < yEnd; ++y)
    for (int x = xFirst; x < xEnd; ++x) {
      const uint16_t flags = options.autoPassability ? static_cast<uint16_t>(geometry.cellBlocked(x, y)) : 0;
      if (!body->addCell(static_cast<int16_t>(x), static_cast<int16_t>(y), flags)) return false;
    }
  return true;
}

}  // namespace

const char* ModelImportRefusal(const TexturedMesh& mesh) {
  if (mesh.triangles.length == 0) return "The model has no triangles.";
  if (mesh.vertices.length > kMaxGeometryCount) return "The model has more than 32767 vertices.";
  if (mesh.triangles.length > kMaxGeometryCount) return "The model has more than 32767 triangles.";
  if (mesh.textures.size() > kMaxGeometryCount) return "The model has more than 32767 textures.";
  for (const MeshVertex& v : mesh.vertices)
    for (float c : v.position)
      if (!FitsGeometryUnits(c)) return "A vertex lies more than 64 units from the origin.";
  for (int k = 0; k < 3; ++k)
    if (!FitsGeometryUnits(mesh.boundsMin[k]) || !FitsGeometryUnits(mesh.boundsMax[k]) ||
        !FitsGeometryUnits(mesh.pivot[k]))
      return "The model's bounds lie more than 64 units from the origin.";
  for (const MeshTriangle& t : mesh.triangles) {
    if (t.textureIndex < 0 || static_cast<size_t>(t.textureIndex) >= mesh.textures.size())
      return "A triangle names a texture that does not exist.";
    for (const MeshCorner& c : t.corners)
      if (c.vertexIndex < 0 || static_cast<uint32_t>(c.vertexIndex) >= mesh.vertices.length)
        return "A triangle names a vertex that does not exist.";
  }
  return nullptr;
}

Tag* WriteModelTags(const ModelImportOptions& options, TexturedMesh& mesh, const std::string& tagName) {
  if (const char* refusal = ModelImportRefusal(mesh)) {
    LogToChannel(kLogError, kModelImportChannel, "%s\n", refusal);
    return nullptr;
  }

  // 1. The four tags, created in this order.
  const uint32_t groups[4] = {kGeometryGroup, kCollectionGroup, kReferenceGroup, kModelGroup};
  Tag* tags[4] = {};
  TagHeader headers[4];
  for (int i = 0; i < 4; ++i) {
    tags[i] = CreateTag(groups[i], kNoTagId, tagName.c_str(), &headers[i], true);
    if (!tags[i]) {
      for (int j = 0; j < 4; ++j)
        if (tags[j]) DeleteTag(tags[j]);
      return nullptr;
    }
  }
  // The ids are taken now: a tag whose body fails may be forgotten.
  Tag* const geometryTag = tags[0];
  const uint32_t geometryId = geometryTag->tagId, collectionId = tags[1]->tagId, referenceId = tags[2]->tagId;

  // Each body is written on its own; a body that fails is logged and makes
  // the import fail once all four were tried.
  bool allWritten = true;
  auto failed = [&](const char* line) {
    LogToChannel(kLogError, kModelImportChannel, "%s", line);
    allWritten = false;
  };

  // 2. The textures.
  {
    Collection collection;
    const bool made = FillCollection(mesh, &collection);
    if (!made) failed("The textures could not be converted.\n");
    if (!WriteTagBody(tags[1], &headers[1], 4,
                      [&](FILE* stream) { return made && collection.write(stream, &headers[1]); }) &&
        made)
      failed("The collection could not be written.\n");
  }

  // 3. The collection reference.
  CollectionReference reference;
  MakeCollectionReference(&reference, collectionId);
  if (!WriteTagBody(tags[2], &headers[2], 1, [&](FILE* stream) {
        return std::fseek(stream, static_cast<long>(headers[2].dataOffset), SEEK_SET) == 0 &&
               WriteCollectionReference(reference, stream) == kCollectionReferenceSize;
      }))
    failed("The collection reference could not be written.\n");

  // 4. The geometry.
  Geometry geometry;
  geometry.setHeader(0, referenceId, mesh.boundsMin, mesh.boundsMax, mesh.pivot);
  bool built = geometry.setMaterialCount(static_cast<uint32_t>(mesh.textures.size()));
  for (uint32_t i = 0; built && i < mesh.textures.size(); ++i)
    geometry.setMaterial(i, mesh.textures[i]->name.c_str(), static_cast<uint16_t>(i));
  built = built && geometry.setVertexCount(mesh.vertices.length);
  for (uint32_t j = 0; built && j < mesh.vertices.length; ++j) {
    const float* p = mesh.vertices[j].position;
    geometry.setVertex(j, p[0], p[1], p[2]);
  }
  built = built && geometry.setTriangleCount(mesh.triangles.length);
  for (uint32_t t = 0; built && t < mesh.triangles.length; ++t) {
    const MeshTriangle& triangle = mesh.triangles[t];
    for (int k = 0; k < 3; ++k) {
      const MeshCorner& c = triangle.corners[k];
      geometry.setCorner(t, k, static_cast<uint16_t>(c.vertexIndex), c.u, c.v);
    }
    geometry.finishTriangle(t, 0, static_cast<uint16_t>(triangle.textureIndex), triangle.rgba[3] / 255.0f);
  }
  if (!WriteTagBody(tags[0], &headers[0], 1, [&](FILE* stream) { return built && geometry.write(stream, headers[0]); }))
    failed("The geometry could not be written.\n");

  // 5. The model.
  ModelBody body;
  body.setGeometry(geometryId, 0);
  bool filled = FillCells(options, geometry, &body) && body.setVertexCount(geometry.vertices.length) &&
                body.setEntryCount(1);
  if (filled) {
    body.clearEntry(0, 0);
    for (uint32_t j = 0; j < geometry.vertices.length; ++j)
      body.setVertexFlag(j, options.autoMeshWeld && geometry.vertices[j].z == 0 ? 1 : 0);
  }
  if (!WriteTagBody(tags[3], &headers[3], 4,
                    [&](FILE* stream) { return filled && WriteModelBody(body, stream, headers[3]); }))
    failed("The model could not be written.\n");

  return allWritten ? geometryTag : nullptr;
}
