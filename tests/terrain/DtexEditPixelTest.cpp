// The detail-texture editor drawn with real pixels (Mesa under Xvfb): the
// texture sits at its own size at the client area's top-left corner.
// VARN_EDITOR_SHOT=<folder> also saves the frame as a PNG file there.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "../codex/TagFixture.h"
#include "EditorPixelSupport.h"
#include "GLTestContext.h"
#include "TerrainEditorTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrain/DtexTag.h"
#include "terrainui/DtexEdit.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

namespace {

class DtexEditPixels : public EditorPixelTest {
 protected:
  DtexEditPixels() : EditorPixelTest("varn-dtexpixels", "detail textures") {}
  void registerEditors() override {
    RegisterTagEditors();
    RegisterTerrainEditors();
  }
  // Red, green and blue of the screen pixel.
  static std::vector<int> rgb(int x, int y) {
    const uint32_t c = gltest::PixelAt(x, y);
    return {int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF)};
  }

};

TEST_F(DtexEditPixels, TheTextureIsDrawnAtItsSizeAtTheClientsTopLeft) {
  // 128 x 64: left half red, right half green, a blue 8 x 8 square at the top left.
  const int w = 128, h = 64;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < 8 && y < 8) pixels.insert(pixels.end(), {0, 0, 255});
      else if (x < w / 2) pixels.insert(pixels.end(), {255, 0, 0});
      else pixels.insert(pixels.end(), {0, 255, 0});
    }
  fixture::TagFields f;
  f.name = "Pixel Grass";
  f.group = kDtexGroup;
  f.tagId = MakeFourCC("pix1");
  const Bytes body = terrainfixture::DtexBody(pixels, w, h);
  ASSERT_TRUE(fixture::WriteFile(root + "/local/detail textures/Pixel Grass",
                                 fixture::CurrentTagFile(f, fixture::Bytes(body.begin(), body.end()))));
  PollLocalFolder(1);
  Tag* tag = FindTag(kDtexGroup, f.tagId);
  ASSERT_NE(tag, nullptr);
  DtexEdit* editor = dynamic_cast<DtexEdit*>(OpenTagEditor(tag));
  ASSERT_NE(editor, nullptr);
  full();
  if (const char* folder = std::getenv("VARN_EDITOR_SHOT"))
    gltest::WritePng(std::string(folder) + "/dtex-edit.png", gltest::kWidth, gltest::kHeight,
                     gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  const Rect c = editor->clientRect();
  ASSERT_EQ(c.right - c.left, w);
  ASSERT_EQ(c.bottom - c.top, h);
  // Probes inside each region: the filtered edges blend neighbouring texels.
  EXPECT_EQ(rgb(c.left + 2, c.top + 2), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(rgb(c.left + 5, c.top + 5), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(rgb(c.left + 11, c.top + 11), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(rgb(c.left + 60, c.bottom - 3), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(rgb(c.left + 68, c.top + 3), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(rgb(c.right - 3, c.bottom - 3), (std::vector<int>{0, 255, 0}));
  // A new image shows after a redraw: the shared texture is uploaded again.
  const uint32_t uploads = editor->textures().uploads();
  editor->runCommand(kDtexMeanCenterRgb);
  full();
  EXPECT_EQ(editor->textures().uploads(), uploads + 1);
  const std::vector<uint8_t>& p = editor->texture()->pixels;
  const size_t at = (size_t(10) * w + 10) * 3;
  EXPECT_EQ(rgb(c.left + 10, c.top + 10), (std::vector<int>{p[at], p[at + 1], p[at + 2]}));
  editor->close();
  FlushDeferredDeletions();
}

}  // namespace
