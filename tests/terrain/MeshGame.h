// A game folder holding a synthetic map mesh as local tags, for the tests
// that open it in the real program and for the drawing benchmark. Plain: the
// mesh "Test Mesh" is flat; its colour map "Test Colors" ('cmap') shows colour
// 7 = (200, 100, 50) at shade 0, which the tint (128 towards blue at shade 0,
// neutral shade 127) lights as (100, 50, 152); its media is "Test Water"
// ('wate'). "mismatched-dmap" adds a detail map "Old Detail" of 2 x 2
// vertices that does not fit the mesh. "detail" makes hills, a pool of
// liquid, terrain types, shaded colour maps, two detail textures ('gras',
// 'rock') and a detail map painted with them. "paint" makes the flat mesh
// with those textures and a nearly empty detail map to paint on.
// "short-media" cuts the media tag to 100 bytes, less than its record;
// "bad-dmap" adds a detail map "Test Colors" whose body ends inside its
// triangle layer's runs, so that it cannot be decoded.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include "MeshFixture.h"
#include "TerrainEditorTestSupport.h"
#include "codex/TagGroup.h"

namespace meshfixture {

inline bool WriteTag(const std::string& local, const std::string& folder, const std::string& name, uint32_t group,
                     uint32_t id, const Bytes& body, uint16_t version) {
  return !fixture::WriteLocalTag(local + folder, name, group, id, Str(body), 0, version).empty();
}

// A w x h texture of two colours in squares or stripes.
inline std::vector<uint8_t> Pattern(int w, int h, RgbColorBytes a, RgbColorBytes b, bool stripes) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool first = stripes ? ((x + y) / 6) % 2 == 0 : ((x / 8) + (y / 8)) % 2 == 0;
      const RgbColorBytes c = first ? a : b;
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  return rgb;
}

// Writes the game folder (its "local", "tags" and "plugins" folders); false
// when a tag could not be written.
inline bool WriteMeshGame(const std::string& folder, int chunkColumns, int chunkRows, const std::string& mode) {
  const std::string local = folder + "/local/";
  const bool detail = mode == "detail";
  MeshSpec mesh;
  mesh.chunkColumns = chunkColumns;
  mesh.chunkRows = chunkRows;
  ColorMapSpec colors;
  colors.chunks = chunkColumns * chunkRows;
  colors.colors = [](int i) { return i == 7 ? RgbColorBytes{200, 100, 50} : RgbColorBytes{uint8_t(i), 0, 0}; };
  colors.texel = [](int bitmap, int, int) -> uint8_t { return bitmap % 2 == 0 ? 7 : 0; };
  if (detail) {
    mesh.height = [](int c, int r) { return int16_t(1024 + 2048 * std::sin(c / 5.0) * std::cos(r / 7.0)); };
    auto pool = [](int c, int r) { return c >= 40 && c < 52 && r >= 8 && r < 20; };
    mesh.flags = [pool](int c, int r) {
      return uint16_t(((c / 8) % 16) << 4 | (r / 8) % 16 | (pool(c, r) ? 0x1800 : 0));
    };
    mesh.liquid = [](int, int) -> int16_t { return 512; };
    colors.colors = [](int i) {
      const RgbColorBytes greens[8] = {{70, 120, 40},  {90, 140, 50}, {110, 130, 60}, {80, 100, 45},
                                       {130, 120, 70}, {60, 110, 55}, {100, 150, 70}, {120, 110, 60}};
      return i >= 16 && i < 24 ? greens[i - 16] : RgbColorBytes{uint8_t(i), uint8_t(i), uint8_t(i)};
    };
    colors.texel = [chunkColumns](int bitmap, int x, int y) -> uint8_t {
      const int chunk = bitmap / 2;
      const int gx = (chunk % chunkColumns) * 256 + x, gy = (chunk / chunkColumns) * 256 + y;
      if (bitmap % 2 == 0) return uint8_t(16 + ((gx / 40) + (gy / 40)) % 8);
      return uint8_t(127 + 100 * std::sin(gx / 30.0) * std::cos(gy / 45.0));
    };
  }
  const int16_t amplitude[3] = {64, 128, 256}, frequency[3] = {1000, 2000, 3000};
  Bytes media = MediaBody(amplitude, frequency);
  if (mode == "short-media") media.resize(100);
  bool ok = WriteTag(local, "meshes", "Test Mesh", MakeFourCC("mesh"), MakeFourCC("tmsh"), MeshBody(mesh), 11) &&
            WriteTag(local, "collections", "Test Colors", MakeFourCC(".256"), kColorMapId, ColorMapBody(colors), 4) &&
            WriteTag(local, "media types", "Test Water", MakeFourCC("medi"), kMediaId, media, 1);
  // Two detail textures, "gras" and "rock", for the detail maps' slots.
  const auto writeTextures = [&] {
    return WriteTag(local, "detail textures", "Grass", MakeFourCC("dtex"), MakeFourCC("gras"),
                    terrainfixture::DtexBody(Pattern(64, 64, {100, 100, 100}, {156, 156, 156}, false), 64, 64), 1) &&
           WriteTag(local, "detail textures", "Rock", MakeFourCC("dtex"), MakeFourCC("rock"),
                    terrainfixture::DtexBody(Pattern(64, 64, {180, 120, 80}, {90, 60, 40}, true), 64, 64), 1);
  };
  if (ok && mode == "bad-dmap") {
    Bytes body = DetailMapBody(uint32_t(chunkColumns * 32), uint32_t(chunkRows * 32));
    body.resize(body.size() - 3);
    ok = WriteTag(local, "detail maps", "Test Colors", MakeFourCC("dmap"), kColorMapId, body, 2);
  }
  if (ok && mode == "mismatched-dmap")
    ok = WriteTag(local, "detail maps", "Old Detail", MakeFourCC("dmap"), kColorMapId, DetailMapBody(2, 2), 2);
  if (ok && detail) {
    ok = writeTextures();
    const uint32_t w = uint32_t(chunkColumns * 32), h = uint32_t(chunkRows * 32);
    std::vector<SlotSpec> slots(3);
    slots[1].tagId = MakeFourCC("gras"), slots[1].scale = 31, slots[1].description = "grass";
    slots[1].color[0] = 255, slots[1].color[1] = 64, slots[1].color[2] = 64;
    slots[2].tagId = MakeFourCC("rock"), slots[2].scale = 63, slots[2].description = "rock";
    slots[2].color[0] = 64, slots[2].color[1] = 64, slots[2].color[2] = 255;
    std::vector<uint8_t> vertex(size_t(w) * h), triangle(size_t(w) * h * 2);
    for (uint32_t r = 0; r < h; ++r)
      for (uint32_t c = 0; c < w; ++c) {
        vertex[r * w + c] = c < 24 ? 1 : r > 40 ? 2 : 0;
        if (c >= 30 && c < 34 && r >= 5 && r < 9) triangle[(r * w + c) * 2] = 2;
      }
    ok = ok && WriteTag(local, "detail maps", "Test Colors", MakeFourCC("dmap"), kColorMapId,
                        DetailMapBody(w, h, slots, vertex, triangle), 2);
  }
  if (ok && mode == "paint") {
    // A flat mesh with two detail textures and an empty detail map whose
    // slots 1 and 2 name them; slot 3 covers a square in the middle.
    ok = writeTextures();
    const uint32_t w = uint32_t(chunkColumns * 32), h = uint32_t(chunkRows * 32);
    std::vector<SlotSpec> slots(4);
    slots[1].tagId = MakeFourCC("gras"), slots[1].description = "grass";
    slots[1].color[0] = 255, slots[1].color[1] = 220, slots[1].color[2] = 0;
    slots[2].tagId = MakeFourCC("rock"), slots[2].description = "rock";
    slots[2].color[0] = 0, slots[2].color[1] = 200, slots[2].color[2] = 255;
    slots[3].tagId = MakeFourCC("rock");
    slots[3].color[0] = 40, slots[3].color[1] = 255, slots[3].color[2] = 40;
    std::vector<uint8_t> vertex(size_t(w) * h);
    for (uint32_t r = h / 2 - 4; r < h / 2 + 4; ++r)
      for (uint32_t c = w / 2 - 4; c < w / 2 + 4; ++c) vertex[r * w + c] = 3;
    ok = ok && WriteTag(local, "detail maps", "Test Colors", MakeFourCC("dmap"), kColorMapId,
                        DetailMapBody(w, h, slots, vertex), 2);
  }
  std::error_code ec;
  for (const char* sub : {"tags", "plugins"}) std::filesystem::create_directories(folder + "/" + sub, ec);
  return ok;
}

}  // namespace meshfixture
