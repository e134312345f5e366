// The GL textures a view keeps of detail textures: one per resource, made
// again only after its pixels change.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "GLTestContext.h"
#include "codex/TagOperations.h"
#include "platform/VarnGL.h"
#include "terrain/DtexTag.h"
#include "terrainui/DtexTextures.h"

namespace {

const std::vector<uint8_t> kRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Resources of new local tags in the editor tests' game folder.
class DtexTexturesTest : public EditorTest {
 protected:
  Tag* newTag(const char* name) {
    TagHeader header{};
    return CreateTag(kDtexGroup, kNoTagId, name, &header, false);
  }
};

TEST_F(DtexTexturesTest, ATextureIsUploadedOnlyAfterAChange) {
  if (!gltest::Open()) GTEST_SKIP() << "no display";
  DtexTag dtex(newTag("t"));
  DtexTextures textures;
  EXPECT_EQ(textures.texture(dtex)->id, 0u);  // no pixels: nothing to upload
  EXPECT_EQ(textures.uploads(), 0u);
  dtex.setImage(kRgb.data(), 2, 2);
  GLTexture* first = textures.texture(dtex);
  EXPECT_EQ(textures.uploads(), 1u);
  EXPECT_NE(first->id, 0u);
  EXPECT_EQ(first->width, 2);
  EXPECT_EQ(textures.texture(dtex), first);
  EXPECT_EQ(textures.uploads(), 1u);
  dtex.setImage(kRgb.data(), 2, 2);
  EXPECT_EQ(textures.texture(dtex), first);
  EXPECT_EQ(textures.uploads(), 2u);
  textures.texture(dtex);
  EXPECT_EQ(textures.uploads(), 2u);
}

// Detail textures are mipmapped and ask for anisotropic filtering, which
// Mesa's software rasteriser (the tests' renderer) does not give them.
TEST_F(DtexTexturesTest, ASoftwareRasteriserDrawsDetailTexturesWithoutAnisotropy) {
  if (!gltest::Open()) GTEST_SKIP() << "no display";
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(AnisotropyForRenderer(renderer.c_str(), 16), 16) << "not a software rasteriser: " << renderer;
  GLfloat most = 1;
  glGetFloatv(0x84FF, &most);  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
  ASSERT_GT(most, 1.0f) << "the driver offers anisotropic filtering";
  // As the program's start-up finds it (this test's context is not the
  // platform's window, which the start-up check asks).
  VarnGL_ForceAnswersForTest(-1, 1);
  DtexTag dtex(newTag("t"));
  std::vector<uint8_t> rgb(64 * 64 * 3, 128);
  dtex.setImage(rgb.data(), 64, 64);
  DtexTextures textures;
  textures.texture(dtex)->bind();
  VarnGL_ForceAnswersForTest(-1, -1);
  GLfloat anisotropy = 0;
  glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &anisotropy);  // GL_TEXTURE_MAX_ANISOTROPY_EXT
  EXPECT_EQ(anisotropy, 1.0f);
}

TEST_F(DtexTexturesTest, EachResourceHasItsOwnTextureUntilForgotten) {
  if (!gltest::Open()) GTEST_SKIP() << "no display";
  DtexTag a(newTag("a")), b(newTag("b"));
  a.setImage(kRgb.data(), 2, 2);
  b.setImage(kRgb.data(), 1, 4);
  DtexTextures textures;
  GLTexture* ta = textures.texture(a);
  GLTexture* tb = textures.texture(b);
  EXPECT_NE(ta, tb);
  EXPECT_EQ(tb->width, 1);
  EXPECT_EQ(textures.uploads(), 2u);
  textures.forget(&a);
  textures.texture(b);
  EXPECT_EQ(textures.uploads(), 2u);  // b's texture stays
  EXPECT_EQ(textures.texture(a)->width, 2);
  EXPECT_EQ(textures.uploads(), 3u);  // a's is made again
}

}  // namespace
