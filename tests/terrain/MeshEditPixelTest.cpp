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
#include "MeshEditorSetup.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "images/Collection.h"
#include "platform/KeyCode.h"
#include "platform/VarnGL.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrainui/DtexEdit.h"
#include "terrain/DtexTag.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Render.h"
#include "toolkit/WindowSystem.h"

namespace {

// The editor with the immediate-mode terrain pass beside its own.
class ImmediateMeshEdit : public MeshEdit {
 public:
  using MeshEdit::MeshEdit;

  // The terrain pass drawn in immediate mode (true) or through the arrays.
  void drawImmediately(bool immediate) {
    using DrawCells = void (MeshEdit::*)(const MeshChunk&, int, int, int, int);
    renderPass(kPassTerrain).drawCells =
        immediate ? static_cast<DrawCells>(&ImmediateMeshEdit::drawTerrainImmediate) : &MeshEdit::drawTerrainCells;
  }

  void drawTerrainImmediate(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
    auto cornerOf = [&](int c, int r) { return CornerOf(*this, chunk, c, r); };
    const bool detail = view().detailTextures && model().hasDetailMap();
    VarnGL_ActiveTexture(GL_TEXTURE0);
    chunkTexture(static_cast<size_t>(chunk.index))->bind();
    if (!detail) {
      glBegin(GL_TRIANGLES);
      for (int r = y0; r < y1; ++r)
        for (int c = x0; c < x1; ++c) {
          if (!IsCellVisible(chunk, c, r)) continue;
          countCellRendered();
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
        countCellRendered();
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
            const DetailSlot& detailSlot = MeshEdit::slot(slotIndex);
            GLTexture* texture = slotTexture(slotIndex);
            if (texture) {
              glEnable(GL_TEXTURE_2D);
              texture->bind();
            } else {
              glDisable(GL_TEXTURE_2D);
            }
            emit(mask, texture ? &detailSlot : nullptr);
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
    RegisterTagEditors();
    RegisterTerrainEditors();
    RegisterTagEditor(kTerrainMeshGroup, MakeImmediateMeshEdit);
  }
  void SetUp() override {
    EditorPixelTest::SetUp();
    if (HasFatalFailure()) return;
    programGL.set();
  }
  void TearDown() override {
    if (editor) editor->close();
    FlushDeferredDeletions();
    RegisterMeshEditor();
    programGL.restore();
    gameFolder.leave();
    EditorPixelTest::TearDown();
  }

  // Opens the mesh of a game written by the desktop tests' fixture.
  void open(int chunkColumns, int chunkRows, const char* mode) {
    ASSERT_NO_FATAL_FAILURE(gameFolder.enter(root, chunkColumns, chunkRows, mode));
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
    const int cells = editor->cellsRendered();
    editor->drawImmediately(true);
    const std::vector<uint8_t> immediate = frame();
    editor->drawImmediately(false);
    EXPECT_EQ(editor->cellsRendered(), cells) << name;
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
  MeshGameFolder gameFolder;
  ProgramGLEntryPoints programGL;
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
  ASSERT_NE(editor->slot(1).texture, nullptr);
  ASSERT_NE(editor->slot(2).texture, nullptr);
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
    PlaceCamera(&editor->camera(), view.column, view.row, view.y, view.yaw, view.pitch);
    MeshViewSwitches switches = editor->view();
    switches.detailTextures = view.detail;
    switches.animateMedia = view.animate;
    editor->setView(switches);
    editor->restartTicks(1234);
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
  PlaceCamera(&editor->camera(), 32, 20, 14, 180, -50);
  const std::vector<uint8_t> before = expectSameFrame("paint-before");
  // A stroke in triangle mode and one in vertex mode, then a fill.
  TerrainEditModel& model = editor->model();
  model.brush().slot = 1;
  model.brush().mode = BrushMode::Triangles;
  model.beginStroke();
  model.applyBrushToTriangles(30, 30, 3);
  model.endStroke();
  model.brush().slot = 2;
  model.brush().mode = BrushMode::Vertices;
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

TEST_F(MeshEditPixels, ChunkTexturesAreMadeAsTheViewShowsChunksWithTheColourMapsTexels) {
  open(8, 8, "detail");
  const size_t chunks = editor->model().chunks().size();
  ASSERT_EQ(chunks, 64u);
  for (size_t k = 0; k < chunks; ++k) EXPECT_FALSE(editor->chunkTextureMade(k)) << k;

  // The texels every chunk's texture must hold, made here from the colour
  // map as the editor made them all at load before.
  Tag* tag = FindTag(MakeFourCC(".256"), meshfixture::kColorMapId);
  ASSERT_NE(tag, nullptr);
  FILE* stream = nullptr;
  TagHeader header{};
  OpenTag(&stream, tag, &header);
  ASSERT_NE(stream, nullptr);
  Collection colorMap;
  ASSERT_TRUE(colorMap.read(stream, &header, true));
  CloseTag(tag);
  ShadeTable shades;
  BuildShadeTable(&shades, colorMap.colorTable(), editor->model().mesh()->header);
  const std::vector<const uint8_t*> planes = ColorMapPlanes(colorMap);
  auto expectTexels = [&](size_t k) {
    std::vector<uint8_t> expected, made(size_t(editor->textureSide()) * editor->textureSide() * 3);
    BuildChunkTexels(&expected, editor->textureSide(), planes, shades, 8, 8, int(k));
    editor->chunkTexture(k)->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, made.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_TRUE(made == expected) << "chunk " << k;
  };

  // The first frame makes the textures of the chunks it shows, and only those.
  expectSameFrame("chunks-first-frame");
  size_t made = 0;
  for (size_t k = 0; k < chunks; ++k) {
    const bool shown = editor->model().chunks()[k]->visibility != ChunkVisibility::Invisible;
    EXPECT_EQ(editor->chunkTextureMade(k), shown) << k;
    if (shown) ++made, expectTexels(k);
  }
  EXPECT_GT(made, 4u);
  EXPECT_LT(made, chunks / 2);

  // Painting chunks far from the view, whose textures are not made yet: a
  // stroke in each mode and a fill, then a look at them.
  const size_t far = 7 * 8 + 6;  // chunk (6, 7): columns 192 to 224, rows 224 to 256
  ASSERT_FALSE(editor->chunkTextureMade(far));
  TerrainEditModel& model = editor->model();
  model.brush().slot = 1;
  model.beginStroke();
  model.applyBrushToVertices(205, 240, 4);
  model.endStroke();
  model.brush().slot = 2;
  model.brush().mode = BrushMode::Triangles;
  model.beginStroke();
  model.applyBrushToTriangles(212, 236, 3);
  model.endStroke();
  model.brush().slot = 3;
  model.fillVertices(100, 100);  // the 2s below row 40, as far as the last row
  EXPECT_EQ(model.vertexLayer()->at(220, 250), 3);
  EXPECT_EQ(model.vertexLayer()->at(205, 240), 1);
  full();
  EXPECT_FALSE(editor->chunkTextureMade(far));
  PlaceCamera(&editor->camera(), 208, 236, 20, 180, -60);
  expectSameFrame("chunks-far-painted");
  EXPECT_TRUE(editor->chunkTextureMade(far));
  for (size_t k = 0; k < chunks; ++k)
    if (editor->chunkTextureMade(k)) expectTexels(k);
}

// One step of a mouse path over the editor: where the mouse goes (client
// coordinates; outside the client area it leaves the view) and what is
// changed first (then the whole view is redrawn, as the editor asks).
struct BrushStep {
  int x, y;
  void (*change)(MeshEdit* editor);
};

TEST_F(MeshEditPixels, BrushMovesRedrawTheBrushAloneAndDrawWhatAWholeFrameDraws) {
  open(4, 4, "detail");
  ASSERT_EQ(editor->tool(), MeshTool::DetailMap);
  ASSERT_TRUE(editor->hasFocus());
  WindowSystem& ws = TheWindowSystem();
  const Rect client = editor->clientRect();
  const long clientArea = long(client.right - client.left) * (client.bottom - client.top);
  auto square = [](MeshEdit* e) { e->runToolCommand(kMeshToggleBrushShape); };
  auto large = [](MeshEdit* e) {
    e->model().brush().radius = 8;
    e->invalidate(false);
  };
  auto noInfo = [](MeshEdit* e) { e->runToolCommand(kMeshToggleInfo); };
  auto wireframe = [](MeshEdit* e) { e->runToolCommand(kMeshToggleWireframe); };
  const std::vector<BrushStep> path = {
      {300, 300, nullptr}, {304, 302, nullptr}, {309, 305, nullptr}, {313, 309, nullptr}, {318, 311, nullptr},
      {150, 400, nullptr},  // a jump: the old and the new outline far apart
      {154, 396, nullptr}, {330, 12, nullptr},  // over the sky: no outline
      {320, 260, nullptr}, {326, 263, square}, {331, 266, nullptr}, {337, 270, nullptr},
      {340, 280, large},   {347, 284, nullptr}, {352, 290, nullptr},
      {-20, 290, nullptr},  // out of the view
      {360, 300, nullptr}, {366, 303, wireframe}, {371, 305, nullptr}, {377, 306, noInfo},
      {383, 309, nullptr}, {390, 311, nullptr},
  };
  // The path twice from the same start: drawn as the editor asks, then with
  // every frame redrawn whole.
  std::vector<std::vector<uint8_t>> frames[2];
  for (int whole = 0; whole < 2; ++whole) {
    editor->model().brush() = TerrainBrush{};
    MeshViewSwitches switches = editor->view();
    switches.info = true, switches.wireframe = false;
    editor->setView(switches);
    ws.hover = editor;
    ws.mouse = Point{client.left + 200, client.top + 200};
    now += 0.02;
    editor->onFrame();
    full();
    for (size_t i = 0; i < path.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i) + (whole ? " drawn whole" : " drawn as asked"));
      if (path[i].change) {
        path[i].change(editor);
        ASSERT_TRUE(RenderFrame());
      }
      ws.mouse = Point{client.left + path[i].x, client.top + path[i].y};
      now += 0.02;  // a tick is due
      editor->onFrame();
      if (!whole) {
        // Only rectangles of the brush are asked for: together far less
        // than the view.
        EXPECT_EQ(ws.systemFlags & kSysFullRedraw, 0u);
        long area = 0;
        for (int k = 0; k < ws.dirtyCount; ++k)
          area += long(ws.dirty[k].right - ws.dirty[k].left) * (ws.dirty[k].bottom - ws.dirty[k].top);
        EXPECT_LT(area, clientArea / 5);
      } else {
        RequestFullRedraw();
      }
      RenderFrame();
      glFinish();
      frames[whole].push_back(gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
      if (const char* folder = std::getenv("VARN_EDITOR_SHOT"))
        gltest::WritePng(std::string(folder) + "/brush-" + std::to_string(i) + (whole ? "-whole" : "") + ".png",
                         gltest::kWidth, gltest::kHeight, frames[whole].back());
    }
  }
  int outlines = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_TRUE(frames[0][i] == frames[1][i]) << "step " << i << " differs from the whole frame";
    // Most steps show an outline: the frame changes from the step before.
    if (i > 0 && frames[1][i] != frames[1][i - 1]) ++outlines;
  }
  EXPECT_GT(outlines, int(path.size()) * 3 / 4);
}

TEST_F(MeshEditPixels, ThePointerBackWhereItLeftTheViewShowsTheBrushAgain) {
  open(2, 2, "paint");
  ASSERT_EQ(editor->tool(), MeshTool::DetailMap);
  WindowSystem& ws = TheWindowSystem();
  const Rect client = editor->clientRect();
  PlaceCamera(&editor->camera(), 32, 32, 40, 180, -89);
  auto frameWithMouseAt = [&](Point p) {
    ws.hover = editor;
    ws.mouse = p;
    now += 0.02;  // a tick is due
    editor->onFrame();
    RenderFrame();
    glFinish();
    return gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  };
  const Point in{client.left + 330, client.top + 120};
  const std::vector<uint8_t> shown = frameWithMouseAt(in);
  const std::vector<uint8_t> left = frameWithMouseAt(Point{client.left + 330, client.top - 10});
  EXPECT_NE(left, shown);  // the outline went with the pointer
  EXPECT_EQ(frameWithMouseAt(in), shown);
}

// The pump of the loop a press runs in the editor: the first step handles
// the press (the stroke starts or the fill runs), the second releases the
// button, which ends the loop.
int g_pressPumpCalls = 0;
int PressPump() {
  if (++g_pressPumpCalls == 2) PostMouseButtonEvent(0, 0);
  StepWindowSystem();
  return g_pressPumpCalls < 10;
}

TEST_F(MeshEditPixels, APressPaintsUnderThePointerThoughNoFrameWasDrawnSinceTheMove) {
  open(2, 2, "paint");
  ASSERT_EQ(editor->tool(), MeshTool::DetailMap);
  ASSERT_TRUE(editor->hasFocus());
  WindowSystem& ws = TheWindowSystem();
  const Rect client = editor->clientRect();
  // Looking down on the mesh: slot 3's square (vertices 28..35) under the
  // view's centre, empty ground towards its left.
  PlaceCamera(&editor->camera(), 32, 32, 40, 180, -89);
  // The grid position the editor picks under a point of the view, a frame
  // drawn with the mouse there.
  auto pickAt = [&](Point p) {
    ws.hover = editor;
    ws.mouse = p;
    now += 0.02;
    editor->onFrame();
    full();
    return std::make_pair(editor->model().brush().x, editor->model().brush().z);
  };
  const Point inSquare{client.left + 330, client.top + 120}, outside{client.left + 100, client.top + 120};
  const auto [squareX, squareZ] = pickAt(inSquare);
  const auto [outsideX, outsideZ] = pickAt(outside);
  auto vertexAt = [&](float x, float z) {
    return editor->model().vertexLayer()->at(static_cast<int>(x + 0.5f), static_cast<int>(z + 0.5f));
  };
  ASSERT_EQ(vertexAt(squareX, squareZ), 3) << squareX << ", " << squareZ;
  ASSERT_EQ(vertexAt(outsideX, outsideZ), 0) << outsideX << ", " << outsideZ;

  struct Case {
    const char* name;
    bool fill;  // Alt held: a fill, else a stroke
  } cases[] = {{"a stroke", false}, {"an Alt-fill", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->model().undo();  // the case before, if it painted
    ASSERT_EQ(vertexAt(outsideX, outsideZ), 0);
    editor->model().brush().slot = 5;
    editor->model().brush().radius = 1;
    now += 1;
    StepWindowSystem();  // a step later: the press is no double click with the case before
    // The last frame shows the brush in the square; the move out of it and
    // the press arrive together, before another frame is drawn.
    pickAt(inSquare);
    PostMouseMoveEvent(outside.x, outside.y);
    if (c.fill) PostKeyEvent(kKeyAlt, 1);
    PostMouseButtonEvent(0, 1);
    g_pressPumpCalls = 0;
    SetPumpFunction(PressPump);
    StepWindowSystem();
    SetPumpFunction(nullptr);
    if (c.fill) PostKeyEvent(kKeyAlt, 0);
    while (ws.unwind) StepWindowSystem();  // the press's loop ends
    StepWindowSystem();
    EXPECT_EQ(g_pressPumpCalls, 2);
    EXPECT_FALSE(editor->model().stroking());
    EXPECT_EQ(vertexAt(outsideX, outsideZ), 5);
    EXPECT_EQ(vertexAt(squareX, squareZ), 3);
  }
}

}  // namespace
