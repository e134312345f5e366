/*
 * Checks ModelView's arithmetic without drawing: its starting values, how rotate, zoom and pan
 * drags map pixels onto the camera from the base values that commitDrag sets, and the camera
 * vectors and matrices. Meshes go in through addMesh; setupCameraFor then projects every vertex
 * into window coordinates, with y counted from the top, and gives each triangle a depth.
 * buildDrawList links the triangles through drawNext and drawPrev from firstDrawn to lastDrawn.
 * The list tests pin its order: farthest first, ties in mesh order, a depth that is not a number
 * last, and sorting rather than insertion on a full geometry.
 */
#include "modelui/ModelView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
// The viewport is x, y, width and height; the 300 passed with it to setupCameraFor is the window
// height.
const int kViewport[4] = {0, 0, 400, 300};

// A mesh of loose triangles, three vertices each, with the given colours.
struct MeshBuilder {
  TexturedMesh mesh;
  void add(const float a[3], const float b[3], const float c[3], int textureIndex = -1) {
    // Index of the first new vertex; the corners point at it and the next two, so no triangle
    // shares a vertex.
    const uint32_t v = mesh.vertices.length;
    const float* ps[3] = {a, b, c};
    for (const float* p : ps) {
      MeshVertex vertex = {};
      for (int k = 0; k < 3; ++k) vertex.position[k] = p[k];
      // An ASSERT in this void helper returns only from the helper, so the test goes on with
      // whatever was appended.
      ASSERT_TRUE(mesh.vertices.append(vertex));
    }
    MeshTriangle t = {};
    t.owner = &mesh;
    t.textureIndex = textureIndex;
    for (int k = 0; k < 3; ++k) t.corners[k].vertexIndex = static_cast<int32_t>(v + k);
    ASSERT_TRUE(mesh.triangles.append(t));
  }
  // A small triangle facing the camera at depth z (camera on -z looking +z).
  void addAt(float z) {
    const float a[3] = {-1, -1, z}, b[3] = {1, -1, z}, c[3] = {0, 1, z};
    add(a, b, c);
  }
};

std::vector<const MeshTriangle*> DrawOrder(const ModelView& view) {
  std::vector<const MeshTriangle*> out;
  for (const MeshTriangle* t = view.firstDrawn; t; t = t->drawNext) out.push_back(t);
  return out;
}

TEST(ModelView, StartValues) {
  ModelView view(nullptr);
  EXPECT_EQ(view.distance, 5000.0f);
  EXPECT_EQ(view.baseDistance, 5000.0f);
  EXPECT_EQ(view.nearPlane, 1.0f);
  EXPECT_EQ(view.farPlane, 256.0f);
  EXPECT_EQ(view.fieldOfView, 45.0f);
  EXPECT_EQ(view.yaw, 0.0f);
  EXPECT_EQ(view.target[0], 0.0f);
  EXPECT_EQ(view.meshes.length, 0u);
  EXPECT_EQ(view.firstDrawn, nullptr);
}

TEST(ModelView, RotateDragTurnsOncePer256Pixels) {
  ModelView view(nullptr);
  // setRotation sets the base angles that drags are measured from.
  view.setRotation(0.5f, 0.25f, 0.125f);
  // A 256-pixel drag to the right takes one full turn off the base yaw: 0.5 - 2 pi.
  view.rotate(256, 0);
  EXPECT_NEAR(view.yaw, 0.5f - 2 * kPi, 1e-5);
  EXPECT_NEAR(view.pitch, 0.25f, 1e-6);
  view.rotate(0, 64);  // from the base, not from the last move
  EXPECT_NEAR(view.yaw, 0.5f, 1e-6);
  // 64 pixels of y add 64 * 2 pi / 256 = pi / 2 to the pitch, and the yaw is back at its base; the
  // roll is left alone.
  EXPECT_NEAR(view.pitch, 0.25f + kPi / 2, 1e-5);
  EXPECT_EQ(view.roll, 0.125f);
}

TEST(ModelView, ZoomDragDoublesPer32PixelsAndSetsPlanes) {
  // The distance is base * 2^(dx / 32), so 1000 with 64 pixels gives 4000 and with -64 gives 250.
  // In every case the far plane is the larger of 65535 and twice the new distance: 50000 doubled
  // to 100000 gives 200000.
  struct Case {
    float base, dx, distance, farPlane;
  } cases[] = {
      {1000, 64, 4000, 65535},
      {1000, -64, 250, 65535},
      {1000, 0, 1000, 65535},
      {100000, 0, 100000, 200000},
      {10, 0, 10, 65535},
      {50000, 32, 100000, 200000},
  };
  for (const Case& c : cases) {
    // A new view for each case, so no base carries over from the last one.
    ModelView view(nullptr);
    view.setDistance(c.base);
    // Whatever near plane is set, zoom puts it back to 1; the second argument, 123, changes none
    // of these results.
    view.nearPlane = 7;
    view.zoom(c.dx, 123);
    EXPECT_NEAR(view.distance, c.distance, c.distance * 1e-6) << c.base << " " << c.dx;
    EXPECT_EQ(view.farPlane, c.farPlane) << c.base << " " << c.dx;
    EXPECT_EQ(view.nearPlane, 1.0f);
  }
}

TEST(ModelView, PanMovesAlongTheCameraAxesFromTheBase) {
  ModelView view(nullptr);
  view.setTarget(10, 20, 30);
  view.setupCameraFor(kViewport, 300);  // unrotated: right (1, 0, 0), up (0, 1, 0)
  // 128 pixels to the right move the target one unit against the right vector: x goes from 10 to
  // 9.
  view.pan(128, 0);
  EXPECT_NEAR(view.target[0], 9, 1e-6);
  // Each pan starts from the base target, so x is back at 10, and 256 pixels of y add 2 along up.
  view.pan(0, 256);
  EXPECT_NEAR(view.target[0], 10, 1e-6);
  EXPECT_NEAR(view.target[1], 22, 1e-6);
  EXPECT_NEAR(view.target[2], 30, 1e-6);
  // A quarter turn of yaw: right becomes (0, 0, 1).
  view.setRotation(kPi / 2, 0, 0);
  // pan uses the vectors from the last camera setup, so the new rotation needs setupCameraFor
  // before panning.
  view.setupCameraFor(kViewport, 300);
  EXPECT_NEAR(view.right[2], 1, 1e-6);
  // -128 pixels move one unit along the new right (0, 0, 1): z goes from 30 to 31 and x stays at
  // 10.
  view.pan(-128, 0);
  EXPECT_NEAR(view.target[0], 10, 1e-5);
  EXPECT_NEAR(view.target[2], 31, 1e-5);
}

TEST(ModelView, CommitDragMakesTheCurrentValuesTheBase) {
  ModelView view(nullptr);
  view.setDistance(100);
  view.zoom(32, 0);
  view.rotate(64, 0);
  // Before the commit the base is still 100 and 0; after it, another 32-pixel zoom doubles from
  // the committed 200 to 400.
  view.commitDrag();
  EXPECT_NEAR(view.baseDistance, 200, 1e-4);
  EXPECT_NEAR(view.baseYaw, -kPi / 2, 1e-6);
  view.zoom(32, 0);
  EXPECT_NEAR(view.distance, 400, 1e-4);
}

TEST(ModelView, UnrotatedCameraLooksAlongZFromBehindTheTarget) {
  ModelView view(nullptr);
  view.setTarget(1.5f, 2, 0);
  view.setDistance(7.5f);
  view.setupCameraFor(kViewport, 300);
  EXPECT_NEAR(view.eyeOffset[0], 0, 1e-6);
  EXPECT_NEAR(view.eyeOffset[1], 0, 1e-6);
  EXPECT_NEAR(view.eyeOffset[2], -7.5f, 1e-6);
  EXPECT_NEAR(view.up[1], 1, 1e-6);
  EXPECT_NEAR(view.right[0], 1, 1e-6);
  // The modelview matrix takes the target to (0, 0, -7.5) in eye space.
  const float* m = view.modelviewMatrix();
  const float t[3] = {1.5f, 2, 0};
  float eye[3];
  for (int r = 0; r < 3; ++r) eye[r] = m[r] * t[0] + m[4 + r] * t[1] + m[8 + r] * t[2] + m[12 + r];
  EXPECT_NEAR(eye[0], 0, 1e-5);
  EXPECT_NEAR(eye[1], 0, 1e-5);
  EXPECT_NEAR(eye[2], -7.5f, 1e-5);
}

TEST(ModelView, ProjectionFollowsTheViewportAspect) {
  ModelView view(nullptr);
  view.setupCameraFor(kViewport, 300);
  const float* p = view.projectionMatrix();
  // Half of the 45-degree field of view; its tangent is the top of the frustum at near distance 1.
  const double top = std::tan(22.5 * kPi / 180);
  EXPECT_NEAR(p[5], 1 / top, 1e-4);                // 2n / (t - b)
  EXPECT_NEAR(p[0], 1 / (top * 400 / 300), 1e-4);  // 2n / (r - l)
  // With the default planes 1 and 256; p[11] = -1 makes the perspective divide by -z.
  EXPECT_NEAR(p[10], -(256.0 + 1) / (256 - 1), 1e-5);
  EXPECT_EQ(p[11], -1.0f);
}

TEST(ModelView, ProjectsVerticesToWindowCoordinatesFromTheTop) {
  MeshBuilder b;
  const float a[3] = {0, 0, 0}, r[3] = {1, 0, 0}, u[3] = {0, 1, 0};
  b.add(a, r, u);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&b.mesh));
  view.setDistance(10);
  view.farPlane = 100;
  const int vp[4] = {100, 50, 400, 300};
  view.setupCameraFor(vp, 1000);
  const MeshVertex* v = b.mesh.vertices.items();
  // The target lands in the viewport's centre: x 300, GL y 200, from the top 800.
  EXPECT_NEAR(v[0].screen[0], 300, 1e-3);
  EXPECT_NEAR(v[0].screen[1], 800, 1e-3);
  // The camera sits on -z looking toward +z, so +x appears to the left and
  // +y higher (a smaller y from the top).
  EXPECT_LT(v[1].screen[0], 300);
  EXPECT_NEAR(v[1].screen[1], 800, 1e-3);
  EXPECT_LT(v[2].screen[1], 800);
  // Depth at distance 10 with planes 1..100: (f + n)/(f - n) - 2fn / ((f - n) d), halved and shifted.
  const double ndc = (101.0 / 99) - 200.0 / (99 * 10);
  EXPECT_NEAR(v[0].screen[2], (ndc + 1) / 2, 1e-5);
  EXPECT_NEAR(b.mesh.triangles[0].depth, v[0].screen[2], 1e-7);  // the smallest of the three
}

TEST(ModelView, DrawListRunsFromFarthestToNearest) {
  MeshBuilder first, second;
  first.addAt(5);    // farthest
  first.addAt(-5);   // nearest
  second.addAt(0);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&first.mesh));
  // The triangles of both meshes are merged into a single list by depth.
  ASSERT_TRUE(view.addMesh(&second.mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.setupCameraFor(kViewport, 300);
  view.buildDrawList();
  const std::vector<const MeshTriangle*> order = DrawOrder(view);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(view.drawCount, 3u);
  EXPECT_EQ(order[0], &first.mesh.triangles[0]);
  EXPECT_EQ(order[1], &second.mesh.triangles[0]);
  EXPECT_EQ(order[2], &first.mesh.triangles[1]);
  EXPECT_EQ(view.lastDrawn, &first.mesh.triangles[1]);
  // The back links mirror the forward ones.
  EXPECT_EQ(order[0]->drawPrev, nullptr);
  EXPECT_EQ(order[1]->drawPrev, order[0]);
  EXPECT_EQ(order[2]->drawPrev, order[1]);
  EXPECT_GT(order[0]->depth, order[1]->depth);
  EXPECT_GT(order[1]->depth, order[2]->depth);
}

// first[0], first[2] and second[0] tie at z 0, while first[1] at z 3 is farther and must come
// first.
TEST(ModelView, EqualDepthsAreDrawnInMeshOrder) {
  MeshBuilder first, second;
  first.addAt(0);
  first.addAt(3);
  first.addAt(0);
  second.addAt(0);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&first.mesh));
  ASSERT_TRUE(view.addMesh(&second.mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.setupCameraFor(kViewport, 300);
  view.buildDrawList();
  const std::vector<const MeshTriangle*> order = DrawOrder(view);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], &first.mesh.triangles[1]);
  EXPECT_EQ(order[1], &first.mesh.triangles[0]);
  EXPECT_EQ(order[2], &first.mesh.triangles[2]);
  // Ties keep mesh order and, within a mesh, triangle order.
  EXPECT_EQ(order[3], &second.mesh.triangles[0]);
}

TEST(ModelView, RebuildingTheListStartsAfresh) {
  MeshBuilder b;
  b.addAt(0);
  b.addAt(4);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&b.mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.setupCameraFor(kViewport, 300);
  view.buildDrawList();
  EXPECT_EQ(view.firstDrawn, &b.mesh.triangles[1]);
  view.setRotation(kPi, 0, 0);  // from the other side the order flips
  view.setupCameraFor(kViewport, 300);
  // The rebuild relinks from scratch: the count is 2, not 4, and the new last triangle has no
  // stale drawNext.
  view.buildDrawList();
  EXPECT_EQ(view.drawCount, 2u);
  EXPECT_EQ(view.firstDrawn, &b.mesh.triangles[0]);
  EXPECT_EQ(view.lastDrawn, &b.mesh.triangles[1]);
  EXPECT_EQ(view.lastDrawn->drawNext, nullptr);
}

// The order the draw list had when it was built by inserting each triangle
// before the first listed one of smaller depth.
std::vector<const MeshTriangle*> InsertionOrder(const TexturedMesh& mesh) {
  std::vector<const MeshTriangle*> list;
  for (const MeshTriangle& t : mesh.triangles) {
    // Entries are passed over unless their depth is smaller, so an equal depth lands after those
    // already listed.
    auto at = list.begin();
    while (at != list.end() && !((*at)->depth < t.depth)) ++at;
    list.insert(at, &t);
  }
  return list;
}

TEST(ModelView, DrawListOfAFullGeometryIsSortedNotInserted) {
  // As many triangles as a geometry holds, at depths with many ties, in an
  // order that makes insertion walk far: the list equals the inserted one
  // and costs O(n log n) comparisons.
  constexpr uint32_t kCount = 32767;
  MeshBuilder b;
  // (i * 7919) % 500 scatters the triangles over 500 depth steps of 0.02 from -5 to 4.98, about 65
  // triangles to each step.
  for (uint32_t i = 0; i < kCount; ++i) b.addAt(static_cast<float>((i * 7919u) % 500) / 50.0f - 5.0f);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&b.mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.setupCameraFor(kViewport, 300);
  view.buildDrawList();
  ASSERT_EQ(view.drawCount, kCount);
  // n log2 n is about 15 comparisons per triangle here, well under 40, while walking an insertion
  // list costs more the longer the list grows.
  EXPECT_LT(view.drawListComparisons, 40ull * kCount) << "the list must not be built by insertion";
  EXPECT_EQ(DrawOrder(view), InsertionOrder(b.mesh));
}

TEST(ModelView, DepthThatIsNotANumberIsDrawnLast) {
  MeshBuilder b;
  b.addAt(0);
  b.addAt(2);
  b.addAt(-2);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&b.mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.setupCameraFor(kViewport, 300);
  // Set after setupCameraFor has computed the depths and before the list is built.
  b.mesh.triangles[1].depth = NAN;
  view.buildDrawList();
  const std::vector<const MeshTriangle*> order = DrawOrder(view);
  ASSERT_EQ(order.size(), 3u);
  // The numbered depths still run far to near: z 0 before z -2.
  EXPECT_EQ(order[0], &b.mesh.triangles[0]);
  EXPECT_EQ(order[1], &b.mesh.triangles[2]);
  EXPECT_EQ(order[2], &b.mesh.triangles[1]);
}

TEST(ModelView, BadCornerIndexesAreIgnoredForDepth) {
  MeshBuilder b;
  b.addAt(0);
  // Vertex 99 lies past the three vertices, and -1 lies before them.
  b.mesh.triangles[0].corners[1].vertexIndex = 99;
  b.mesh.triangles[0].corners[2].vertexIndex = -1;
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&b.mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.setupCameraFor(kViewport, 300);
  // Only the one valid corner gives the depth, and the triangle is still listed.
  EXPECT_NEAR(b.mesh.triangles[0].depth, b.mesh.vertices[0].screen[2], 1e-7);
  view.buildDrawList();
  EXPECT_EQ(view.drawCount, 1u);
}

TEST(ModelView, AnEmptyViewportStaysFinite) {
  MeshBuilder b;
  b.addAt(0);
  ModelView view(nullptr);
  ASSERT_TRUE(view.addMesh(&b.mesh));
  const int vp[4] = {0, 0, 0, 0};
  // A zero-size viewport and a zero window height must not leave an infinity or NaN in the
  // projected vertex.
  view.setupCameraFor(vp, 0);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(b.mesh.vertices[0].screen[k]));
}

}  // namespace
