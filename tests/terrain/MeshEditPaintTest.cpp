// Painting the detail layers of the mesh editor on the headless window
// system: brush applications, the lock rule, strokes, flood fills, and undo
// and redo of both. Cases worked out by hand on the 64 x 64 vertex grid of
// the fixture mesh, looking at a corner of it.
#include "MeshEditorFixture.h"

namespace {

using MeshEditPaintTest = meshedit::MeshEditorTest;

struct BrushCase {
  const char* name;
  BrushShape shape;
  BrushMode mode;
  float x, z, radius;
  int slot;
  int modifiers;  // of the press
  std::vector<std::string> expected;  // the 8 x 6 corner (triangles: byte pairs)
};

TEST_F(MeshEditPaintTest, TheBrushPaintsWhatItCovers) {
  constexpr BrushShape kRound = BrushShape::Round, kSquare = BrushShape::Square;
  constexpr BrushMode kVertices = BrushMode::Vertices, kTriangles = BrushMode::Triangles;
  const float third = 1.0f / 3, twoThirds = 2.0f / 3;
  const std::vector<BrushCase> cases = {
      {"round 0.2 on a vertex: that vertex", kRound, kVertices, 3, 2, 0.2f, 4, 0,
       {"00000000", "00000000", "00040000", "00000000", "00000000", "00000000"}},
      {"round 1 on a vertex: the cross of five", kRound, kVertices, 3, 2, 1, 4, 0,
       {"00000000", "00040000", "00444000", "00040000", "00000000", "00000000"}},
      {"square 1 on a vertex: nine", kSquare, kVertices, 3, 2, 1, 4, 0,
       {"00000000", "00444000", "00444000", "00444000", "00000000", "00000000"}},
      {"square 1.5 between vertices", kSquare, kVertices, 2.5f, 2.5f, 1.5f, 6, 0,
       {"00000000", "06666000", "06666000", "06666000", "06666000", "00000000"}},
      {"round 1.2 at the corner, clipped", kRound, kVertices, 0, 0, 1.2f, 2, 0,
       {"22000000", "20000000", "00000000", "00000000", "00000000", "00000000"}},
      {"a slot over 127 is written as 127", kRound, kVertices, 1, 1, 0.1f, 200, 0,
       {"00000000", "0h000000", "00000000", "00000000", "00000000", "00000000"}},
      {"off the mesh nothing is painted", kRound, kVertices, -1, -1, 3, 4, 0,
       {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000"}},
      // Cell (2, 2) is even: triangle 0's centre is (2 1/3, 2 2/3).
      {"triangles: round 0.3 on the left triangle of an even cell",
       kRound, kTriangles, 2 + third, 2 + twoThirds, 0.3f, 5, 0,
       {"0000000000000000", "0000000000000000", "0000500000000000", "0000000000000000", "0000000000000000",
        "0000000000000000"}},
      // Cell (1, 2) is odd: triangle 1's centre is (1 2/3, 2 2/3).
      {"triangles: round 0.3 on the right triangle of an odd cell",
       kRound, kTriangles, 1 + twoThirds, 2 + twoThirds, 0.3f, 5, 0,
       {"0000000000000000", "0000000000000000", "0005000000000000", "0000000000000000", "0000000000000000",
        "0000000000000000"}},
      // Square 0.5 at the middle of cell (1, 1) covers both its triangles only.
      {"triangles: square 0.5 inside one cell", kSquare, kTriangles, 1.5f, 1.5f, 0.5f, 3, 0,
       {"0000000000000000", "0033000000000000", "0000000000000000", "0000000000000000", "0000000000000000",
        "0000000000000000"}},
  };
  for (const BrushCase& c : cases) {
    SCOPED_TRACE(c.name);
    editor->runToolCommand(kMeshNewBlank);
    editor->model().brush().shape = c.shape;
    editor->model().brush().mode = c.mode;
    editor->model().brush().slot = c.slot;
    editor->model().brush().overrideLocks = (c.modifiers & kModShift) != 0;
    editor->model().beginStroke();
    if (c.mode == BrushMode::Vertices) {
      editor->model().applyBrushToVertices(c.x, c.z, c.radius);
      EXPECT_EQ(Corner(*editor->model().vertexLayer(), 8, 6), c.expected);
    } else {
      editor->model().applyBrushToTriangles(c.x, c.z, c.radius);
      EXPECT_EQ(Corner(*editor->model().triangleLayer(), 8, 6, 0, 2), c.expected);
    }
  }
}

// A click whose press and release are read by one poll, as on a slow frame:
// the press paints its dab, or fills, before the release is read. A drag
// still paints on while the button is held. Each is one undoable action.
TEST_F(MeshEditPaintTest, APressPaintsOrFillsBeforeItsReleaseIsRead) {
  struct Case {
    const char* name;
    bool alt;
    std::vector<float> dragTo;  // brush columns of the frames while held; none: a click read in one poll
    std::vector<std::string> expected;  // the 12 x 6 corner
  } cases[] = {
      {"a click: the cross of five", false, {},
       {"000000000000", "000000000000", "000000000000", "000005000000", "000055500000", "000005000000"}},
      {"an Alt-click: the whole empty layer", true, {},
       {"555555555555", "555555555555", "555555555555", "555555555555", "555555555555", "555555555555"}},
      {"a drag: a cross where it went down and one where it went", false, {9},
       {"000000000000", "000000000000", "000000000000", "000005000500", "000055505550", "000005000500"}},
  };
  const Rect client = editor->clientRect();
  const int viewWidth = client.right - client.left - editor->brushList()->frameWidth();
  const Point at{client.left + viewWidth / 2, (client.top + client.bottom) / 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->runToolCommand(kMeshNewBlank);
    ASSERT_EQ(editor->tool(), MeshTool::DetailMap);
    // No GL here: the brush stays where it is put.
    TerrainBrush& brush = editor->model().brush();
    brush.slot = 5;
    brush.radius = 1;
    brush.x = 5;
    brush.z = 4;
    idle(1);  // no double click with the case before
    if (c.alt) key(kKeyAlt, 1);
    move(at.x, at.y);
    press();
    // The loop the press runs takes a frame at each brush position, then
    // the release.
    for (float x : c.dragTo) script.push_back([&brush, x] { brush.x = x; });
    if (c.dragTo.empty()) release();
    else script.push_back([this] { release(); });
    step();
    if (c.alt) key(kKeyAlt, 0);
    step();
    EXPECT_TRUE(script.empty());
    EXPECT_FALSE(editor->isModal(false));
    EXPECT_FALSE(editor->model().stroking());
    EXPECT_EQ(Corner(*editor->model().vertexLayer(), 12, 6), c.expected);
    EXPECT_EQ(editor->model().vertexLayer()->at(63, 63), c.alt ? 5 : 0);
    EXPECT_EQ(editor->model().undo(), 1);
    for (uint8_t v : editor->model().vertexLayer()->cells) ASSERT_EQ(v, 0);
    EXPECT_EQ(editor->model().undo(), 0);
  }
}

TEST_F(MeshEditPaintTest, LockedSlotsKeepTheirPositionsUnlessShiftWasDown) {
  struct Case {
    const char* name;
    int modifiers;
    std::vector<std::string> expected;
  } cases[] = {
      {"without Shift the locked 3s stay", 0, {"7770", "7370", "3770", "0000"}},
      {"with Shift everything is painted", kModShift, {"7770", "7770", "7770", "0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->runToolCommand(kMeshNewBlank);
    setVertices({"0000", "0300", "3000", "0000"});
    editor->model().slot(3).locked = true;
    editor->model().brush().slot = 7;
    editor->model().brush().shape = BrushShape::Square;
    editor->model().brush().overrideLocks = (c.modifiers & kModShift) != 0;
    editor->model().beginStroke();
    editor->model().applyBrushToVertices(1, 1, 1);
    editor->model().endStroke();
    EXPECT_EQ(Corner(*editor->model().vertexLayer(), 4, 4), c.expected);
  }
  // Locked slot 0: nothing at all is painted on an empty layer without Shift.
  editor->runToolCommand(kMeshNewBlank);
  editor->model().slot(0).locked = true;
  editor->model().brush().slot = 7;
  editor->model().brush().overrideLocks = false;
  editor->model().applyBrushToVertices(1, 1, 2);
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 4, 4), (std::vector<std::string>{"0000", "0000", "0000", "0000"}));
  editor->model().brush().mode = BrushMode::Triangles;
  editor->model().applyBrushToTriangles(1, 1, 2);
  EXPECT_EQ(Corner(*editor->model().triangleLayer(), 4, 4, 0, 2),
            (std::vector<std::string>{"00000000", "00000000", "00000000", "00000000"}));
}

TEST_F(MeshEditPaintTest, UndoingAStrokeRestoresItsRectangleExactly) {
  setVertices({"12000", "00200", "00000", "00000"});
  editor->model().brush().slot = 4;
  editor->model().brush().shape = BrushShape::Square;
  editor->model().beginStroke();
  // The same positions painted again and again, with two slots.
  editor->model().applyBrushToVertices(1, 1, 1);
  editor->model().brush().slot = 5;
  editor->model().applyBrushToVertices(2, 1, 1);
  editor->model().applyBrushToVertices(2, 1, 1);
  // During the stroke the backup still holds the state before it.
  EXPECT_EQ(Corner(*editor->model().vertexBackup(), 5, 4), (std::vector<std::string>{"12000", "00200", "00000", "00000"}));
  editor->model().endStroke();
  const std::vector<std::string> painted = {"45550", "45550", "45550", "00000"};
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 5, 4), painted);
  EXPECT_EQ(Corner(*editor->model().vertexBackup(), 5, 4), painted);
  EXPECT_EQ(editor->model().undo(), 1);
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 5, 4), (std::vector<std::string>{"12000", "00200", "00000", "00000"}));
  EXPECT_EQ(Corner(*editor->model().vertexBackup(), 5, 4), Corner(*editor->model().vertexLayer(), 5, 4));
  EXPECT_EQ(editor->model().undo(), 0);  // nothing more to undo
  EXPECT_EQ(editor->model().redo(), 1);
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 5, 4), painted);
  EXPECT_EQ(editor->model().redo(), 0);
}

TEST_F(MeshEditPaintTest, AStrokeThatPaintedNothingRecordsNothing) {
  setVertices({"1200"});
  editor->model().brush().slot = 4;
  // Off the mesh the brush position is (-1, -1): nothing is painted, and the
  // stroke's rectangle stays empty.
  editor->model().beginStroke();
  editor->model().applyBrushToVertices(-1, -1, 3);
  editor->model().endStroke();
  EXPECT_EQ(editor->model().undo(), 0);
  // A stroke after a stroke: its rectangle starts empty again, so undoing it
  // touches only its own positions.
  editor->model().beginStroke();
  editor->model().applyBrushToVertices(0, 0, 0.1f);
  editor->model().endStroke();
  editor->model().vertexLayer()->at(5, 5) = 9;  // changed outside any action
  editor->model().commitLayers();
  editor->model().beginStroke();
  editor->model().applyBrushToVertices(3, 0, 0.1f);
  editor->model().endStroke();
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 4, 1), (std::vector<std::string>{"4204"}));
  EXPECT_EQ(editor->model().undo(), 1);
  EXPECT_EQ(editor->model().undo(), 1);
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 4, 1), (std::vector<std::string>{"1200"}));
  EXPECT_EQ(editor->model().vertexLayer()->at(5, 5), 9);
}

TEST_F(MeshEditPaintTest, FillsAreUndoneAndRedoneAsOneAction) {
  // Column 2 holds 1 from top to bottom: the fill touches that column only.
  for (int r = 0; r < 64; ++r) editor->model().vertexLayer()->at(2, r) = 1;
  editor->model().commitLayers();
  editor->model().brush().slot = 6;
  editor->model().fillVertices(1.6f, 30.2f);  // the seed is vertex (2, 30)
  EXPECT_EQ(Corner(*editor->model().vertexLayer(), 4, 2), (std::vector<std::string>{"0060", "0060"}));
  EXPECT_EQ(editor->model().vertexLayer()->at(2, 63), 6);
  EXPECT_EQ(editor->model().vertexBackup()->at(2, 63), 6);
  EXPECT_TRUE(editor->isDirty());
  // Filling again with the value the region has records nothing.
  editor->model().fillVertices(2, 30);
  EXPECT_EQ(editor->model().undo(), 1);
  for (int r = 0; r < 64; ++r) ASSERT_EQ(editor->model().vertexLayer()->at(2, r), 1) << r;
  EXPECT_EQ(editor->model().vertexBackup()->at(2, 0), 1);
  EXPECT_EQ(editor->model().vertexLayer()->at(3, 0), 0);
  EXPECT_EQ(editor->model().undo(), 0);
  EXPECT_EQ(editor->model().redo(), 1);
  EXPECT_EQ(editor->model().vertexLayer()->at(2, 17), 6);
  EXPECT_EQ(editor->model().vertexLayer()->at(1, 17), 0);

  // A triangle fill from the point (0.2, 0.7) of even cell (0, 0), its
  // triangle 0: the whole empty layer, undone in one step.
  editor->model().brush().slot = 3;
  editor->model().fillTriangles(0.2f, 0.7f);
  EXPECT_EQ(editor->model().triangleLayer()->at(63, 63, 1), 3);
  EXPECT_EQ(editor->model().undo(), 1);
  EXPECT_EQ(editor->model().triangleLayer()->at(63, 63, 1), 0);
  EXPECT_EQ(editor->model().triangleBackup()->at(0, 0, 0), 0);
  // Off the mesh a fill does nothing.
  editor->model().fillVertices(-1, -1);
  editor->model().fillTriangles(-1, -1);
  EXPECT_EQ(editor->model().vertexLayer()->at(0, 0), 0);
  EXPECT_EQ(editor->model().triangleLayer()->at(0, 0, 0), 0);
  // A new action drops the one that could still be redone.
  EXPECT_EQ(editor->model().redo(), 1);
  EXPECT_EQ(editor->model().undo(), 1);
  editor->model().fillVertices(10, 10);
  EXPECT_EQ(editor->model().redo(), 0);
}

TEST_F(MeshEditPaintTest, AFillFromPastTheLastColumnOrRowDoesNothing) {
  const float columns = static_cast<float>(editor->model().vertexLayer()->width);
  const float rows = static_cast<float>(editor->model().vertexLayer()->height);
  editor->model().brush().slot = 5;
  // Past the last column a triangle seed would otherwise lie in the next row.
  editor->model().fillTriangles(columns + 0.3f, 10.5f);
  editor->model().fillTriangles(10.5f, rows + 0.5f);
  // (x + 0.5, z + 0.5) truncated: vertex (columns, 3) and (3, rows).
  editor->model().fillVertices(columns - 0.4f, 3);
  editor->model().fillVertices(3, rows - 0.4f);
  for (uint8_t v : editor->model().triangleLayer()->cells) ASSERT_EQ(v, 0);
  for (uint8_t v : editor->model().vertexLayer()->cells) ASSERT_EQ(v, 0);
  EXPECT_EQ(editor->model().undo(), 0);
  EXPECT_FALSE(editor->isDirty());
}

TEST_F(MeshEditPaintTest, FillsIgnoreLocksAndANewBlankMapForgetsTheHistory) {
  editor->model().slot(0).locked = true;
  editor->model().brush().slot = 2;
  editor->model().fillVertices(0, 0);
  EXPECT_EQ(editor->model().vertexLayer()->at(40, 40), 2);
  editor->runToolCommand(kMeshNewBlank);
  EXPECT_EQ(editor->model().undo(), 0);
  EXPECT_EQ(editor->model().vertexLayer()->at(40, 40), 0);
  EXPECT_EQ(editor->model().vertexBackup()->at(40, 40), 0);
}

}  // namespace
