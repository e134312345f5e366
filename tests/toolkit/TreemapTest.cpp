// The squarified treemap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolkit/TreemapNode.h"

namespace {

// Holds one placed rectangle and the index of the child it belongs to. Equality compares the
// floats exactly, so the expected tables must give the exact values the layout produces.
struct Cell {
  float top, left, right, bottom;
  int id;
  bool operator==(const Cell& o) const {
    return top == o.top && left == o.left && right == o.right && bottom == o.bottom && id == o.id;
  }
};
// Google Test calls this to print a Cell in failure messages, as "#id (top,left,right,bottom)".
void PrintTo(const Cell& c, std::ostream* os) {
  *os << "#" << c.id << " (" << c.top << "," << c.left << "," << c.right << "," << c.bottom << ")";
}

std::vector<Cell> g_cells;
// Record is a plain callback, so the cells it collects go into the global vector. The child's user
// pointer carries the integer that Layout stored in it, and that integer comes back out as the
// cell's id.
void Record(TreemapRect* r, void* user) {
  g_cells.push_back(Cell{r->top, r->left, r->right, r->bottom, static_cast<int>(reinterpret_cast<intptr_t>(user))});
}

// Clears the global first, so the returned vector holds only this layout's cells. Child i gets i
// as its user pointer, so each Cell::id is the position of its weight in the input.
std::vector<Cell> Layout(const std::vector<float>& weights, int w, int h) {
  g_cells.clear();
  TreemapNode* root = TreemapNode::create();
  for (size_t i = 0; i < weights.size(); ++i) root->addChild(weights[i], reinterpret_cast<void*>(i));
  root->squarify(w, h, Record);
  root->destroy();
  return g_cells;
}

// In the first case, the 200 x 100 rectangle has area 20000, so each weight of 1 gets 5000. Two 50
// x 100 cells fill the left half, and the remaining 100 x 100 square is split into two 100 x 50
// cells. In a 100 x 100 square, weights 3 and 1 give a band 75 high and one 25 high.
TEST(Treemap, LayoutTable) {
  struct Case {
    const char* what;
    std::vector<float> weights;
    int w, h;
    std::vector<Cell> expected;
  };
  const Case cases[] = {
      {"four equal weights in 200 x 100",
       {1, 1, 1, 1},
       200,
       100,
       {{0, 0, 50, 100, 0}, {0, 50, 100, 100, 1}, {0, 100, 200, 50, 2}, {50, 100, 200, 100, 3}}},
      {"weights 3 and 1 in a square", {3, 1}, 100, 100, {{0, 0, 100, 75, 0}, {75, 0, 100, 100, 1}}},
      {"weights are sorted largest first", {1, 3}, 100, 100, {{0, 0, 100, 75, 1}, {75, 0, 100, 100, 0}}},
      {"one child fills the rectangle", {5}, 30, 20, {{0, 0, 30, 20, 0}}},
      {"no children, no callback", {}, 30, 20, {}},
      {"a zero-size rectangle places nothing", {1, 1}, 0, 20, {}},
      {"a negative size places nothing", {1, 1}, 30, -5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Layout(c.weights, c.w, c.h), c.expected);
  }
}

// Seven equal weights come back with ids 0 to 6 in order, so sorting does not reorder equal
// weights.
TEST(Treemap, EqualWeightsKeepTheirOrder) {
  const std::vector<Cell> cells = Layout({1, 1, 1, 1, 1, 1, 1}, 700, 500);
  ASSERT_EQ(cells.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(cells[i].id, i);
}

// The weights sum to 5 + 3 + 2 + 2 + 1 + 1 = 14, so weight 5 should get 640 * 480 * 5 / 14, about
// 109714 square pixels. Each cell may be off by 1 and the total by 2, and every edge must stay
// within 0.01 of the rectangle.
TEST(Treemap, CellsCoverTheRectangleWithAreasInProportion) {
  const std::vector<float> weights = {5, 3, 2, 2, 1, 1};
  const std::vector<Cell> cells = Layout(weights, 640, 480);
  ASSERT_EQ(cells.size(), weights.size());
  double total = 0;
  for (const Cell& c : cells) {
    const double area = (c.right - c.left) * (c.bottom - c.top);
    EXPECT_NEAR(area, 640.0 * 480.0 * weights[c.id] / 14.0, 1.0);
    EXPECT_GE(c.left, -0.01f);
    EXPECT_GE(c.top, -0.01f);
    EXPECT_LE(c.right, 640.01f);
    EXPECT_LE(c.bottom, 480.01f);
    total += area;
  }
  EXPECT_NEAR(total, 640.0 * 480.0, 2.0);
}

// Capacity goes from c to (c + 1) * 2: 0 to 2, 2 to 6, 6 to 14 and 14 to 30. Fifteen additions
// therefore record four distinct capacities.
TEST(Treemap, ChildArrayGrowsAsCapacityOrOneTimesTwo) {
  TreemapNode* root = TreemapNode::create();
  std::vector<int> capacities;
  for (int i = 0; i < 15; ++i) {
    root->addChild(1, nullptr);
    if (capacities.empty() || capacities.back() != root->capacity()) capacities.push_back(root->capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{2, 6, 14, 30}));
  root->destroy();
}

// Child a is added with weight 0 yet has two children of weight 1. The test checks only the
// callback order and that both children lie between a's top and bottom, with 0.01 of slack at the
// bottom.
TEST(Treemap, NestedNodesAreLaidOutInsideTheirParentsCell) {
  g_cells.clear();
  TreemapNode* root = TreemapNode::create();
  TreemapNode* a = root->addChild(0, reinterpret_cast<void*>(1));
  a->addChild(1, reinterpret_cast<void*>(10));
  a->addChild(1, reinterpret_cast<void*>(11));
  root->addChild(2, reinterpret_cast<void*>(2));
  root->squarify(100, 100, Record);
  root->destroy();
  // The parent's callback comes before its children's.
  ASSERT_EQ(g_cells.size(), 4u);
  EXPECT_EQ(g_cells[0].id, 1);
  EXPECT_EQ(g_cells[1].id, 10);
  EXPECT_EQ(g_cells[2].id, 11);
  EXPECT_EQ(g_cells[3].id, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_GE(g_cells[i].top, g_cells[0].top);
    EXPECT_LE(g_cells[i].bottom, g_cells[0].bottom + 0.01f);
  }
}

}  // namespace

namespace {

// Each rectangle is copied because layout takes a pointer to it.
TEST(Treemap, LayoutOfAUsedUpRectangleReturnsWithoutPlacing) {
  // Called alone (not through squarify) with children left to place: a
  // rectangle of zero width or height ends the layout instead of looping.
  const TreemapRect rects[] = {{0, 0, 0, 50}, {0, 0, 50, 0}, {10, 10, 5, 40}};
  for (const TreemapRect& r : rects) {
    g_cells.clear();
    TreemapNode* root = TreemapNode::create();
    root->addChild(100, nullptr);
    root->addChild(50, nullptr);
    TreemapRect copy = r;
    root->layout(&copy, Record);
    root->destroy();
    EXPECT_TRUE(g_cells.empty());
  }
}

// With {2, 0, 0}, the one weighted child gets the whole 100 x 50 rectangle.
TEST(Treemap, ZeroWeightsGetEmptyCellsNeverNaN) {
  // Through squarify the weighted child uses the whole rectangle up and the
  // zero-weight ones get no cell.
  EXPECT_EQ(Layout({2, 0, 0}, 100, 50), (std::vector<Cell>{{0, 0, 100, 50, 0}}));
  EXPECT_TRUE(Layout({0, 0}, 100, 50).empty());  // nothing to share out
  // Laid out alone, rows of weight 0 get empty cells, not 0 / 0.
  g_cells.clear();
  TreemapNode* root = TreemapNode::create();
  root->addChild(0, reinterpret_cast<void*>(0));
  root->addChild(0, reinterpret_cast<void*>(1));
  TreemapRect r = {0, 0, 10, 10};
  root->layout(&r, Record);
  root->destroy();
  ASSERT_EQ(g_cells.size(), 2u);
  for (const Cell& c : g_cells) {
    EXPECT_FALSE(std::isnan(c.top) || std::isnan(c.left) || std::isnan(c.right) || std::isnan(c.bottom));
    EXPECT_EQ(c.right, c.left);
  }
}

}  // namespace

namespace {

// The 1e30 weight sorts first and NaN sorts last. The two 3s and the two 1s keep the order in
// which they were added.
TEST(Treemap, SortingIsLargestFirstAndKeepsEqualWeightsInOrder) {
  const float weights[] = {1.0f, 3.0f, 1.0f, 1e30f, NAN, 3.0f};
  TreemapNode* root = TreemapNode::create();
  for (int i = 0; i < 6; ++i) root->addChild(weights[i], reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  root->sortChildren();
  // 1e30, 3, 3, 1, 1, NaN.
  EXPECT_EQ(root->child(0)->value(), 1e30f);
  EXPECT_EQ(root->child(1)->value(), 3.0f);
  EXPECT_EQ(root->child(2)->value(), 3.0f);
  EXPECT_EQ(root->child(3)->value(), 1.0f);
  EXPECT_EQ(root->child(4)->value(), 1.0f);
  EXPECT_TRUE(std::isnan(root->child(5)->value()));
  root->destroy();
  // Equal weights keep the order they were added in (the ids of the cells).
  const std::vector<Cell> cells = Layout({1, 3, 1, 3}, 400, 300);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].id, 1);
  EXPECT_EQ(cells[1].id, 3);
  EXPECT_EQ(cells[2].id, 0);
  EXPECT_EQ(cells[3].id, 2);
}

}  // namespace
