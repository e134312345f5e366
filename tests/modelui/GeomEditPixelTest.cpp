// The geometry viewer drawn with real pixels (Mesa under Xvfb) from the
// generated skin and font: the model in the middle, the statistics at the
// top left and the three drag buttons at the top right.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../tagedit/EditorPixelSupport.h"
#include "GLTestContext.h"
#include "GeomFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "models/ModelImport.h"
#include "modelui/GeomEdit.h"
#include "modelui/ModelEditors.h"
#include "modelui/ViewTransformButton.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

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

// A 2 x 2 texture, its left column green and its right column red, on a
// triangle given in both windings (one of the two faces the camera whatever
// the mirroring), with u running from 0 to 1 across it.
const char* kTexturedTriangle =
    "3DMetafile ( 1 6 Normal tableofcontents0> )\n"
    "TriMesh ( 2 0 0 0 3 0  0 1 2  0 2 1  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )\n"
    "AttributeArray ( 2 0 2 0 0  0 0  1 0  0 1 )\n"
    "PixmapTexture ( 2 2 8 32 ARGB32 BigEndian BigEndian 0xFF00FF00FFFF0000FF00FF00FFFF0000 )\n";

TEST_F(GeomEditPixels, ImportedModelIsDrawnWithItsCollectionTexture) {
  const std::string path = root + "/two-colours.3dmf";
  std::ofstream(path, std::ios::binary) << kTexturedTriangle;
  Tag* tag = nullptr;
  ASSERT_TRUE(Import3DMFModel(ModelImportOptions{}, path, "two colours", &tag));
  ASSERT_NE(tag, nullptr);
  PollLocalFolder(1);
  GeomEdit* editor = static_cast<GeomEdit*>(OpenTagEditor(tag));
  ASSERT_NE(editor, nullptr);
  const TexturedMesh* mesh = editor->displayMesh();
  ASSERT_EQ(mesh->textures.size(), 1u);
  ASSERT_NE(mesh->textures[0]->image.pixels, nullptr) << "no texture came from the collection";
  RequestFullRedraw();
  ASSERT_TRUE(RenderFrame());
  glFinish();
  if (const char* folder = std::getenv("VARN_EDITOR_SHOT")) {
    gltest::WritePng(std::string(folder) + "/geom-edit-textured.png", gltest::kWidth, gltest::kHeight,
                     gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  }
  ASSERT_NE(editor->view()->textureName(mesh->textures[0].get()), 0u);

  // The face probed near the corner of the smallest u and near that of the
  // largest: the texture's green there, its red here; never the untextured
  // white.
  const MeshTriangle& face = mesh->triangles[0];
  int low = 0, high = 0;
  for (int k = 1; k < 3; ++k) {
    if (face.corners[k].u < face.corners[low].u) low = k;
    if (face.corners[k].u > face.corners[high].u) high = k;
  }
  auto probe = [&](int corner) {
    float sx = 0, sy = 0;
    for (int k = 0; k < 3; ++k) {
      const float weight = k == corner ? 0.7f : 0.15f;
      sx += mesh->vertices[face.corners[k].vertexIndex].screen[0] * weight;
      sy += mesh->vertices[face.corners[k].vertexIndex].screen[1] * weight;
    }
    return gltest::PixelAt(static_cast<int>(sx), static_cast<int>(sy));
  };
  const uint32_t left = probe(low), right = probe(high);
  const auto red = [](uint32_t c) { return c >> 24; };
  const auto green = [](uint32_t c) { return (c >> 16) & 255; };
  const auto blue = [](uint32_t c) { return (c >> 8) & 255; };
  EXPECT_GT(green(left), 150u) << std::hex << left;
  EXPECT_LT(red(left), 100u) << std::hex << left;
  EXPECT_GT(red(right), 150u) << std::hex << right;
  EXPECT_LT(green(right), 100u) << std::hex << right;
  EXPECT_LT(blue(left), 40u) << std::hex << left;
  EXPECT_LT(blue(right), 40u) << std::hex << right;

  // Exporting the viewed model writes the texture beside the object.
  const std::string out = root + "/export/";
  std::filesystem::create_directories(out);
  ASSERT_TRUE(editor->displayMesh()->writeLWO(out, "two colours"));
  int pngs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) pngs += entry.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
}

}  // namespace
