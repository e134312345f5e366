// The older LightWave object type (FORM LWOB): one layer; PNTS, POLS, SRFS
// and SURF chunks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "models/LwoChunks.h"
#include "models/LwoReader.h"

namespace {

constexpr uint32_t Id(const char (&s)[5]) { return MakeLwoId(s); }

// Reads every LWOB chunk into the single layer that ReadLwobBytes creates. nextEnvelope numbers
// the envelopes built from TVEL, three at a time.
struct LwobReader {
  LwoModel& model;
  int32_t nextEnvelope = 1;  // LWOB files have no envelopes of their own

  LwoLayer& layer() { return model.layers.front(); }

  // A polygon is a 2-byte vertex count, that many 2-byte point indices counted from the latest
  // PNTS, then a signed 1-based surface number. A negative number means detail polygons follow,
  // and its magnitude is still the surface, so -2 gives tag 1.
  bool readPolygons(LwoByteReader& r) {
    LwoLayer& l = layer();
    l.polygonOffset = static_cast<uint32_t>(l.polygons.size());
    while (r.ok() && !r.atEnd()) {
      const uint16_t count = r.u2();
      LwoPolygon poly;
      poly.type = Id("FACE");
      poly.vertices.resize(count);
      for (LwoPolygonVertex& v : poly.vertices) {
        const uint64_t index = static_cast<uint64_t>(r.u2()) + l.pointOffset;
        if (index >= l.points.size()) return false;
        v.point = static_cast<uint32_t>(index);
      }
      int32_t surface = r.i2();
      if (surface < 0) {
        surface = -surface;
        r.u2();  // the count of detail polygons, which follow as ordinary ones
      }
      // Surface numbers index the SRFS names from 1; a surface number of 0 gives tag -1.
      poly.tag = surface - 1;
      // Checked last so that a polygon cut short is not stored.
      if (!r.ok()) return false;
      l.polygons.push_back(std::move(poly));
    }
    return r.ok();
  }

  // SRFS names become model.tags with no offset, so polygon surface numbers index them directly.
  bool readSurfaceNames(LwoByteReader& r) {
    while (r.ok() && !r.atEnd()) model.tags.push_back(r.s0());
    return r.ok();
  }

  // A clip for an image name; "(sequence)" names make a 3-digit sequence
  // whose prefix ends before the character that precedes the marker.
  int32_t addClip(const std::string& name) {
    LwoClip c;
    // Clip indices are 1-based and follow list order.
    c.index = static_cast<int32_t>(model.clips.size() + 1);
    const size_t marker = name.find("(sequence)");
    if (marker != std::string::npos) {
      c.type = Id("ISEQ");
      c.digits = 3;
      // "img.(sequence)" has its marker at 4, giving the prefix "img"; a marker at 0 gives an
      // empty name.
      c.imageName = name.substr(0, marker > 0 ? marker - 1 : 0);
    } else {
      c.type = Id("STIL");
      c.imageName = name;
    }
    model.clips.push_back(std::move(c));
    return model.clips.back().index;
  }

  // A type name containing "Image Map" makes an image layer whose projection is the first listed
  // word found, so "Cylindrical Image Map" gives 1; if none is found it keeps the default. Any
  // other name makes a procedural layer named by the whole text.
  static LwoTextureLayer makeTextureLayer(const std::string& typeName) {
    LwoTextureLayer t;
    if (typeName.find("Image Map") != std::string::npos) {
      t.type = Id("IMAP");
      static const char* const kProjections[] = {"Planar", "Cylindrical", "Spherical", "Cubic", "Front"};
      for (uint16_t i = 0; i < 5; ++i)
        if (typeName.find(kProjections[i]) != std::string::npos) {
          t.imageMap.projection = i;
          break;
        }
      t.imageMap.antialiasStrength = 1.0f;
      t.imageMap.amplitude.value = 1.0f;
    } else {
      t.type = Id("PROC");
      t.procedural.name = typeName;
    }
    return t;
  }

  // Loops over sub-chunks itself because T... sub-chunks apply to the layer made by the latest
  // texture sub-chunk (CTEX to BTEX). That layer is held as a list and an index, since a pointer
  // would be moved when its list grows.
  bool readSurface(LwoByteReader& r) {
    LwoSurface s = lwo_detail::DefaultLwoSurface();
    s.name = r.s0();
    // The texture layer that T... sub-chunks apply to: (list, index).
    std::vector<LwoTextureLayer>* list = nullptr;
    size_t current = 0;
    auto layerNow = [&]() -> LwoTextureLayer* { return list ? &(*list)[current] : nullptr; };
    uint32_t id;
    LwoByteReader b(nullptr, 0);
    while (r.ok() && r.remaining() >= 6) {
      if (!lwo_detail::NextLwoSubChunk(r, &id, &b)) return false;
      // Recomputed on each pass, as a texture sub-chunk may have started a new layer.
      LwoTextureLayer* t = layerNow();
      const bool image = t && t->type == Id("IMAP");
      const bool procedural = t && t->type == Id("PROC");
      switch (id) {
        case Id("COLR"):
          // Bytes 0 to 255 scale to 0 to 1; 255 gives 1.0.
          for (float& f : s.color.rgb) f = b.u1() / 255.0f;
          break;
        case Id("FLAG"): {
          // Each set bit sets one fixed surface value, and clear bits leave the defaults.
          const uint16_t flags = b.u2();
          if (flags & 4) s.smoothingAngle = 1.56207f;
          if (flags & 8) s.colorHighlights.value = 1.0f;
          if (flags & 0x10) s.colorFilter.value = 1.0f;
          if (flags & 0x80) s.diffuseSharpness.value = 0.5f;
          if (flags & 0x100) s.sidedness = 3;
          if (flags & 0x200) s.additiveTransparency.value = 1.0f;
          break;
        }
        // Fixed point over 256, so 128 gives 0.5. The float V... forms write the same fields, so
        // whichever comes last wins.
        case Id("LUMI"): s.luminosity.value = b.i2() / 256.0f; break;
        case Id("DIFF"): s.diffuse.value = b.i2() / 256.0f; break;
        case Id("SPEC"): s.specularity.value = b.i2() / 256.0f; break;
        case Id("REFL"): s.reflection.value = b.i2() / 256.0f; break;
        case Id("TRAN"): s.transparency.value = b.i2() / 256.0f; break;
        case Id("VLUM"): s.luminosity.value = b.f4(); break;
        case Id("VDIF"): s.diffuse.value = b.f4(); break;
        case Id("VSPC"): s.specularity.value = b.f4(); break;
        // Logarithmic: a stored 1024 gives ln 1024 / 20.7944, about 0.333.
        case Id("GLOS"): s.glossiness.value = static_cast<float>(std::log(static_cast<double>(b.u2())) / 20.7944);
          break;
        case Id("RFLT"): s.reflectionOptions = b.u2(); break;
        case Id("RIMG"):
          // Setting reflection options to 3 replaces an earlier RFLT, and a later RFLT replaces it
          // in turn.
          s.reflectionClip = addClip(b.s0());
          s.reflectionOptions = 3;
          break;
        case Id("RSAN"): s.reflectionSeamAngle = b.f4(); break;
        case Id("RIND"): s.refraction.value = b.f4(); break;
        case Id("SMAN"): s.smoothingAngle = b.f4(); break;
        case Id("CTEX"): case Id("DTEX"): case Id("LTEX"): case Id("RTEX"):
        case Id("STEX"): case Id("TTEX"): case Id("BTEX"): {
          std::vector<LwoTextureLayer>& target =
              id == Id("CTEX") ? s.color.layers : id == Id("DTEX") ? s.diffuse.layers
              : id == Id("LTEX") ? s.luminosity.layers : id == Id("RTEX") ? s.reflection.layers
              : id == Id("STEX") ? s.specularity.layers : id == Id("TTEX") ? s.transparency.layers
              : s.bump.layers;
          const std::vector<uint8_t> text = b.rest();
          // The type name is the text up to its first NUL, or all of it if there is none.
          target.push_back(makeTextureLayer(std::string(text.begin(), std::find(text.begin(), text.end(), 0))));
          // The new layer becomes the one that later T... sub-chunks apply to.
          list = &target;
          current = target.size() - 1;
          break;
        }
        // Texture sub-chunks without a texture layer have nothing to apply to.
        case Id("TFLG"):
          if (t) {
            const uint16_t f = b.u2();
            // Bit 4 wins over bit 2, so flags 6 give axis 2.
            t->axis = (f & 4) ? 2 : (f & 2) ? 1 : 0;  // none of the bits: axis 0
            if (f & 8) t->mapping.coordinateSystem = 1;
            if (f & 0x10) t->negative = 1;
            if (image) {
              if (f & 0x20) t->imageMap.pixelBlending = 1;
              if (f & 0x40) {
                t->imageMap.antialiasStrength = 1.0f;
                t->imageMap.antialiasFlags = 1;
              }
            }
          }
          break;
        case Id("TSIZ"):
          if (t) for (float& f : t->mapping.size.value) f = b.f4();
          break;
        case Id("TCTR"):
          if (t) for (float& f : t->mapping.centre.value) f = b.f4();
          break;
        case Id("TFAL"):
          if (t) for (float& f : t->mapping.falloff.value) f = b.f4();
          break;
        case Id("TVEL"):
          if (t) {
            float velocity[3];
            for (float& f : velocity) f = b.f4();
            // Refuses a short velocity before any envelopes are built from it.
            if (!b.ok()) return false;
            addVelocityEnvelopes(*t, velocity);
          }
          break;
        case Id("TCLR"):
          // Applies to procedural layers only: three bytes, each scaled to 0 to 1.
          if (procedural)
            for (float& f : t->procedural.value) f = b.u1() / 255.0f;
          break;
        case Id("TVAL"):
          if (procedural) t->procedural.value[0] = b.i2() / 256.0f;
          break;
        case Id("TAMP"):
          if (image) t->imageMap.amplitude.value = b.f4();
          break;
        case Id("TFP0"):
          if (image) t->imageMap.wrapAmount[0].value = b.f4();
          break;
        case Id("TFP1"):
          if (image) t->imageMap.wrapAmount[1].value = b.f4();
          break;
        case Id("TIMG"):
          if (image) t->imageMap.clipIndex = addClip(b.s0());
          break;
        case Id("TAAS"):
          if (image) {
            t->imageMap.antialiasStrength = b.f4();
            t->imageMap.antialiasFlags = 1;
          }
          break;
        case Id("TREF"):
          if (t) {
            const std::vector<uint8_t> text = b.rest();
            t->mapping.referenceObject.assign(text.begin(), std::find(text.begin(), text.end(), 0));
          }
          break;
        case Id("TOPC"):
          if (t) t->opacity.value = b.f4();
          break;
        case Id("SHDR"): {
          LwoPluginRef shader;
          const std::vector<uint8_t> text = b.rest();
          shader.name.assign(text.begin(), std::find(text.begin(), text.end(), 0));
          s.shaders.push_back(std::move(shader));
          break;
        }
        case Id("SDAT"):
          // The data joins the most recent shader; if there is none, it is dropped.
          if (!s.shaders.empty()) s.shaders.back().data = b.rest();
          break;
        default: break;
      }
      // A sub-chunk that overruns its body fails the surface.
      if (!b.ok()) return false;
    }
    if (!r.ok()) return false;
    model.surfaces.push_back(std::move(s));
    return true;
  }

  // Builds three envelopes, one per axis, with indices next to next+2. Each moves linearly from
  // the centre at time 0 to centre + 30 * velocity at time 1, so a centre x of 1 and a velocity of
  // 0.5 give 16. The centre is taken as it stands when TVEL arrives, so a later TCTR does not move
  // the keys.
  void addVelocityEnvelopes(LwoTextureLayer& t, const float velocity[3]) {
    const int32_t next = nextEnvelope;
    nextEnvelope += 3;
    static const char* const kNames[] = {"Position.X", "Position.Y", "Position.Z"};
    for (int k = 0; k < 3; ++k) {
      LwoEnvelope e;
      e.index = next + k;
      e.type = static_cast<uint16_t>(0x301 + k);
      e.name = kNames[k];
      e.behavior[0] = e.behavior[1] = 5;
      LwoEnvelopeKey a, b;
      a.time = 0;
      a.value = t.mapping.centre.value[k];
      a.shape = Id("LINE");
      b.time = 1;
      b.value = t.mapping.centre.value[k] + 30.0f * velocity[k];
      b.shape = Id("LINE");
      e.keys = {a, b};
      model.envelopes.push_back(std::move(e));
    }
    // Only the first index is stored; the other axes follow it by one and two.
    t.mapping.centre.envelope = next;
  }

  // Other LWOB chunks are ignored.
  bool readChunk(uint32_t id, LwoByteReader& r) {
    switch (id) {
      case Id("PNTS"): return lwo_detail::ReadLwoPoints(r, layer());
      case Id("POLS"): return readPolygons(r);
      case Id("SRFS"): return readSurfaceNames(r);
      case Id("SURF"): return readSurface(r);
      default: return true;
    }
  }
};

}  // namespace

// Uses the same chunk walk as ReadLwoBytes, with its own header check since it can also be called
// directly. Derivation runs without the map steps, and a failure not caused by the work limit is
// reported with the POLS id.
std::unique_ptr<LwoModel> ReadLwobBytes(const uint8_t* data, size_t size, uint32_t* failId, uint32_t* failPosition) {
  auto report = [&](uint32_t id, size_t position) {
    if (failId) *failId = id;
    if (failPosition) *failPosition = static_cast<uint32_t>(position);
    // Returns nullptr so that each failure path can report and return in one statement.
    return nullptr;
  };
  if (!data || size < 12 || size > kMaxLwoFileBytes) return nullptr;
  LwoByteReader file(data, size);
  const uint32_t form = file.u4();
  const uint32_t formSize = file.u4();
  const uint32_t type = file.u4();
  if (form != Id("FORM") || type != Id("LWOB")) return report(form, 12);
  auto model = std::make_unique<LwoModel>();
  model->layers.emplace_back();
  LwobReader reader{*model};
  const uint64_t formEnd = 8ull + formSize;
  while (file.position() < formEnd) {
    const size_t chunkAt = file.position();
    const uint32_t id = file.u4();
    uint64_t chunkSize = file.u4();
    if (!file.ok()) return report(id, chunkAt);
    chunkSize += chunkSize & 1;
    // Tolerates a last chunk without its pad byte.
    if (chunkSize == file.remaining() + 1ull) --chunkSize;
    if (chunkSize > file.remaining()) return report(id, chunkAt);
    LwoByteReader body = file.sub(static_cast<size_t>(chunkSize));
    if (!reader.readChunk(id, body)) return report(id, chunkAt);
  }
  bool tooComplex = false;
  if (!lwo_detail::DeriveLwoModel(*model, false, &tooComplex))
    return report(tooComplex ? Id("FORM") : Id("POLS"), file.position());
  return model;
}
