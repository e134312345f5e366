// Writes a game folder holding a synthetic map mesh as local tags, for the
// tests that open it in the real program and for the drawing benchmark:
//   make_mesh_game FOLDER CHUNK_COLUMNS CHUNK_ROWS [mismatched-dmap]
// The mesh "Test Mesh" is flat; its colour map "Test Colors" ('cmap') shows
// colour 7 = (200, 100, 50) at shade 0, which the tint (128 towards blue at
// shade 0, neutral shade 127) lights as (100, 50, 152). Its media "Test
// Water" ('wate') and, when asked, a detail map "Old Detail" of 2 x 2
// vertices that does not fit the mesh.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MeshFixture.h"
#include "codex/TagGroup.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_mesh_game FOLDER CHUNK_COLUMNS CHUNK_ROWS [mismatched-dmap]\n");
    return 2;
  }
  const std::string local = std::string(argv[1]) + "/local/";
  meshfixture::MeshSpec mesh;
  mesh.chunkColumns = std::atoi(argv[2]);
  mesh.chunkRows = std::atoi(argv[3]);
  meshfixture::ColorMapSpec colors;
  colors.chunks = mesh.chunkColumns * mesh.chunkRows;
  colors.colors = [](int i) {
    return i == 7 ? meshfixture::RgbColorBytes{200, 100, 50} : meshfixture::RgbColorBytes{uint8_t(i), 0, 0};
  };
  colors.texel = [](int bitmap, int, int) -> uint8_t { return bitmap % 2 == 0 ? 7 : 0; };
  const int16_t amplitude[3] = {64, 128, 256}, frequency[3] = {1000, 2000, 3000};
  bool ok = !fixture::WriteLocalTag(local + "meshes", "Test Mesh", MakeFourCC("mesh"), MakeFourCC("tmsh"),
                                    meshfixture::Str(meshfixture::MeshBody(mesh)), 0, 11)
                 .empty();
  ok = ok && !fixture::WriteLocalTag(local + "collections", "Test Colors", MakeFourCC(".256"),
                                     meshfixture::kColorMapId, meshfixture::Str(meshfixture::ColorMapBody(colors)), 0, 4)
                  .empty();
  ok = ok && !fixture::WriteLocalTag(local + "media types", "Test Water", MakeFourCC("medi"), meshfixture::kMediaId,
                                     meshfixture::Str(meshfixture::MediaBody(amplitude, frequency)), 0, 1)
                  .empty();
  if (ok && argc > 4 && std::string(argv[4]) == "mismatched-dmap")
    ok = !fixture::WriteLocalTag(local + "detail maps", "Old Detail", MakeFourCC("dmap"), meshfixture::kColorMapId,
                                 meshfixture::Str(meshfixture::DetailMapBody(2, 2)), 0, 2)
              .empty();
  std::error_code ec;
  for (const char* folder : {"tags", "plugins"}) std::filesystem::create_directories(std::string(argv[1]) + "/" + folder, ec);
  if (!ok) std::fprintf(stderr, "make_mesh_game: could not write the tags\n");
  return ok ? 0 : 1;
}
