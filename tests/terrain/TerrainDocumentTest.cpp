// A terrain document opened and saved without any window: the mesh with its
// colour map, media and detail map from tag files in a local folder, the
// warnings opening returns, and the result and questions of a save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MeshFixture.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagReader.h"
#include "terrain/ColorMapSource.h"
#include "terrain/DetailMap.h"
#include "terrain/TerrainDocument.h"

namespace {

// The mesh is looked up by this group and id pair in open(), so writeMesh must write it under
// exactly these values.
constexpr uint32_t kMesh = MakeFourCC("mesh"), kMeshId = MakeFourCC("tmsh");

// Each test gets its own folder under the system temp directory, named after the process id and
// the test, e.g. varn-terraindoc-4242-AMeshOpensWithItsColourMapMediaAndDetailMap, so tests and
// concurrent runs never share tag files.
class TerrainDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() / ("varn-terraindoc-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run with the same pid and test name before the folder
    // is made again.
    fs::remove_all(root_);
    // The trailing slash matters: write() and dmapPath() append folder names directly to local_.
    local_ = (root_ / "local").string() + "/";
    fs::create_directories(local_);
    SetLocalFolder(local_);
  }
  void TearDown() override {
    // Unloads the codex state that open() built, then deletes the whole temporary tree.
    UnloadCodex();
    std::filesystem::remove_all(root_);
  }
  // An ASSERT failure here returns only from this helper, so the calling test carries on and the
  // failure is still reported.
  void write(const std::string& folder, const std::string& name, uint32_t group, uint32_t id, const Bytes& body,
             uint16_t version) {
    fixture::TagFields f;
    f.name = name, f.group = group, f.tagId = id, f.version = version;
    std::filesystem::create_directories(local_ + folder);
    ASSERT_TRUE(fixture::WriteFile(local_ + folder + "/" + name, fixture::CurrentTagFile(f, body)));
  }
  // The 2 x 2 chunk mesh, its colour map and its media (or a cut record).
  void writeMesh(bool wholeMedia) {
    // The default MeshSpec is a flat 2 x 2 chunk mesh (64 x 64 vertices) naming colour map 'cmap'
    // and media 'wate'.
    write("meshes", "Test Mesh", kMesh, kMeshId, meshfixture::MeshBody(meshfixture::MeshSpec()), 11);
    meshfixture::ColorMapSpec colors;
    colors.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), 0, 0}; };
    colors.texel = [](int, int, int) -> uint8_t { return 0; };
    write("collections", "Test Colors", MakeFourCC(".256"), meshfixture::kColorMapId, meshfixture::ColorMapBody(colors),
          4);
    const int16_t amplitude[3] = {1024, 512, 256}, frequency[3] = {100, 200, 300};
    Bytes media = meshfixture::MediaBody(amplitude, frequency);
    // A 100-byte body is shorter than the 256-byte record MediaBody builds, which opening reports
    // as a warning.
    if (!wholeMedia) media.resize(100);
    write("media types", "Water", MakeFourCC("medi"), meshfixture::kMediaId, media, 1);
  }
  TerrainOpenResult open(TerrainDocument* document) {
    // Indexing happens here rather than in SetUp, so every tag written before the call is found,
    // and a test that rewrites a tag and opens again sees the new body.
    PollLocalFolder(1);
    TagHeader header{};
    TagReader reader(FindTag(kMesh, kMeshId), &header);
    EXPECT_TRUE(reader.isOpen());
    // If the mesh tag is missing the test is marked failed and an empty result is returned, so
    // document->open is never called with a closed stream.
    return reader.isOpen() ? document->open(reader.stream(), header) : TerrainOpenResult{};
  }
  std::string dmapPath() const { return local_ + "detail maps/Test Colors"; }

  std::filesystem::path root_;
  std::string local_;
};

TEST_F(TerrainDocumentTest, AMeshOpensWithItsColourMapMediaAndDetailMap) {
  writeMesh(true);
  // The detail map shares the colour map's name and 'cmap' id, and 64 x 64 matches the mesh's
  // vertices, so it is taken as the mesh's map.
  write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, meshfixture::DetailMapBody(64, 64),
        2);
  TerrainDocument document;
  const TerrainOpenResult opened = open(&document);
  EXPECT_TRUE(opened.opened);
  EXPECT_TRUE(opened.error.empty());
  EXPECT_TRUE(opened.warnings.empty());
  EXPECT_TRUE(opened.conflict.empty());
  EXPECT_TRUE(opened.detailMap);
  EXPECT_EQ(document.model().hasDetailMap(), 1);
  EXPECT_EQ(document.model().chunks().size(), 4u);
  EXPECT_EQ(document.colorMapName(), "Test Colors");
  EXPECT_EQ(document.colorMapId(), meshfixture::kColorMapId);
  // The media amplitude written as 1024 reads back as 2.0.
  EXPECT_FLOAT_EQ(document.waves().amplitude[0], 2.0f);
  EXPECT_FLOAT_EQ(document.waves().frequency[1], 300 * 9.58738e-5f);
  const std::unique_ptr<ColorMapSource> colorMap = document.takeColorMap();
  ASSERT_NE(colorMap, nullptr);
  // Eight bitmaps: a colour plane and a shade plane for each of the 4 chunks.
  EXPECT_EQ(colorMap->bitmapCount(), 8u);
}

TEST_F(TerrainDocumentTest, DamagedMediaAndDetailMapsComeBackAsWarningsAndADetailMapOfAnotherSizeAsAConflict) {
  writeMesh(false);
  write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, meshfixture::DetailMapBody(64, 64),
        3);
  TerrainDocument damaged;
  const TerrainOpenResult opened = open(&damaged);
  EXPECT_TRUE(opened.opened);
  ASSERT_EQ(opened.warnings.size(), 2u);
  EXPECT_EQ(opened.warnings[0].rfind("WARNING: the media tag 'Water' (wate) holds 100 bytes", 0), 0u)
      << opened.warnings[0];
  EXPECT_EQ(
      opened.warnings[1].rfind("WARNING: the detail map 'Test Colors' (cmap) could not be read: its version 3", 0), 0u)
      << opened.warnings[1];
  EXPECT_FALSE(opened.detailMap);
  EXPECT_EQ(damaged.unreadableDetailMap(), "Test Colors");
  // The cut media is not used; amplitude[2] comes from the default waves, not the 256 written.
  EXPECT_FLOAT_EQ(damaged.waves().amplitude[2], 0.2f);  // the default waves

  // Readable version 2 but 32 vertices wide against the mesh's 64, so it is reported as a conflict
  // and not taken.
  write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, meshfixture::DetailMapBody(32, 64),
        2);
  TerrainDocument other;
  const TerrainOpenResult conflicting = open(&other);
  EXPECT_TRUE(conflicting.opened);
  EXPECT_FALSE(conflicting.detailMap);
  EXPECT_EQ(conflicting.conflict.rfind("WARNING: A the dmap tag Test Colors (cmap) matches this color map", 0), 0u)
      << conflicting.conflict;
}

TEST_F(TerrainDocumentTest, ASaveAsksBeforeReplacingAnUnreadableMapAndReturnsItsResult) {
  writeMesh(true);
  write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, meshfixture::DetailMapBody(64, 64),
        3);
  TerrainDocument document;
  ASSERT_TRUE(open(&document).opened);
  // Kept to show that a declined save leaves the unreadable file byte for byte as it was.
  const fixture::Bytes unreadable = fixture::ReadFile(dmapPath());
  // Saving without a detail map being edited fails.
  EXPECT_TRUE(document.saveDetailMap(TerrainSaveQuestions{}).failed());
  // The unreadable map was not loaded, so a blank map is made and one vertex is changed to give
  // the save something to write.
  document.model().newBlankDetailMap();
  document.model().vertexLayer()->at(3, 4) = 5;
  document.model().commitLayers();

  std::vector<std::string> asked;
  TerrainSaveQuestions ask;
  // Toggled between saves: first the overwrite question is declined, then accepted.
  bool agree = false;
  ask.overwriteUnreadable = [&](const char* text) {
    asked.push_back(text);
    return agree;
  };
  // Always agrees, so only the unreadable-map question decides the outcome.
  ask.replaceChanged = [](Tag*, const EntryStamp&) { return true; };
  const OpResult declined = document.saveDetailMap(ask);
  EXPECT_TRUE(declined.cancelled());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("'Test Colors' could not be read"), std::string::npos);
  EXPECT_EQ(fixture::ReadFile(dmapPath()), unreadable);

  agree = true;
  EXPECT_TRUE(document.saveDetailMap(ask).done());
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(document.unreadableDetailMap().empty());
  DetailMap saved;
  TagHeader header{};
  // The saved tag is found through the index, not by reading dmapPath directly.
  TagReader reader(FindTag(kDetailMapGroup, meshfixture::kColorMapId), &header);
  ASSERT_TRUE(reader.isOpen());
  ASSERT_TRUE(saved.read(reader.stream(), header));
  EXPECT_EQ(saved.width, 64u);
  EXPECT_EQ(saved.vertex(3, 4), 5);
  // Saved again, the map is no longer unreadable: nothing is asked.
  EXPECT_TRUE(document.saveDetailMap(ask).done());
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
