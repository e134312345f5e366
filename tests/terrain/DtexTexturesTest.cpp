// The GL textures a view keeps of detail textures: one per resource, made
// again only after its pixels change.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EditorTestSupport.h"
#include "GLTestContext.h"
#include "codex/TagOperations.h"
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
