// LightWave export: the object's bytes against a file assembled by hand
// from the chunk layout, repeatability, file names, and round trips through
// the reader with the axis conventions (x negated, v stored as 1 - v).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "images/DiskFile.h"
#include "models/3dmfmodel/Load3DMF.h"
#include "models/LwoReader.h"
#include "models/ModelImport.h"
#include "models/TexturedMesh.h"
#include "tests/models/TestBytes.h"

namespace {

// Builds a mesh with pivot (1, 2, 3), a unit point on each axis, and one triangle whose corner k
// points at vertex 2 - k (that is 2, 1, 0) with distinct UVs, plus one texture with the given
// names; the expected bytes below derive from exactly these values.
std::unique_ptr<TexturedMesh> OneTriangle(const char* name, const char* imageName) {
  auto mesh = std::make_unique<TexturedMesh>();
  mesh->pivot[0] = 1;
  mesh->pivot[1] = 2;
  mesh->pivot[2] = 3;
  mesh->vertices.resize(3);
  const float p[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    mesh->vertices[i] = MeshVertex{};
    for (int k = 0; k < 3; ++k) mesh->vertices[i].position[k] = p[i][k];
  }
  mesh->triangles.resize(1);
  MeshTriangle& t = mesh->triangles[0];
  t = MeshTriangle{};
  const float uv[3][2] = {{0, 0}, {1, 0.25f}, {0.5f, 1}};
  for (int k = 0; k < 3; ++k) {
    t.corners[k].vertexIndex = 2 - k;
    t.corners[k].u = uv[k][0];
    t.corners[k].v = uv[k][1];
  }
  auto tex = std::make_unique<MeshTexture>();
  tex->name = name;
  tex->imageName = imageName;
  mesh->textures.push_back(std::move(tex));
  return mesh;
}

// The expected object is assembled chunk by chunk inside an LWO2 FORM in the order TAGS, LAYR,
// PNTS, POLS, PTAG, VMAD, CLIP, SURF.
Bytes ExpectedOneTriangle() {
  Bytes pnts, pols, ptag, vmad, clip, surf, blok, imap;
  // Each point is written with x negated, so (1, 0, 0) gives -1 and the zero x of the other two
  // points gives -0, whose float bytes differ from +0; computing 0 - x instead would produce +0
  // and break the match.
  for (float f : {-1.f, 0.f, 0.f, -0.f, 1.f, 0.f, -0.f, 0.f, 1.f}) pnts.f32(f);
  // One FACE polygon with three vertices in corner order 2, 1, 0; export adds no winding change.
  pols.id("FACE").u16(3).u16(2).u16(1).u16(0);
  ptag.id("SURF").u16(0).u16(0);
  vmad.id("TXUV").u16(2).str("Pixmap0");
  // Per-polygon UVs store v as 1 - v: corner 0 on point 2 with (0, 0) gives (0, 1), corner 1 on
  // point 1 with (1, 0.25) gives (1, 0.75), and corner 2 on point 0 with (0.5, 1) gives (0.5, 0).
  // Each entry is point index, polygon 0, then u and v.
  vmad.u16(2).u16(0).f32(0).f32(1);
  vmad.u16(1).u16(0).f32(1).f32(0.75f);
  vmad.u16(0).u16(0).f32(0.5f).f32(0);
  // Clip 1 carries the texture's imageName unchanged, while the surface, tag and vertex map use
  // its name.
  clip.u32(1).append(Sub("STIL", Bytes().str("tree.png")));
  imap.str("").append(Sub("CHAN", Bytes().id("COLR"))).append(Sub("ENAB", Bytes().u16(1)));
  imap.append(Sub("NEGA", Bytes().u16(0)));
  // The colour block maps clip 1 through the TXUV map named Pixmap0 with projection 5, the same
  // values the round trip below expects.
  blok.append(Sub("IMAP", imap)).append(Sub("PROJ", Bytes().u16(5))).append(Sub("IMAG", Bytes().u16(1)));
  blok.append(Sub("VMAP", Bytes().str("Pixmap0")));
  surf.str("Pixmap0").str("");
  surf.append(Sub("COLR", Bytes().f32(0).f32(21468 / 32768.0f).f32(9988 / 32768.0f).u16(0)));
  surf.append(Sub("SIDE", Bytes().u16(3))).append(Sub("BLOK", blok));
  Bytes layr;
  // Layer 0 with flags 0, pivot (1, 2, 3) written with x negated as (-1, 2, 3), and an empty name.
  layr.u16(0).u16(0).f32(-1).f32(2).f32(3).str("");
  return Form("LWO2", {Chunk("TAGS", Bytes().str("Pixmap0")), Chunk("LAYR", layr), Chunk("PNTS", pnts),
                       Chunk("POLS", pols), Chunk("PTAG", ptag), Chunk("VMAD", vmad), Chunk("CLIP", clip),
                       Chunk("SURF", surf)});
}

TEST(LwoExport, WritesTheHandAssembledObject) {
  auto mesh = OneTriangle("Pixmap0", "tree.png");
  // The whole object must match byte for byte, compared through the Hex rendering of both sides.
  EXPECT_EQ(Hex(mesh->buildLWO()), Hex(ExpectedOneTriangle().b));
}

TEST(LwoExport, TwoExportsAreIdentical) {
  auto mesh = OneTriangle("Pixmap0", "tree.png");
  // Export is deterministic: two calls on the same mesh yield equal byte vectors.
  EXPECT_EQ(mesh->buildLWO(), mesh->buildLWO());
}

// Without textures the triangle still exports, but no tags, surfaces, clips or vertex maps appear.
TEST(LwoExport, MeshWithoutTexturesHasEmptyTagsAndNoSurfaces) {
  auto mesh = OneTriangle("x", "x");
  mesh->textures.clear();
  const std::vector<uint8_t> bytes = mesh->buildLWO();
  auto model = ReadLwoBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->tags.empty());
  EXPECT_TRUE(model->surfaces.empty());
  EXPECT_TRUE(model->clips.empty());
  EXPECT_TRUE(model->layers[0].vertexMaps.empty());
  // The TAGS chunk is there and empty: FORM, LWO2, then "TAGS" with size 0.
  ASSERT_GE(bytes.size(), 20u);
  // The FORM id, its size and the LWO2 type take bytes 0 to 11, so the TAGS id sits at 12 to 15
  // and its big-endian size ends at byte 19.
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "TAGS");
  EXPECT_EQ(bytes[19], 0);
}

// Each texture with an empty name is named Texture plus its index, so two nameless textures still
// give two surfaces; the second one's clip is index 2, because clips count from 1, and its image
// is Texture1.png.
TEST(LwoExport, EmptyTextureNamesBecomeDistinctSurfaces) {
  auto mesh = OneTriangle("", "");
  mesh->textures.push_back(std::make_unique<MeshTexture>());
  const std::vector<uint8_t> bytes = mesh->buildLWO();
  auto model = ReadLwoBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  ASSERT_EQ(model->surfaces.size(), 2u);
  EXPECT_EQ(model->surfaces[0].name, "Texture0");
  EXPECT_EQ(model->surfaces[1].name, "Texture1");
  EXPECT_EQ(FindLwoClip(model->clips, 2)->imageName, "Texture1.png");
}

// What model import does with a LightWave object, in short: first layer,
// x negated, UVs from the surface's colour image map by vertex-map name,
// stored as (first, 1 - second).
struct Converted {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 6>> uvs;  // per triangle
  std::vector<int> surfaces;
};

// Uses the first layer only and negates x back. Each triangle's UVs come from the vertex map named
// by its surface's first colour layer. A polygon vertex's own map refs win, and its point's refs
// are used when it has none; the first ref whose map name matches is taken and its v turned back
// from 1 - v.
Converted Convert(const LwoModel& m) {
  Converted c;
  const LwoLayer& l = m.layers[0];
  for (const LwoPoint& p : l.points) c.positions.push_back({-p.position[0], p.position[1], p.position[2]});
  for (const LwoPolygon& poly : l.polygons) {
    std::array<float, 6> uv{};
    const LwoSurface& s = m.surfaces[poly.surface];
    const std::string& mapName = s.color.layers.at(0).imageMap.vertexMapName;
    for (int k = 0; k < 3; ++k) {
      const LwoPolygonVertex& v = poly.vertices[k];
      const std::vector<LwoMapRef>& refs = v.maps.empty() ? l.points[v.point].maps : v.maps;
      for (const LwoMapRef& r : refs) {
        const LwoVertexMap& map = l.vertexMaps[r.map];
        if (map.name != mapName) continue;
        // Map values hold two floats per entry, hence entry * 2 for u and entry * 2 + 1 for v.
        uv[k * 2] = map.values[r.entry * 2];
        uv[k * 2 + 1] = 1.0f - map.values[r.entry * 2 + 1];
        break;
      }
    }
    c.uvs.push_back(uv);
    c.surfaces.push_back(poly.surface);
  }
  return c;
}

// Two TriMeshes with attribute arrays, the second offset by the first's four points, so the round
// trip covers a second surface and texture index 1.
const char* kTwoMeshes =
    "3DMetafile\n"
    "TriMesh ( 2 0 0 0 4 0 0 1 2 0 2 3  -1 0 0  1 0.5 0  1 1 -2  0 1 0.25  0 0 0 1 1 0 False )\n"
    "AttributeArray ( 2 0 2 0 0  0 0  1 0  1 1  0.25 0.75 )\n"
    "TriMesh ( 1 0 0 0 3 0 2 1 0  5 5 5  6 5 5  5 6 -5  0 0 0 1 1 1 True )\n"
    "AttributeArray ( 2 0 2 0 0  0.5 0.5  0.125 0.875  1 0 )\n";

TEST(LwoExport, RoundTripThroughTheReaderKeepsPositionsAndUVs) {
  std::string error;
  auto mesh = Load3DMFFromBytes(reinterpret_cast<const uint8_t*>(kTwoMeshes), std::strlen(kTwoMeshes), error);
  ASSERT_TRUE(mesh) << error;
  const std::vector<uint8_t> bytes = mesh->buildLWO();
  auto model = ReadLwoBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  // Names of the two-TriMesh case.
  EXPECT_EQ(model->tags, (std::vector<std::string>{"Pixmap0", "Pixmap1"}));
  ASSERT_EQ(model->surfaces.size(), 2u);
  // A 3DMF texture's imageName, Pixmap0 or Pixmap1, gains .png in its clip, and clips are numbered
  // from 1.
  EXPECT_EQ(FindLwoClip(model->clips, 1)->imageName, "Pixmap0.png");
  EXPECT_EQ(FindLwoClip(model->clips, 2)->imageName, "Pixmap1.png");
  // Each surface's first colour layer uses projection 5, the clip with the surface's index plus 1,
  // and a vertex map named after the surface itself.
  for (int s = 0; s < 2; ++s) {
    const LwoTextureLayer& t = model->surfaces[s].color.layers.at(0);
    EXPECT_EQ(t.imageMap.projection, 5);
    EXPECT_EQ(t.imageMap.clipIndex, s + 1);
    EXPECT_EQ(t.imageMap.vertexMapName, model->surfaces[s].name);
  }
  const Converted c = Convert(*model);
  ASSERT_EQ(c.positions.size(), mesh->vertices.length);
  // Positions compare exactly because negating x twice loses nothing; UVs use FLOAT_EQ because 1 -
  // (1 - v) may round.
  for (uint32_t i = 0; i < mesh->vertices.length; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.positions[i][k], mesh->vertices[i].position[k]) << i << "," << k;
  ASSERT_EQ(c.uvs.size(), mesh->triangles.length);
  for (uint32_t t = 0; t < mesh->triangles.length; ++t) {
    const MeshTriangle& tri = mesh->triangles[t];
    EXPECT_EQ(c.surfaces[t], tri.textureIndex);
    for (int k = 0; k < 3; ++k) {
      // The polygon's point order equals the triangle's corner order, with no reordering on either
      // side.
      EXPECT_EQ(model->layers[0].polygons[t].vertices[k].point, static_cast<uint32_t>(tri.corners[k].vertexIndex));
      EXPECT_FLOAT_EQ(c.uvs[t][k * 2], tri.corners[k].u);
      EXPECT_FLOAT_EQ(c.uvs[t][k * 2 + 1], tri.corners[k].v);
    }
  }
  // The layer pivot is negated in x like the points.
  EXPECT_EQ(model->layers[0].pivot[0], -mesh->pivot[0]);

  // The import's own conversion gives the mesh back.
  auto back = ConvertLwoToMesh(*model);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->vertices.length, mesh->vertices.length);
  for (uint32_t i = 0; i < mesh->vertices.length; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back->vertices[i].position[k], mesh->vertices[i].position[k]);
  // The pivot comes back exactly, its x negated on export and again on import.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(back->pivot[k], mesh->pivot[k]);
  ASSERT_EQ(back->triangles.length, mesh->triangles.length);
  ASSERT_EQ(back->textures.size(), mesh->textures.size());
  for (uint32_t t = 0; t < mesh->triangles.length; ++t) {
    const MeshTriangle& a = mesh->triangles[t];
    const MeshTriangle& b = back->triangles[t];
    EXPECT_EQ(b.textureIndex, a.textureIndex);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(b.corners[k].vertexIndex, a.corners[k].vertexIndex);
      EXPECT_FLOAT_EQ(b.corners[k].u, a.corners[k].u);
      EXPECT_FLOAT_EQ(b.corners[k].v, a.corners[k].v);
    }
  }
}

// LWO2 variable-length indices below 0xFF00 take two bytes and larger ones four. With 0xFF10
// points, index 0xFF05 needs the four-byte form, and point 0xFF05 reading back with x = -65285
// shows the points after it did not shift.
TEST(LwoExport, IndicesFromFF00UseTheFourByteForm) {
  auto mesh = OneTriangle("A", "A");
  mesh->vertices.resize(0xFF10);
  for (uint32_t i = 3; i < mesh->vertices.length; ++i) {
    mesh->vertices[i] = MeshVertex{};
    mesh->vertices[i].position[0] = static_cast<float>(i);
  }
  mesh->triangles[0].corners[0].vertexIndex = 0xFF05;
  const std::vector<uint8_t> bytes = mesh->buildLWO();
  auto model = ReadLwoBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->layers[0].polygons[0].vertices[0].point, 0xFF05u);
  EXPECT_EQ(model->layers[0].points[0xFF05].position[0], -static_cast<float>(0xFF05));
}

TEST(LwoExport, LargeObjectsGrowTheBuffer) {
  auto mesh = OneTriangle("A", "A");
  mesh->vertices.resize(30000);  // 360 KB of points alone
  for (uint32_t i = 3; i < mesh->vertices.length; ++i) mesh->vertices[i] = MeshVertex{};
  const std::vector<uint8_t> bytes = mesh->buildLWO();
  // 30000 points of 12 bytes each make 360000 bytes before any other chunk, so the output must
  // exceed that.
  EXPECT_GT(bytes.size(), 360000u);
  auto model = ReadLwoBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->layers[0].points.size(), 30000u);
}

// The injected writer records each path and refuses it; writeLWO still returns true and reports
// the refusal through failures. Only the texture with an allocated image reaches the writer.
TEST(LwoExport, WritesObjectAndOnePngPerTextureIntoTheFolder) {
  const std::string folder = ::testing::TempDir() + "lwo_export.lwo.d";
  auto mesh = OneTriangle("Pixmap0", "tree.png");
  ASSERT_TRUE(mesh->textures[0]->image.allocate(2, 2, kFormatRGBA, nullptr));
  mesh->textures.push_back(std::make_unique<MeshTexture>());  // no image: no PNG
  mesh->textures[1]->name = "Other";
  mesh->textures[1]->imageName = "../escape";
  std::vector<std::string> written;
  auto writer = [&](const Image&, const std::string& path) {
    written.push_back(path);
    return OpResult::Failed(path + ": refused");
  };
  // The object is written all the same; the texture's failure is told.
  std::vector<std::string> failures;
  ASSERT_TRUE(mesh->writeLWO(folder, "crate", &failures, writer));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], folder + "/tree.png");
  EXPECT_EQ(failures, std::vector<std::string>{folder + "/tree.png: refused"});
  // ".lwo" in the folder name does not stop the extension.
  struct stat st;
  ASSERT_EQ(stat((folder + "/crate.lwo").c_str(), &st), 0);
  FILE* f = std::fopen((folder + "/crate.lwo").c_str(), "rb");
  std::vector<uint8_t> bytes = StreamBytes(f);
  std::fclose(f);
  // The file on disk holds exactly the bytes buildLWO returns.
  EXPECT_EQ(bytes, mesh->buildLWO());
  auto model = ReadLwoBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  // The imageName "../escape" comes out as "___escape.png" in the clip.
  EXPECT_EQ(FindLwoClip(model->clips, 2)->imageName, "___escape.png");
  std::remove((folder + "/crate.lwo").c_str());
  rmdir(folder.c_str());
}

// The default writer saves the first TriMesh's pixmap as Pixmap0.png; decoded and converted to
// RGBA, it gives the same 16 bytes as the loader's ARGB conversion.
TEST(LwoExport, WritesTexturesAsPngFilesThatReadBack) {
  const char* text =
      "3DMetafile TriMesh ( 1 0 0 0 3 0 0 1 2 0 0 0 1 0 0 0 1 0 0 0 0 1 1 0 False )\n"
      "PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian\n"
      "0x80FF000000FF00FF0000FF0011223344 )\n"
      "TriMesh ( 1 0 0 0 3 0 0 1 2 0 0 0 1 0 0 0 1 0 0 0 0 1 1 0 False )\n";
  std::string error;
  auto mesh = Load3DMFFromBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text), error);
  ASSERT_TRUE(mesh) << error;
  const std::string folder = ::testing::TempDir() + "lwo_png_export";
  ASSERT_TRUE(mesh->writeLWO(folder, "crate"));
  DiskFile png(folder + "/Pixmap0.png");
  ASSERT_NE(png.loadImage(), 0);
  ASSERT_NE(png.image.convert(kFormatRGBA), 0);
  ASSERT_EQ(png.image.width, 4u);
  ASSERT_EQ(png.image.height, 1u);
  const std::vector<uint8_t> expected = {255, 0, 0, 128, 255, 0, 255, 0, 0, 255, 0, 0, 34, 51, 68, 17};
  EXPECT_EQ(std::vector<uint8_t>(png.image.pixels, png.image.pixels + 16), expected);
  // The second TriMesh has no pixmap: no file for it.
  struct stat st;
  EXPECT_NE(stat((folder + "/Pixmap1.png").c_str(), &st), 0);
  std::remove((folder + "/Pixmap0.png").c_str());
  std::remove((folder + "/crate.lwo").c_str());
  rmdir(folder.c_str());
}

// writeLWO does not create missing parent folders: it fails, and stat shows that even the first
// missing level was not made. getpid keeps the name apart from runs in other processes.
TEST(LwoExport, FailsWhenTheObjectCannotBeCreated) {
  auto mesh = OneTriangle("A", "A");
  // Under a folder that does not exist, inside the test's own scratch folder.
  const std::string gone = ::testing::TempDir() + "lwo_gone_" + std::to_string(getpid());
  EXPECT_FALSE(mesh->writeLWO(gone + "/deeper/folder", "x"));
  struct stat st;
  EXPECT_NE(stat(gone.c_str(), &st), 0);
}

}  // namespace
