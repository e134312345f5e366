// A LightWave object as its file stores it (LWO2, or the older LWOB): layers
// of points, polygons and vertex maps; surfaces with texture layers; image
// clips; envelopes. Reading also derives what the format leaves implicit.
// Lists keep file order; an empty string of the file is an empty string.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t MakeLwoId(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

struct LwoPluginRef {
  std::string ordinal;  // shaders
  std::string name;
  uint16_t flags = 0;
  std::vector<uint8_t> data;
};

struct LwoEnvelopeKey {
  float value = 0;
  float time = 0;
  uint32_t shape = 0;
  float tension = 0, continuity = 0, bias = 0;
  float param[4] = {0, 0, 0, 0};
};

struct LwoEnvelope {
  int32_t index = 0;
  uint16_t type = 0;
  std::string name;
  std::vector<LwoEnvelopeKey> keys;  // by time; equal times in file order
  uint16_t behavior[2] = {0, 0};     // pre, post
  std::vector<LwoPluginRef> channelFilters;
};

// A value with the envelope that animates it.
struct LwoEnvFloat {
  float value = 0;
  int32_t envelope = 0;
};

struct LwoEnvVector {
  float value[3] = {0, 0, 0};
  int32_t envelope = 0;
};

struct LwoTextureMapping {
  LwoEnvVector size{{1, 1, 1}, 0};
  LwoEnvVector centre;
  LwoEnvVector rotation;
  LwoEnvVector falloff;
  uint16_t falloffType = 0;
  std::string referenceObject;
  uint16_t coordinateSystem = 0;
};

struct LwoImageMap {
  int32_t clipIndex = 0;
  uint16_t projection = 0;  // 0 planar, 1 cylindrical, 2 spherical, 3 cubic, 4 front, 5 UV
  std::string vertexMapName;
  uint16_t axis = 0;
  uint16_t wrapType[2] = {0, 0};  // width, height
  LwoEnvFloat wrapAmount[2];
  float antialiasStrength = 0;
  uint16_t antialiasFlags = 0;
  uint16_t pixelBlending = 0;
  LwoEnvFloat sticky;
  LwoEnvFloat amplitude;
};

struct LwoProcedural {
  uint16_t axis = 0;
  float value[3] = {0, 0, 0};
  std::string name;
  std::vector<uint8_t> data;
};

struct LwoGradient {
  std::string parameterName;
  std::string itemName;
  float start = 0, end = 0;
  uint16_t repeat = 0;
  std::vector<float> keys;           // 5 floats per key: value, RGBA
  std::vector<uint16_t> interpolations;
};

struct LwoTextureLayer {
  std::string ordinal;
  uint32_t type = 0;     // IMAP, PROC or GRAD
  uint32_t channel = 0;  // COLR, DIFF, ...
  uint16_t opacityType = 0;
  LwoEnvFloat opacity{1.0f, 0};
  uint16_t enabled = 1;
  uint16_t negative = 0;
  uint16_t axis = 0;
  LwoImageMap imageMap;
  LwoProcedural procedural;
  LwoGradient gradient;
  LwoTextureMapping mapping;
};

// A surface parameter that texture layers can modulate.
struct LwoTexturedFloat {
  float value = 0;
  int32_t envelope = 0;
  std::vector<LwoTextureLayer> layers;  // sorted by ordinal
};

struct LwoTexturedColor {
  float rgb[3] = {0, 0, 0};
  int32_t envelope = 0;
  std::vector<LwoTextureLayer> layers;
};

struct LwoSurface {
  std::string name;
  std::string sourceName;
  LwoTexturedColor color;
  LwoTexturedFloat luminosity, diffuse, specularity, glossiness, reflection, transparency, refraction, translucency,
      bump;
  uint16_t reflectionOptions = 0;
  int32_t reflectionClip = 0;
  float reflectionSeamAngle = 0;
  uint16_t transparencyOptions = 0;
  int32_t transparencyClip = 0;
  float smoothingAngle = 0;  // radians
  uint16_t sidedness = 1;
  float alpha = 0;
  uint16_t alphaMode = 0;
  LwoEnvFloat colorHighlights, colorFilter, additiveTransparency, diffuseSharpness, glow;
  struct {
    uint16_t enabled = 0;
    uint16_t flags = 0;
    LwoEnvFloat size;
  } line;
  std::vector<LwoPluginRef> shaders;  // sorted by ordinal
};

struct LwoClip {
  int32_t index = 0;
  uint32_t type = 0;  // STIL, ISEQ, ANIM, XREF, STCC
  std::string imageName;  // STIL, XREF, STCC, ANIM file name; ISEQ prefix
  // ISEQ
  uint8_t digits = 0, flags = 0;
  int16_t offset = 0, start = 0, end = 0;
  std::string suffix;
  // ANIM
  std::string server;
  std::vector<uint8_t> data;
  // XREF
  int32_t referencedIndex = 0;
  // STCC
  int16_t stccLo = 0, stccHi = 0;
  float startTime = 0, duration = 0, frameRate = 0;
  LwoEnvFloat contrast{1.0f, 0}, brightness{1.0f, 0}, saturation{1.0f, 0}, hue, gamma{1.0f, 0};
  uint16_t negative = 0;
  std::vector<LwoPluginRef> imageFilters, pixelFilters;
};

// An entry of a vertex map that belongs to a point or a polygon vertex.
struct LwoMapRef {
  uint32_t map;    // index into the layer's vertexMaps
  uint32_t entry;  // index of the entry in that map
};

struct LwoPoint {
  float position[3] = {0, 0, 0};
  std::vector<uint32_t> polygons;  // indices of the polygons that use it
  std::vector<LwoMapRef> maps;
};

struct LwoPolygonVertex {
  uint32_t point = 0;
  float normal[3] = {0, 0, 0};
  std::vector<LwoMapRef> maps;
};

struct LwoPolygon {
  int32_t tag = 0;       // tag index while reading
  int32_t surface = -1;  // after reading: index into LwoModel::surfaces, -1 for none
  int32_t part = 0;
  int32_t smoothingGroup = 0;
  uint16_t flags = 0;
  uint32_t type = 0;  // FACE, PTCH, ...
  float normal[3] = {0, 0, 0};
  std::vector<LwoPolygonVertex> vertices;
};

struct LwoVertexMap {
  std::string name;
  uint32_t type = 0;  // TXUV, WGHT, ...
  uint16_t dimension = 0;
  bool perPolygon = false;  // VMAD
  std::vector<uint32_t> points;
  std::vector<uint32_t> polygons;  // VMAD only
  std::vector<float> values;       // dimension per entry
  uint32_t count() const { return static_cast<uint32_t>(points.size()); }
};

struct LwoLayer {
  std::string name;
  uint16_t number = 0;
  uint16_t parent = 0;
  uint16_t flags = 0;
  float pivot[3] = {0, 0, 0};
  float bbox[6] = {0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z
  std::vector<LwoPoint> points;
  uint32_t pointOffset = 0;  // points before the last point chunk
  std::vector<LwoPolygon> polygons;
  uint32_t polygonOffset = 0;
  uint32_t polygonVertexOffset = 0;
  std::vector<LwoVertexMap> vertexMaps;
};

struct LwoModel {
  std::vector<LwoLayer> layers;  // at least one
  std::vector<LwoEnvelope> envelopes;
  std::vector<LwoClip> clips;
  std::vector<LwoSurface> surfaces;
  std::vector<std::string> tags;
};

// The clip with that index, or null.
const LwoClip* FindLwoClip(const std::vector<LwoClip>& clips, int32_t index);
