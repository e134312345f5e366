#include "DemoContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "codex/TagGroup.h"
#include "codex/TagHeader.h"
#include "codex/TagOperations.h"
#include "codex/TagWriter.h"
#include "collectiondata/BuildCollection.h"
#include "collectiondata/HueUnits.h"
#include "collectiondata/SequenceSettings.h"
#include "collectiondata/UpRes.h"
#include "collectiondata/UpResJob.h"
#include "images/Collection.h"
#include "images/Image.h"
#include "images/ImageStream.h"
#include "images/PngCodec.h"
#include "models/ModelImport.h"
#include "tagdata/DialogData.h"
#include "tagdata/SoundTagData.h"
#include "terrain/DetailMap.h"
#include "terrain/DtexTag.h"
#include "terrain/TerrainMesh.h"

namespace fs = std::filesystem;

namespace {

bool Fail(const char* what) {
  std::fprintf(stderr, "make-demo: %s could not be made\n", what);
  return false;
}

// Creates a tag in the current local folder and writes its body with write
// (the stream stands at the body); the version is set after the writer ran.
bool WriteNewTag(uint32_t group, uint32_t id, const char* name, uint16_t version,
                 const std::function<bool(FILE*, TagHeader*)>& write) {
  TagHeader header;
  Tag* tag = CreateTag(group, id, name, &header, true);
  if (!tag) return Fail(name);
  TagWriter writer;
  if (!writer.begin(tag, &header)) return Fail(name);
  const bool ok = write(writer.stream(), &header);
  header.version = version;
  return writer.commit(ok) || Fail(name);
}

bool WriteBytes(FILE* out, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

bool WriteText(uint32_t group, const char* name, const std::string& text) {
  return WriteNewTag(group, kNoTagId, name, 1, [&](FILE* out, TagHeader*) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  });
}

// Big-endian body bytes.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Bytes& text(const std::string& s, size_t field) {
    for (size_t i = 0; i < field; ++i) u8(i < s.size() && i + 1 < field ? uint8_t(s[i]) : 0);
    return *this;
  }
};

// ---- the hero: renders drawn here, built into a collection ----

struct Canvas {
  int w, h;
  std::vector<uint8_t> rgba;
  Canvas(int width, int height) : w(width), h(height), rgba(size_t(width) * height * 4, 0) {}
  void set(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb), p[3] = 255;
  }
  // A filled ellipse, shaded darker towards its lower right.
  void ellipse(double cx, double cy, double rx, double ry, uint32_t rgb) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
      for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy > 1.0) continue;
        const double light = 1.0 - 0.35 * std::max(0.0, (dx + dy) / 2.0 + 0.3);
        const auto channel = [&](int shift) { return uint32_t(((rgb >> shift) & 255) * light) << shift; };
        set(x, y, channel(16) | channel(8) | channel(0));
      }
  }
  void box(double x0, double y0, double x1, double y1, uint32_t rgb) {
    for (int y = int(y0); y < int(y1); ++y)
      for (int x = int(x0); x < int(x1); ++x) set(x, y, rgb);
  }
};

constexpr uint32_t kCloak = 0x2850C8, kSkin = 0xE8B890, kHair = 0x603818, kBoots = 0x383030, kStaff = 0xB08040,
                   kGem = 0xF0E040;

// The hero at scale s (1: 48 x 64), facing view (0 front, 1 right, 2 back,
// 3 left), at animation phase t in [0, 1); arm raises the staff.
Canvas DrawHero(int s, int view, double t, bool arm) {
  Canvas c(48 * s, 64 * s);
  const double step = std::sin(t * 2 * M_PI) * 4, bob = std::fabs(std::sin(t * 2 * M_PI)) * 1.5;
  const double side = view == 1 ? 1 : view == 3 ? -1 : 0;
  // Boots, then the cloak, the head and the staff.
  c.ellipse(s * (20 - (side ? step : 0)), s * (58 + (side ? 0 : step / 3)), s * 4, s * 3, kBoots);
  c.ellipse(s * (28 + (side ? step : 0)), s * (58 - (side ? 0 : step / 3)), s * 4, s * 3, kBoots);
  c.ellipse(s * 24, s * (40 - bob), s * 11, s * 16, kCloak);
  c.ellipse(s * 24, s * (18 - bob), s * 8, s * 8, view == 2 ? kHair : kSkin);
  if (view != 2) {
    c.box(s * (16 + side * 2), s * (10 - bob), s * (32 + side * 2), s * (13 - bob), kHair);
    for (int eye : {-3, 3})
      if (!(side < 0 && eye > 0) && !(side > 0 && eye < 0))
        c.box(s * (23.5 + eye + side * 3), s * (17 - bob), s * (25 + eye + side * 3), s * (19 - bob), 0x202020);
  }
  const double staffX = view == 3 ? 10 : 38, top = arm ? 2 + 6 * (1 - t) : 14;
  c.box(s * staffX, s * (top - bob), s * (staffX + 2), s * (60 - bob), kStaff);
  c.ellipse(s * (staffX + 1), s * (top - 2 - bob), s * 3, s * 3, kGem);
  return c;
}

bool WritePngFile(const std::string& path, const Canvas& canvas) {
  Image image;
  if (!image.allocate(uint32_t(canvas.w), uint32_t(canvas.h), kFormatRGBA, canvas.rgba.data())) return false;
  std::vector<uint8_t> bytes;
  MemoryImageStream stream(&bytes);
  if (WritePng(stream, image) != ImageError::None) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Renders of every sequence at scale s into folder: "Walk(4,4)" (four views,
// four frames), "Idle(1,2)" and "Cast(1,3)". Named for the standard builder
// (s = 1) or by sequence alone for the high-resolution builder.
bool DrawHeroRenders(const std::string& folder, int s, bool idleOnly) {
  struct Seq {
    const char* name;
    int views, frames;
    bool arm;
  };
  const Seq seqs[] = {{"Walk", 4, 4, false}, {"Idle", 1, 2, false}, {"Cast", 1, 3, true}};
  for (const Seq& q : seqs) {
    if (idleOnly && std::string(q.name) != "Idle") continue;
    const std::string dir = folder + q.name +
                            (s == 1 ? "(" + std::to_string(q.views) + "," + std::to_string(q.frames) + ")" : "") + "/";
    fs::create_directories(dir);
    for (int f = 0; f < q.frames; ++f)
      for (int v = 0; v < q.views; ++v) {
        char name[32];
        std::snprintf(name, sizeof name, "r%02d.png", f * q.views + v + 1);
        const double t = q.name == std::string("Idle") ? 0.08 * f : double(f) / q.frames;
        if (!WritePngFile(dir + name, DrawHero(s, v, t, q.arm))) return false;
      }
  }
  return true;
}

// The collection "Wizard" ('Hero', which the foundation's collection
// reference names): a standard build with frame shadows, a hue change on the cloak,
// then a high-resolution pass over "Idle".
bool WriteHero(const std::string& work) {
  const std::string renders = work + "renders/", high = work + "highres/";
  if (!DrawHeroRenders(renders, 1, false) || !DrawHeroRenders(high, 3, true)) return Fail("the hero's renders");
  std::ofstream(renders + "script.txt") << "RegPoint (24,60)\nTicksPerFrame 3\nGenerateShadows Yes\n";
  Tag* tag = nullptr;
  const CollectionTagMaker maker = [&](TagHeader* header) {
    return tag = CreateTag(CollectionLayout::kGroup, MakeFourCC("Hero"), "Wizard", header, true);
  };
  // The hero's renders share one palette: no colour table question comes.
  const auto noReplace = [] { return false; };
  const OpResult built = BuildCollectionInto(maker, "Wizard", renders, kViewsThenFrames, 24, 60, false, noReplace);
  if (!built || !tag) return Fail(("the collection 'Wizard' " + built.message()).c_str());

  TagHeader header;
  std::unique_ptr<Collection> hero = LoadCollectionTag(tag, &header);
  if (!hero) return Fail("the collection 'Wizard' (reading it back)");
  HueChange* cloak = hero->addHueChange("Cloak");
  cloak->startHue = HueValueOfDegrees(200);
  cloak->endHue = HueValueOfDegrees(250);
  cloak->medianHue = HueValueOfDegrees(225);
  cloak->minSaturation = SaturationOfPercent(30);
  cloak->useAs = 1;
  TagWriter writer;
  if (!writer.begin(tag, &header) || !writer.commit(hero->write(writer.stream(), &header)))
    return Fail("the hue change of 'Wizard'");
  if (!UpRes(tag, high, 2.0, 0.05, kAlignWholeSequence, kViewsThenFrames, false))
    return Fail("the high-resolution pass over 'Wizard'");
  return true;
}

// ---- the island: a terrain mesh and everything it names ----

constexpr int kChunks = 2, kSide = kChunks * 32;  // 2 x 2 chunks, 64 x 64 vertices

// Ground height of vertex (c, r) in 1/512 world units: a round island with
// a hill, sea level at 0.
int IslandHeight(int c, int r) {
  const double dx = (c - 30.0) / 24.0, dy = (r - 34.0) / 22.0, d = std::sqrt(dx * dx + dy * dy);
  const double hill = std::exp(-((c - 36.0) * (c - 36.0) + (r - 28.0) * (r - 28.0)) / 60.0);
  return int(std::lround(1400 * (1.0 - d) + 2600 * hill));
}

bool WriteIslandMesh() {
  Bytes b;
  b.u32(MakeFourCC("isle")).u32(MakeFourCC("wate")).u16(kChunks).u16(kChunks);
  b.u32(TerrainMeshLayout::kHeaderSize).zeros(8).u32(0);
  b.zeros(TerrainMeshLayout::kTintLow - b.b.size());
  b.u16(96).u16(0).u16(8000).u16(16000).u16(40000).zeros(10).u32(0x8000);
  b.zeros(TerrainMeshLayout::kHeaderSize - b.b.size());
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      const int h = IslandHeight(c, r);
      const bool wet = h < 0;
      // Terrain types: sand along the shore, grass inland, rock on the hill.
      const int type = h < 300 ? 1 : h < 2000 ? 2 : 3;
      const uint16_t flags = uint16_t(type << 4 | type | (wet ? TerrainFlags::kFirstLiquid | TerrainFlags::kSecondLiquid : 0));
      b.u16(uint16_t(int16_t(std::max(h, -1500)))).u16(0).u16(flags).u16(0).u16(0).u16(0);
    }
  return WriteNewTag(kTerrainMeshGroup, MakeFourCC("tmsh"), "Island", kTerrainMeshVersion,
                     [&](FILE* out, TagHeader*) { return WriteBytes(out, b.b); });
}

// The island's colour map ('isle'): per chunk a colour plane (entries 0-63
// from sea to snow) and a shade plane lit from the upper left.
bool WriteIslandColors() {
  Collection colors;
  uint8_t table[256 * 3] = {};
  const uint8_t stops[5][3] = {{30, 70, 140}, {220, 200, 140}, {80, 150, 60}, {60, 110, 40}, {130, 120, 110}};
  for (int i = 0; i < 64; ++i) {
    const double p = i / 63.0 * 4;
    const int k = std::min(3, int(p));
    for (int ch = 0; ch < 3; ++ch) table[i * 3 + ch] = uint8_t(stops[k][ch] + (stops[k + 1][ch] - stops[k][ch]) * (p - k));
  }
  colors.setColorTable(table, 256);
  const auto height = [](double x, double y) {  // in vertices, bilinear
    const int c = std::min(kSide - 2, int(x)), r = std::min(kSide - 2, int(y));
    const double fx = x - c, fy = y - r;
    return (IslandHeight(c, r) * (1 - fx) + IslandHeight(c + 1, r) * fx) * (1 - fy) +
           (IslandHeight(c, r + 1) * (1 - fx) + IslandHeight(c + 1, r + 1) * fx) * fy;
  };
  std::vector<uint8_t> colour(256 * 256 * 2), shade(256 * 256 * 2);
  for (int chunk = 0; chunk < kChunks * kChunks; ++chunk) {
    const int cc = chunk % kChunks, cr = chunk / kChunks;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double vx = cc * 32 + x / 8.0, vy = cr * 32 + y / 8.0, h = height(vx, vy);
        const int index = h < 0 ? 0 : std::min(63, 8 + int(h / 60) + ((x / 3 + y / 5) % 3));
        const double slope = (height(vx + 0.5, vy + 0.5) - height(std::max(0.0, vx - 0.5), std::max(0.0, vy - 0.5)));
        const size_t at = (size_t(y) * 256 + x) * 2;
        colour[at] = shade[at] = 255;
        colour[at + 1] = uint8_t(index);
        shade[at + 1] = uint8_t(std::clamp(150 - slope / 6, 40.0, 230.0));
      }
    const std::string n = std::to_string(chunk);
    if (!colors.addBitmap(("colour " + n).c_str(), 0, colour.data(), 256, 256, kIndexAlphaFormat, nullptr) ||
        !colors.addBitmap(("shade " + n).c_str(), kBitmapGrey, shade.data(), 256, 256, kIndexAlphaFormat, nullptr))
      return Fail("the island's colour map");
  }
  return WriteNewTag(CollectionLayout::kGroup, MakeFourCC("isle"), "Island Colors", CollectionLayout::kTagVersion,
                     [&](FILE* out, TagHeader* header) { return colors.write(out, header); });
}

// The sea ('wate'): one media record with its waves.
bool WriteSeaWater() {
  Bytes b;
  b.zeros(104).u16(160).u16(96).u16(48).u16(1200).u16(900).u16(2000).zeros(256 - 116);
  return WriteNewTag(MakeFourCC("medi"), MakeFourCC("wate"), "Sea Water", 1,
                     [&](FILE* out, TagHeader*) { return WriteBytes(out, b.b); });
}

// A detail texture of side x side pixels whose pixel is rgb(x, y).
bool WriteDetailTexture(uint32_t id, const char* name, int side, const std::function<uint32_t(int, int)>& rgb) {
  TagHeader header;
  Tag* tag = CreateTag(kDtexGroup, id, name, &header, true);
  if (!tag) return Fail(name);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint32_t c = rgb(x, y);
      pixels.insert(pixels.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  DtexTag texture(tag);
  texture.width = side, texture.height = side, texture.pixels = pixels;
  TagWriter writer;
  if (!writer.begin(tag, &header)) return Fail(name);
  const bool ok = texture.writeBody(writer.stream(), &header);
  header.version = 1;
  return writer.commit(ok) || Fail(name);
}

// A cheap repeatable noise in 0..1.
double Noise(int x, int y) {
  uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  n = (n ^ (n >> 13)) * 1274126177u;
  return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0;
}

uint32_t Grey(int value, double r, double g, double b) {
  const auto ch = [&](double f) { return uint32_t(std::clamp(value * f, 0.0, 255.0)); };
  return ch(r) << 16 | ch(g) << 8 | ch(b);
}

bool WriteDetailTextures() {
  return WriteDetailTexture(MakeFourCC("gras"), "Grass", 64,
                            [](int x, int y) { return Grey(int(100 + 80 * Noise(x, y) + 20 * ((x + 2 * y) % 7 == 0)), 0.8, 1.1, 0.6); }) &&
         WriteDetailTexture(MakeFourCC("rock"), "Rock", 64,
                            [](int x, int y) {
                              const double cracks = (x * 3 + y * 5) % 23 == 0 || (x * 7 - y * 2 + 64) % 29 == 0;
                              return Grey(int(150 - 70 * cracks + 40 * Noise(x / 2, y / 2)), 1.0, 0.95, 0.9);
                            }) &&
         WriteDetailTexture(MakeFourCC("sand"), "Sand", 32,
                            [](int x, int y) { return Grey(int(170 + 50 * Noise(x, y)), 1.05, 0.95, 0.7); });
}

// The island's detail map ('isle', the colour map's id): sand, grass and
// rock painted by height, a path of rock across the grass.
bool WriteIslandDetail() {
  DetailMap map;
  if (!map.resize(kSide, kSide)) return Fail("the island's detail map");
  for (DetailMapEntry& e : map.entries) e.tagId = kNoTagId;  // slot 0 and the unused ones name no texture
  const struct {
    const char* id;
    const char* description;
    uint8_t color[3];
    uint8_t scale;
  } slots[] = {{"sand", "beach sand", {255, 220, 0}, 15}, {"gras", "meadow", {40, 255, 40}, 31},
               {"rock", "hill rock", {0, 160, 255}, 63}};
  for (int k = 0; k < 3; ++k) {
    DetailMapEntry& e = map.entries[k + 1];
    const char* id = slots[k].id;
    e.tagId = uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
              uint8_t(id[3]);
    e.scale = slots[k].scale;
    std::memcpy(e.color, slots[k].color, 3);
    std::snprintf(e.description, sizeof e.description, "%s", slots[k].description);
  }
  for (uint32_t r = 0; r < kSide; ++r)
    for (uint32_t c = 0; c < kSide; ++c) {
      const int h = IslandHeight(int(c), int(r));
      const bool path = std::abs(int(c) - int(r) + 4) <= 1 && h > 300;
      map.vertex(c, r) = uint8_t(h < 0 ? 0 : path || h >= 2000 ? 3 : h < 300 ? 1 : 2);
      if (path) map.triangle(c, r, 0) = map.triangle(c, r, 1) = 3;
    }
  return WriteNewTag(kDetailMapGroup, MakeFourCC("isle"), "Island Colors", 2,
                     [&](FILE* out, TagHeader* header) { return map.write(out, header); });
}

// ---- a model, a sound and a dialog ----

// A hut written as a 3DMF text file: a box of wooden walls and a red roof,
// each a textured triangle mesh, imported into geometry, collection,
// collection reference and model tags named "Hut".
bool WriteHut(const std::string& work) {
  std::ostringstream f;
  f << "3DMetafile ( 1 6 Normal tableofcontents0> )\n";
  const auto texture = [&](uint32_t a, uint32_t b) {
    f << "PixmapTexture ( 8 8 32 32 ARGB32 BigEndian BigEndian\n";
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; x += 4) {
        f << "0x";
        for (int k = 0; k < 4; ++k) {
          char hex[9];
          std::snprintf(hex, sizeof hex, "FF%06X", ((x + k) / 2 + y / 2) % 2 || y % 4 == 3 ? b : a);
          f << hex;
        }
        f << " ";
      }
      f << "\n";
    }
    f << ")\n";
  };
  // Walls: four sides of a 2 x 2 box 1.5 high and its floor, two triangles
  // each, listed counter-clockwise seen from outside: the reader turns every
  // triangle round, into the clockwise order the viewer draws as a front
  // face. The model's y is up, as the geometry reads it.
  const double p[8][3] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 1.5, 1}, {1, 1.5, 1}, {1, 1.5, -1}, {-1, 1.5, -1}};
  f << "TriMesh ( 10 0 0 0 20 0\n";
  for (int side = 0; side < 5; ++side) {
    const int a = side * 4;
    f << a << " " << a + 1 << " " << a + 2 << "  " << a << " " << a + 2 << " " << a + 3 << "\n";
  }
  for (int side = 0; side < 4; ++side) {
    const int i0 = side, i1 = (side + 1) % 4;
    for (int k : {i0, i1, i1 + 4, i0 + 4}) f << p[k][0] << " " << p[k][1] << " " << p[k][2] << "  ";
    f << "\n";
  }
  for (int k : {3, 2, 1, 0}) f << p[k][0] << " " << p[k][1] << " " << p[k][2] << "  ";
  f << "\n-1 0 -1 1 1.5 1 False )\n";
  f << "AttributeArray ( 2 0 2 0 0\n";
  for (int side = 0; side < 5; ++side) f << "0 0  1 0  1 1  0 1\n";
  f << ")\n";
  texture(0x9A6A3A, 0x6A4A2A);
  // Roof: four triangles up to the ridge point.
  f << "TriMesh ( 4 0 0 0 5 0\n0 1 4  1 2 4  2 3 4  3 0 4\n";
  f << "-1.2 1.5 1.2  1.2 1.5 1.2  1.2 1.5 -1.2  -1.2 1.5 -1.2  0 2.6 0\n-1.2 1.5 -1.2 1.2 2.6 1.2 False )\n";
  f << "AttributeArray ( 2 0 2 0 0  0 0  1 0  0 0  1 0  0.5 1 )\n";
  texture(0xC03020, 0x802018);
  const std::string path = work + "hut.3dmf";
  std::ofstream(path) << f.str();
  return Import3DMFModel(ModelImportOptions{}, path, "Hut").done() || Fail("the model 'Hut'");
}

// Samples of a sound: a decaying chord of the given tones.
std::vector<int16_t> Chime(const std::vector<double>& tones, int rate, double seconds) {
  std::vector<int16_t> samples(size_t(rate * seconds / 64) * 64);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = double(i) / rate;
    double v = 0;
    for (double tone : tones) v += std::sin(2 * M_PI * tone * t);
    samples[i] = int16_t(9000 * v / double(tones.size()) * std::exp(-3 * t) * std::min(1.0, t * 200));
  }
  return samples;
}

// "Chimes": two mono permutations, IMA4 at 22050 Hz.
bool WriteChimes() {
  const int rate = 22050;
  const std::vector<std::pair<const char*, std::vector<int16_t>>> sounds = {
      {"Low chime", Chime({262, 330, 392}, rate, 0.8)}, {"High chime", Chime({523, 659, 784, 1047}, rate, 0.6)}};
  const uint32_t n = uint32_t(sounds.size());
  Bytes b;
  b.zeros(20).u32(64 + 32 * n).zeros(12).u32(n).u32(64).zeros(20);
  for (const auto& s : sounds) b.zeros(6).text(s.first, 26);
  for (const auto& s : sounds)
    b.u32(1).u16(16).u16(0).u16(1).u16(0).u32(uint32_t(rate) << 16).u32(uint32_t(s.second.size() / 64)).zeros(12);
  for (const auto& s : sounds) {
    int index = 0;
    for (size_t at = 0; at < s.second.size(); at += 64) {
      uint8_t packet[kIma4PacketBytes];
      EncodeIma4Packet(&s.second[at], 1, &index, packet);
      b.b.insert(b.b.end(), packet, packet + kIma4PacketBytes);
    }
  }
  return WriteNewTag(MakeFourCC("soun"), kNoTagId, "Chimes", 1,
                     [&](FILE* out, TagHeader*) { return WriteBytes(out, b.b); });
}

// "Game Options": a dialog of static text, check boxes, radio buttons, a
// slider, an editable text, a popup and buttons.
bool WriteOptionsDialog() {
  DialogData d;
  d.version = 1;
  d.rect = {0, 0, 400, 260};
  const auto add = [&](const char (&type)[5], int id, int l, int t, int r, int b, const char* text) {
    DialogControl c;
    c.type = MakeFourCC(type), c.id = int16_t(id), c.rect = {l, t, r, b}, c.text = text;
    d.controls.push_back(c);
  };
  add("stat", 1, 20, 16, 380, 36, "Game Options");
  add("chek", 2, 20, 50, 200, 70, "Show the map grid");
  add("chek", 3, 20, 76, 200, 96, "Play music");
  add("radi", 4, 220, 50, 380, 70, "Easy");
  add("radi", 5, 220, 76, 380, 96, "Hard");
  add("slid", 6, 20, 116, 380, 136, "Volume");
  add("edit", 7, 20, 150, 250, 170, "Player One");
  add("popu", 8, 260, 150, 380, 170, "Team Blue");
  add("butt", 9, 200, 214, 280, 240, "Cancel");
  add("butt", 10, 296, 214, 380, 240, "OK");
  return WriteNewTag(MakeFourCC("bina"), kNoTagId, "Game Options", 1,
                     [&](FILE* out, TagHeader*) { return WriteDialogBody(d, out) != 0; });
}

}  // namespace

bool WriteDemoFoundationContent(const std::string& work) {
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  const bool ok = WriteHero(work) && WriteIslandMesh() && WriteIslandColors() && WriteSeaWater() &&
                  WriteDetailTextures() && WriteIslandDetail() && WriteHut(work) && WriteChimes() &&
                  WriteOptionsDialog() &&
                  WriteText(MakeFourCC("ditl"), "Main Menu Items", "New Game\nLoad Game\nOptions\nQuit\n") &&
                  WriteText(MakeFourCC("temp"), "Unit Template", "name = Wizard\ncollection = Hero\nspeed = 3\n");
  fs::remove_all(work, ec);
  return ok;
}

bool WriteDemoLocalContent() {
  return WriteText(MakeFourCC("ditl"), "Pause Menu Items", "Resume\nOptions\nQuit to Menu\n") &&
         WriteText(MakeFourCC("temp"), "Local Template", "name = Scout\nspeed = 5\n");
}
