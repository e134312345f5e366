// The scanline fill on small grids worked out by hand, and on the largest
// grids the mesh editor takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terrain/FloodFill.h"

namespace {

// A grid from rows of digits.
std::vector<uint8_t> Grid(const std::vector<std::string>& rows) {
  std::vector<uint8_t> cells;
  for (const std::string& r : rows)
    for (char c : r) cells.push_back(uint8_t(c - '0'));
  return cells;
}

// Fills a width x height grid from a seed, recording its runs.
FloodFill Fill(std::vector<uint8_t>& grid, int width, int height, int seedX, int seedY, uint32_t value,
               bool triangles = false) {
  FloodFill fill;
  fill.data = grid.data();
  fill.width = width;
  fill.height = height;
  fill.seedX = seedX;
  fill.seedY = seedY;
  fill.fillValue = value;
  fill.recordRuns = 1;
  fill.triangleAdjacency = triangles;
  fill.run();
  return fill;
}

struct FillCase {
  const char* name;
  std::vector<std::string> before;
  int seedX, seedY;
  uint32_t value;
  bool triangles;
  std::vector<std::string> after;
  int changed;
  int box[4];                   // minX, minY, maxX, maxY when changed
  std::vector<uint64_t> runs;  // (length, offset) packed
};

TEST(FloodFillTest, FillsTheConnectedRegionAsHandWorked) {
  const std::vector<FillCase> cases = {
      {"vertices: the zeros around the seed, not the zeros walled off",
       {"11002", "10022", "00112", "30100"}, 2, 0, 7, false,
       {"11772", "17722", "77112", "37100"}, 1, {0, 0, 3, 3},
       {FloodFill::PackRun(2, 2), FloodFill::PackRun(2, 6), FloodFill::PackRun(2, 10), FloodFill::PackRun(1, 16)}},
      {"vertices: a seed already holding the value",
       {"11002", "10022"}, 0, 0, 1, false, {"11002", "10022"}, 0, {}, {}},
      {"vertices: a seed outside the grid", {"000"}, 3, 0, 1, false, {"000"}, 0, {}, {}},
      {"vertices: a negative seed", {"000"}, 0, -1, 1, false, {"000"}, 0, {}, {}},
      // Triangle grids: two bytes a cell. Cell (0, 1) is odd: its triangle 0
      // holds the top edge and reaches row 0; its triangle 1 does not.
      {"triangles: up through the top edge", {"0000", "0999"}, 0, 1, 5, true, {"5555", "5999"}, 1, {0, 0, 3, 1},
       {FloodFill::PackRun(4, 0), FloodFill::PackRun(1, 4)}},
      {"triangles: not up through a bottom triangle", {"0000", "9099"}, 1, 1, 5, true, {"0000", "9599"}, 1,
       {1, 1, 1, 1}, {FloodFill::PackRun(1, 5)}},
      // Cell (1, 0) is odd: its triangle 1 (byte 3) holds the bottom edge and
      // reaches byte 3 of row 1; cell (0, 0) is even: its triangle 0 (byte 0)
      // holds the bottom edge.
      {"triangles: down through the bottom edges only", {"0000", "0000"}, 1, 0, 5, true, {"5555", "5555"}, 1,
       {0, 0, 3, 1}, {FloodFill::PackRun(4, 0), FloodFill::PackRun(4, 4)}},
      {"triangles: a diagonal and a shared vertical edge", {"0009", "9999"}, 0, 0, 5, true, {"5559", "9999"}, 1,
       {0, 0, 2, 0}, {FloodFill::PackRun(3, 0)}},
      {"triangles: down only where the bottom triangles match", {"0000", "0990"}, 2, 0, 5, true,
       {"5555", "5995"}, 1, {0, 0, 3, 1},
       {FloodFill::PackRun(4, 0), FloodFill::PackRun(1, 4), FloodFill::PackRun(1, 7)}},
      {"triangles: bottom triangles below are not reached", {"0000", "9009"}, 0, 0, 5, true, {"5555", "9009"}, 1,
       {0, 0, 3, 0}, {FloodFill::PackRun(4, 0)}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> grid = Grid(c.before);
    const FloodFill fill =
        Fill(grid, int(c.before[0].size()), int(c.before.size()), c.seedX, c.seedY, c.value, c.triangles);
    EXPECT_EQ(grid, Grid(c.after));
    EXPECT_EQ(fill.changed, c.changed);
    if (c.changed) {
      EXPECT_EQ(fill.minX, c.box[0]);
      EXPECT_EQ(fill.minY, c.box[1]);
      EXPECT_EQ(fill.maxX, c.box[2]);
      EXPECT_EQ(fill.maxY, c.box[3]);
      EXPECT_EQ(fill.originalValue, Grid(c.before)[size_t(c.seedY) * fill.width + c.seedX]);
    }
    EXPECT_EQ(fill.runs, c.runs);
    // The runs written with the old value give the grid back.
    FillRuns(grid.data(), fill.runs, uint8_t(fill.originalValue));
    if (c.changed) {
      EXPECT_EQ(grid, Grid(c.before));
    }
  }
}

TEST(FloodFillTest, ANullGridChangesNothing) {
  FloodFill fill;
  fill.width = fill.height = 4;
  fill.fillValue = 1;
  fill.run();
  EXPECT_EQ(fill.changed, 0);
}

// The largest mesh the editor takes has 32768 vertex columns (65536 bytes a
// row of the triangle grid) and 65536 rows: seeds at the far column and row
// keep their 16 bits, and run keys their 32-bit offsets.
TEST(FloodFillTest, TheLargestGridsKeepTheirSeedsAndRuns) {
  {
    std::vector<uint8_t> grid(size_t(65536) * 2, 0);
    grid[1] = 3;  // splits row 0 into two runs
    const FloodFill fill = Fill(grid, 65536, 2, 65535, 1, 9);
    EXPECT_EQ(fill.maxX, 65535);
    EXPECT_EQ(fill.runs, (std::vector<uint64_t>{FloodFill::PackRun(1, 0), FloodFill::PackRun(65534, 2),
                                                FloodFill::PackRun(65536, 65536)}));
    EXPECT_EQ(grid[0], 9);
    EXPECT_EQ(grid[1], 3);
    EXPECT_EQ(grid[65535], 9);
  }
  {
    std::vector<uint8_t> grid(65536, 0);
    const FloodFill fill = Fill(grid, 1, 65536, 0, 65535, 4);
    EXPECT_EQ(fill.minY, 0);
    EXPECT_EQ(fill.maxY, 65535);
    EXPECT_EQ(fill.runs.size(), 65536u);
    EXPECT_EQ(FloodFill::RunOffset(fill.runs.back()), 65535u);
    EXPECT_EQ(std::vector<uint8_t>(65536, 4), grid);
  }
  // The last offset of the largest triangle grid still fits its key.
  const uint64_t last = FloodFill::PackRun(65536, uint64_t(65536) * 65536 - 1);
  EXPECT_EQ(FloodFill::RunLength(last), 65536u);
  EXPECT_EQ(FloodFill::RunOffset(last), 0xFFFFFFFFu);
  // A grid wider than a seed can name is refused.
  std::vector<uint8_t> wide(65537, 0);
  EXPECT_EQ(Fill(wide, 65537, 1, 0, 0, 1).changed, 0);
  EXPECT_EQ(wide[0], 0);
}

}  // namespace
