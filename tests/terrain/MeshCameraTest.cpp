// The mesh editor's camera steps, view frustum and culling, against values
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "terrain/MeshCamera.h"
#include "terrain/MeshChunk.h"
#include "terrain/ViewFrustum.h"

namespace {

// A key query that reports the given keys down.
std::function<bool(int)> Keys(std::set<int> down) {
  return [down](int key) { return down.count(key) > 0; };
}

constexpr float kRoot = 0.70710678f;

TEST(MeshCamera, NothingMovesWithoutKeys) {
  MeshCamera cam;
  EXPECT_FALSE(cam.step(Keys({})));
  EXPECT_EQ(cam.x, 0);
  EXPECT_EQ(cam.y, 50);
  EXPECT_EQ(cam.z, 0);
  EXPECT_EQ(cam.yaw, 135);
  // The orbit radius follows the height and pitch: 50 / tan(27 degrees).
  EXPECT_NEAR(cam.orbitRadius, 98.130, 1e-3);
}

TEST(MeshCamera, KeysMoveTurnAndPitchByTheirSteps) {
  // At yaw 135: c = cos(-135 deg) = -0.7071, s = sin(-135 deg) = -0.7071.
  struct Case {
    std::set<int> keys;
    float x, y, z, yaw, pitch;
  } cases[] = {
      {{'W'}, -0.5f * kRoot, 50, 0.5f * kRoot, 135, -27},     // (s, -c) normalised, 0.5 a step
      {{'S'}, 0.5f * kRoot, 50, -0.5f * kRoot, 135, -27},
      {{'X'}, -0.5f * kRoot, 50, -0.5f * kRoot, 135, -27},    // (c, s)
      {{'W', 'X'}, -0.5f, 50, 0, 135, -27},                   // (s + c, s - c) = (-1.414, 0): still 0.5
      {{'W', 'S'}, 0, 50, 0, 135, -27},                       // cancelled, yet a step
      {{'C'}, -kRoot, 50 - 0.45399f, kRoot, 135, -27},        // along the view and down by sin 27
      {{'V'}, kRoot, 50 + 0.45399f, -kRoot, 135, -27},
      {{'A'}, 0, 50, 0, 137, -27},
      {{'D'}, 0, 50, 0, 133, -27},
      {{'O'}, 0, 50, 0, 135, -26},
      {{'P'}, 0, 50, 0, 135, -28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << c.keys.size() << " first " << char(*c.keys.begin()));
    MeshCamera cam;
    EXPECT_TRUE(cam.step(Keys(c.keys)));
    EXPECT_NEAR(cam.x, c.x, 1e-4);
    EXPECT_NEAR(cam.y, c.y, 1e-4);
    EXPECT_NEAR(cam.z, c.z, 1e-4);
    EXPECT_NEAR(cam.yaw, c.yaw, 1e-4);
    EXPECT_NEAR(cam.pitch, c.pitch, 1e-4);
  }
}

TEST(MeshCamera, TurningWrapsTheYawIntoOneTurn) {
  MeshCamera cam;
  cam.yaw = 1;
  cam.step(Keys({'D'}));
  EXPECT_FLOAT_EQ(cam.yaw, 359);
  cam.yaw = 359;
  cam.step(Keys({'A'}));
  EXPECT_FLOAT_EQ(cam.yaw, 1);
}

TEST(MeshCamera, OrbitingAFullTurnComesBackToTheStart) {
  MeshCamera cam;
  // The first orbit step moves the eye by r (sin a1 - sin a2, cos a2 - cos a1).
  cam.step(Keys({'E'}));
  const double a1 = 135 / -57.29578, a2 = 137 / -57.29578, r = 50 / std::tan(27 / 57.29578);
  EXPECT_NEAR(cam.x, r * (std::sin(a1) - std::sin(a2)), 1e-3);
  EXPECT_NEAR(cam.z, r * (std::cos(a2) - std::cos(a1)), 1e-3);
  float farthest = 0;
  for (int i = 1; i < 180; ++i) {
    cam.step(Keys({'E'}));
    farthest = std::max(farthest, std::hypot(cam.x, cam.z));
  }
  EXPECT_NEAR(cam.yaw, 135, 1e-3);
  EXPECT_NEAR(cam.x, 0, 0.02);
  EXPECT_NEAR(cam.z, 0, 0.02);
  // Meanwhile it went round the point it looks at: across, 2 r away.
  EXPECT_NEAR(farthest, 2 * r, 0.1);
}

TEST(MeshCamera, TheRotationLooksAtTheOrbitPoint) {
  MeshCamera cam;
  cam.step(Keys({}));
  // The ground point 98.13 units ahead along yaw 135: column and row 69.39.
  const float d = cam.orbitRadius * kRoot;
  float rot[16], eye[3];
  cam.rotation(rot);
  cam.toEye(rot, d, 0, d, eye);
  EXPECT_NEAR(eye[0], 0, 1e-3);
  EXPECT_NEAR(eye[1], 0, 1e-3);
  EXPECT_NEAR(eye[2], -std::hypot(cam.orbitRadius, 50.0f), 1e-2);
}

// ---- frustum and culling ---------------------------------------------------------------------

TEST(ViewFrustum, TheNearRectangleSitsBelowTheAxis) {
  EXPECT_NEAR(MeshFieldOfView(640, 480), 50.0, 1e-4);
  EXPECT_NEAR(MeshFieldOfView(1280, 480), 2 * std::atan(2 * std::tan(25 / 57.29578)) * 57.29578, 1e-3);
  ViewFrustum f;
  f.set(640, 480, 50, 1, 10000);
  EXPECT_NEAR(f.right, 0.466308, 1e-5);
  EXPECT_NEAR(f.left, -0.466308, 1e-5);
  EXPECT_NEAR(f.top, 0.149885, 1e-5);     // 3/7 of 0.349731
  EXPECT_NEAR(f.bottom, -0.549578, 1e-5);  // 11/7 of it
  // Top plane normal (0, 1, top) normalised.
  EXPECT_NEAR(f.normals[0][1], 1 / std::hypot(1.0, 0.149885), 1e-5);
  EXPECT_NEAR(f.normals[0][2], 0.149885 / std::hypot(1.0, 0.149885), 1e-5);
  // A point above the top edge of the near rectangle is outside, one below is in.
  const float above[3] = {0, 0.2f, -1}, below[3] = {0, 0.1f, -1};
  EXPECT_GT(f.distance(0, above), 0);
  EXPECT_LT(f.distance(0, below), 0);
}

std::unique_ptr<MeshChunk> FlatChunk(int column0, int row0) {
  auto chunk = std::make_unique<MeshChunk>();
  chunk->column0 = column0;
  chunk->row0 = row0;
  const float box[6] = {float(column0), 0, float(row0), float(column0 + 32), 0, float(row0 + 32)};
  for (int i = 0; i < 6; ++i) chunk->box[i] = box[i];
  for (auto& row : chunk->cellRadius2)
    for (float& r : row) r = 0.5f;
  return chunk;
}

TEST(Culling, ChunksAreInvisiblePartlyOrFullyVisible) {
  // Camera level at height 0, looking along -z (towards row 0), yaw 0.
  MeshCamera cam;
  cam.yaw = cam.pitch = 0;
  cam.x = -16, cam.y = 0, cam.z = 100;  // above column 16, row 100
  float rot[16];
  cam.rotation(rot);
  ViewFrustum f;
  f.set(640, 480, 50, 1, 10000);
  std::vector<std::unique_ptr<MeshChunk>> chunks;
  chunks.push_back(FlatChunk(0, 0));      // 68 to 100 ahead, within 16 of the axis
  chunks.push_back(FlatChunk(0, 1024));   // far behind
  chunks.push_back(FlatChunk(2048, 0));   // far to one side
  CullChunks(chunks, f, cam, rot, 0);
  EXPECT_EQ(chunks[0]->visibility, ChunkVisibility::Fully);
  EXPECT_EQ(chunks[1]->visibility, ChunkVisibility::Invisible);
  EXPECT_EQ(chunks[2]->visibility, ChunkVisibility::Invisible);
}

TEST(Culling, APartlyVisibleChunkClassifiesItsCellsBySphere) {
  MeshCamera cam;
  cam.yaw = cam.pitch = 0;
  cam.x = 0, cam.y = 0, cam.z = 40;  // above column 0, row 40
  float rot[16];
  cam.rotation(rot);
  ViewFrustum f;
  f.set(640, 480, 50, 1, 10000);
  std::vector<std::unique_ptr<MeshChunk>> chunks;
  chunks.push_back(FlatChunk(0, 0));
  CullChunks(chunks, f, cam, rot, 0);
  ASSERT_EQ(chunks[0]->visibility, ChunkVisibility::Partly);
  // The left plane: distance (c + 0.5 + 0.466308 (r + 0.5 - 40)) / 1.103266
  // for the centre of cell (c, r). Row 0: 18 gives 0.07 (crossing, 0.005 <
  // 0.5), 19 gives 0.98 (0.96 > 0.5: out), 17 lies inside.
  const auto& v = chunks[0]->cellVisibility;
  EXPECT_EQ(v[0][0], 2);
  EXPECT_EQ(v[0][17], 2);
  EXPECT_EQ(v[0][18], 1);
  EXPECT_EQ(v[0][19], 0);
  EXPECT_EQ(v[0][31], 0);
  // While liquid moves, the largest amplitude widens every sphere.
  CullChunks(chunks, f, cam, rot, 1.0f);
  EXPECT_EQ(chunks[0]->cellVisibility[0][19], 1);
  EXPECT_EQ(chunks[0]->cellVisibility[0][20], 0);
}

}  // namespace
