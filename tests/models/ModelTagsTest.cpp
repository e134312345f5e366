// Geometry and model bodies written into real tags through the Codex and
// read back from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "models/Geometry.h"
#include "models/ModelBody.h"

namespace {

// Each test gets a fresh local folder under the test temp directory, set as the Codex's local
// source before any tag is created and torn down after.
class ModelTags : public ::testing::Test {
 protected:
  // Anything left from an earlier run is removed before the folder is made again.
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) / "model_tags_local";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The folder is passed with a trailing slash.
    SetLocalFolder(folder.string() + "/");
  }
  void TearDown() override {
    // The local sources and watcher are dropped before the folder is deleted beneath them.
    DropLocalSources();
    ClearLocalWatcher();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(ModelTags, GeometryTagRoundTripsThroughTheCodex) {
  TagHeader header;
  Tag* tag = CreateTag(MakeFourCC("geom"), kNoTagId, "crate", &header, true);
  ASSERT_TRUE(tag);
  Geometry g;
  const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1}, pivot[3] = {0, 0, 0};
  g.setHeader(0, 0x12345678, min, max, pivot);
  ASSERT_TRUE(g.setMaterialCount(1));
  g.setMaterial(0, "Pixmap0", 0);
  ASSERT_TRUE(g.setVertexCount(3));
  g.setVertex(0, 0, 0, 0);
  g.setVertex(1, 1, 0, 0);
  g.setVertex(2, 0, 0, 1);
  ASSERT_TRUE(g.setTriangleCount(1));
  // All three corners use their own vertex index and UV (0.5, 0.5).
  for (int k = 0; k < 3; ++k) g.setCorner(0, k, static_cast<uint16_t>(k), 0.5f, 0.5f);
  g.finishTriangle(0, 0, 0, 1);

  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &header, nullptr);
  ASSERT_TRUE(out);
  const bool written = g.write(out, header);
  // The version is set after the body is written and before the commit, which stores it in the
  // header.
  header.version = 1;
  ASSERT_TRUE(CommitTagWrite(tag, &header, written));
  ASSERT_TRUE(written);

  FILE* in = nullptr;
  TagHeader readHeader;
  OpenTag(&in, tag, &readHeader);
  ASSERT_TRUE(in);
  EXPECT_EQ(readHeader.version, 1);
  // Expected body size: 128 + 64 + 18 + 64 = 274 bytes for one material, three vertices and one
  // triangle.
  EXPECT_EQ(readHeader.size, 128u + 64 + 18 + 64);
  Geometry r;
  EXPECT_TRUE(r.read(in, readHeader));
  CloseTag(tag);
  EXPECT_EQ(r.header.coreTagId, 0x12345678u);
  ASSERT_EQ(r.triangles.length, 1u);
  // The plane constant computed when the triangle was finished survives the round trip unchanged.
  EXPECT_EQ(r.triangles[0].planeConstant, g.triangles[0].planeConstant);
  // Vertex 1 set at x = 1 is stored as -512, the same mirroring the import tests expect.
  EXPECT_EQ(r.vertices[1].x, -512);
}

TEST_F(ModelTags, ModelBodyGoesIntoATagOfTheGoldenSize) {
  TagHeader header;
  Tag* tag = CreateTag(MakeFourCC("mode"), kNoTagId, "crate", &header, true);
  ASSERT_TRUE(tag);
  ModelBody body;
  body.setGeometry(1, 0);
  ASSERT_TRUE(body.setVertexCount(5));
  for (uint32_t i = 0; i < 5; ++i) body.setVertexFlag(i, 1);
  ASSERT_TRUE(body.setEntryCount(1));
  body.clearEntry(0, 0);
  // Six cells at x 0 to 5 in row y = 0, each with flag 2.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(body.addCell(static_cast<int16_t>(i), 0, 2));
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &header, nullptr);
  ASSERT_TRUE(out);
  const bool written = WriteModelBody(body, out, header);
  header.version = 4;
  ASSERT_TRUE(CommitTagWrite(tag, &header, written));
  TagHeader h;
  GetTagHeader(tag, &h);
  // The header's size must equal the fixed 204 bytes expected for this body.
  EXPECT_EQ(h.size, 204u);
  EXPECT_EQ(h.version, 4);
}

}  // namespace
