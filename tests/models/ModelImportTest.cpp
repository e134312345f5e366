// Model import: hand-written 3DMF files, LightWave objects assembled from the
// IFF layout with a clip image made by ImageMagick, and the tags written
// through the Codex read back from their files.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "codex/TagOperations.h"
#include "core/Log.h"
#include "core/WorkingFolder.h"
#include "images/Collection.h"
#include "images/CollectionReference.h"
#include "models/3dmfmodel/Load3DMF.h"
#include "models/Geometry.h"
#include "models/LwoReader.h"
#include "models/ModelImport.h"
#include "tests/ChildProcess.h"
#include "tests/models/ModelImportFixture.h"
#include "tests/models/TestBytes.h"

namespace {

// A whole file's bytes ("" when it cannot be read).
std::string ReadAll(const std::string& path) {
  // A stream that failed to open is already at its end, so the iterator range is empty and the
  // result is the empty string; binary mode keeps every byte as stored.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // Only the bare file names are kept, so results can be compared with lists such as {"crate",
  // "probe"}; the iteration order is unspecified, hence the sort below.
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One 3DMF import is followed through all four tags it writes, and each tag's body is checked for
// the ids that link it to the next.
TEST_F(ModelImport, CrateFrom3DMFWritesFourTagsReferringToEachOther) {
  ImportLog log;
  Tag* geometryTag = nullptr;
  // file(...) gives the path handed to the importer; the geometry tag comes back through the last
  // argument.
  ASSERT_TRUE(Import3DMFModel(ModelImportOptions{}, file("crate.3dmf", kCrate), "crate", &geometryTag));
  ASSERT_TRUE(geometryTag);
  // The lines captured by log during the import must be exactly these two, so any warning would
  // fail the test.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'crate' ...\n", "0: Import Successful.\n\n"}));

  // All four tags carry the import name, so each can be found by group and name.
  Tag* collectionTag = FindNamed(kColl, "crate");
  Tag* referenceTag = FindNamed(kCore, "crate");
  Tag* modelTag = FindNamed(kMode, "crate");
  ASSERT_TRUE(collectionTag && referenceTag && modelTag);
  // The geometry found by name must be the very Tag the import handed back, not a second tag of
  // that name.
  EXPECT_EQ(FindNamed(kGeom, "crate"), geometryTag);

  // The collection: one bitmap and one single-cell sequence per pixmap,
  // every alpha 255, the reserved entries first in the colour table.
  TagHeader h;
  FILE* in = nullptr;
  // OpenTag fills both the stream and the header; the version and stream are checked before the
  // body is read, and CloseTag follows the read.
  OpenTag(&in, collectionTag, &h);
  ASSERT_TRUE(in);
  EXPECT_EQ(h.version, 4);
  Collection collection;
  // On failure the collection's last error is printed by name.
  ASSERT_TRUE(collection.read(in, &h, true)) << CollectionErrorName(collection.lastError());
  CloseTag(collectionTag);
  ASSERT_EQ(collection.bitmapCount(), 2u);
  ASSERT_EQ(collection.sequenceCount(), 2u);
  // Six bytes are two colour entries of three bytes each, which the importer places ahead of any
  // colour it produces.
  const uint8_t reserved[6] = {0, 0, 255, 255, 0, 255};
  EXPECT_EQ(0, std::memcmp(collection.colorTable().bytes(), reserved, 6));
  for (uint32_t i = 0; i < 2; ++i) {
    const std::string name = "Pixmap" + std::to_string(i);
    EXPECT_EQ(std::string(collection.bitmap(i)->name), name);
    Sequence* s = collection.sequence(i);
    EXPECT_EQ(std::string(s->name), name);
    EXPECT_EQ(s->header.views, 1u);
    EXPECT_EQ(s->header.frames, 1u);
    EXPECT_EQ(s->cellBitmap(0, 0), collection.bitmap(i));
    std::vector<uint8_t> pairs;
    // decodePixels yields two bytes per pixel (alpha, then colour index), so the 8 bytes checked
    // below are four pixels.
    ASSERT_TRUE(collection.bitmap(i)->decodePixels(&pairs));
    ASSERT_EQ(pairs.size(), 8u);
    // p steps by two so pairs[p] is always an alpha byte and pairs[p + 1] its colour index.
    for (size_t p = 0; p < 8; p += 2) {
      EXPECT_EQ(pairs[p], 255);
      EXPECT_GE(pairs[p + 1], 2);  // produced colours follow the reserved two
    }
  }
  // Pixel (255, 0, 0) of the first pixmap maps to red.
  std::vector<uint8_t> pairs;
  collection.bitmap(0)->decodePixels(&pairs);
  // pairs[1] is the colour index of pixel 0, used directly as an index into the colour table.
  const RgbColor red = collection.colorTable().entries[pairs[1]];
  EXPECT_EQ(red.red, 255);
  EXPECT_EQ(red.green, 0);

  // The reference names the collection: 1, 0, 163 x 0xFFFF, 0.
  std::vector<uint8_t> core = Body(referenceTag, &h);
  EXPECT_EQ(h.version, 1);
  ASSERT_EQ(core.size(), kCollectionReferenceSize);
  // The body starts with the collection's tag id (u32 at byte 0); the u16 entries follow, entry i
  // at byte 4 + 2i.
  EXPECT_EQ(U32(core, 0), collectionTag->tagId);
  EXPECT_EQ(U16(core, 4), 1);
  EXPECT_EQ(U16(core, 6), 0);
  // Entries 2 to 164 (163 of them) sit at bytes 8 to 332; entry 165 at byte 334 must be 0.
  for (int i = 2; i < 165; ++i) EXPECT_EQ(U16(core, 4 + 2 * i), 0xFFFF) << i;
  EXPECT_EQ(U16(core, 4 + 2 * 165), 0);

  // The geometry names the reference and the two materials.
  in = nullptr;
  OpenTag(&in, geometryTag, &h);
  ASSERT_TRUE(in);
  EXPECT_EQ(h.version, 1);
  Geometry g;
  ASSERT_TRUE(g.read(in, h));
  CloseTag(geometryTag);
  // The geometry's header points at the collection reference, not at the collection itself.
  EXPECT_EQ(g.header.coreTagId, referenceTag->tagId);
  ASSERT_EQ(g.materials.length, 2u);
  EXPECT_STREQ(g.materials[1].name, "Pixmap1");
  EXPECT_EQ(g.materials[1].sequenceIndex, 1);
  // Two triangles with six vertices: the geometry keeps three vertices per triangle here.
  ASSERT_EQ(g.vertices.length, 6u);
  EXPECT_EQ(g.vertices[1].x, -512);  // x mirrored
  EXPECT_EQ(g.vertices[2].z, 512);   // the mesh's y is the height
  EXPECT_EQ(g.vertices[3].y, 256);   // its z is the map's y
  ASSERT_EQ(g.triangles.length, 2u);
  EXPECT_EQ(g.triangles[1].material, 1);
  EXPECT_EQ(g.triangles[0].transparency, 0);

  // The model names the geometry; the vertices at height 0 are welded.
  std::vector<Cell> cells;
  std::vector<uint32_t> flags;
  uint32_t geometryId = 0;
  // ReadModel fills the cell list, one flag per geometry vertex and the id of the geometry the
  // model names.
  ReadModel(modelTag, &cells, &flags, &geometryId);
  EXPECT_EQ(geometryId, geometryTag->tagId);
  // Vertex 2 stands at height 512 (checked above) and vertex 5 is the second triangle's
  // counterpart, so these two are the only vertices left unflagged.
  EXPECT_EQ(flags, (std::vector<uint32_t>{1, 1, 0, 1, 1, 0}));
  // X from -512 to 0, Y from 0 to 256: one cell, which the second
  // (upright) triangle crosses.
  EXPECT_EQ(cells, (std::vector<Cell>{{-1, 0, 2}}));
}

// A mesh with the given vertices (x, y, z), one triangle per three vertices.
std::unique_ptr<TexturedMesh> Mesh(std::vector<float> xyz, const float min[3], const float max[3]) {
  auto mesh = std::make_unique<TexturedMesh>();
  // Any trailing one or two floats are dropped by the division; an empty list gives no vertices
  // and no triangles, which the "empty" refusal case relies on.
  const uint32_t n = static_cast<uint32_t>(xyz.size() / 3);
  mesh->vertices.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Each vertex is reset to its default before its position is set, so nothing but the position
    // differs between vertices.
    mesh->vertices[i] = MeshVertex{};
    for (int k = 0; k < 3; ++k) mesh->vertices[i].position[k] = xyz[i * 3 + k];
  }
  mesh->triangles.resize(n / 3);
  for (uint32_t t = 0; t < n / 3; ++t) {
    MeshTriangle& tri = mesh->triangles[t];
    tri = MeshTriangle{};
    // Each triangle points back at its mesh, matching what the LightWave conversion is expected to
    // produce.
    tri.owner = mesh.get();
    // All four bytes of rgba are set to 255, an opaque white, so no triangle is made transparent.
    std::memset(tri.rgba, 255, 4);
    // Triangle t uses vertices 3t, 3t + 1 and 3t + 2; no vertex is shared between triangles.
    for (int k = 0; k < 3; ++k) tri.corners[k].vertexIndex = static_cast<int32_t>(t * 3 + k);
  }
  // The bounds are taken as given, not computed from the vertices, which lets a test choose the
  // map box independently; the pivot is always zero.
  for (int k = 0; k < 3; ++k) mesh->boundsMin[k] = min[k], mesh->boundsMax[k] = max[k], mesh->pivot[k] = 0;
  // A single texture named "skin" with no image allocated; a test that needs pixels allocates the
  // image itself.
  mesh->textures.push_back(std::make_unique<MeshTexture>());
  mesh->textures[0]->name = "skin";
  return mesh;
}

TEST_F(ModelImport, CellsCoverTheBoxRowByRowAndFollowTheOptions) {
  // X = -512 x from -614 to 358, Y = 512 z from 0 to 1024; one triangle
  // lies in cell (-1, 0) only. Vertex heights 0, 0.001 and 0.002.
  const float min[3] = {-358 / 512.0f, 0, 0}, max[3] = {614 / 512.0f, 0.002f, 2};
  // Each case gives the two options, the six expected cell flags in row order (y = 0 then y = 1, x
  // = -2, -1, 0 in each row) and the three vertex flags.
  struct Case {
    bool passability, weld;
    std::vector<uint16_t> cellFlags;
    std::vector<uint32_t> vertexFlags;
  } cases[] = {
      {true, true, {0, 2, 0, 0, 0, 0}, {1, 1, 0}},
      {false, true, {0, 0, 0, 0, 0, 0}, {1, 1, 0}},
      {true, false, {0, 2, 0, 0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Worked: x 0.75 gives X = -512 x 0.75 = -384 and z 0.75 gives Y = 384, so every vertex falls
    // in X -384..-128 and Y 128..384, inside cell (-1, 0) alone.
    auto mesh = Mesh({0.25f, 0, 0.25f, 0.75f, 0.001f, 0.25f, 0.5f, 0.002f, 0.75f}, min, max);
    ModelImportOptions options;
    options.autoPassability = c.passability;
    options.autoMeshWeld = c.weld;
    Tag* geometryTag = nullptr;
    ASSERT_TRUE(WriteModelTags(options, *mesh, "cells", &geometryTag));
    ASSERT_TRUE(geometryTag);
    std::vector<Cell> cells;
    std::vector<uint32_t> flags;
    uint32_t geometryId = 0;
    ReadModel(FindNamed(kMode, "cells"), &cells, &flags, &geometryId);
    const int16_t xs[3] = {-2, -1, 0};
    std::vector<Cell> expected;
    // The argument expected.size() is evaluated before push_back, so it is the index of the new
    // cell: the third push reads cellFlags[2].
    for (int16_t y = 0; y < 2; ++y)
      for (int16_t x : xs) expected.push_back(Cell{x, y, c.cellFlags[expected.size()]});
    EXPECT_EQ(cells, expected) << c.passability;
    // With welding on, the vertices at heights 0 and 0.001 are flagged and the one at 0.002 is
    // not; with it off none are.
    EXPECT_EQ(flags, c.vertexFlags) << c.weld;
  }
}

TEST_F(ModelImport, RefusedMeshesCreateNoTags) {
  const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
  // Each case must be refused with exactly one level-2 log line and no tag in any of the four
  // groups.
  struct Case {
    const char* what;
    std::vector<float> xyz;
    int badCorner;  // -1 none
    const char* line;
  } cases[] = {
      {"empty", {}, -1, "2: The model has no triangles.\n"},
      {"far vertex", {0, 0, 0, 64, 0, 0, 0, 0, 1}, -1, "2: A vertex lies more than 64 units from the origin.\n"},
      {"bad index", {0, 0, 0, 1, 0, 0, 0, 0, 1}, 7, "2: A triangle names a vertex that does not exist.\n"},
  };
  for (const Case& c : cases) {
    auto mesh = Mesh(c.xyz, min, max);
    // Corner 1 of the only triangle is set to 7 while the mesh has just three vertices.
    if (c.badCorner >= 0) mesh->triangles[0].corners[1].vertexIndex = c.badCorner;
    ImportLog log;
    EXPECT_FALSE(WriteModelTags(ModelImportOptions{}, *mesh, "refused")) << c.what;
    EXPECT_EQ(log.lines, std::vector<std::string>{c.line}) << c.what;
    // A refused mesh leaves nothing behind under its name in any group.
    for (uint32_t group : {kGeom, kColl, kCore, kMode}) EXPECT_FALSE(FindNamed(group, "refused")) << c.what;
  }
  // Just inside the range is accepted.
  auto mesh = Mesh({0, 0, 0, 63.99f, 0, 0, 0, 0, 1}, min, max);
  EXPECT_TRUE(WriteModelTags(ModelImportOptions{}, *mesh, "inside"));
}

TEST_F(ModelImport, BodyThatCannotBeMadeFailsTheImportAndWritesNoTag) {
  // A texture wider than a collection bitmap can be.
  const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
  auto mesh = Mesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, min, max);
  // Allocating the 40000 x 1 image itself succeeds; it is converting it into a collection bitmap
  // that must fail.
  ASSERT_TRUE(mesh->textures[0]->image.allocate(40000, 1, kFormatRGB, nullptr));
  ImportLog log;
  // OpResult carries both the failure flag and a message; the message is the log line lower-cased
  // without its level prefix or full stop.
  const OpResult written = WriteModelTags(ModelImportOptions{}, *mesh, "wide");
  EXPECT_TRUE(written.failed());
  EXPECT_EQ(log.lines, std::vector<std::string>{"2: The textures could not be converted.\n"});
  EXPECT_EQ(written.message(), "the textures could not be converted");
  for (uint32_t group : {kGeom, kColl, kCore, kMode}) EXPECT_FALSE(FindNamed(group, "wide"));
  // Besides the name lookups, the id TagIdFromName gives for the name must resolve to no tag in
  // any source either.
  EXPECT_EQ(FindTagAny(kGeom, TagIdFromName("wide")), nullptr) << "the new tags are forgotten";
}

TEST_F(ModelImport, BodyWithoutWriteStreamFailsTheImportNamingTheFileAndLeavesNoTag) {
  // The reference's group folder is taken by a plain file: nothing can be
  // saved into it.
  const std::string groupFolder = GroupFolderIn((root / "local").string() + "/", kCore);
  // The real folder is removed and a plain file of the same path put in its place, so creating any
  // file inside it fails with ENOTDIR.
  fs::remove_all(groupFolder);
  std::ofstream(groupFolder) << "in the way";
  ImportLog log;
  EXPECT_FALSE(Import3DMFModel(ModelImportOptions{}, file("crate.3dmf", kCrate), "crate"));
  // The collection is written before the reference, so the failure lands on the reference and the
  // message names its would-be path and the system error.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'crate' ...\n",
                                                  "2: The collection reference could not be written.\n",
                                                  "2: 3DMF -> Model conversion failed: '" + groupFolder +
                                                      "/crate': " + std::strerror(ENOTDIR) + ".\n",
                                                  "0: Import Failed.\n\n"}));
  for (uint32_t group : {kGeom, kColl, kCore, kMode}) EXPECT_FALSE(FindNamed(group, "crate"));
  fs::remove(groupFolder);
  // The collection that was written before the reference failed must have been removed from its
  // folder as well.
  EXPECT_EQ(FilesIn(GroupFolderIn((root / "local").string() + "/", kColl)), std::vector<std::string>{})
      << "the collection written before is not left behind";
}

// A mesh whose body of one tag is far larger than the other three: many
// random texture pixels, many triangles, or a wide box of map cells.
std::unique_ptr<TexturedMesh> MeshLargeIn(uint32_t group) {
  // The wide box spans 120 units in x and z, against 1 unit for the narrow one, so only a kMode
  // request gets a large cell area.
  const float narrow[2][3] = {{0, 0, 0}, {1, 1, 1}}, wide[2][3] = {{-60, 0, -60}, {60, 1, 60}};
  const bool cells = group == kMode;
  std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  // 3000 extra triangles add 27000 floats in [0, 1); for example t = 1, k = 2 gives (7 + 26) % 97
  // = 33, or 33 / 97.
  if (group == kGeom)
    for (int t = 0; t < 3000; ++t)
      for (int k = 0; k < 9; ++k) xyz.push_back(static_cast<float>((t * 7 + k * 13) % 97) / 97.0f);
  auto mesh = Mesh(xyz, cells ? wide[0] : narrow[0], cells ? wide[1] : narrow[1]);
  if (group == kColl) {
    std::vector<uint8_t> rgb(128 * 128 * 3);
    uint32_t x = 12345;
    // Each byte is the top 8 bits of the next state of a linear congruential sequence seeded with
    // 12345, so the texture is the same on every run.
    for (uint8_t& b : rgb) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    // 128 x 128 pixels of three bytes each fill the 49152 bytes of rgb.
    EXPECT_TRUE(mesh->textures[0]->image.allocate(128, 128, kFormatRGB, rgb.data()));
  }
  return mesh;
}

// A re-import over an earlier import of the same name that fails part-way
// (a file-size limit lets all but the largest body through) leaves the four
// earlier tags byte-identical, writes none of the new ones, leaves no
// temporary file, and says which file and why. The import runs in a child
// process, which alone has the limit.
TEST_F(ModelImport, FailedReimportLeavesTheEarlierTagsByteIdentical) {
  // The first, unlimited import of "crate" provides the four earlier tags whose files must survive
  // every failed re-import.
  ASSERT_TRUE(Import3DMFModel(ModelImportOptions{}, file("crate.3dmf", kCrate), "crate"));
  const std::string local = (root / "local").string() + "/";
  std::vector<std::string> earlierFiles;
  std::vector<std::string> earlierBytes;
  for (uint32_t group : {kGeom, kColl, kCore, kMode}) {
    earlierFiles.push_back(GroupFolderIn(local, group) + "/crate");
    earlierBytes.push_back(ReadAll(earlierFiles.back()));
    // Each earlier file must hold more than 64 bytes, so the later byte comparisons are against
    // real bodies.
    ASSERT_GT(earlierBytes.back().size(), 64u);
  }
  struct Case {
    uint32_t group;             // whose body does not fit
    const char* notWritten;     // its log line
  } const cases[] = {
      {kColl, "2: The collection could not be written.\n"},
      {kGeom, "2: The geometry could not be written.\n"},
      {kMode, "2: The model could not be written.\n"},
  };
  for (const Case& c : cases) {
    // Every failure inside this iteration is reported together with the case's log line.
    SCOPED_TRACE(c.notWritten);
    // The same mesh imported under another name gives the file sizes.
    std::unique_ptr<TexturedMesh> probe = MeshLargeIn(c.group);
    // The probe import writes the same mesh under "probe", whose file sizes stand in for those the
    // "crate" re-import will try to write.
    ASSERT_TRUE(WriteModelTags(ModelImportOptions{}, *probe, "probe"));
    uintmax_t largest = 0, others = 0;
    for (uint32_t group : {kGeom, kColl, kCore, kMode}) {
      const uintmax_t size = fs::file_size(GroupFolderIn(local, group) + "/probe");
      (group == c.group ? largest : others) = std::max(group == c.group ? largest : others, size);
    }
    ASSERT_GT(largest, others * 2) << "one body far larger than the rest";
    // The limit lies halfway: largest 10000 and others 2000 give 6000, which every other body fits
    // under and the largest exceeds; largest > 2 x others keeps that margin.
    const rlim_t limit = static_cast<rlim_t>((largest + others) / 2);

    const std::string report = (root / "report.txt").string();
    std::unique_ptr<TexturedMesh> mesh = MeshLargeIn(c.group);
    // The lambda runs in a child process and its return value becomes code; only the child's
    // file-size limit is lowered.
    const int code = RunInChildWithin(120, [&] {
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the child,
      // so the import can report the error.
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit before;
      getrlimit(RLIMIT_FSIZE, &before);
      // Only the soft limit is lowered; keeping the hard limit lets the old limit be set again
      // below.
      struct rlimit small = {limit, before.rlim_max};
      if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
      ImportLog log;
      const OpResult imported = WriteModelTags(ModelImportOptions{}, *mesh, "crate");
      // The old limit is restored before the report is written, so the report itself is not cut
      // short.
      setrlimit(RLIMIT_FSIZE, &before);
      std::ofstream out(report, std::ios::trunc);
      out << (imported ? "imported" : "failed") << "\n" << imported.message() << "\n";
      for (const std::string& line : log.lines) out << line;
      // Codes 2 and 3 keep a failed setrlimit and an unwritten report apart from an import result.
      return out.good() ? 0 : 3;
    });
    ASSERT_EQ(code, 0);
    const std::string failing = GroupFolderIn(local, c.group) + "/crate";
    // The report must read "failed", then the failing file and the EFBIG text, then exactly one
    // log line naming the tag that could not be written.
    EXPECT_EQ(ReadAll(report), "failed\n'" + failing + "': " + std::strerror(EFBIG) + "\n" + c.notWritten);
    for (size_t i = 0; i < earlierFiles.size(); ++i) EXPECT_EQ(ReadAll(earlierFiles[i]), earlierBytes[i]) << earlierFiles[i];
    for (uint32_t group : {kGeom, kColl, kCore, kMode})
      EXPECT_EQ(FilesIn(GroupFolderIn(local, group)), (std::vector<std::string>{"crate", "probe"}));
    // The probe tags are deleted so the next case's probe starts from the same four earlier files.
    for (uint32_t group : {kGeom, kColl, kCore, kMode}) DeleteTag(FindNamed(group, "probe"));
  }
}

TEST_F(ModelImport, TagThatCannotBeReplacedUndoesTheOthers) {
  // An earlier model tag of that name that is held open cannot be replaced.
  TagHeader header;
  // A model tag named "crate" is created and given a body before the import runs.
  Tag* held = CreateTag(kMode, kNoTagId, "crate", &header, true);
  ASSERT_TRUE(held);
  FILE* out = nullptr;
  OpenTagForWriting(&out, held, &header, nullptr);
  ASSERT_TRUE(out);
  std::fputs("body", out);
  ASSERT_TRUE(CommitTagWrite(held, &header, true));
  int holder = 0;
  // The reference taken under "edit" keeps the tag held open until it is released at the end of
  // the test.
  AddTagReference(held, MakeFourCC("edit"), &holder);

  ImportLog log;
  // The import writes the other three tags first; replacing the held model tag fails and the
  // import must undo them.
  EXPECT_FALSE(Import3DMFModel(ModelImportOptions{}, file("crate.3dmf", kCrate), "crate"));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "0: Beginning import of 'crate' ...\n",
                "2: 3DMF -> Model conversion failed. If the target model is already open in Varn or another app, "
                "please close it first.\n",
                "0: Import Failed.\n\n"}));
  for (uint32_t group : {kGeom, kColl, kCore}) EXPECT_FALSE(FindNamed(group, "crate"));
  // The held tag is still the one found under the name, so it was neither replaced nor deleted.
  EXPECT_EQ(FindNamed(kMode, "crate"), held);
  // Releases the reference taken above, so the tag is no longer held when the test ends.
  ReleaseTagReference(held, MakeFourCC("edit"), &holder);
}

TEST_F(ModelImport, Unreadable3DMFLogsTheReadersError) {
  ImportLog log;
  // The file does not exist, so the failure comes from the 3DMF reader before any tag is made.
  EXPECT_FALSE(Import3DMFModel(ModelImportOptions{}, (root / "files" / "missing.3dmf").string(), "missing"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'missing' ...\n",
                                                  "0: 3dmf parsing failed: Input file failed to open.\n",
                                                  "0: Import Failed.\n\n"}));
}

// ---- LightWave ----

Bytes PivotLayer(uint16_t number, float pivotX) {
  Bytes b;
  // The layer chunk holds the layer number, flags 0, the pivot (pivotX, 2, 3) and the name; the
  // conversion test expects pivot x negated and y = 2.
  b.u16(number).u16(0).f32(pivotX).f32(2).f32(3).str("layer");
  return Chunk("LAYR", b);
}

// A surface whose colour layer is an image map of clip 1 with the projection.
Bytes ImageSurface(const char* name, uint16_t projection) {
  Bytes imap, blok;
  imap.str("\x80");
  // The image map applies to the colour channel and is enabled.
  imap.append(Sub("CHAN", Bytes().id("COLR"))).append(Sub("ENAB", Bytes().u16(1)));
  // The block names the projection, clip 1 as its image and the UV map "uv" that TwoSurfaceObject
  // defines.
  blok.append(Sub("IMAP", imap))
      .append(Sub("PROJ", Bytes().u16(projection)))
      .append(Sub("IMAG", Bytes().u16(1)))
      .append(Sub("VMAP", Bytes().str("uv")));
  Bytes s;
  // The surface name is followed by an empty source name, each padded by str to an even length.
  s.str(name).str("");
  // A base grey of 0.5 in each channel with envelope 0 precedes the texture block.
  s.append(Sub("COLR", Bytes().f32(0.5f).f32(0.5f).f32(0.5f).u16(0))).append(Sub("BLOK", blok));
  return Chunk("SURF", s);
}

// Two triangles on two surfaces that share clip 1; point 2 has a per-polygon
// UV in polygon 1. A second layer holds a quadrilateral.
Bytes TwoSurfaceObject(const char* clipName, bool quadInFirstLayer) {
  Bytes vmap;
  vmap.id("TXUV").u16(2).str("uv");
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0.25f}};
  // Point i gets UV uv[i], in point order 0 to 3.
  for (uint32_t i = 0; i < 4; ++i) vmap.u16(i).f32(uv[i][0]).f32(uv[i][1]);
  Bytes vmad;
  vmad.id("TXUV").u16(2).str("uv");
  // One per-polygon UV: point 2 in polygon 1 gets (0.75, 0.5), overriding the point's own (1, 1).
  vmad.u16(2).u16(1).f32(0.75f).f32(0.5f);
  // With quadInFirstLayer the second polygon of the first layer has four points, which the
  // conversion must refuse.
  Bytes first = quadInFirstLayer ? Faces({{0, 1, 2}, {0, 1, 2, 3}}) : Faces({{0, 1, 2}, {0, 2, 3}});
  // The PTAG pairs put polygon 0 on surface 0 ("Front") and polygon 1 on surface 1 ("Back"); the
  // second layer, with its quad, follows both maps.
  return Form("LWO2", {Tags({"Front", "Back"}), PivotLayer(0, 0.5f), Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.5f}),
                       first, SurfTags({{0, 0}, {1, 1}}), Chunk("VMAP", vmap), Chunk("VMAD", vmad),
                       PivotLayer(1, 0), Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}), Faces({{0, 1, 2, 3}}),
                       Clip(1, clipName), ImageSurface("Front", 5), ImageSurface("Back", 5)});
}

// A 4 x 2 PNG written by ImageMagick; false when the tool is missing.
bool MakeSkinPng(const fs::path& path) {
  // A 4 x 2 green canvas with pixel (0, 0) drawn red, written as 24-bit PNG; stderr is discarded
  // so a missing tool shows only as a failure.
  const std::string command = "convert -size 4x2 xc:'#00ff00' -fill '#ff0000' -draw 'point 0,0' PNG24:'" +
                              path.string() + "' 2>/dev/null";
  // Both a zero exit status and an existing file are needed.
  return std::system(command.c_str()) == 0 && fs::exists(path);
}

TEST_F(ModelImport, LightWaveTrianglesConvertMirroredWithOneTexturePerSurface) {
  if (!MakeSkinPng(root / "files" / "skin.png")) GTEST_SKIP() << "ImageMagick is not installed";
  // Each call to TwoSurfaceObject makes its own temporary, and both live until the end of the full
  // call, so the data pointer stays valid while ReadLwoBytes runs.
  auto model = ReadLwoBytes(TwoSurfaceObject("Q:images/skin.png", false).b.data(),
                            TwoSurfaceObject("Q:images/skin.png", false).size());
  ASSERT_TRUE(model);
  // The clip path is reduced to "skin.png", which the conversion finds in the files folder while
  // that is the current folder; PopFolder restores it.
  ASSERT_EQ(PushAndChangeFolder((root / "files").string()), 0);
  auto mesh = ConvertLwoToMesh(*model);
  PopFolder();
  ASSERT_TRUE(mesh);
  // Four vertices means only the first layer's points are converted; the second layer's four are
  // not added.
  ASSERT_EQ(mesh->vertices.length, 4u);
  EXPECT_FLOAT_EQ(mesh->vertices[1].position[0], -1.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[3].position[2], 0.5f);
  EXPECT_FLOAT_EQ(mesh->boundsMin[0], -1.0f);
  EXPECT_FLOAT_EQ(mesh->boundsMax[0], 0.0f);
  EXPECT_FLOAT_EQ(mesh->boundsMax[2], 0.5f);
  // The first layer's pivot x of 0.5 is negated like every x coordinate.
  EXPECT_FLOAT_EQ(mesh->pivot[0], -0.5f);
  EXPECT_FLOAT_EQ(mesh->pivot[1], 2.0f);
  // Two textures, one per surface, although both surfaces name clip 1.
  ASSERT_EQ(mesh->textures.size(), 2u);
  for (const auto& t : mesh->textures) {
    EXPECT_EQ(t->imageName, "skin.png");
    EXPECT_EQ(t->name, "");
    EXPECT_EQ(t->image.width, 4u);
    EXPECT_EQ(t->image.height, 2u);
  }
  ASSERT_EQ(mesh->triangles.length, 2u);
  const MeshTriangle& t1 = mesh->triangles[1];
  // Each triangle's texture index follows its polygon's surface: polygon 0 to "Front", polygon 1
  // to "Back".
  EXPECT_EQ(mesh->triangles[0].textureIndex, 0);
  EXPECT_EQ(t1.textureIndex, 1);
  EXPECT_EQ(t1.owner, mesh.get());
  EXPECT_EQ(t1.rgba[3], 255);
  // Triangle 1 is polygon {0, 2, 3}, so its corner 1 is point 2, the point with the per-polygon
  // UV.
  EXPECT_EQ(t1.corners[1].vertexIndex, 2);
  EXPECT_FLOAT_EQ(t1.corners[1].u, 0.75f);  // the polygon's own map
  EXPECT_FLOAT_EQ(t1.corners[1].v, 0.5f);
  EXPECT_FLOAT_EQ(t1.corners[2].u, 0.0f);  // the point's map: (0, 1 - 0.25)
  EXPECT_FLOAT_EQ(t1.corners[2].v, 0.75f);
  // Point 1's UV (1, 0) becomes u = 1, v = 1 - 0 = 1.
  EXPECT_FLOAT_EQ(mesh->triangles[0].corners[1].u, 1.0f);
  EXPECT_FLOAT_EQ(mesh->triangles[0].corners[1].v, 1.0f);
  // The normal of a triangle in z = 0 points along z; x is negated.
  EXPECT_FLOAT_EQ(std::fabs(mesh->triangles[0].normal[2]), 1.0f);
}

TEST_F(ModelImport, LightWaveImportWritesOneUnnamedSequencePerSurface) {
  if (!MakeSkinPng(root / "files" / "skin.png")) GTEST_SKIP() << "ImageMagick is not installed";
  // The clip names a folder that does not exist; only its last component, found in the folder
  // given to the import, is used.
  const std::string path = file("pair.lwo", TwoSurfaceObject("C:/textures/skin.png", false));
  const size_t depth = WorkingFolderDepth();
  const fs::path before = fs::current_path();
  ImportLog log;
  Tag* geometryTag = nullptr;
  ASSERT_TRUE(ImportLWOModel(ModelImportOptions{}, path, (root / "files").string() + "/", "pair", &geometryTag));
  ASSERT_TRUE(geometryTag);
  EXPECT_EQ(fs::current_path(), before);
  // The current folder must be the same afterwards, and the working-folder stack may grow by at
  // most one entry.
  EXPECT_LE(WorkingFolderDepth(), depth + 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'pair' ...\n", "0: Import Successful.\n\n"}));

  TagHeader h;
  FILE* in = nullptr;
  OpenTag(&in, FindNamed(kColl, "pair"), &h);
  ASSERT_TRUE(in);
  Collection collection;
  ASSERT_TRUE(collection.read(in, &h, true));
  CloseTag(FindNamed(kColl, "pair"));
  ASSERT_EQ(collection.bitmapCount(), 2u);
  ASSERT_EQ(collection.sequenceCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    // Bitmaps take the image's file name and sequences stay unnamed, unlike the 3DMF import's
    // "Pixmap" names.
    EXPECT_STREQ(collection.bitmap(i)->name, "skin.png");
    EXPECT_STREQ(collection.sequence(i)->name, "");
    std::vector<uint8_t> pairs;
    ASSERT_TRUE(collection.bitmap(i)->decodePixels(&pairs));
    // A 4 x 2 image gives 8 pixels of two bytes each.
    ASSERT_EQ(pairs.size(), 16u);
    // pairs[1] and pairs[3] are the colour indices of pixels 0 (drawn red) and 1 (green).
    const RgbColor first = collection.colorTable().entries[pairs[1]];
    const RgbColor second = collection.colorTable().entries[pairs[3]];
    EXPECT_EQ(pairs[0], 255);
    EXPECT_EQ(first.red, 255);
    EXPECT_EQ(second.green, 255);
  }

  in = nullptr;
  OpenTag(&in, geometryTag, &h);
  ASSERT_TRUE(in);
  Geometry g;
  ASSERT_TRUE(g.read(in, h));
  CloseTag(geometryTag);
  ASSERT_EQ(g.triangles.length, 2u);
  EXPECT_EQ(g.triangles[1].material, 1);
  // 0.75 x 65535 = 49151.25 and 0.5 x 65535 = 32767.5 are both cut to the integer below.
  EXPECT_EQ(g.triangles[1].corners[1].u, 49151);  // 0.75 x 65535
  EXPECT_EQ(g.triangles[1].corners[1].v, 32767);
  // The mesh's x of -1 times the -512 scale gives 512.
  EXPECT_EQ(g.vertices[1].x, 512);  // -512 x (-1)
}

TEST_F(ModelImport, LightWaveGreyTextureKeepsItsGreys) {
  const fs::path png = root / "files" / "grey.png";
  const std::string command =
      "convert -size 2x1 xc:'gray(40)' -fill 'gray(200)' -draw 'point 1,0' -type Grayscale PNG8:'" + png.string() +
      "' 2>/dev/null";
  if (std::system(command.c_str()) != 0 || !fs::exists(png)) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string path = file("grey.lwo", TwoSurfaceObject("grey.png", false));
  ASSERT_TRUE(ImportLWOModel(ModelImportOptions{}, path, (root / "files").string() + "/", "grey"));
  TagHeader h;
  FILE* in = nullptr;
  OpenTag(&in, FindNamed(kColl, "grey"), &h);
  ASSERT_TRUE(in);
  Collection collection;
  ASSERT_TRUE(collection.read(in, &h, true));
  CloseTag(FindNamed(kColl, "grey"));
  std::vector<uint8_t> pairs;
  ASSERT_TRUE(collection.bitmap(0)->decodePixels(&pairs));
  ASSERT_EQ(pairs.size(), 4u);
  const RgbColor dark = collection.colorTable().entries[pairs[1]];
  const RgbColor light = collection.colorTable().entries[pairs[3]];
  // The greys may come back within 2 of their values, with red and blue equal to grey 40 as well.
  EXPECT_NEAR(dark.red, 40, 2);
  EXPECT_NEAR(dark.blue, 40, 2);
  EXPECT_NEAR(light.green, 200, 2);
  // The second pixel's alpha byte stays fully opaque.
  EXPECT_EQ(pairs[2], 255);
}

TEST_F(ModelImport, LightWaveTextureThatDoesNotLoadIsLoggedAndImportGoesOn) {
  const std::string path = file("bare.lwo", TwoSurfaceObject("nowhere/absent.png", false));
  ImportLog log;
  Tag* geometryTag = nullptr;
  ASSERT_TRUE(ImportLWOModel(ModelImportOptions{}, path, (root / "files").string() + "/", "bare", &geometryTag));
  ASSERT_TRUE(geometryTag);
  // The missing image is logged once per surface, with the empty texture name, and the import
  // still succeeds.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'bare' ...\n",
                                                  "2: Texture '' could not be loaded.\n",
                                                  "2: Texture '' could not be loaded.\n",
                                                  "0: Import Successful.\n\n"}));
  TagHeader h;
  FILE* in = nullptr;
  OpenTag(&in, FindNamed(kColl, "bare"), &h);
  ASSERT_TRUE(in);
  Collection collection;
  ASSERT_TRUE(collection.read(in, &h, true));
  CloseTag(FindNamed(kColl, "bare"));
  // Each sequence still shows its own (single-pixel) bitmap.
  ASSERT_EQ(collection.bitmapCount(), 2u);
  // A surface whose image did not load still gets its own one-pixel bitmap, and its sequence
  // points at it.
  EXPECT_EQ(collection.sequence(1)->cellBitmap(0, 0), collection.bitmap(1));
  EXPECT_EQ(collection.bitmap(1)->width, 1);
}

TEST_F(ModelImport, LightWaveQuadFailsOnlyInTheFirstLayer) {
  ImportLog log;
  // A quad in the first layer fails with no message between the start and end lines and leaves no
  // tags.
  EXPECT_FALSE(ImportLWOModel(ModelImportOptions{}, file("quad.lwo", TwoSurfaceObject("x.png", true)), "", "quad"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'quad' ...\n", "0: Import Failed.\n\n"}));
  for (uint32_t group : {kGeom, kColl, kCore, kMode}) EXPECT_FALSE(FindNamed(group, "quad"));
  // The quadrilateral of the second layer does not matter.
  EXPECT_TRUE(ImportLWOModel(ModelImportOptions{}, file("ok.lwo", TwoSurfaceObject("x.png", false)), "", "ok"));
  // An unreadable file fails the same way.
  log.lines.clear();
  // "FORM junk" is too short to be an IFF object and fails with the same two lines as the quad.
  EXPECT_FALSE(ImportLWOModel(ModelImportOptions{}, file("junk.lwo", "FORM junk"), "", "junk"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0: Beginning import of 'junk' ...\n", "0: Import Failed.\n\n"}));
}

TEST_F(ModelImport, IndependentObjectsOfQuadrilateralsAreRefused) {
  // Objects from the Open Asset Import Library's test set: boxes of quads.
  for (const char* name : {"LWO2/boxuv.lwo", "LWOB/MappingModes/bluewithcylindrictexz.lwo"}) {
    // The models are looked up at a fixed install path; a missing first file skips the whole test,
    // second one included.
    const fs::path path = fs::path("/usr/share/assimp/models/LWO") / name;
    if (!fs::exists(path)) GTEST_SKIP() << "assimp test models are not installed";
    auto model = ReadLwoFile(path.string());
    ASSERT_TRUE(model) << name;
    // Both files read without error, and both are refused at conversion because their polygons are
    // quadrilaterals.
    EXPECT_FALSE(ConvertLwoToMesh(*model)) << name;
  }
}

}  // namespace
