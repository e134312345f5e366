// The geometry viewer drawn with real pixels (Mesa under Xvfb) from the
// generated skin and font: the model in the middle, the statistics at the
// top left and the three drag buttons at the top right.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "../tagedit/EditorPixelSupport.h"
#include "GLTestContext.h"
#include "GeomFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "models/GeomEdit.h"
#include "models/ModelEditors.h"
#include "models/ViewTransformButton.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/BitmapFont.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

class GeomEditPixels : public EditorPixelTest {
 protected:
  GeomEditPixels() : EditorPixelTest("varn-geompixels", "geometries") { expectEmptyIndex = false; }
  void SetUp() override {
    EditorPixelTest::SetUp();
    if (HasFatalFailure()) return;
    glFrontFace(GL_CW);  // the program's winding convention
    glCullFace(GL_BACK);
  }
  void TearDown() override {
    EditorPixelTest::TearDown();
    glFrontFace(GL_CCW);
  }
  void registerEditors() override { RegisterModelEditors(); }

  // Pixels of a screen rectangle that are not black.
  static int lit(const Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (gltest::PixelAt(x, y) >> 8) != 0 ? 1 : 0;
    return n;
  }

};

TEST_F(GeomEditPixels, ShowsTheModelTheStatisticsAndTheButtons) {
  fixture::TagFields f;
  f.name = "Pixel Rock";
  f.group = MakeFourCC("geom");
  f.tagId = MakeFourCC("pix1");
  ASSERT_TRUE(fixture::WriteFile(root + "/local/geometries/Pixel Rock",
                                 fixture::CurrentTagFile(f, geomfixture::TriangleBody())));
  PollLocalFolder(1);
  Tag* tag = FindTag(f.group, f.tagId);
  ASSERT_NE(tag, nullptr);
  GeomEdit* editor = static_cast<GeomEdit*>(OpenTagEditor(tag));
  ASSERT_NE(editor, nullptr);
  RequestFullRedraw();
  ASSERT_TRUE(RenderFrame());
  glFinish();
  if (const char* folder = std::getenv("VARN_EDITOR_SHOT")) {
    gltest::WritePng(std::string(folder) + "/geom-edit.png", gltest::kWidth, gltest::kHeight,
                     gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  }

  // The white triangle, found where the view projected it.
  const TexturedMesh* mesh = editor->displayMesh();
  float sx = 0, sy = 0;
  for (const MeshCorner& c : mesh->triangles[0].corners) {
    sx += mesh->vertices[c.vertexIndex].screen[0] / 3;
    sy += mesh->vertices[c.vertexIndex].screen[1] / 3;
  }
  const Rect client = editor->clientRect();
  ASSERT_GT(sx, client.left);
  ASSERT_LT(sx, client.right);
  ASSERT_GT(sy, client.top);
  ASSERT_LT(sy, client.bottom);
  EXPECT_EQ(gltest::PixelAt(static_cast<int>(sx), static_cast<int>(sy)), Rgba(255, 255, 255));
  // Cleared to black around it.
  EXPECT_EQ(gltest::PixelAt(client.left + 5, client.bottom - 5), Rgba(0, 0, 0));
  // Three lines of statistics at the top left.
  const int line = editor->lineHeight();
  for (int i = 0; i < 3; ++i)
    EXPECT_GT(bright(Rect{client.left, client.top + i * line, client.left + 100, client.top + (i + 1) * line}), 5)
        << i;
  // The buttons show their skin images.
  for (ViewTransformButton* b : {editor->panButton(), editor->rotateButton(), editor->zoomButton()}) {
    const Rect r = b->frameRect();
    EXPECT_EQ(r.top, client.top);
    ASSERT_NE(skin->findImage(b->normalImage), nullptr) << b->getText();
    EXPECT_GT(lit(r), 0) << b->getText();
  }
}

}  // namespace
