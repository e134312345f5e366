// LightWave object reader: objects assembled chunk by chunk from the IFF
// layout, the derived data, and one fixture per fault with its failure id
// and position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/LwoReader.h"
#include "tests/models/TestBytes.h"

namespace {

// Builds the four-character id the reader reports and stores in type fields, from the first four
// characters of s. s must hold at least four characters.
uint32_t Four(const char* s) { return MakeLwoId({s[0], s[1], s[2], s[3], 0}); }

// Reads the whole buffer. When the read fails, id and pos (if given) receive the chunk id and byte
// position of the fault, as the fault tests below check.
std::unique_ptr<LwoModel> Read(const Bytes& file, uint32_t* id = nullptr, uint32_t* pos = nullptr) {
  return ReadLwoBytes(file.b.data(), file.size(), id, pos);
}

// LAYR body: layer number, flags 0, pivot (0.5, 0, 0) and name. With parent set, a parent index of
// 7 follows, which the two-layer test reads back.
Bytes Layer(uint16_t number, const char* name, bool parent = false) {
  Bytes b;
  b.u16(number).u16(0).f32(0.5f).f32(0).f32(0).str(name);
  if (parent) b.u16(7);
  return Chunk("LAYR", b);
}

// A textured surface: colour, smoothing, a UV image map of clip 1 through "uv".
Bytes TexturedSurface(const char* name) {
  Bytes colr, sman, blok, imap, chan, enab, proj, imag, vmap;
  // Colour (0.25, 0.5, 1.0) followed by envelope index 0.
  colr.f32(0.25f).f32(0.5f).f32(1.0f).u16(0);
  // Smoothing angle of 1 radian, so the square's coplanar faces are smoothed.
  sman.f32(1.0f);
  // Ordinal string of the layer. Texture layers of a channel are sorted by it, as the ordinal test
  // shows.
  imap.str("\x80");
  imap.append(Sub("CHAN", Bytes().id("COLR"))).append(Sub("ENAB", Bytes().u16(1)));
  // The block holds the IMAP header (channel COLR, enabled), then projection 5, clip index 1 and
  // the UV map name "uv". The main test reads each of these back.
  blok.append(Sub("IMAP", imap))
      .append(Sub("PROJ", Bytes().u16(5)))
      .append(Sub("IMAG", Bytes().u16(1)))
      .append(Sub("VMAP", Bytes().str("uv")));
  Bytes s;
  // Surface name followed by an empty source name.
  s.str(name).str("");
  s.append(Sub("COLR", colr)).append(Sub("SMAN", sman)).append(Sub("BLOK", blok));
  return Chunk("SURF", s);
}

// Four points of a unit square in z = 0, two triangles, one surface.
Bytes Square() {
  Bytes vmap;
  // Per-point UV map of dimension 2 named "uv". One entry follows for each of the four points, so
  // point i's entry is entry i.
  vmap.id("TXUV").u16(2).str("uv");
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint32_t i = 0; i < 4; ++i) vmap.u16(i).f32(uv[i][0]).f32(uv[i][1]);
  Bytes vmad;
  // Per-polygon-vertex map of the same type and name. Its entries name a point and then a polygon.
  vmad.id("TXUV").u16(2).str("uv");
  vmad.u16(2).u16(1).f32(0.75f).f32(0.25f);  // point 2 as seen from polygon 1
  vmad.u16(1).u16(1).f32(9).f32(9);          // point 1 is not in polygon 1: dropped
  // PTAG maps both polygons to tag 0 ("Skin"), whose SURF chunk comes last. The VMAP is read
  // before the VMAD, so they become vertex maps 0 and 1.
  return Form("LWO2", {Tags({"Skin"}), Layer(0, "base"), Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}),
                       Faces({{0, 1, 2}, {0, 2, 3}}), SurfTags({{0, 0}, {1, 0}}), Chunk("VMAP", vmap),
                       Chunk("VMAD", vmad), Clip(1, "Q:images/skin.png"), TexturedSurface("Skin")});
}

TEST(LwoReader, ReadsLayersPointsPolygonsSurfacesClipsAndMaps) {
  uint32_t id = 0, pos = 0;
  auto m = Read(Square(), &id, &pos);
  ASSERT_TRUE(m) << std::hex << id << " at " << std::dec << pos;
  ASSERT_EQ(m->layers.size(), 1u);
  const LwoLayer& l = m->layers[0];
  EXPECT_EQ(l.name, "base");
  EXPECT_FLOAT_EQ(l.pivot[0], 0.5f);
  EXPECT_EQ(l.parent, 0);
  ASSERT_EQ(l.points.size(), 4u);
  ASSERT_EQ(l.polygons.size(), 2u);
  // Face {0, 2, 3}, so its third vertex is point 3.
  EXPECT_EQ(l.polygons[1].type, Four("FACE"));
  EXPECT_EQ(l.polygons[1].vertices[2].point, 3u);
  // Derived bounding box and normal (0, 0, 1).
  EXPECT_FLOAT_EQ(l.bbox[3], 1.0f);
  // The box is laid out as min x, y, z then max x, y, z. Here it is derived from the points: max x
  // is 1 and max z is 0.
  EXPECT_FLOAT_EQ(l.bbox[5], 0.0f);
  // Edges (1,0,0) and (1,1,0) of triangle 0 cross to (0,0,1).
  EXPECT_FLOAT_EQ(l.polygons[0].normal[2], 1.0f);
  // Point 0 and 2 are used by both polygons.
  EXPECT_EQ(l.points[2].polygons, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(l.points[1].polygons, (std::vector<uint32_t>{0}));
  // Surface.
  ASSERT_EQ(m->surfaces.size(), 1u);
  const LwoSurface& s = m->surfaces[0];
  // The polygon's surface indexes m->surfaces: tag 0 "Skin" resolves to the only SURF chunk.
  EXPECT_EQ(l.polygons[0].surface, 0);
  EXPECT_FLOAT_EQ(s.color.rgb[1], 0.5f);
  EXPECT_FLOAT_EQ(s.diffuse.value, 1.0f);  // default
  ASSERT_EQ(s.color.layers.size(), 1u);
  const LwoTextureLayer& t = s.color.layers[0];
  EXPECT_EQ(t.type, Four("IMAP"));
  EXPECT_EQ(t.channel, Four("COLR"));
  EXPECT_EQ(t.imageMap.projection, 5);
  EXPECT_EQ(t.imageMap.clipIndex, 1);
  EXPECT_EQ(t.imageMap.vertexMapName, "uv");
  // Clip.
  const LwoClip* clip = FindLwoClip(m->clips, 1);
  ASSERT_TRUE(clip);
  // The Clip helper writes a still-image clip.
  EXPECT_EQ(clip->type, Four("STIL"));
  EXPECT_EQ(clip->imageName, "Q:images/skin.png");
  // No gamma sub-chunk was written, so this is the default.
  EXPECT_FLOAT_EQ(clip->gamma.value, 1.0f);
  // Clips are found by their index, not their position: there is no clip 2.
  EXPECT_EQ(FindLwoClip(m->clips, 2), nullptr);
  // Point map references and the polygon-vertex entry.
  ASSERT_EQ(l.vertexMaps.size(), 2u);
  ASSERT_EQ(l.points[3].maps.size(), 1u);
  EXPECT_EQ(l.points[3].maps[0].map, 0u);
  // Point 3 refers to its own entry, entry 3 of the VMAP.
  EXPECT_EQ(l.points[3].maps[0].entry, 3u);
  ASSERT_EQ(l.polygons[1].vertices[1].maps.size(), 1u);
  // Vertex 1 of polygon 1 is point 2, which the VMAD names for polygon 1.
  EXPECT_EQ(l.polygons[1].vertices[1].maps[0].map, 1u);
  // Vertex 0 of polygon 1 is point 0, which has no VMAD entry.
  EXPECT_TRUE(l.polygons[1].vertices[0].maps.empty());
  // Smoothing angle 1 radian, coplanar faces: normals stay (0, 0, 1).
  EXPECT_NEAR(l.polygons[0].vertices[0].normal[2], 1.0f, 1e-6);
}

TEST(LwoReader, FileWithoutLayerChunkHasOneLayer) {
  // No LAYR chunk: the points and polygons still land in one implicit layer.
  auto m = Read(Form("LWO2", {Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Faces({{0, 1, 2}})}));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->layers.size(), 1u);
  EXPECT_EQ(m->layers[0].parent, 0);
  EXPECT_EQ(m->layers[0].polygons[0].surface, -1);  // no tags at all
}

TEST(LwoReader, SecondLayerChunkStartsANewLayerWithItsParent) {
  // Each LAYR chunk starts a layer that collects the PNTS chunks after it: one point for "a", two
  // for "b".
  auto m = Read(Form("LWO2", {Layer(0, "a"), Points({1, 2, 3}), Layer(1, "b", true), Points({4, 5, 6, 7, 8, 9})}));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->layers.size(), 2u);
  EXPECT_EQ(m->layers[1].parent, 7);
  EXPECT_EQ(m->layers[1].points.size(), 2u);
  EXPECT_EQ(m->layers[0].points.size(), 1u);
}

TEST(LwoReader, NonZeroBoundingBoxStaysAsRead) {
  Bytes box;
  for (float f : {-5.f, -5.f, -5.f, 5.f, 5.f, 5.f}) box.f32(f);
  // The points span 0 to 1, yet the BBOX chunk's non-zero values are kept rather than recomputed.
  auto m = Read(Form("LWO2", {Points({0, 0, 0, 1, 1, 1}), Chunk("BBOX", box)}));
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->layers[0].bbox[0], -5);
  EXPECT_FLOAT_EQ(m->layers[0].bbox[5], 5);
}

TEST(LwoReader, PolygonsAfterSecondPointChunkAreOffset) {
  // POLS indices refer to the latest PNTS chunk, whose three points follow the first two. Index 0
  // becomes 2 and index 2 becomes 4.
  auto m = Read(Form("LWO2", {Points({0, 0, 0, 1, 0, 0}), Points({5, 5, 5, 6, 5, 5, 5, 6, 5}), Faces({{0, 1, 2}})}));
  ASSERT_TRUE(m);
  const LwoPolygon& p = m->layers[0].polygons[0];
  EXPECT_EQ(p.vertices[0].point, 2u);
  EXPECT_EQ(p.vertices[2].point, 4u);
}

TEST(LwoReader, TagWithoutSurfaceGetsADefaultGreySurface) {
  // Polygon 0 is tagged 1 ("Missing"), which has no SURF chunk. The default surface is placed
  // after "A", which has one.
  auto m = Read(Form("LWO2", {Tags({"A", "Missing"}), Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Faces({{0, 1, 2}}),
                              SurfTags({{0, 1}}), TexturedSurface("A")}));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->surfaces.size(), 2u);
  EXPECT_EQ(m->surfaces[1].name, "Missing");
  EXPECT_FLOAT_EQ(m->surfaces[1].color.rgb[0], 0.78431f);
  EXPECT_FLOAT_EQ(m->surfaces[1].glossiness.value, 0.4f);
  // The polygon's tag resolves to the default surface's place in m->surfaces.
  EXPECT_EQ(m->layers[0].polygons[0].surface, 1);
}

TEST(LwoReader, EveryTagStringGetsASurfaceInTagOrder) {
  // "Late" is used, "Spare" is not, "A" has its SURF chunk: the two
  // defaults come after it in tag order, used or not.
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"LWO2", Form("LWO2", {Tags({"Spare", "A", "Late"}), Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Faces({{0, 1, 2}}),
                             SurfTags({{0, 2}}), TexturedSurface("A")})},
      {"no polygon tagged", Form("LWO2", {Tags({"Spare", "A", "Late"}), Points({0, 0, 0, 1, 0, 0, 0, 1, 0}),
                                          Faces({{0, 1, 2}}), TexturedSurface("A")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Read(c.file);
    ASSERT_TRUE(m);
    std::vector<std::string> names;
    for (const LwoSurface& s : m->surfaces) names.push_back(s.name);
    // Surfaces from SURF chunks come first, then one default per remaining tag in tag order,
    // whether or not a polygon uses it.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Spare", "Late"}));
    // Surface 1 is the default for "Spare".
    EXPECT_FLOAT_EQ(m->surfaces[1].color.rgb[0], 0.78431f);
  }
  auto m = Read(cases[0].file);
  ASSERT_TRUE(m);
  // Tag 2 ("Late") resolves to the place of "Late" in m->surfaces, which is also 2 here.
  EXPECT_EQ(m->layers[0].polygons[0].surface, 2);
}

TEST(LwoReader, EnvelopeKeysSortedByTimeKeepFileOrderOnTies) {
  Bytes e;
  // Envelope index 1. The keys that follow come at times 2, 1, 1.
  e.u16(1);
  e.append(Sub("KEY ", Bytes().f32(2).f32(20)));
  e.append(Sub("KEY ", Bytes().f32(1).f32(10)));
  e.append(Sub("KEY ", Bytes().f32(1).f32(11)));
  // TCB parameters 0.1, 0.2 and 0.3, with bias last.
  e.append(Sub("SPAN", Bytes().id("TCB ").f32(0.1f).f32(0.2f).f32(0.3f)));
  auto m = Read(Form("LWO2", {Chunk("ENVL", e)}));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->envelopes.size(), 1u);
  const auto& keys = m->envelopes[0].keys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].value, 10);
  EXPECT_EQ(keys[1].value, 11);
  EXPECT_EQ(keys[2].value, 20);
  // The key read last is time 1, value 11. After the stable sort by time it sits at index 1.
  EXPECT_FLOAT_EQ(keys[1].bias, 0.3f);  // the span applies to the key read last
}

TEST(LwoReader, TextureLayersAreSortedByOrdinal) {
  auto block = [](const char* ordinal, uint16_t projection) {
    Bytes imap;
    imap.str(ordinal).append(Sub("CHAN", Bytes().id("COLR")));
    // Each block holds a COLR image map with the given ordinal and projection, so every layer
    // lands in color.layers.
    return Sub("BLOK", Bytes().append(Sub("IMAP", imap)).append(Sub("PROJ", Bytes().u16(projection))));
  };
  Bytes s;
  // Ordinals "\x90", "\x80", "\x90" carry projections 1, 2, 3. "\x80" sorts first, and the two
  // equal "\x90" keep file order: 2, 1, 3.
  s.str("S").str("").append(block("\x90", 1)).append(block("\x80", 2)).append(block("\x90", 3));
  auto m = Read(Form("LWO2", {Chunk("SURF", s)}));
  ASSERT_TRUE(m);
  const auto& layers = m->surfaces[0].color.layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].imageMap.projection, 2);
  EXPECT_EQ(layers[1].imageMap.projection, 1);
  EXPECT_EQ(layers[2].imageMap.projection, 3);
}

TEST(LwoReader, EveryTextureKindReadsItsMapping) {
  for (const char* kind : {"IMAP", "PROC", "GRAD"}) {
    Bytes header, cntr, tmap;
    // The channel is DIFF, so the layer lands in diffuse.layers whatever its kind.
    header.str("\x80").append(Sub("CHAN", Bytes().id("DIFF")));
    // Centre (1, 2, 3) followed by envelope index 4.
    cntr.f32(1).f32(2).f32(3).u16(4);
    tmap.append(Sub("CNTR", cntr)).append(Sub("CSYS", Bytes().u16(1))).append(Sub("OREF", Bytes().str("obj")));
    Bytes s;
    s.str("S").str("").append(Sub("BLOK", Bytes().append(Sub(kind, header)).append(Sub("TMAP", tmap))));
    auto m = Read(Form("LWO2", {Chunk("SURF", s)}));
    ASSERT_TRUE(m) << kind;
    ASSERT_EQ(m->surfaces[0].diffuse.layers.size(), 1u) << kind;
    const LwoTextureMapping& map = m->surfaces[0].diffuse.layers[0].mapping;
    EXPECT_EQ(map.centre.value[2], 3) << kind;
    EXPECT_EQ(map.centre.envelope, 4) << kind;
    EXPECT_EQ(map.coordinateSystem, 1) << kind;
    EXPECT_EQ(map.referenceObject, "obj") << kind;

    // A mapping field that runs past its sub-chunk fails the surface.
    Bytes shortTmap, bad;
    // CNTR needs three floats and an envelope index but holds one float.
    shortTmap.append(Sub("CNTR", Bytes().f32(1)));
    bad.str("S").str("").append(Sub("BLOK", Bytes().append(Sub(kind, header)).append(Sub("TMAP", shortTmap))));
    uint32_t id = 0;
    EXPECT_FALSE(Read(Form("LWO2", {Chunk("SURF", bad)}), &id)) << kind;
    // The fault is reported under the enclosing SURF chunk, not the sub-chunk.
    EXPECT_EQ(id, Four("SURF")) << kind;
  }
}

TEST(LwoReader, DeeplyNestedBlocksAreSkippedNotFollowed) {
  Bytes inner = Sub("BLOK", Bytes().append(Sub("XXXX", Bytes().u16(1))));
  // Wraps the block in 200 more BLOKs, so the unknown XXXX sub-chunk sits 201 levels down.
  for (int i = 0; i < 200; ++i) inner = Sub("BLOK", inner);
  Bytes s;
  s.str("S").str("").append(inner);
  auto m = Read(Form("LWO2", {Chunk("SURF", s)}));
  ASSERT_TRUE(m);
  // The read succeeds, and the nested blocks produce no texture layer.
  EXPECT_TRUE(m->surfaces[0].color.layers.empty());
}

TEST(LwoReader, SmoothingAveragesNormalsWithinTheAngle) {
  Bytes sman;
  // 1.6 radians is just over the 90-degree fold (about 1.5708), so the two faces' normals are
  // averaged at shared points.
  sman.str("S").str("").append(Sub("SMAN", Bytes().f32(1.6f)));
  // Two faces folded 90 degrees along the x axis.
  auto m = Read(Form("LWO2", {Tags({"S"}), Points({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}), Faces({{0, 1, 2}, {0, 3, 1}}),
                              Chunk("SURF", sman)}));
  ASSERT_TRUE(m);
  const LwoPolygon& p = m->layers[0].polygons[0];
  const float r = 1.0f / std::sqrt(2.0f);
  EXPECT_NEAR(p.vertices[0].normal[1], r, 1e-5);
  EXPECT_NEAR(p.vertices[0].normal[2], r, 1e-5);
  EXPECT_NEAR(p.vertices[2].normal[2], 1.0f, 1e-5);  // point 2 is only in polygon 0
}

// ---- Faults -----------------------------------------------------------------

struct LwoFault {
  const char* name;
  Bytes file;
  // Expected failure id. An empty string skips the id check.
  const char* id;
  // Expected failure position: the byte offset of the faulty chunk, or the end of the file for
  // faults found afterwards.
  uint32_t position;
};

TEST(LwoReader, RefusesDamagedFilesNamingChunkAndPosition) {
  Bytes truncated = Form("LWO2", {Points({0, 0, 0, 1, 0, 0})});
  truncated.b.resize(truncated.size() - 4);  // PNTS claims 24 bytes, 20 remain
  Bytes formTooLong = Form("LWO2", {Points({0, 0, 0})});
  formTooLong.b[7] += 8;  // FORM size beyond the file: the next header is cut short
  Bytes noNul;
  // TAGS of size 4 holding "abcd" with no terminating NUL.
  noNul.id("TAGS").u32(4).id("abcd");
  Bytes spanFirst;
  // Envelope 1 whose first sub-chunk is a SPAN, with no key for it to apply to.
  spanFirst.u16(1).append(Sub("SPAN", Bytes().id("TCB ").f32(0)));
  Bytes shortColr;
  // COLR holds two floats, short of three floats and an envelope index.
  shortColr.str("S").str("").append(Sub("COLR", Bytes().f32(1).f32(1)));
  Bytes subPastChunk;
  // COLR claims 40 bytes, but only four remain in the SURF chunk.
  subPastChunk.str("S").str("").id("COLR").u16(40).f32(1);
  // The 12-byte FORM header puts the first chunk at 12. For POLS: 12 + (8 + 24) for two points
  // gives 44. For PTAG: 12 + 10 (TAGS "S") + 44 (three points) + 20 (one triangle) gives 86, and
  // its 16 bytes end the file at 102. The form-size case ends at 12 + 8 + 12 = 32.
  const LwoFault faults[] = {
      {"chunk_size_beyond_file", truncated, "PNTS", 12},
      {"form_size_beyond_file", formTooLong, "", 32},
      {"wrong_form_type", Form("ILBM", {}), "FORM", 12},
      {"polygon_point_out_of_range", Form("LWO2", {Points({0, 0, 0, 1, 0, 0}), Faces({{0, 1, 2}})}), "POLS", 44},
      {"ptag_polygon_out_of_range",
       Form("LWO2", {Tags({"S"}), Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Faces({{0, 1, 2}}), SurfTags({{1, 0}})}),
       "PTAG", 86},
      {"ptag_tag_out_of_range",
       Form("LWO2", {Tags({"S"}), Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Faces({{0, 1, 2}}), SurfTags({{0, 3}})}),
       "PTAG", 102},  // found when deriving: the end of the file
      {"string_without_terminator", Form("LWO2", {noNul}), "TAGS", 12},
      {"span_before_key", Form("LWO2", {Chunk("ENVL", spanFirst)}), "ENVL", 12},
      {"subchunk_fields_past_its_size", Form("LWO2", {Chunk("SURF", shortColr)}), "SURF", 12},
      {"subchunk_past_its_chunk", Form("LWO2", {Chunk("SURF", subPastChunk)}), "SURF", 12},
      {"layer_cut_short", Form("LWO2", {Chunk("LAYR", Bytes().u16(0).u16(0).f32(0))}), "LAYR", 12},
  };
  for (const LwoFault& f : faults) {
    SCOPED_TRACE(f.name);
    uint32_t id = 0, pos = 0;
    EXPECT_FALSE(Read(f.file, &id, &pos));
    // The form_size case leaves the id empty, so only its position is compared.
    if (f.id[0]) {
      EXPECT_EQ(id, Four(f.id));
    }
    EXPECT_EQ(pos, f.position);
  }
}

TEST(LwoReader, RefusesObjectsTooComplexToSmooth) {
  // 9000 one-vertex polygons on one point: every vertex compares with all.
  Bytes pols;
  pols.id("FACE");
  for (int i = 0; i < 9000; ++i) pols.u16(1).u16(0);
  Bytes sman;
  sman.str("S").str("").append(Sub("SMAN", Bytes().f32(1.0f)));
  Bytes file = Form("LWO2", {Tags({"S"}), Points({0, 0, 0}), Chunk("POLS", pols), Chunk("SURF", sman)});
  uint32_t id = 0, pos = 0;
  EXPECT_FALSE(Read(file, &id, &pos));
  // Refused after every chunk was read, so the id is FORM and the position is the file size.
  EXPECT_EQ(id, Four("FORM"));
  EXPECT_EQ(pos, file.size());
  // Without smoothing the same object reads.
  Bytes flat;
  flat.str("S").str("");
  // Same polygons, but the surface has no SMAN chunk.
  EXPECT_TRUE(Read(Form("LWO2", {Tags({"S"}), Points({0, 0, 0}), Chunk("POLS", pols), Chunk("SURF", flat)})));
}

TEST(LwoReader, RefusesShortAndEmptyFiles) {
  Bytes tiny;
  // A bare FORM header claiming 4 bytes, with no type or chunks after it.
  tiny.id("FORM").u32(4);
  EXPECT_FALSE(Read(tiny));
  // A null buffer of length 0 fails as well.
  EXPECT_FALSE(ReadLwoBytes(nullptr, 0));
  EXPECT_FALSE(ReadLwoFile(testing::TempDir() + "nonexistent/object.lwo"));
}

TEST(LwoReader, ReadsAFileFromDisk) {
  const std::string path = ::testing::TempDir() + "square.lwo";
  Bytes b = Square();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(b.b.data(), 1, b.size(), f);
  std::fclose(f);
  auto m = ReadLwoFile(path);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->layers[0].polygons.size(), 2u);
  // Removes the file so later runs start without it.
  std::remove(path.c_str());
}

// ---- LWOB -------------------------------------------------------------------

Bytes LwobSurface(const char* texture) {
  Bytes s;
  // LWOB surfaces have only a name, with no source string.
  s.str("Old");
  s.append(Sub("TFLG", Bytes().u16(4)));  // before any texture: ignored
  // Byte colour plus a pad byte: 255 reads as 1.0 and 51 as 0.2.
  s.append(Sub("COLR", Bytes().u8(255).u8(0).u8(51).u8(0)));
  // The tests expect this flag word to give sidedness 3 and a smoothing angle of 1.56207.
  s.append(Sub("FLAG", Bytes().u16(0x104)));
  s.append(Sub("GLOS", Bytes().u16(64)));
  // 128 reads as a diffuse value of 0.5.
  s.append(Sub("DIFF", Bytes().u16(128)));
  // The texture type name opens a colour texture layer. Later T* sub-chunks apply to it.
  s.append(Sub("CTEX", Bytes().str(texture)));
  // Read after CTEX, so it applies. The test expects axis 1 and antialias flags 1.
  s.append(Sub("TFLG", Bytes().u16(2 | 0x40)));
  // Centre and velocity: the test finds three position envelopes, the first named "Position.X",
  // with key 1 worth 1 + 15.
  s.append(Sub("TCTR", Bytes().f32(1).f32(2).f32(3)));
  s.append(Sub("TVEL", Bytes().f32(0.5f).f32(0).f32(0)));
  // The name with " (sequence)" becomes an ISEQ clip named "frames/walk" with 3 digits.
  s.append(Sub("TIMG", Bytes().str("frames/walk (sequence)")));
  s.append(Sub("SDAT", Bytes().u16(1)));  // before any shader: ignored
  return Chunk("SURF", s);
}

TEST(LwobReader, ReadsPolygonsSurfacesAndTextureLayers) {
  Bytes pols;
  // Three points, then surface -1: the negative value marks a detail polygon list, whose count of
  // 1 follows.
  pols.u16(3).u16(0).u16(1).u16(2).u16(static_cast<uint16_t>(-1)).u16(1);  // detail count follows
  // The detail polygon uses surface 1. LWOB surface numbers start at 1.
  pols.u16(3).u16(0).u16(2).u16(1).u16(1);
  // SRFS names surface 1 "Old", matching the SURF chunk.
  auto m = Read(Form("LWOB", {Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Chunk("SRFS", Bytes().str("Old")),
                              Chunk("POLS", pols), LwobSurface("Cylindrical Image Map")}));
  ASSERT_TRUE(m);
  const LwoLayer& l = m->layers[0];
  ASSERT_EQ(l.polygons.size(), 2u);
  EXPECT_EQ(l.polygons[0].surface, 0);
  // The detail polygon is kept as a polygon of its own, on surface 0.
  EXPECT_EQ(l.polygons[1].surface, 0);
  EXPECT_EQ(l.polygons[0].type, Four("FACE"));
  const LwoSurface& s = m->surfaces[0];
  EXPECT_FLOAT_EQ(s.color.rgb[0], 1.0f);
  EXPECT_FLOAT_EQ(s.color.rgb[2], 0.2f);
  EXPECT_FLOAT_EQ(s.smoothingAngle, 1.56207f);
  EXPECT_EQ(s.sidedness, 3);
  EXPECT_NEAR(s.glossiness.value, std::log(64.0) / 20.7944, 1e-6);
  EXPECT_FLOAT_EQ(s.diffuse.value, 0.5f);
  ASSERT_EQ(s.color.layers.size(), 1u);
  const LwoTextureLayer& t = s.color.layers[0];
  EXPECT_EQ(t.type, Four("IMAP"));
  // "Cylindrical" in the texture name chose projection 1.
  EXPECT_EQ(t.imageMap.projection, 1);
  EXPECT_EQ(t.axis, 1);
  EXPECT_EQ(t.imageMap.antialiasFlags, 1);
  ASSERT_EQ(m->clips.size(), 1u);
  EXPECT_EQ(t.imageMap.clipIndex, 1);
  // The clip made from TIMG is the only one, and the layer points to it by index 1.
  EXPECT_EQ(m->clips[0].type, Four("ISEQ"));
  EXPECT_EQ(m->clips[0].imageName, "frames/walk");
  EXPECT_EQ(m->clips[0].digits, 3);
  ASSERT_EQ(m->envelopes.size(), 3u);
  EXPECT_EQ(m->envelopes[0].name, "Position.X");
  EXPECT_EQ(m->envelopes[0].type, 0x301);
  EXPECT_FLOAT_EQ(m->envelopes[0].keys[1].value, 1 + 15.0f);
  EXPECT_EQ(t.mapping.centre.envelope, m->envelopes[0].index);
}

TEST(LwobReader, TextureTypeNameDecidesProjectionOrProcedural) {
  const struct {
    const char* name;
    uint32_t type;
    uint16_t projection;
  } cases[] = {
      {"Planar Image Map", Four("IMAP"), 0},
      {"Spherical Image Map", Four("IMAP"), 2},
      {"Image Map", Four("IMAP"), 0},
      {"Fractal Noise", Four("PROC"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Read(Form("LWOB", {LwobSurface(c.name)}));
    ASSERT_TRUE(m);
    const LwoTextureLayer& t = m->surfaces[0].color.layers[0];
    EXPECT_EQ(t.type, c.type);
    EXPECT_EQ(t.imageMap.projection, c.projection);
    if (c.type == Four("PROC")) {
      EXPECT_EQ(t.procedural.name, c.name);
    }
  }
}

TEST(LwobReader, RefusesPolygonPointOutOfRange) {
  Bytes pols;
  // Point index 9 with only two points in the PNTS chunk.
  pols.u16(3).u16(0).u16(1).u16(9).u16(1);
  uint32_t id = 0, pos = 0;
  EXPECT_FALSE(Read(Form("LWOB", {Points({0, 0, 0, 1, 0, 0}), Chunk("POLS", pols)}), &id, &pos));
  EXPECT_EQ(id, Four("POLS"));
  // 12-byte FORM header plus PNTS (8 + 24) puts POLS at 44.
  EXPECT_EQ(pos, 44u);
}

}  // namespace
