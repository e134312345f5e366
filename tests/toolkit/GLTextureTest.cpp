#include "toolkit/GLTexture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "GLTestContext.h"
#include "platform/VarnGL.h"

namespace {

#define REQUIRE_GL()   \
  if (!gltest::Open()) \
  GTEST_SKIP() << "no display for OpenGL"

// Forces the start-up checks' answers, and lets the driver answer again afterwards.
struct Capabilities {
  Capabilities(int npot, int aniso) { VarnGL_ForceAnswersForTest(npot, aniso); }
  ~Capabilities() { VarnGL_ResetForTest(); }
};

std::vector<uint8_t> Solid(int w, int h, int components, uint8_t value) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * components, value);
  for (size_t i = 0; i < px.size(); i += components) {
    px[i] = 255;  // red
    if (components > 1) px[i + 1] = 0;
  }
  return px;
}

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

const char* Renderer() { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

// What a 100 x 60 texture made with anisotropic filtering asked for became.
struct MadeTexture {
  int levelWidth;
  float anisotropy;
};
MadeTexture MakeOddTexture() {
  GLTexture t;
  const auto px = Solid(100, 60, 4, 255);
  t.create(px.data(), GL_RGBA, 100, 60, 0, 1);
  MadeTexture made{0, 0};
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made.levelWidth);
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &made.anisotropy);
  return made;
}

// Draws the bound texture at its logical size from (x, y) and returns the pixel at the centre.
uint32_t DrawAndProbe(const GLTexture& t, int x, int y, int w = 0, int h = 0) {
  glPushAttrib(GL_ENABLE_BIT);
  glEnable(GL_TEXTURE_2D);
  glColor4ub(255, 255, 255, 255);
  t.bind();
  t.draw(0, x, y, w, h, 0, 0, 0, 0);
  glPopAttrib();
  return gltest::PixelAt(x + (w ? w : t.width) / 2, y + (h ? h : t.height) / 2);
}

TEST(GLTextureQuad, MapsASourceRectangleThroughThePowerOfTwoCopy) {
  GLTexture t;
  t.width = 64;
  t.height = 32;
  const GLTextureQuad q = t.quad(128, 64, 0, 0, 0, 0, 0, 0, 10, 0, 20);
  EXPECT_FLOAT_EQ(q.v[0], 20.0f / 64);
  EXPECT_FLOAT_EQ(q.v[2], 60.0f / 64);
  EXPECT_FLOAT_EQ(q.u[0], 0);
  EXPECT_FLOAT_EQ(q.u[1], 1);  // width 0: the whole texture from the offset on
  EXPECT_FLOAT_EQ(q.x[1], 64);
  EXPECT_FLOAT_EQ(q.y[2], 32);
}

TEST(GLTextureQuad, FlipsAndSizes) {
  GLTexture t;
  t.width = 10;
  t.height = 10;
  const GLTextureQuad both = t.quad(10, 10, 3, 5, 6, 20, 30, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(both.u[0], 1);
  EXPECT_FLOAT_EQ(both.u[1], 0);
  EXPECT_FLOAT_EQ(both.v[0], 1);
  EXPECT_FLOAT_EQ(both.v[2], 0);
  EXPECT_FLOAT_EQ(both.x[0], 5);
  EXPECT_FLOAT_EQ(both.x[1], 25);
  EXPECT_FLOAT_EQ(both.y[2], 36);
}

TEST(GLTexture, CreatingTwiceDeletesTheFirstTexture) {
  REQUIRE_GL();
  GLTexture t;
  const auto px = Solid(4, 4, 4, 255);
  t.create(px.data(), GL_RGBA, 4, 4, 0, 0);
  const uint32_t first = t.id;
  ASSERT_TRUE(glIsTexture(first));
  t.create(px.data(), GL_RGBA, 4, 4, 0, 0);
  EXPECT_NE(t.id, 0u);
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_EQ(t.owned, 1);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), t.id);
}

TEST(GLTexture, ReleasingAnAdoptedTextureItDoesNotOwnLeavesItAlive) {
  REQUIRE_GL();
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  {
    GLTexture t;
    t.adopt(name, 8, 8, 0);
    t.release();
    EXPECT_EQ(t.id, name);
  }
  EXPECT_TRUE(glIsTexture(name));
  GLTexture owner;
  owner.adopt(name, 8, 8, 1);
  owner.release();
  EXPECT_EQ(owner.id, 0u);
  EXPECT_EQ(owner.width, 8);
  EXPECT_FALSE(glIsTexture(name));
}

TEST(GLTexture, FallbackPathBuildsEveryLevelAndKeepsTheLogicalSize) {
  REQUIRE_GL();
  Capabilities noNpot(0, 0);
  gltest::BeginFrame();
  GLTexture t;
  const auto px = Solid(257, 257, 3, 0);
  t.create(px.data(), GL_RGB, 257, 257, 1, 1);
  EXPECT_EQ(t.width, 257);
  EXPECT_EQ(t.height, 257);
  GLint gw = 0, filter = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &gw);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_TRUE(gw == 256 || gw == 512) << gw;
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
  const GLTextureQuad q = t.quad(gw, gw, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(q.u[1], 1);
  EXPECT_FLOAT_EQ(q.v[2], 1);
  EXPECT_FLOAT_EQ(q.x[1], 257);
  // Drawn smaller than the texture: sampled from the mip levels, all defined.
  EXPECT_EQ(DrawAndProbe(t, 10, 10, 40, 40), Rgba(255, 0, 0));
  EXPECT_EQ(gltest::PixelAt(10 + 45, 30), Rgba(0, 0, 0));
}

TEST(GLTexture, FallbackPathWithoutPixelsIsCompleteAndDrawable) {
  REQUIRE_GL();
  Capabilities noNpot(0, 0);
  gltest::BeginFrame();
  GLTexture t;
  t.create(nullptr, GL_RGBA, 100, 60, 1, 0);
  GLint gw = 0, gh = 0, filter = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &gw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &gh);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(gw, 128);
  EXPECT_EQ(gh, 64);
  EXPECT_EQ(filter, GL_LINEAR);
  // Fill the image part later, as a user of an empty texture does.
  const auto px = Solid(100, 60, 4, 255);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 100, 60, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  EXPECT_EQ(DrawAndProbe(t, 200, 100), Rgba(255, 0, 255));
}

TEST(GLTexture, DirectPathWithMipmapsIsCompleteWhenMinified) {
  REQUIRE_GL();
  gltest::BeginFrame();
  GLTexture t;
  const auto px = Solid(64, 64, 4, 255);
  t.create(px.data(), GL_BGRA, 64, 64, 1, 1);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
  // BGRA: the first byte is blue.
  EXPECT_EQ(DrawAndProbe(t, 300, 300, 16, 16), Rgba(255, 0, 255));
  GLTexture plain;
  const auto alpha = std::vector<uint8_t>(9 * 5, 200);
  plain.create(alpha.data(), GL_ALPHA, 9, 5, 0, 0);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
}

TEST(GLTexture, DrawsNothingWhenNoTextureIsBound) {
  REQUIRE_GL();
  gltest::BeginFrame();
  GLTexture t;
  t.width = 10;
  t.height = 10;
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4ub(255, 255, 255, 255);
  t.draw(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(gltest::PixelAt(5, 5), Rgba(0, 0, 0));
}

// The texture decides its path and its filtering by the start-up checks'
// answers, whatever the driver would say to a question of its own.
TEST(GLTexture, PathAndFilteringFollowTheStartUpChecks) {
  REQUIRE_GL();
  // The direct path keeps the width 100; the fallback scales to a power of two.
  struct Case {
    int npot, aniso;
  } cases[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "npot " << c.npot << " aniso " << c.aniso);
    Capabilities forced(c.npot, c.aniso);
    const MadeTexture made = MakeOddTexture();
    EXPECT_TRUE(c.npot ? made.levelWidth == 100 : (made.levelWidth == 64 || made.levelWidth == 128))
        << made.levelWidth;
    if (c.aniso) {
      GLfloat most = 1;
      glGetFloatv(0x84FF, &most);  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
      EXPECT_EQ(made.anisotropy, AnisotropyForRenderer(Renderer(), most));
    } else {
      EXPECT_EQ(made.anisotropy, 1.0f) << "left at the default";
    }
  }
}

// Mesa's rasteriser under the test's X server is a software one: a texture
// asking for anisotropic filtering gets none there.
TEST(GLTexture, ASoftwareRasteriserGetsNoAnisotropicFiltering) {
  REQUIRE_GL();
  const std::string renderer = Renderer();
  ASSERT_TRUE(renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
              renderer.find("swrast") != std::string::npos)
      << "the tests draw with Mesa's software rasteriser, not " << renderer;
  Capabilities forced(1, 1);
  GLfloat most = 1;
  glGetFloatv(0x84FF, &most);  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
  ASSERT_GT(most, 1.0f) << "the driver offers anisotropic filtering";
  EXPECT_EQ(MakeOddTexture().anisotropy, 1.0f);
}

// Unforced, the answers are the start-up checks' own cached ones.
TEST(GLTexture, AsksTheStartUpChecksAndNothingElse) {
  REQUIRE_GL();
  VarnGL_ResetForTest();
  const MadeTexture made = MakeOddTexture();
  EXPECT_EQ(made.levelWidth == 100, HasNonPowerOfTwoTextures() != 0) << made.levelWidth;
  EXPECT_EQ(made.anisotropy > 1.0f, HasAnisotropicFiltering() != 0 && AnisotropyForRenderer(Renderer(), 2) > 1)
      << made.anisotropy;
  VarnGL_ResetForTest();
}

}  // namespace
