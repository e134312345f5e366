// The terrain editing model without any window: strokes, fills, locks, undo
// and redo, and making, taking and writing out detail maps, on the fixture
// mesh of 2 x 2 chunks (64 x 64 vertices).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshFixture.h"
#include "codex/TagHeader.h"
#include "terrain/TerrainEditModel.h"

namespace {

class TerrainEditModelTest : public ::testing::Test {
 protected:
  // Every test starts on the flat 2 x 2 chunk mesh; tests that need terrain types call load()
  // again with their own spec.
  void SetUp() override { load(meshfixture::MeshSpec()); }

  void load(const meshfixture::MeshSpec& spec) {
    const Bytes body = meshfixture::MeshBody(spec);
    auto mesh = std::make_unique<TerrainMesh>();
    ASSERT_TRUE(ParseTerrainMesh(*mesh, body.data(), body.size(), 11));
    model.setMesh(std::move(mesh));
    model.buildChunks();
    // The listener is set after buildChunks, so changes counts only what the test itself does.
    model.setChangeListener([this] { ++changes; });
  }

  // Rows 0..rows-1, columns 0..columns-1 of a layer as digits; triangle
  // layers give both triangles of a cell.
  static std::vector<std::string> Corner(const DetailPatch* layer, int columns, int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
      std::string row;
      // e runs from 0 to elementShift, so a vertex layer gives one digit per column and a triangle
      // layer two; e.g. Corner(triangleLayer, 3, 3) rows are 6 characters.
      for (int c = 0; c < columns; ++c)
        for (int e = 0; e <= layer->elementShift; ++e) row += char('0' + layer->at(c, r, e));
      out.push_back(row);
    }
    return out;
  }

  TerrainEditModel model;
  int changes = 0;
};

TEST_F(TerrainEditModelTest, WithoutADetailMapNothingIsPaintedOrWritten) {
  EXPECT_EQ(model.hasDetailMap(), 0);
  EXPECT_EQ(model.chunks().size(), 4u);
  model.beginStroke();
  model.applyBrushToVertices(3, 3, 2);
  model.endStroke();
  model.fillVertices(3, 3);
  // No layers exist, so nothing above could have been recorded, made into a map or reported to the
  // listener.
  EXPECT_EQ(model.vertexLayer(), nullptr);
  EXPECT_EQ(model.makeDetailMap(), nullptr);
  EXPECT_EQ(model.undo(), 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(TerrainEditModelTest, AStrokeIsOneActionAndTheChunksFollowIt) {
  model.newBlankDetailMap();
  EXPECT_EQ(model.hasDetailMap(), 1);
  TerrainBrush& brush = model.brush();
  brush.shape = BrushShape::Square;
  brush.radius = 1;
  brush.slot = 4;
  // Square, radius 1 at (1, 1) paints columns and rows 0..2 with 4; the second application at x =
  // 3 paints columns 2..4 with 5, overwriting column 2, which gives "445550".
  model.beginStroke();
  brush.x = 1, brush.z = 1;
  model.applyBrushStroke();
  brush.slot = 5;
  brush.x = 3;
  model.applyBrushStroke();
  EXPECT_TRUE(model.stroking());
  // The backup keeps the state before the stroke until it ends.
  EXPECT_EQ(Corner(model.vertexBackup(), 6, 3), (std::vector<std::string>{"000000", "000000", "000000"}));
  model.endStroke();
  const std::vector<std::string> painted = {"445550", "445550", "445550"};
  EXPECT_EQ(Corner(model.vertexLayer(), 6, 3), painted);
  EXPECT_EQ(Corner(model.vertexBackup(), 6, 3), painted);
  // Cell (2, 1) of chunk 0 now lies between slots 4 and 5.
  EXPECT_NE(uint32_t(model.chunks()[0]->cellCodes[1][2][0]), MakeCellCode(0, 0, 0, 0));

  // Both applications between beginStroke and endStroke are undone as one action; the second undo
  // finds nothing left.
  EXPECT_EQ(model.undo(), 1);
  EXPECT_EQ(Corner(model.vertexLayer(), 6, 3), (std::vector<std::string>{"000000", "000000", "000000"}));
  EXPECT_EQ(uint32_t(model.chunks()[0]->cellCodes[1][2][0]), MakeCellCode(0, 0, 0, 0));
  EXPECT_EQ(model.undo(), 0);
  const int before = changes;
  EXPECT_EQ(model.redo(), 1);
  EXPECT_GT(changes, before);
  EXPECT_EQ(Corner(model.vertexLayer(), 6, 3), painted);

  // A stroke in triangle mode writes the triangles whose centres it covers.
  brush.mode = BrushMode::Triangles;
  brush.shape = BrushShape::Square;
  // Radius 0.5 around (1.5, 1.5) covers only the centres of cell (1, 1)'s two triangles, so row 1
  // reads "003300".
  brush.radius = 0.5f;
  brush.slot = 3;
  brush.x = 1.5f, brush.z = 1.5f;
  model.beginStroke();
  model.applyBrushStroke();
  model.endStroke();
  EXPECT_EQ(Corner(model.triangleLayer(), 3, 3), (std::vector<std::string>{"000000", "003300", "000000"}));
  EXPECT_EQ(model.undo(), 1);
  EXPECT_EQ(Corner(model.triangleLayer(), 3, 3), (std::vector<std::string>{"000000", "000000", "000000"}));
}

TEST_F(TerrainEditModelTest, LockedSlotsKeepTheirCellsUnlessTheBrushOverridesLocks) {
  const struct {
    const char* name;
    bool overrideLocks;
    std::vector<std::string> expected;
  } cases[] = {
      {"locks kept", false, {"7770", "7370", "3770", "0000"}},
      {"locks overridden", true, {"7770", "7770", "7770", "0000"}},
  };
  // Square, default radius at (1, 1) covers columns and rows 0..2. The two 3s at (1, 1) and (0, 2)
  // survive only while slot 3 is locked and locks are not overridden.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the layers between cases, so the second case does not start from the first case's
    // paint.
    model.newBlankDetailMap();
    model.vertexLayer()->at(1, 1) = 3;
    model.vertexLayer()->at(0, 2) = 3;
    model.commitLayers();
    model.slot(3).locked = true;
    // Resets every brush field, including the slot and position the previous case's fill left
    // behind.
    model.brush() = TerrainBrush{};
    model.brush().shape = BrushShape::Square;
    model.brush().slot = 7;
    model.brush().overrideLocks = c.overrideLocks;
    model.beginStroke();
    model.applyBrushToVertices(1, 1, 1);
    model.endStroke();
    EXPECT_EQ(Corner(model.vertexLayer(), 4, 4), c.expected);
    // A fill ignores locks: it replaces the connected region it starts in,
    // the locked 3 or the 7s.
    model.brush().slot = 2;
    model.brush().x = 1, model.brush().z = 1;
    model.fillAtBrush();
    EXPECT_EQ(model.vertexLayer()->at(1, 1), 2);
    // With locks kept, the fill starts on the lone locked 3, so (0, 0) keeps its 7. With locks
    // overridden, it starts in the 3 x 3 block of 7s and replaces all of it.
    EXPECT_EQ(model.vertexLayer()->at(0, 0), c.overrideLocks ? 2 : 7);
  }
  // A new blank map clears the locks and the history.
  model.newBlankDetailMap();
  EXPECT_FALSE(model.slot(3).locked);
  EXPECT_EQ(model.undo(), 0);
}

TEST_F(TerrainEditModelTest, AFillIsOneActionThatUndoAndRedoReplay) {
  model.newBlankDetailMap();
  for (int r = 0; r < 64; ++r) model.vertexLayer()->at(2, r) = 1;
  model.commitLayers();
  // Reset so the check below counts exactly the one notification sent by the fill.
  changes = 0;
  model.brush().slot = 6;
  model.fillVertices(1.6f, 30.2f);  // the seed is vertex (2, 30): column 2 only
  EXPECT_EQ(Corner(model.vertexLayer(), 4, 1), (std::vector<std::string>{"0060"}));
  // Unlike a stroke, a fill updates the backup at once, reaching all 64 rows of column 2.
  EXPECT_EQ(model.vertexBackup()->at(2, 63), 6);
  EXPECT_EQ(changes, 1);
  model.fillVertices(2, 30);  // the region holds 6 already: nothing recorded
  EXPECT_EQ(model.undo(), 1);
  EXPECT_EQ(model.vertexLayer()->at(2, 63), 1);
  EXPECT_EQ(model.vertexBackup()->at(2, 63), 1);
  EXPECT_EQ(model.undo(), 0);
  EXPECT_EQ(model.redo(), 1);
  EXPECT_EQ(model.vertexLayer()->at(2, 17), 6);

  // Triangle mode: the whole empty triangle layer from triangle 0 of cell (0, 0).
  model.brush().mode = BrushMode::Triangles;
  model.brush().slot = 3;
  model.brush().x = 0.2f, model.brush().z = 0.7f;
  model.fillAtBrush();
  // The empty layer is one connected region, so the fill reaches triangle 1 of the last cell (63,
  // 63).
  EXPECT_EQ(model.triangleLayer()->at(63, 63, 1), 3);
  EXPECT_EQ(model.undo(), 1);
  EXPECT_EQ(model.triangleLayer()->at(63, 63, 1), 0);
  // Off the mesh nothing is filled.
  model.brush().x = -1;
  model.fillAtBrush();
  EXPECT_EQ(model.triangleLayer()->at(0, 0, 0), 0);
}

TEST_F(TerrainEditModelTest, ADetailMapFromTheTerrainTypesIsWrittenAndTakenBack) {
  meshfixture::MeshSpec spec;
  // The terrain type sits in bits 4 to 7 of the flags, giving type (c + 2r) mod 16.
  spec.flags = [](int c, int r) -> uint16_t { return uint16_t(((c + 2 * r) % 16) << 4); };
  load(spec);
  model.newBlankDetailMap();
  DetailMapEntry types[16] = {};
  for (int k = 0; k < 16; ++k) {
    types[k].tagId = 0x74790000u + uint32_t(k);
    types[k].color[0] = uint8_t(10 * k);
  }
  model.setBrushScale(3, 300);  // limited to 256
  model.paintTerrainTypes(types);
  // Slot = type + 1: vertex (5, 0) has type 5 and gets 6, vertex (1, 3) has type 7 and gets 8.
  EXPECT_EQ(model.vertexLayer()->at(5, 0), 6);
  EXPECT_EQ(model.vertexLayer()->at(1, 3), 8);
  EXPECT_EQ(model.vertexBackup()->at(1, 3), 8);

  const std::unique_ptr<DetailMap> map = model.makeDetailMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->width, 64u);
  EXPECT_EQ(map->height, 64u);
  EXPECT_EQ(map->entries[0].tagId, kNoTagId);
  // Slot 4 holds type 3's entry; slot 0 names no texture.
  EXPECT_EQ(map->entries[4].tagId, 0x74790003u);
  EXPECT_EQ(map->entries[4].color[0], 30);
  // The brush scale of 300 is limited to 256 and stored as scale minus one, so 255.
  EXPECT_EQ(map->entries[3].scale, 255);
  EXPECT_EQ(map->vertex(1, 3), 8);

  TerrainEditModel other;
  const Bytes body = meshfixture::MeshBody(spec);
  auto mesh = std::make_unique<TerrainMesh>();
  ASSERT_TRUE(ParseTerrainMesh(*mesh, body.data(), body.size(), 11));
  other.setMesh(std::move(mesh));
  // This model skips buildChunks and still takes the map; its layers and backups are compared with
  // the first model's.
  ASSERT_TRUE(other.takeDetailMap(*map));
  EXPECT_EQ(other.hasDetailMap(), 1);
  EXPECT_EQ(other.vertexLayer()->cells, model.vertexLayer()->cells);
  EXPECT_EQ(other.triangleBackup()->cells, model.triangleLayer()->cells);
  EXPECT_EQ(other.slot(4).entry.tagId, 0x74790003u);
  // Reading the map back adds the one again: 255 becomes a brush scale of 256.
  EXPECT_EQ(other.slot(3).brushScale, 256);
  EXPECT_EQ(other.highlightPalette()[4][0], 30);

  // A map of another size is not taken.
  DetailMap small;
  ASSERT_TRUE(small.resize(2, 2));
  TerrainEditModel third;
  auto mesh3 = std::make_unique<TerrainMesh>();
  ASSERT_TRUE(ParseTerrainMesh(*mesh3, body.data(), body.size(), 11));
  third.setMesh(std::move(mesh3));
  // A 2 x 2 map does not fit the 64 x 64 mesh, so it is refused and the model keeps no detail map.
  EXPECT_FALSE(third.takeDetailMap(small));
  EXPECT_EQ(third.hasDetailMap(), 0);
}

}  // namespace
