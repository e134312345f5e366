// The mesh editor's terrain drawn through its vertex arrays must give the
// same pixels, every one of them, as drawing it a triangle and a layer at a
// time in immediate mode (the way it was drawn before): both are rendered
// here with Mesa under Xvfb and compared over the whole screen, on the
// synthetic meshes of the desktop tests, from several cameras, with and
// without detail textures and waves, and after the paint changes.
// VARN_EDITOR_SHOT=<folder> also saves each frame as a PNG file there.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorPixelSupport.h"
#include "GLTestContext.h"
#include "MeshGame.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "platform/VarnGL.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrain/DtexEdit.h"
#include "terrain/DtexTag.h"
#include "terrain/MeshEdit.h"
#include "toolkit/WindowSystem.h"

namespace {

// The editor with the immediate-mode terrain pass beside its own.
class ImmediateMeshEdit : public MeshEdit {
 public:
  using MeshEdit::MeshEdit;

  void drawTerrainImmediate(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
    auto cornerOf = [&](int c, int r) { return CornerOf(*this, chunk, c, r); };
    const bool detail = showDetailTextures && model().hasDetailMap();
    VarnGL_ActiveTexture(GL_TEXTURE0);
    chunkTexture(static_cast<size_t>(chunk.index))->bind();
    if (!detail) {
      glBegin(GL_TRIANGLES);
      for (int r = y0; r < y1; ++r)
        for (int c = x0; c < x1; ++c) {
          if (!IsCellVisible(chunk, c, r)) continue;
          ++cellsRendered;
          for (int t = 0; t < 2; ++t) {
            const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
            for (int i = 0; i < 3; ++i) {
              const CornerVertex v = cornerOf(c + k.dx[i], r + k.dy[i]);
              glTexCoord2f(v.u, v.v);
              glVertex3fv(v.position);
            }
          }
        }
      glEnd();
      return;
    }
    MeshSetUpDetailCombine();
    for (int r = y0; r < y1; ++r) {
      for (int c = x0; c < x1; ++c) {
        if (!IsCellVisible(chunk, c, r)) continue;
        ++cellsRendered;
        for (int t = 0; t < 2; ++t) {
          const uint32_t code = static_cast<uint32_t>(chunk.cellCodes[r - chunk.row0][c - chunk.column0][t]);
          const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
          CornerVertex corners[3];
          for (int i = 0; i < 3; ++i) corners[i] = cornerOf(c + k.dx[i], r + k.dy[i]);
          auto emit = [&](uint32_t mask, const DetailSlot* slot) {
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < 3; ++i) {
              glColor4ub(255, 255, 255, (mask >> i) & 1 ? 255 : 0);
              VarnGL_MultiTexCoord2f(GL_TEXTURE0, corners[i].u, corners[i].v);
              if (slot)
                VarnGL_MultiTexCoord2f(GL_TEXTURE1, -static_cast<float>(corners[i].column) * slot->uScale,
                                       static_cast<float>(corners[i].row) * slot->vScale);
              glVertex3fv(corners[i].position);
            }
            glEnd();
          };
          if (code & CellCode::kBase) {
            glDisable(GL_TEXTURE_2D);
            emit(7, nullptr);
          }
          for (int layer = 0; layer < CellCode::kLayers; ++layer) {
            const uint32_t mask = CellCode::mask(code, layer);
            if (!mask) break;
            const int slotIndex = static_cast<int>(CellCode::slot(code, layer));
            DetailSlot& slot = slots[slotIndex];
            GLTexture* texture = slotIndex != 0 && slot.texture ? slot.texture->texture() : nullptr;
            if (texture) {
              glEnable(GL_TEXTURE_2D);
              texture->bind();
            } else {
              glDisable(GL_TEXTURE_2D);
            }
            emit(mask, texture ? &slot : nullptr);
          }
        }
      }
    }
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    VarnGL_ActiveTexture(GL_TEXTURE0);
  }
};

TagEdit* MakeImmediateMeshEdit(Tag* tag) { return new ImmediateMeshEdit(tag); }

class MeshEditPixels : public EditorPixelTest {
 protected:
  MeshEditPixels() : EditorPixelTest("varn-meshpixels", "meshes") {}
  void registerEditors() override {
    AddTerrainEditors();
    AddBuiltInEditor(kTerrainMeshGroup, MakeImmediateMeshEdit);
    RegisterTagEditors();
  }
  // The entry points and winding the program's start-up sets (VarnGL_Init,
  // which needs the program's own window).
  void SetUp() override {
    EditorPixelTest::SetUp();
    if (HasFatalFailure()) return;
    saved[0] = VarnGL_ActiveTexture, saved[1] = VarnGL_ClientActiveTexture;
    savedMultiTexCoord = VarnGL_MultiTexCoord2f;
    VarnGL_ActiveTexture = glActiveTexture;
    VarnGL_ClientActiveTexture = glClientActiveTexture;
    VarnGL_MultiTexCoord2f = glMultiTexCoord2f;
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
  }
  void TearDown() override {
    if (editor) editor->close();
    FlushDeferredDeletions();
    AddMeshEditor();
    VarnGL_ActiveTexture = saved[0], VarnGL_ClientActiveTexture = saved[1];
    VarnGL_MultiTexCoord2f = savedMultiTexCoord;
    glFrontFace(GL_CCW);
    if (!oldFolder.empty()) {
      EXPECT_EQ(chdir(oldFolder.c_str()), 0);
    }
    EditorPixelTest::TearDown();
  }

  // Opens the mesh of a game written by the desktop tests' fixture.
  void open(int chunkColumns, int chunkRows, const char* mode) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    oldFolder = here;
    // The editor keeps its highlight palette in res/ of the working folder.
    std::filesystem::create_directories(root + "/res");
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_TRUE(meshfixture::WriteMeshGame(root, chunkColumns, chunkRows, mode));
    PollLocalFolder(1);
    Tag* tag = FindTag(kTerrainMeshGroup, MakeFourCC("tmsh"));
    ASSERT_NE(tag, nullptr);
    editor = dynamic_cast<ImmediateMeshEdit*>(OpenTagEditor(tag));
    ASSERT_NE(editor, nullptr);
  }

  // Every pixel of a full frame.
  static std::vector<uint8_t> frame() {
    full();
    return gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  }

  // Draws the frame both ways; expects the same pixels and a terrain that
  // covers much of the view. Returns the frame.
  std::vector<uint8_t> expectSameFrame(const std::string& name) {
    const std::vector<uint8_t> arrays = frame();
    const int cells = editor->cellsRendered;
    const auto fast = editor->renderPasses[kPassTerrain].drawCells;
    editor->renderPasses[kPassTerrain].drawCells =
        static_cast<void (MeshEdit::*)(const MeshChunk&, int, int, int, int)>(&ImmediateMeshEdit::drawTerrainImmediate);
    const std::vector<uint8_t> immediate = frame();
    editor->renderPasses[kPassTerrain].drawCells = fast;
    EXPECT_EQ(editor->cellsRendered, cells) << name;
    if (const char* folder = std::getenv("VARN_EDITOR_SHOT")) {
      gltest::WritePng(std::string(folder) + "/mesh-" + name + ".png", gltest::kWidth, gltest::kHeight, arrays);
      gltest::WritePng(std::string(folder) + "/mesh-" + name + "-immediate.png", gltest::kWidth, gltest::kHeight,
                       immediate);
    }
    EXPECT_EQ(arrays.size(), immediate.size());
    size_t differing = 0, first = arrays.size();
    for (size_t i = 0; i + 3 < arrays.size() && i + 3 < immediate.size(); i += 4) {
      if (arrays[i] != immediate[i] || arrays[i + 1] != immediate[i + 1] || arrays[i + 2] != immediate[i + 2]) {
        if (!differing) first = i / 4;
        ++differing;
      }
    }
    EXPECT_EQ(differing, 0u) << name << ": first at x " << first % gltest::kWidth << ", y "
                             << first / gltest::kWidth;
    // The terrain fills a good part of the client area.
    const Rect c = editor->clientRect();
    EXPECT_GT(lit(c.left, c.top, c.right, c.bottom), (c.right - c.left) * (c.bottom - c.top) / 4) << name;
    return arrays;
  }

  ImmediateMeshEdit* editor = nullptr;
  std::string oldFolder;
  VarnActiveTextureProc saved[2] = {};
  VarnMultiTexCoord2fProc savedMultiTexCoord = nullptr;
};

// Places the camera at grid point (column, row), height y, looking along yaw
// and pitch.
void PlaceCamera(MeshCamera* camera, float column, float row, float y, float yaw, float pitch) {
  camera->x = -column;
  camera->z = row;
  camera->y = y;
  camera->yaw = yaw;
  camera->pitch = pitch;
}

TEST_F(MeshEditPixels, TheHillsWithDetailTexturesAndWavesMatchTheImmediateFrame) {
  open(4, 4, "detail");
  ASSERT_EQ(editor->model().hasDetailMap(), 1);
  ASSERT_NE(editor->slots[1].texture, nullptr);
  ASSERT_NE(editor->slots[2].texture, nullptr);
  // Corners of three slots side by side (three layers, bases and no bases),
  // painted triangles, and slot 3 without a texture.
  DetailPatch& vertices = *editor->model().vertexLayer();
  DetailPatch& triangles = *editor->model().triangleLayer();
  for (int r = 20; r < 70; ++r)
    for (int c = 20; c < 70; ++c) {
      vertices.at(c, r) = uint8_t((c * 7 + r * 3) % 4);
      if ((c + r) % 11 == 0) triangles.at(c, r, (c + r) & 1) = uint8_t(1 + (c % 3));
    }
  editor->model().commitLayers();

  struct View {
    const char* name;
    float column, row, y, yaw, pitch;
    int detail, animate;
  };
  const View views[] = {
      {"default", 0, 0, 50, 135, -27, 1, 0},
      {"colour-map", 0, 0, 50, 135, -27, 0, 0},
      {"low-over-the-hills", 10, 10, 4, 135, -6, 1, 0},
      {"close-up-of-the-paint", 30, 30, 9, 150, -40, 1, 0},
      {"waves", 0, 0, 50, 135, -27, 1, 1},
      {"waves-colour-map", 0, 0, 50, 135, -27, 0, 1},
  };
  std::vector<uint8_t> withDetail, without, waves;
  for (const View& view : views) {
    PlaceCamera(&editor->camera, view.column, view.row, view.y, view.yaw, view.pitch);
    editor->showDetailTextures = view.detail;
    editor->animateMedia = view.animate;
    editor->tickCount = 1234;
    const std::vector<uint8_t> pixels = expectSameFrame(view.name);
    if (std::string(view.name) == "default") withDetail = pixels;
    if (std::string(view.name) == "colour-map") without = pixels;
    if (std::string(view.name) == "waves") waves = pixels;
  }
  // The detail textures show, and the waves move the pool.
  EXPECT_NE(withDetail, without);
  EXPECT_NE(waves, withDetail);
}

TEST_F(MeshEditPixels, PaintAndNewScalesAreDrawnAsTheImmediateFrameDrawsThem) {
  open(2, 2, "paint");
  ASSERT_EQ(editor->model().hasDetailMap(), 1);
  PlaceCamera(&editor->camera, 32, 20, 14, 180, -50);
  const std::vector<uint8_t> before = expectSameFrame("paint-before");
  // A stroke in triangle mode and one in vertex mode, then a fill.
  TerrainEditModel& model = editor->model();
  model.brush().slot = 1;
  model.brush().mode = 1;
  model.beginStroke();
  model.applyBrushToTriangles(30, 30, 3);
  model.endStroke();
  model.brush().slot = 2;
  model.brush().mode = 0;
  model.beginStroke();
  model.applyBrushToVertices(36, 33, 2.5f);
  model.endStroke();
  const std::vector<uint8_t> painted = expectSameFrame("paint-strokes");
  EXPECT_NE(painted, before);
  // Another scale for slot 2 remakes its texture coordinates.
  editor->setBrushScale(2, 200);
  const std::vector<uint8_t> scaled = expectSameFrame("paint-scaled");
  EXPECT_NE(scaled, painted);
  // Undo takes the vertex stroke back.
  ASSERT_EQ(model.undo(), 1);
  expectSameFrame("paint-undone");
}

}  // namespace
