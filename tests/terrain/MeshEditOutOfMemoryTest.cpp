// Running out of memory at each allocation in turn, with Mesa under Xvfb for
// the mesh editor: the chunk batches and the colour-map bitmaps read as the
// chunks need them are made whole by the next try, and a frame of the editor
// that runs out of memory anywhere in its drawing, or whose texture upload
// the driver refuses for lack of memory, is told once, is not shown, and the
// next step draws the very frame a step that never failed draws (no chunk
// texture, detail texture, colour-map bitmap or chunk batch is left half-made).
// The memory reserve is given back at the failure; until it is taken again
// the editor makes no chunk texture, detail texture, colour-map bitmap or
// chunk batch, and draws what it has.
// VARN_EDITOR_SHOT=<folder> saves the frames compared as PNG files there.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "EditorPixelSupport.h"
#include "FailingAllocation.h"
#include "GLTestContext.h"
#include "MeshGame.h"
#include "MeshEditorSetup.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagHeader.h"
#include "core/MemoryReserve.h"
#include "images/Collection.h"
#include "platform/VarnGL.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrain/ColorMapSource.h"
#include "terrain/DetailPatch.h"
#include "terrain/MeshChunk.h"
#include "terrain/MeshChunkBatches.h"
#include "terrain/TerrainMesh.h"
#include "terrainui/DtexEdit.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/EventQueue.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/WindowSystem.h"

namespace {

// Runs work with its n-th allocation failing, for n = 1, 2, ... until it runs
// through; after each failure, check() looks at what the failure left.
// Returns the number of failures.
template <class Work, class Check>
long FailEachAllocation(Work work, Check check) {
  long failures = 0;
  for (long n = 1; n < 100000; ++n) {
    failalloc::FailAllocation(n);
    bool threw = false;
    try {
      work();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = failalloc::Disarm();
    EXPECT_EQ(threw, failed) << "allocation " << n;
    if (!failed) break;
    ++failures;
    check(n);
    if (::testing::Test::HasFailure()) break;
  }
  return failures;
}

// ---- chunk batches ----------------------------------------------------------------------------

// A batch build that runs out of memory is not current: the next frame
// builds it again, whole, rather than drawing what was half made.
TEST(ChunkBatchesOutOfMemory, ABuildThatFailsIsBuiltAgainWhole) {
  TerrainMesh mesh;
  mesh.vertexColumns = mesh.vertexRows = 32;
  mesh.header.chunkColumns = mesh.header.chunkRows = 1;
  mesh.vertices.resize(32 * 32);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) mesh.vertices[r * 32 + c].height = int16_t(37 * c + 53 * r);
  mesh.vertices[4 * 32 + 4].flags |= TerrainFlags::kLiquidVertex;
  DetailPatch vertices(0, 0, 32, 32, 0), triangles(0, 0, 32, 32, 1);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) vertices.at(c, r) = uint8_t((c / 5 + r / 7) % 4);
  triangles.at(5, 5, 1) = 2;
  const auto made = std::make_unique<MeshChunk>();
  MeshChunk& chunk = *made;
  UpdateChunkCells(chunk, mesh, &vertices, &triangles, 0, 0, 32, 32);
  SlotScale before[128], after[128];
  for (int k = 0; k < 4; ++k) before[k] = SlotScale{0.25f, 0.25f}, after[k] = SlotScale{0.5f, 0.75f};

  MeshChunkBatches whole;
  whole.build(chunk, mesh, 12, 12, true, after);
  auto same = [&](const MeshChunkBatches& b) {
    if (b.grid.size() != whole.grid.size() || b.triangles != whole.triangles ||
        b.triangleCells != whole.triangleCells || b.layers.size() != whole.layers.size() ||
        b.liquid.size() != whole.liquid.size())
      return false;
    for (size_t i = 0; i < b.layers.size(); ++i) {
      const LayerBatch &x = b.layers[i], &y = whole.layers[i];
      if (x.layer != y.layer || x.slot != y.slot || x.uScale != y.uScale || x.cells != y.cells ||
          x.vertices.size() != y.vertices.size())
        return false;
      for (size_t v = 0; v < x.vertices.size(); ++v)
        if (x.vertices[v].u1 != y.vertices[v].u1 || x.vertices[v].v1 != y.vertices[v].v1) return false;
    }
    return true;
  };
  ASSERT_GT(whole.layers.size(), 3u);

  // The slots' scales change, and the build they ask for runs out of memory.
  MeshChunkBatches batches;
  batches.build(chunk, mesh, 12, 12, true, before);
  const long failures = FailEachAllocation([&] { batches.build(chunk, mesh, 12, 12, true, after); },
                                           [&](long n) {
                                             EXPECT_FALSE(batches.current(chunk, true, after)) << "allocation " << n;
                                             // As the editor draws: built again when not current.
                                             if (!batches.current(chunk, true, after))
                                               batches.build(chunk, mesh, 12, 12, true, after);
                                             EXPECT_TRUE(same(batches)) << "allocation " << n;
                                             batches.build(chunk, mesh, 12, 12, true, before);
                                           });
  EXPECT_TRUE(same(batches));
  EXPECT_GT(failures, 10);
}

// ---- colour-map bitmaps -------------------------------------------------------------------------

// A bitmap whose reading runs out of memory is read again at the next ask,
// and gives the plane a whole read gives.
TEST(ColorMapSourceOutOfMemory, ABitmapWhoseReadFailsIsReadAgain) {
  meshfixture::ColorMapSpec spec;
  spec.chunks = 1;
  spec.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)}; };
  spec.texel = [](int bitmap, int x, int y) { return uint8_t(bitmap * 7 + x + 3 * y); };
  const Bytes body = meshfixture::ColorMapBody(spec);
  const std::string path = (std::filesystem::temp_directory_path() / "colormap-memory").string();
  FILE* stream = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fwrite(body.data(), 1, body.size(), stream), body.size());
  std::fflush(stream);
  TagHeader header{};
  header.size = static_cast<uint32_t>(body.size());
  header.user = kCollectionColorMap;
  Collection whole;
  ASSERT_TRUE(whole.read(stream, &header, true));
  const std::vector<const uint8_t*> planes = ColorMapPlanes(whole);
  ASSERT_EQ(planes.size(), 2u);
  ASSERT_NE(planes[1], nullptr);

  std::unique_ptr<ColorMapSource> source;
  auto fresh = [&] {
    source = std::make_unique<ColorMapSource>();
    ASSERT_TRUE(source->open(stream, header));
  };
  fresh();
  const long failures = FailEachAllocation([&] { source->plane(1); },
                                           [&](long n) {
                                             const uint8_t* plane = source->plane(1);
                                             ASSERT_NE(plane, nullptr) << "allocation " << n;
                                             EXPECT_TRUE(std::equal(plane, plane + 256 * 256, planes[1]))
                                                 << "allocation " << n;
                                             fresh();
                                           });
  EXPECT_GT(failures, 0);
  std::fclose(stream);
  std::filesystem::remove(path);
}

// ---- the mesh editor's frame --------------------------------------------------------------------

// The editor whose drawing runs out of memory at its `failAt`-th allocation,
// or texture upload when `uploads` is set.
class FailingMeshEdit : public MeshEdit {
 public:
  using MeshEdit::MeshEdit;
  void draw() override {
    if (failAt > 0) (uploads ? failalloc::FailUpload : failalloc::FailAllocation)(failAt);
    failAt = 0;
    try {
      MeshEdit::draw();
    } catch (...) {
      failed = failalloc::Disarm();
      throw;
    }
    failed = failalloc::Disarm();
  }
  long failAt = 0;
  bool uploads = false;
  bool failed = false;
};

TagEdit* MakeFailingMeshEdit(Tag* tag) { return new FailingMeshEdit(tag); }

class MeshEditOutOfMemory : public EditorPixelTest {
 protected:
  MeshEditOutOfMemory() : EditorPixelTest("varn-meshmemory", "meshes") {}
  void registerEditors() override {
    RegisterTagEditors();
    RegisterTerrainEditors();
    RegisterTagEditor(kTerrainMeshGroup, MakeFailingMeshEdit);
  }
  void SetUp() override {
    EditorPixelTest::SetUp();
    if (HasFatalFailure()) return;
    programGL.set();
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
      boxes.push_back(r.title + ": " + r.text);
      return 0;
    });
  }
  void TearDown() override {
    failalloc::Disarm();
    SetMessageBoxAnswerHook(nullptr);
    closeEditor();
    RegisterMeshEditor();
    programGL.restore();
    gameFolder.leave();
    EditorPixelTest::TearDown();
  }

  void writeGame(int chunkColumns, int chunkRows, const char* mode) {
    ASSERT_NO_FATAL_FAILURE(gameFolder.enter(root, chunkColumns, chunkRows, mode));
  }
  // A fresh editor looking down at the mesh, to be drawn whole.
  void openEditor() {
    Tag* tag = FindTag(kTerrainMeshGroup, MakeFourCC("tmsh"));
    ASSERT_NE(tag, nullptr);
    editor = dynamic_cast<FailingMeshEdit*>(OpenTagEditor(tag));
    ASSERT_NE(editor, nullptr);
    editor->setBounds(10, 10, 330, 250);
    MeshCamera& camera = editor->camera();
    camera.x = -16, camera.z = 12, camera.y = 20, camera.yaw = 180, camera.pitch = -60;
    RequestFullRedraw();
  }
  void closeEditor() {
    if (editor) editor->close();
    editor = nullptr;
    FlushDeferredDeletions();
  }
  // The pixels of the editor and round it, and the GL stacks' depths.
  static std::vector<uint8_t> pixels() { return gltest::ReadPixels(0, 0, 360, 280); }
  static std::vector<GLint> stacks() {
    std::vector<GLint> depths;
    for (GLenum query : {GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH,
                         GL_PROJECTION_STACK_DEPTH}) {
      GLint d = -1;
      glGetIntegerv(query, &d);
      depths.push_back(d);
    }
    return depths;
  }
  static void save(const std::string& name, const std::vector<uint8_t>& frame) {
    if (const char* folder = std::getenv("VARN_EDITOR_SHOT"))
      gltest::WritePng(std::string(folder) + "/memory-" + name + ".png", 360, 280, frame);
  }

  // The first frame of a fresh editor makes its chunk textures (reading the
  // colour-map bitmaps), its detail textures and its chunk batches; it runs
  // out of memory at each allocation (or texture upload) of the editor's
  // drawing in turn, through the main-loop step. Returns the failures.
  long failEachInTurn(bool uploads) {
    const std::string told = "Error: There is not enough memory to complete the command.";
    const std::vector<GLint> depths = stacks();
    openEditor();
    EXPECT_TRUE(StepWindowSystem());
    const std::vector<uint8_t> whole = pixels();
    save("whole", whole);
    EXPECT_GT(editor->cellsRendered(), 100);
    closeEditor();
    EXPECT_TRUE(boxes.empty());

    long failures = 0;
    for (long n = 1; n < 100000 && !HasFailure(); ++n) {
      openEditor();
      editor->failAt = n;
      editor->uploads = uploads;
      const bool shown = StepWindowSystem();
      if (!editor->failed) {
        // The drawing made fewer than n of them: every one has failed once.
        EXPECT_TRUE(shown);
        EXPECT_EQ(pixels(), whole);
        EXPECT_TRUE(boxes.empty());
        closeEditor();
        break;
      }
      ++failures;
      EXPECT_FALSE(shown) << "the frame that failed is not shown (failure " << n << ")";
      EXPECT_EQ(boxes, std::vector<std::string>{told}) << "failure " << n;
      EXPECT_EQ(stacks(), depths) << "failure " << n;
      boxes.clear();
      // The next step draws everything again, as a step that never failed.
      EXPECT_TRUE(StepWindowSystem());
      const std::vector<uint8_t> next = pixels();
      if (next != whole) {
        save(std::string(uploads ? "after-failing-upload-" : "after-failing-") + std::to_string(n), next);
        ADD_FAILURE() << "the frame after failure " << n << " is not the whole frame";
      }
      EXPECT_TRUE(boxes.empty()) << "failure " << n;
      closeEditor();
    }
    return failures;
  }

  FailingMeshEdit* editor = nullptr;
  std::vector<std::string> boxes;
  MeshGameFolder gameFolder;
  ProgramGLEntryPoints programGL;
};

TEST_F(MeshEditOutOfMemory, AFrameThatRunsOutOfMemoryIsToldOnceAndTheNextFrameIsWhole) {
  writeGame(1, 1, "detail");
  const long failures = failEachInTurn(false);
  EXPECT_GT(failures, 20);
  std::printf("each of the %ld allocations of the editor's first frame failed in turn\n", failures);
}

// A mesh whose colour map finds no memory for its body (a block of calloc,
// as under an address-space limit) says what every command that runs out of
// memory says, not that the tag could not be loaded; the mesh opens once
// there is memory again.
TEST_F(MeshEditOutOfMemory, AMeshWithoutMemoryForItsColorMapSaysThereIsNotEnoughMemory) {
  writeGame(1, 1, "detail");
  Tag* tag = FindTag(kTerrainMeshGroup, MakeFourCC("tmsh"));
  ASSERT_NE(tag, nullptr);
  failalloc::FailCallocsFrom(64 * 1024);  // the body holds two bitmaps of 256 x 256
  RunGuardingMemory([&] { OpenTagEditor(tag); });
  EXPECT_TRUE(failalloc::Disarm()) << "the colour map's body was asked of calloc";
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: There is not enough memory to complete the command."});
  boxes.clear();
  openEditor();
  EXPECT_TRUE(StepWindowSystem());
  EXPECT_TRUE(boxes.empty());
}

// The chunk's colour-map texture and each detail texture: a texture the
// driver could not make is never drawn, and is made by the next frame.
TEST_F(MeshEditOutOfMemory, AnUploadThatRunsOutOfMemoryIsToldOnceAndMadeAgainByTheNextFrame) {
  writeGame(1, 1, "detail");
  const long failures = failEachInTurn(true);
  EXPECT_GE(failures, 2);
  std::printf("each of the %ld texture uploads of the editor's first frame failed in turn\n", failures);
}

// The reserve held from the start is given back when a command runs out of
// memory. While it cannot be taken again, an editor that has drawn its mesh
// draws it as before, and a fresh one makes nothing: no texture upload, no
// chunk texture or batch (its mesh is left out). Once the reserve is taken
// again, at the start of a step, the fresh editor draws its mesh whole.
TEST_F(MeshEditOutOfMemory, WhileTheReserveIsGivenBackTheEditorMakesNothingNew) {
  const std::string told = "Error: There is not enough memory to complete the command.";
  writeGame(1, 1, "detail");
  ASSERT_TRUE(TakeMemoryReserve());
  ASSERT_FALSE(IsMemoryShort());
  openEditor();
  EXPECT_TRUE(StepWindowSystem());
  const std::vector<uint8_t> whole = pixels();
  ASSERT_TRUE(editor->chunkTextureMade(0));

  std::vector<std::string> held;
  failalloc::FailAllocation(1);
  RunGuardingMemory([&] { held.push_back(std::string(100, 'x')); });
  EXPECT_TRUE(failalloc::Disarm());
  EXPECT_EQ(boxes, std::vector<std::string>{told});
  boxes.clear();
  EXPECT_TRUE(IsMemoryShort()) << "the reserve is given back with the box";

  // Each step tries to take the reserve again, and cannot.
  auto shortStep = [&] {
    RequestFullRedraw();
    failalloc::FailMallocsFrom(kMemoryReserveBytes);
    const bool shown = StepWindowSystem();
    failalloc::Disarm();
    return shown;
  };
  const long uploads = failalloc::Uploads();
  EXPECT_TRUE(shortStep());
  EXPECT_TRUE(IsMemoryShort());
  EXPECT_EQ(pixels(), whole) << "what was made is drawn";

  closeEditor();
  openEditor();
  EXPECT_TRUE(shortStep());
  EXPECT_TRUE(IsMemoryShort());
  EXPECT_FALSE(editor->chunkTextureMade(0));
  EXPECT_EQ(failalloc::Uploads(), uploads) << "no texture is made while memory is short";
  const std::vector<uint8_t> without = pixels();
  save("while-short", without);
  size_t differing = 0;
  for (size_t i = 0; i + 3 < whole.size(); i += 4) differing += !std::equal(&whole[i], &whole[i + 4], &without[i]);
  EXPECT_GT(differing, 10000u) << "the mesh is left out";

  RequestFullRedraw();
  EXPECT_TRUE(StepWindowSystem());
  EXPECT_FALSE(IsMemoryShort()) << "the reserve is taken again";
  EXPECT_TRUE(editor->chunkTextureMade(0));
  EXPECT_GT(failalloc::Uploads(), uploads);
  EXPECT_EQ(pixels(), whole);
  EXPECT_TRUE(boxes.empty());
}

// With too little memory left for what a chunk needs beside it, the editor
// fails before it makes the chunk's texture or arrays (not the GL driver
// while it draws them): the box, and the reserve given back.
TEST_F(MeshEditOutOfMemory, WithTooLittleHeadroomTheEditorFailsBeforeMakingAChunk) {
  writeGame(1, 1, "detail");
  ASSERT_TRUE(TakeMemoryReserve());
  openEditor();
  const long uploads = failalloc::Uploads();
  failalloc::FailMallocsFrom(kMemoryHeadroomBytes);
  EXPECT_FALSE(StepWindowSystem());
  failalloc::Disarm();
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: There is not enough memory to complete the command."});
  boxes.clear();
  EXPECT_TRUE(IsMemoryShort());
  EXPECT_FALSE(editor->chunkTextureMade(0));
  EXPECT_EQ(failalloc::Uploads(), uploads);
}

// An editor that has made all it draws still needs the driver's memory for
// every frame: without the headroom the frame is not begun (the box, the
// reserve given back), and the next one, with the reserve's room, draws the
// mesh as before.
TEST_F(MeshEditOutOfMemory, WithTooLittleHeadroomAFrameIsNotBegun) {
  writeGame(1, 1, "detail");
  ASSERT_TRUE(TakeMemoryReserve());
  openEditor();
  EXPECT_TRUE(StepWindowSystem());
  const std::vector<uint8_t> whole = pixels();
  ASSERT_TRUE(editor->chunkTextureMade(0));
  RequestFullRedraw();
  failalloc::FailMallocsFrom(kMemoryHeadroomBytes);
  EXPECT_FALSE(StepWindowSystem());
  failalloc::Disarm();
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: There is not enough memory to complete the command."});
  boxes.clear();
  RequestFullRedraw();
  EXPECT_TRUE(StepWindowSystem());
  EXPECT_EQ(pixels(), whole);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
