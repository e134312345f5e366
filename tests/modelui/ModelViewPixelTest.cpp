// The model view's drawing in real pixels (Mesa under a display): the sorted
// list blends far to near whatever the mesh order, textures are bound where
// a triangle has one, and a texture without a GL name draws in colour.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>

#include "GLTestContext.h"
#include "modelui/ModelView.h"

namespace {

// Adds a triangle with its own three vertices.
void AddTriangle(TexturedMesh& mesh, const float (&p)[3][3], const uint8_t (&rgba)[4], int textureIndex) {
  const uint32_t first = mesh.vertices.length;
  for (const auto& position : p) {
    MeshVertex v = {};
    for (int k = 0; k < 3; ++k) v.position[k] = position[k];
    ASSERT_TRUE(mesh.vertices.append(v));
  }
  MeshTriangle t = {};
  t.owner = &mesh;
  t.textureIndex = textureIndex;
  for (int k = 0; k < 4; ++k) t.rgba[k] = rgba[k];
  for (int k = 0; k < 3; ++k) {
    t.corners[k].vertexIndex = static_cast<int32_t>(first + k);
    t.corners[k].u = k == 1 ? 1.0f : 0.0f;
    t.corners[k].v = k == 2 ? 1.0f : 0.0f;
  }
  ASSERT_TRUE(mesh.triangles.append(t));
}

// Where a triangle's centre lands in the test frame (y from the top).
void Centre(const TexturedMesh& mesh, uint32_t triangle, int* x, int* y) {
  float sx = 0, sy = 0;
  for (const MeshCorner& c : mesh.triangles[triangle].corners) {
    sx += mesh.vertices[c.vertexIndex].screen[0];
    sy += mesh.vertices[c.vertexIndex].screen[1];
  }
  *x = static_cast<int>(sx / 3);
  *y = static_cast<int>(sy / 3);
}

TEST(ModelViewPixels, BlendsFarToNearAndBindsTexturesOnChange) {
  if (!gltest::Open()) GTEST_SKIP() << "no display";
  gltest::BeginFrame(0, 0, 0);

  TexturedMesh mesh;
  mesh.textures.push_back(std::make_unique<MeshTexture>());  // 0: blue image
  mesh.textures.push_back(std::make_unique<MeshTexture>());  // 1: no GL name
  const uint8_t blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  ModelView view(nullptr);
  view.glTexture(mesh.textures[0].get()).create(blue, GL_RGBA, 2, 2, 0, 0);
  ASSERT_NE(view.textureName(mesh.textures[0].get()), 0u);

  // Mesh order puts the near half-transparent green before the far red.
  const uint8_t green[4] = {0, 255, 0, 128}, red[4] = {255, 0, 0, 255};
  const uint8_t white[4] = {255, 255, 255, 255}, yellow[4] = {255, 255, 0, 255};
  AddTriangle(mesh, {{-2, -2, -2}, {2, -2, -2}, {0, 2, -2}}, green, -1);
  AddTriangle(mesh, {{-3, -3, 2}, {3, -3, 2}, {0, 3, 2}}, red, -1);
  AddTriangle(mesh, {{4, 0, 0}, {6, 0, 0}, {5, 2, 0}}, white, 0);
  AddTriangle(mesh, {{-6, 0, 0}, {-4, 0, 0}, {-5, 2, 0}}, yellow, 1);

  // A loose vertex marks a spot of the far red that the green leaves bare.
  MeshVertex redOnly = {};
  redOnly.position[1] = -2.8f;
  redOnly.position[2] = 2;
  ASSERT_TRUE(mesh.vertices.append(redOnly));

  ASSERT_TRUE(view.addMesh(&mesh));
  view.setDistance(20);
  view.farPlane = 100;
  view.draw();
  ASSERT_EQ(view.drawCount, 4u);
  EXPECT_EQ(view.firstDrawn, &mesh.triangles[1]);
  EXPECT_EQ(view.lastDrawn, &mesh.triangles[0]);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  // Probe positions from the same camera, y counted from the frame's top.
  const int vp[4] = {0, 0, gltest::kWidth, gltest::kHeight};
  view.setupCameraFor(vp, gltest::kHeight);
  int x, y;
  Centre(mesh, 0, &x, &y);
  EXPECT_NEAR(x, gltest::kWidth / 2, 1);
  const uint32_t mixed = gltest::PixelAt(x, y);
  EXPECT_NEAR((mixed >> 24) & 0xFF, 127, 3) << std::hex << mixed;  // green over red, half and half
  EXPECT_NEAR((mixed >> 16) & 0xFF, 128, 3) << std::hex << mixed;
  EXPECT_EQ((mixed >> 8) & 0xFF, 0u);
  const MeshVertex& spot = mesh.vertices[mesh.vertices.length - 1];
  EXPECT_EQ(gltest::PixelAt(static_cast<int>(spot.screen[0]), static_cast<int>(spot.screen[1])), Rgba(255, 0, 0));
  Centre(mesh, 2, &x, &y);
  EXPECT_LT(x, gltest::kWidth / 2);  // +x is to the left seen from -z
  EXPECT_EQ(gltest::PixelAt(x, y), Rgba(0, 0, 255));  // textured
  Centre(mesh, 3, &x, &y);
  EXPECT_EQ(gltest::PixelAt(x, y), Rgba(255, 255, 0));  // no GL name: its colour
  EXPECT_EQ(gltest::PixelAt(5, 5), Rgba(0, 0, 0));
  if (const char* dump = std::getenv("VARN_DUMP_FRAME")) {
    gltest::WritePng(dump, gltest::kWidth, gltest::kHeight, gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  }
}

}  // namespace
