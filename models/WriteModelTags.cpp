// The four tags of an imported model: geometry, texture collection,
// collection reference and model.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "codex/CodexIndex.h"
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

OpResult WriteModelTags(const ModelImportOptions& options, TexturedMesh& mesh, const std::string& tagName,
                        Tag** made) {
  if (made) *made = nullptr;
  if (const char* refusal = ModelImportRefusal(mesh)) {
    LogToChannel(kLogError, kModelImportChannel, "%s\n", refusal);
    return OpResult::Failed(refusal);
  }

  // 1. The four tags, created in this order. A tag of an earlier import of
  // the same name comes back as itself: its file is replaced at the end.
  const uint32_t groups[4] = {kGeometryGroup, kCollectionGroup, kReferenceGroup, kModelGroup};
  Tag* tags[4] = {};
  TagHeader headers[4];
  for (int i = 0; i < 4; ++i) {
    tags[i] = CreateTag(groups[i], kNoTagId, tagName.c_str(), &headers[i], true);
    if (!tags[i]) {
      // Only the new ones are forgotten; an earlier import's tags stay.
      for (int j = 0; j < 4; ++j)
        if (tags[j] && !TagHasSource(tags[j])) DeleteTag(tags[j]);
      return OpResult::Failed(kModelTagsNotCreated);
    }
  }
  Tag* const geometryTag = tags[0];
  const uint32_t geometryId = geometryTag->tagId, collectionId = tags[1]->tagId, referenceId = tags[2]->tagId;

  // 2. The bodies, made in memory.
  Collection collection;
  const bool collectionMade = FillCollection(mesh, &collection);
  CollectionReference reference;
  MakeCollectionReference(&reference, collectionId);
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
  ModelBody body;
  body.setGeometry(geometryId, 0);
  bool filled = built && FillCells(options, geometry, &body) && body.setVertexCount(geometry.vertices.length) &&
                body.setEntryCount(1);
  if (filled) {
    body.clearEntry(0, 0);
    for (uint32_t j = 0; j < geometry.vertices.length; ++j)
      body.setVertexFlag(j, options.autoMeshWeld && geometry.vertices[j].z == 0 ? 1 : 0);
  }

  // 3. Each body into a temporary file beside its tag's file, in the order
  // '.256', 'core', 'geom', 'mode'; the first that cannot be made or written
  // ends the import, and every temporary file goes.
  struct Body {
    int tag;
    uint16_t version;
    bool made;
    const char* notMade;  // the log line when the body could not be made
    const char* why;      // the same as the import's failure
    const char* notWritten;
    std::function<bool(FILE*, TagHeader*)> write;
  };
  const Body bodies[4] = {
      {1, 4, collectionMade, "The textures could not be converted.", "the textures could not be converted",
       "The collection could not be written.", [&](FILE* f, TagHeader* h) { return collection.write(f, h); }},
      {2, 1, true, "", "", "The collection reference could not be written.",
       [&](FILE* f, TagHeader* h) {
         return std::fseek(f, static_cast<long>(h->dataOffset), SEEK_SET) == 0 &&
                WriteCollectionReference(reference, f) == kCollectionReferenceSize;
       }},
      {0, 1, built, "The geometry could not be made.", "the geometry could not be made",
       "The geometry could not be written.", [&](FILE* f, TagHeader* h) { return geometry.write(f, *h); }},
      {3, 4, filled, "The model could not be made.", "the model could not be made", "The model could not be written.",
       [&](FILE* f, TagHeader* h) { return WriteModelBody(body, f, *h); }},
  };
  TagWriter writers[4];
  // A tag whose write was begun is the writer's to abandon (a failed begin
  // forgets a new tag itself); a new tag never begun is forgotten here.
  bool tried[4] = {};
  auto giveUp = [&](const std::string& why) {
    for (int i = 0; i < 4; ++i) {
      if (writers[i].stream())
        writers[i].abandon();
      else if (!tried[i] && !TagHasSource(tags[i]))
        DeleteTag(tags[i]);
    }
    return OpResult::Failed(why);
  };
  for (const Body& b : bodies) {
    TagHeader* header = &headers[b.tag];
    if (!b.made) {
      LogToChannel(kLogError, kModelImportChannel, "%s\n", b.notMade);
      return giveUp(b.why);
    }
    tried[b.tag] = true;
    OpResult written = writers[b.tag].begin(tags[b.tag], header);
    if (written) {
      const bool ok = b.write(writers[b.tag].stream(), header);
      header->version = b.version;
      written = writers[b.tag].finish(ok);
    }
    if (!written) {
      LogToChannel(kLogError, kModelImportChannel, "%s\n", b.notWritten);
      return giveUp(written.message());
    }
  }

  // 4. All four are written: only now do they replace the earlier files.
  for (const Body& b : bodies) {
    if (const OpResult committed = writers[b.tag].commit(); !committed) {
      LogToChannel(kLogError, kModelImportChannel, "%s\n", b.notWritten);
      return giveUp(committed.message());
    }
  }
  if (made) *made = geometryTag;
  return OpResult::Done();
}
