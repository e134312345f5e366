// TexturedMesh as a LightWave object (LWO2): one surface with a UV image
// map per texture, one PNG per texture beside the object.
#include <cstdio>

#include "core/FileReplacement.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "models/LwoChunkWriter.h"
#include "models/LwoModel.h"
#include "models/TexturedMesh.h"

namespace {

constexpr uint32_t Id(const char (&s)[5]) { return MakeLwoId(s); }

// The classic C library generator, so every export repeats its colours.
class SurfaceColorGenerator {
 public:
  int next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ / 65536u) % 32768u);
  }

 private:
  uint32_t state_ = 0;
};

// Surface, tag and UV map name of texture t. An empty name (textures of a
// LightWave import) would make the surfaces indistinguishable.
std::string SurfaceName(const MeshTexture& texture, size_t t) {
  return texture.name.empty() ? FormatString("Texture%d", static_cast<int>(t)) : texture.name;
}

// A name usable as a file in the chosen folder: separators, control bytes
// and a leading ".." cannot reach outside it.
std::string SafeName(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (name.compare(0, 2, "..") == 0) name[0] = name[1] = '_';
  return name;
}

// The PNG file name of texture t: its image name with ".png" unless the
// name holds it already.
std::string ImageFileName(const MeshTexture& texture, size_t t) {
  std::string name = texture.imageName.empty() ? SurfaceName(texture, t) : texture.imageName;
  AppendIfAbsent(name, ".png");
  return SafeName(name);
}

uint32_t Index(int32_t i) { return i < 0 ? 0u : static_cast<uint32_t>(i); }

}  // namespace

std::vector<uint8_t> TexturedMesh::buildLWO() const {
  LwoChunkWriter w;
  SurfaceColorGenerator random;
  w.openChunk(Id("FORM"));
  w.id(Id("LWO2"));

  w.openChunk(Id("TAGS"));
  for (size_t t = 0; t < textures.size(); ++t) AppendChunkString(w, SurfaceName(*textures[t], t));
  w.close();

  w.openChunk(Id("LAYR"));
  w.u2(0);
  w.u2(0);
  w.f4(-pivot[0]);
  w.f4(pivot[1]);
  w.f4(pivot[2]);
  AppendChunkString(w, "");
  w.close();

  w.openChunk(Id("PNTS"));
  for (const MeshVertex& v : vertices) {
    w.f4(-v.position[0]);
    w.f4(v.position[1]);
    w.f4(v.position[2]);
  }
  w.close();

  w.openChunk(Id("POLS"));
  w.id(Id("FACE"));
  for (const MeshTriangle& tri : triangles) {
    w.u2(3);
    for (const MeshCorner& c : tri.corners) w.vx(Index(c.vertexIndex));
  }
  w.close();

  w.openChunk(Id("PTAG"));
  w.id(Id("SURF"));
  for (uint32_t i = 0; i < triangles.length; ++i) {
    w.vx(i);
    w.vx(Index(triangles[i].textureIndex));
  }
  w.close();

  for (size_t t = 0; t < textures.size(); ++t) {
    w.openChunk(Id("VMAD"));
    w.id(Id("TXUV"));
    w.u2(2);
    AppendChunkString(w, SurfaceName(*textures[t], t));
    for (uint32_t m = 0; m < triangles.length; ++m) {
      const MeshTriangle& tri = triangles[m];
      if (tri.textureIndex != static_cast<int32_t>(t)) continue;
      for (const MeshCorner& c : tri.corners) {
        w.vx(Index(c.vertexIndex));
        w.vx(m);
        w.f4(c.u);
        w.f4(1.0f - c.v);
      }
    }
    w.close();
  }

  for (size_t t = 0; t < textures.size(); ++t) {
    w.openChunk(Id("CLIP"));
    w.u4(static_cast<uint32_t>(t + 1));
    w.openSubChunk(Id("STIL"));
    AppendChunkString(w, ImageFileName(*textures[t], t));
    w.close();
    w.close();
  }

  for (size_t t = 0; t < textures.size(); ++t) {
    const std::string name = SurfaceName(*textures[t], t);
    w.openChunk(Id("SURF"));
    AppendChunkString(w, name);
    AppendChunkString(w, "");
    w.openSubChunk(Id("COLR"));
    for (int k = 0; k < 3; ++k) w.f4(static_cast<float>(random.next()) / 32768.0f);
    w.vx(0);
    w.close();
    w.openSubChunk(Id("SIDE"));
    w.u2(3);
    w.close();
    w.openSubChunk(Id("BLOK"));
    w.openSubChunk(Id("IMAP"));
    AppendChunkString(w, "");
    w.openSubChunk(Id("CHAN"));
    w.id(Id("COLR"));
    w.close();
    w.openSubChunk(Id("ENAB"));
    w.u2(1);
    w.close();
    w.openSubChunk(Id("NEGA"));
    w.u2(0);
    w.close();
    w.close();  // IMAP
    w.openSubChunk(Id("PROJ"));
    w.u2(5);
    w.close();
    w.openSubChunk(Id("IMAG"));
    w.vx(static_cast<uint32_t>(t + 1));
    w.close();
    w.openSubChunk(Id("VMAP"));
    AppendChunkString(w, name);
    w.close();
    w.close();  // BLOK
    w.close();  // SURF
  }
  if (!w.close() || !w.allClosed()) return {};
  return w.bytes();
}

OpResult TexturedMesh::writeLWO(const std::string& folder, const std::string& baseName,
                                std::vector<std::string>* textureFailures, const MeshPngWriter& pngWriter) const {
  std::string dir = folder;
  NormalizeFolderPath(dir);
  MakeFolder(dir);
  const MeshPngWriter& writePng = pngWriter ? pngWriter : MeshPngWriter(WriteMeshPng);
  for (size_t t = 0; t < textures.size(); ++t) {
    const MeshTexture& texture = *textures[t];
    if (texture.image.format == 0 || !texture.image.pixels) continue;
    const OpResult written = writePng(texture.image, dir + ImageFileName(texture, t));
    if (written.failed() && textureFailures) textureFailures->push_back(written.message());
  }
  std::string name = SafeName(baseName);
  AppendIfAbsent(name, ".lwo");
  const std::vector<uint8_t> bytes = buildLWO();
  if (bytes.empty()) return OpResult::Failed("'" + dir + name + "': the object does not fit the format's chunk sizes");
  // The old object stays whole until the new one is complete.
  std::string error;
  if (!ReplaceFile(
          dir + name, [&](FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); }, &error))
    return OpResult::Failed(error);
  return OpResult::Done();
}
