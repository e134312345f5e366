// LWO2 surfaces (SURF with its BLOK texture layers and shaders), clips
// (CLIP) and envelopes (ENVL).
#include <algorithm>

#include "models/LwoChunks.h"
#include "models/LwoReader.h"

namespace lwo_detail {

namespace {

// A compile-time id, so it can serve as a case label.
constexpr uint32_t Id(const char (&s)[5]) { return MakeLwoId(s); }

// Hands each sub-chunk of r, id and bounded body, to read until r ends;
// false when a header does not fit, read answers false or overruns the body.
template <typename Read>
bool ForEachSubChunk(LwoByteReader& r, Read&& read) {
  uint32_t id;
  LwoByteReader s(nullptr, 0);
  // Six bytes are the least a sub-chunk header needs; a shorter tail is ignored.
  while (r.ok() && r.remaining() >= 6) {
    if (!NextLwoSubChunk(r, &id, &s)) return false;
    // A reader that overruns its bounded body leaves it not ok, which fails the whole walk.
    if (!read(id, s) || !s.ok()) return false;
  }
  return r.ok();
}

// A value followed by an envelope index read as a variable-length index.
void ReadEnvFloat(LwoByteReader& r, LwoEnvFloat* out) {
  out->value = r.f4();
  out->envelope = static_cast<int32_t>(r.vx());
}

void ReadEnvVector(LwoByteReader& r, LwoEnvVector* out) {
  for (float& f : out->value) f = r.f4();
  out->envelope = static_cast<int32_t>(r.vx());
}

// Reads the nested sub-chunks of TMAP; unknown ids are ignored and a later duplicate overwrites an
// earlier one.
bool ReadMapping(LwoByteReader& r, LwoTextureMapping* m) {
  return ForEachSubChunk(r, [&](uint32_t id, LwoByteReader& s) {
    switch (id) {
      case Id("CNTR"): ReadEnvVector(s, &m->centre); break;
      case Id("SIZE"): ReadEnvVector(s, &m->size); break;
      case Id("ROTA"): ReadEnvVector(s, &m->rotation); break;
      // The falloff type comes before the falloff vector.
      case Id("FALL"):
        m->falloffType = s.u2();
        ReadEnvVector(s, &m->falloff);
        break;
      case Id("OREF"): m->referenceObject = s.s0(); break;
      case Id("CSYS"): m->coordinateSystem = s.u2(); break;
      default: break;
    }
    return true;
  });
}

// The sub-chunks of a texture layer's kind: TMAP, which every kind has, read
// here, the others handed to read.
template <typename Read>
bool ForEachTextureSubChunk(LwoByteReader& r, LwoTextureLayer* t, Read&& read) {
  return ForEachSubChunk(r, [&](uint32_t id, LwoByteReader& s) {
    return id == Id("TMAP") ? ReadMapping(s, &t->mapping) : read(id, s);
  });
}

bool ReadImageMap(LwoByteReader& r, LwoTextureLayer* t) {
  LwoImageMap& m = t->imageMap;
  return ForEachTextureSubChunk(r, t, [&](uint32_t id, LwoByteReader& s) {
    switch (id) {
      case Id("IMAG"): m.clipIndex = static_cast<int32_t>(s.vx()); break;
      case Id("PROJ"): m.projection = s.u2(); break;
      case Id("VMAP"): m.vertexMapName = s.s0(); break;
      case Id("AXIS"): m.axis = s.u2(); break;
      case Id("WRAP"):
        // Width wrap type, then height, in the same order as WRPW and WRPH.
        m.wrapType[0] = s.u2();
        m.wrapType[1] = s.u2();
        break;
      case Id("WRPW"): ReadEnvFloat(s, &m.wrapAmount[0]); break;
      case Id("WRPH"): ReadEnvFloat(s, &m.wrapAmount[1]); break;
      case Id("AAST"):
        m.antialiasFlags = s.u2();
        m.antialiasStrength = s.f4();
        break;
      case Id("PIXB"): m.pixelBlending = s.u2(); break;
      case Id("STCK"): ReadEnvFloat(s, &m.sticky); break;
      case Id("TAMP"): ReadEnvFloat(s, &m.amplitude); break;
      default: break;
    }
    return true;
  });
}

bool ReadProcedural(LwoByteReader& r, LwoTextureLayer* t) {
  LwoProcedural& p = t->procedural;
  return ForEachTextureSubChunk(r, t, [&](uint32_t id, LwoByteReader& s) {
    switch (id) {
      case Id("AXIS"): p.axis = s.u2(); break;
      case Id("VALU"): {
        // One to three floats by size: 4 to 7 bytes give value[0], 8 to 11 add value[1], and 12 or
        // more add value[2]. Fewer than 4 bytes overrun and fail.
        const size_t size = s.remaining();
        p.value[0] = s.f4();
        if (size > 7) p.value[1] = s.f4();
        if (size > 11) p.value[2] = s.f4();
        break;
      }
      case Id("FUNC"):
        // Plug-in name, then the remaining bytes kept raw as its data.
        p.name = s.s0();
        p.data = s.rest();
        break;
      default: break;
    }
    return true;
  });
}

bool ReadGradient(LwoByteReader& r, LwoTextureLayer* t) {
  LwoGradient& g = t->gradient;
  return ForEachTextureSubChunk(r, t, [&](uint32_t id, LwoByteReader& s) {
    switch (id) {
      case Id("PNAM"): g.parameterName = s.s0(); break;
      case Id("INAM"): g.itemName = s.s0(); break;
      case Id("GRST"): g.start = s.f4(); break;
      case Id("GREN"): g.end = s.f4(); break;
      case Id("GRPT"): g.repeat = s.u2(); break;
      case Id("FKEY"): {
        // Keys are 40 bytes, five floats each, stored flat; 85 bytes give 2 keys, or 10 floats,
        // and skip 5 bytes.
        const size_t keys = s.remaining() / 40;
        for (size_t k = 0; k < keys * 5; ++k) g.keys.push_back(s.f4());
        break;
      }
      case Id("IKEY"): {
        // One 2-byte interpolation per entry, counted from the size.
        const size_t n = s.remaining() / 2;
        for (size_t k = 0; k < n; ++k) g.interpolations.push_back(s.u2());
        break;
      }
      default: break;
    }
    return true;
  });
}

// The layer list of a channel, or null for a channel no surface parameter has.
std::vector<LwoTextureLayer>* ChannelList(LwoSurface& s, uint32_t channel) {
  switch (channel) {
    case Id("COLR"): return &s.color.layers;
    case Id("LUMI"): return &s.luminosity.layers;
    case Id("DIFF"): return &s.diffuse.layers;
    case Id("SPEC"): return &s.specularity.layers;
    case Id("GLOS"): return &s.glossiness.layers;
    case Id("REFL"): return &s.reflection.layers;
    case Id("TRAN"): return &s.transparency.layers;
    case Id("RIND"): return &s.refraction.layers;
    case Id("TRNL"): return &s.translucency.layers;
    case Id("BUMP"): return &s.bump.layers;
    default: return nullptr;
  }
}

// A BLOK's first sub-chunk is its header: the ordinal string, then header sub-chunks such as CHAN
// and OPAC. The kind's own sub-chunks follow in rest, the remainder of the BLOK. The layer joins
// its channel's list only after both parts read.
bool ReadTextureBlock(uint32_t type, LwoByteReader& header, LwoByteReader& rest, LwoSurface& surface) {
  LwoTextureLayer t;
  t.type = type;
  t.ordinal = header.s0();
  const bool readHeader = ForEachSubChunk(header, [&](uint32_t id, LwoByteReader& s) {
    switch (id) {
      case Id("CHAN"): t.channel = s.u4(); break;
      case Id("OPAC"):
        t.opacityType = s.u2();
        ReadEnvFloat(s, &t.opacity);
        break;
      case Id("ENAB"): t.enabled = s.u2(); break;
      case Id("NEGA"): t.negative = s.u2(); break;
      case Id("AXIS"): t.axis = s.u2(); break;
      default: break;
    }
    return true;
  });
  if (!readHeader) return false;
  // ReadBlock only passes IMAP, PROC or GRAD, so any other type here is a gradient.
  bool ok = type == Id("IMAP") ? ReadImageMap(rest, &t) : type == Id("PROC") ? ReadProcedural(rest, &t)
                                                                              : ReadGradient(rest, &t);
  if (!ok) return false;
  // A channel that no surface parameter has drops the layer without an error.
  if (std::vector<LwoTextureLayer>* list = ChannelList(surface, t.channel)) list->push_back(std::move(t));
  return true;
}

// Only the first ENAB in the header sets the flags, while a later FUNC replaces an earlier one's
// name and data. The shader is stored even without a FUNC.
bool ReadShaderBlock(LwoByteReader& header, LwoByteReader& rest, LwoSurface& surface) {
  LwoPluginRef shader;
  shader.ordinal = header.s0();
  bool sawEnable = false;
  const bool readHeader = ForEachSubChunk(header, [&](uint32_t id, LwoByteReader& s) {
    if (id == Id("ENAB") && !sawEnable) {
      shader.flags = s.u2();
      sawEnable = true;
    }
    return true;
  });
  if (!readHeader) return false;
  const bool readRest = ForEachSubChunk(rest, [&](uint32_t id, LwoByteReader& s) {
    if (id == Id("FUNC")) {
      shader.name = s.s0();
      shader.data = s.rest();
    }
    return true;
  });
  if (!readRest) return false;
  surface.shaders.push_back(std::move(shader));
  return true;
}

bool ReadBlock(LwoByteReader& r, LwoSurface& surface) {
  uint32_t type;
  LwoByteReader header(nullptr, 0);
  // The block's first sub-chunk names its type and bounds its header; r then holds the rest of the
  // BLOK.
  if (!NextLwoSubChunk(r, &type, &header)) return false;
  if (type == Id("IMAP") || type == Id("PROC") || type == Id("GRAD"))
    return ReadTextureBlock(type, header, r, surface);
  if (type == Id("SHDR")) return ReadShaderBlock(header, r, surface);
  // Other block types are skipped whole.
  r.skipRest();
  return r.ok();
}

void ReadTexturedFloat(LwoByteReader& r, LwoTexturedFloat* p) {
  p->value = r.f4();
  p->envelope = static_cast<int32_t>(r.vx());
}

}  // namespace

// Values a surface holds before its sub-chunks are read; any parameter the file leaves out keeps
// them, for both LWO2 and LWOB surfaces.
LwoSurface DefaultLwoSurface() {
  LwoSurface s;
  s.color.rgb[0] = s.color.rgb[1] = s.color.rgb[2] = 0.78431f;
  s.diffuse.value = 1.0f;
  s.glossiness.value = 0.4f;
  s.refraction.value = 1.0f;
  s.bump.value = 1.0f;
  s.sidedness = 1;
  return s;
}

// Uses std::string comparison, so ordinals order byte by byte: "8" comes before "80", which comes
// before "9".
void SortLwoTextureLayers(std::vector<LwoTextureLayer>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const LwoTextureLayer& a, const LwoTextureLayer& b) { return a.ordinal < b.ordinal; });
}

// A surface is its name and source name, then sub-chunks. A later duplicate sub-chunk overwrites
// an earlier one, and a failing BLOK fails the whole surface.
bool ReadLwoSurface(LwoByteReader& r, LwoModel& model) {
  LwoSurface s = DefaultLwoSurface();
  s.name = r.s0();
  s.sourceName = r.s0();
  const bool read = ForEachSubChunk(r, [&](uint32_t id, LwoByteReader& b) {
    switch (id) {
      case Id("COLR"):
        // Three color floats, then an envelope index.
        for (float& f : s.color.rgb) f = b.f4();
        s.color.envelope = static_cast<int32_t>(b.vx());
        break;
      case Id("LUMI"): ReadTexturedFloat(b, &s.luminosity); break;
      case Id("DIFF"): ReadTexturedFloat(b, &s.diffuse); break;
      case Id("SPEC"): ReadTexturedFloat(b, &s.specularity); break;
      case Id("GLOS"): ReadTexturedFloat(b, &s.glossiness); break;
      case Id("REFL"): ReadTexturedFloat(b, &s.reflection); break;
      case Id("TRAN"): ReadTexturedFloat(b, &s.transparency); break;
      case Id("TRNL"): ReadTexturedFloat(b, &s.translucency); break;
      case Id("BUMP"): ReadTexturedFloat(b, &s.bump); break;
      case Id("RIND"): ReadTexturedFloat(b, &s.refraction); break;
      case Id("ADTR"): ReadEnvFloat(b, &s.additiveTransparency); break;
      case Id("CLRH"): ReadEnvFloat(b, &s.colorHighlights); break;
      case Id("CLRF"): ReadEnvFloat(b, &s.colorFilter); break;
      case Id("SHRP"): ReadEnvFloat(b, &s.diffuseSharpness); break;
      case Id("GVAL"): ReadEnvFloat(b, &s.glow); break;
      // ALPH sets the mode and the value, while AVAL sets only the value; whichever comes last
      // decides the value.
      case Id("ALPH"):
        s.alphaMode = b.u2();
        s.alpha = b.f4();
        break;
      case Id("AVAL"): s.alpha = b.f4(); break;
      case Id("RFOP"): s.reflectionOptions = b.u2(); break;
      case Id("TROP"): s.transparencyOptions = b.u2(); break;
      case Id("RIMG"): s.reflectionClip = static_cast<int32_t>(b.vx()); break;
      case Id("TIMG"): s.transparencyClip = static_cast<int32_t>(b.vx()); break;
      case Id("RSAN"): s.reflectionSeamAngle = b.f4(); break;
      case Id("SMAN"): s.smoothingAngle = b.f4(); break;
      case Id("SIDE"): s.sidedness = b.u2(); break;
      case Id("LINE"): {
        // Fields are read by size: 2 bytes or more give flags, 6 or more the width, and 8 or more
        // its envelope. enabled is set even for an empty LINE.
        const size_t size = b.remaining();
        s.line.enabled = 1;
        if (size > 1) s.line.flags = b.u2();
        if (size > 5) s.line.size.value = b.f4();
        if (size > 7) s.line.size.envelope = static_cast<int32_t>(b.vx());
        break;
      }
      case Id("BLOK"):
        if (!ReadBlock(b, s)) return false;
        break;
      default: break;
    }
    return true;
  });
  if (!read) return false;
  // Layers and shaders in ordinal order; equal ordinals keep file order.
  for (auto* list : {&s.color.layers, &s.luminosity.layers, &s.diffuse.layers, &s.specularity.layers,
                     &s.glossiness.layers, &s.reflection.layers, &s.transparency.layers, &s.refraction.layers,
                     &s.translucency.layers, &s.bump.layers})
    SortLwoTextureLayers(*list);
  std::stable_sort(s.shaders.begin(), s.shaders.end(),
                   [](const LwoPluginRef& a, const LwoPluginRef& b) { return a.ordinal < b.ordinal; });
  // A surface is added only when all its sub-chunks read.
  model.surfaces.push_back(std::move(s));
  return true;
}

// The first sub-chunk after the 4-byte index gives the clip type and its fields; every later
// sub-chunk is an attribute. An unknown first id still becomes the type with nothing read, and a
// type id appearing later is ignored.
bool ReadLwoClip(LwoByteReader& r, LwoModel& model) {
  LwoClip c;
  c.index = static_cast<int32_t>(r.u4());
  bool first = true;
  const bool read = ForEachSubChunk(r, [&](uint32_t id, LwoByteReader& s) {
    if (first) {
      first = false;
      c.type = id;
      switch (id) {
        case Id("STIL"): c.imageName = s.s0(); break;
        case Id("ISEQ"):
          // Sequence: digit count, flags, offset, start and end frames, then the name prefix and
          // suffix.
          c.digits = s.u1();
          c.flags = s.u1();
          c.offset = s.i2();
          c.start = s.i2();
          c.end = s.i2();
          c.imageName = s.s0();
          c.suffix = s.s0();
          break;
        case Id("ANIM"):
          c.imageName = s.s0();
          c.server = s.s0();
          c.data = s.rest();
          break;
        case Id("XREF"):
          c.referencedIndex = static_cast<int32_t>(s.u4());
          c.imageName = s.s0();
          break;
        case Id("STCC"):
          c.stccLo = s.i2();
          c.stccHi = s.i2();
          c.imageName = s.s0();
          break;
        default: break;
      }
    } else {
      switch (id) {
        case Id("TIME"):
          c.startTime = s.f4();
          c.duration = s.f4();
          c.frameRate = s.f4();
          break;
        case Id("CONT"): ReadEnvFloat(s, &c.contrast); break;
        case Id("BRIT"): ReadEnvFloat(s, &c.brightness); break;
        case Id("SATR"): ReadEnvFloat(s, &c.saturation); break;
        case Id("HUE "): ReadEnvFloat(s, &c.hue); break;
        case Id("GAMM"): ReadEnvFloat(s, &c.gamma); break;
        case Id("NEGA"): c.negative = s.u2(); break;
        case Id("IFLT"):
        case Id("PFLT"): {
          LwoPluginRef f;
          f.name = s.s0();
          f.flags = s.u2();
          f.data = s.rest();
          (id == Id("IFLT") ? c.imageFilters : c.pixelFilters).push_back(std::move(f));
          break;
        }
        default: break;
      }
    }
    return true;
  });
  if (!read) return false;
  model.clips.push_back(std::move(c));
  return true;
}

// An index, then sub-chunks. Each SPAN shapes the most recent KEY, and a SPAN before any KEY fails
// the envelope.
bool ReadLwoEnvelope(LwoByteReader& r, LwoModel& model) {
  LwoEnvelope e;
  e.index = static_cast<int32_t>(r.vx());
  // An index rather than a reference, because later push_back calls may move the keys; SIZE_MAX
  // means no KEY yet.
  size_t lastKey = SIZE_MAX;
  const bool read = ForEachSubChunk(r, [&](uint32_t id, LwoByteReader& s) {
    switch (id) {
      case Id("TYPE"): e.type = s.u2(); break;
      case Id("PRE "): e.behavior[0] = s.u2(); break;
      case Id("POST"): e.behavior[1] = s.u2(); break;
      case Id("KEY "): {
        LwoEnvelopeKey k;
        k.time = s.f4();
        k.value = s.f4();
        lastKey = e.keys.size();
        e.keys.push_back(k);
        break;
      }
      case Id("SPAN"): {
        if (lastKey == SIZE_MAX) return false;
        LwoEnvelopeKey& k = e.keys[lastKey];
        k.shape = s.u4();
        // At most four parameters are read; missing ones stay zero.
        const size_t n = std::min<size_t>(s.remaining() / 4, 4);
        float p[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < n; ++i) p[i] = s.f4();
        // TCB uses the first three parameters, and BEZ2, BEZI and HERM use all four; any other
        // shape keeps only its id.
        if (k.shape == Id("TCB ")) {
          k.tension = p[0];
          k.continuity = p[1];
          k.bias = p[2];
        } else if (k.shape == Id("BEZ2") || k.shape == Id("BEZI") || k.shape == Id("HERM")) {
          for (int i = 0; i < 4; ++i) k.param[i] = p[i];
        }
        break;
      }
      case Id("CHAN"): {
        LwoPluginRef f;
        f.name = s.s0();
        f.flags = s.u2();
        f.data = s.rest();
        e.channelFilters.push_back(std::move(f));
        break;
      }
      case Id("NAME"): e.name = s.s0(); break;
      default: break;
    }
    return true;
  });
  // Sorting waits until every SPAN is applied, since lastKey counts keys in file order.
  if (!read) return false;
  // Keys by time; keys of equal time stay in file order.
  std::stable_sort(e.keys.begin(), e.keys.end(),
                   [](const LwoEnvelopeKey& a, const LwoEnvelopeKey& b) { return a.time < b.time; });
  model.envelopes.push_back(std::move(e));
  return true;
}

}  // namespace lwo_detail
