// The mesh editor on the headless window system: loading a mesh with its
// colour map, media and detail map, the faults that refuse it, saving the
// detail map, the Codex listener, the info text, the key commands and the
// camera ticks on the fake clock. (Drawing is tested in the real program
// under X, tests/terrain/mesh_editor_screens.sh.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "EditorTestSupport.h"
#include "MeshEditorFixture.h"
#include "MeshFixture.h"
#include "TerrainEditorTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "core/Log.h"
#include "platform/KeyCode.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrain/DetailMap.h"
#include "terrainui/DtexEdit.h"
#include "terrain/DtexTag.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/ListWindow.h"

namespace {

constexpr uint32_t kMesh = MakeFourCC("mesh");
constexpr uint32_t kMeshId = MakeFourCC("tmsh");
constexpr uint32_t kCollectionGroup = MakeFourCC(".256");
constexpr uint32_t kMediaGroup = MakeFourCC("medi");
const char* const kLoadError = "Error|The tag could not be loaded.|OK";

class MeshEditTest : public meshedit::MeshEditorFolderTest {
 protected:
  std::string write(const std::string& folder, const std::string& name, uint32_t group, uint32_t id,
                    const Bytes& body, uint16_t version) {
    return writeTag(folder, name, group, id, body, version);
  }
  // The mesh, its colour map (colour 7 at shade 0) and, unless told
  // otherwise, its media.
  void writeMesh(const meshfixture::MeshSpec& spec, bool media = true) {
    write("meshes", "Test Mesh", kMesh, kMeshId, meshfixture::MeshBody(spec), 11);
    meshfixture::ColorMapSpec colors;
    colors.chunks = spec.chunkColumns * spec.chunkRows;
    colors.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), 0, 0}; };
    colors.texel = [](int bitmap, int, int) -> uint8_t { return bitmap % 2 == 0 ? 7 : 0; };
    write("collections", "Test Colors", kCollectionGroup, meshfixture::kColorMapId, meshfixture::ColorMapBody(colors),
          4);
    if (media) {
      const int16_t amplitude[3] = {1024, 512, 256}, frequency[3] = {100, 200, 300};
      write("media types", "Water", kMediaGroup, meshfixture::kMediaId, meshfixture::MediaBody(amplitude, frequency),
            1);
    }
  }
  MeshEdit* open() {
    PollLocalFolder(1);
    Tag* tag = FindTag(kMesh, kMeshId);
    if (!tag) return nullptr;
    TagEdit* editor = OpenTagEditor(tag);
    return editor ? dynamic_cast<MeshEdit*>(editor) : nullptr;
  }
  std::string dmapPath() const { return local + "detail maps/Test Colors"; }
  // Saves twice through the question ask: "Don't Overwrite" leaves the
  // editor's changes unsaved and the detail map's file as kept; "Overwrite"
  // saves. *map gets the detail map then on disk.
  void refuseThenOverwrite(MeshEdit* editor, const std::string& ask, const fixture::Bytes& kept, DetailMap* map) {
    answers = {{1}};
    pressCtrlS();
    EXPECT_EQ(boxes, std::vector<std::string>{ask});
    EXPECT_TRUE(editor->isDirty());
    EXPECT_EQ(readFile(dmapPath()), kept);

    boxes.clear();
    answers = {{0}};
    pressCtrlS();
    EXPECT_EQ(boxes, std::vector<std::string>{ask});
    EXPECT_FALSE(editor->isDirty());
    const fixture::Bytes file = readFile(dmapPath());
    ASSERT_GT(file.size(), 64u);
    ASSERT_TRUE(map->readBody(file.data() + 64, file.size() - 64, 2));
  }
};

TEST_F(MeshEditTest, OpensAMeshWithItsChunksAndMedia) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->className(), "MeshEdit");
  EXPECT_STREQ(editor->getText(), "Test Mesh");
  EXPECT_FALSE(editor->isDirty());
  EXPECT_EQ(editor->frameWidth(), 672);
  EXPECT_EQ(editor->frameHeight(), 472);
  EXPECT_EQ(editor->document().colorMapName(), "Test Colors");
  ASSERT_EQ(editor->model().chunks().size(), 4u);
  const MeshChunk& last = *editor->model().chunks()[3];
  EXPECT_EQ(last.column0, 32);
  EXPECT_EQ(last.row0, 32);
  EXPECT_EQ(last.index, 3);
  EXPECT_FLOAT_EQ(last.box[3], 64);
  EXPECT_FLOAT_EQ(last.box[5], 64);
  // Media: amplitudes (x, y, z) = (1024, 512, 256) / 512 as columns, height, rows.
  EXPECT_FLOAT_EQ(editor->document().waves().amplitude[0], 2.0f);
  EXPECT_FLOAT_EQ(editor->document().waves().amplitude[1], 0.5f * 512);
  EXPECT_FLOAT_EQ(editor->document().waves().amplitude[2], 1.0f);
  EXPECT_FLOAT_EQ(editor->document().waves().maxAmplitude, 2.0f);
  EXPECT_FLOAT_EQ(editor->document().waves().frequency[0], 100 * 9.58738e-5f);
  EXPECT_FLOAT_EQ(editor->document().waves().frequency[1], 300 * 9.58738e-5f);
  EXPECT_FLOAT_EQ(editor->document().waves().frequency[2], 200 * 9.58738e-5f);
  EXPECT_EQ(editor->model().hasDetailMap(), 0);
  EXPECT_EQ(editor->tool(), MeshTool::None);
  EXPECT_FALSE(editor->brushList()->isVisible());
  // The palette file was made with the fallback colours.
  EXPECT_EQ(editor->model().highlightPalette()[9][0], 221);
  EXPECT_TRUE(std::filesystem::exists(game + "res/dtex.act"));
}

TEST_F(MeshEditTest, AMeshWithoutMediaTakesTheDefaultWaves) {
  writeMesh(meshfixture::MeshSpec(), false);
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  EXPECT_FLOAT_EQ(editor->document().waves().amplitude[0], 0.1f);
  EXPECT_FLOAT_EQ(editor->document().waves().amplitude[1], 0.1f * 512);
  EXPECT_FLOAT_EQ(editor->document().waves().amplitude[2], 0.2f);
  EXPECT_FLOAT_EQ(editor->document().waves().frequency[0], 0.5f);
  EXPECT_FLOAT_EQ(editor->document().waves().frequency[1], 0.5f);
  EXPECT_FLOAT_EQ(editor->document().waves().frequency[2], 1.0f);
  EXPECT_FLOAT_EQ(editor->document().waves().maxAmplitude, 0.2f);
}

TEST_F(MeshEditTest, TheInfoTextCountsTheCellsSeen) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  // Straight down from high above the middle: everything in view.
  editor->camera().x = -32, editor->camera().y = 1000, editor->camera().z = 32;
  editor->camera().yaw = 0, editor->camera().pitch = -90;
  editor->draw();
  EXPECT_EQ(editor->cellsRendered(), 63 * 63);
  EXPECT_EQ(editor->infoText(),
            "Mesh Dimensions: 2 x 2\nMesh Chunks: 0 invisible, 0 partial, 4 full\nMesh Cells: 3969 rendered "
            "(100.0%)\nWireframe: OFF\nMedia Animation: OFF\n");
  // Turned away (looking up the sky): nothing.
  editor->camera().pitch = 90;
  editor->draw();
  EXPECT_EQ(editor->cellsRendered(), 0);
  EXPECT_NE(editor->infoText().find("Mesh Chunks: 4 invisible, 0 partial, 0 full\n"), std::string::npos);
}

// Writes the good tags, then breaks one of them.
void Damage(const std::string& what, const std::function<std::string(const std::string&, const std::string&,
                                                                     uint32_t, uint32_t, const Bytes&, uint16_t)>& write,
            const std::string& local) {
  if (what == "truncated mesh") {
    Bytes body = meshfixture::MeshBody(meshfixture::MeshSpec());
    body.resize(body.size() - 12);
    write("meshes", "Test Mesh", kMesh, kMeshId, body, 11);
  } else if (what == "chunk counts beyond the body") {
    Bytes body = meshfixture::MeshBody(meshfixture::MeshSpec());
    body[8] = 0x40;  // 16386 chunk columns
    write("meshes", "Test Mesh", kMesh, kMeshId, body, 11);
  } else if (what == "missing colour map") {
    std::filesystem::remove(local + "collections/Test Colors");
  } else if (what == "truncated media") {
    write("media types", "Water", kMediaGroup, meshfixture::kMediaId, Bytes(100), 1);
  } else if (what == "truncated detail map") {
    Bytes body = meshfixture::DetailMapBody(64, 64);
    body.resize(body.size() - 3);
    write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, body, 2);
  } else if (what == "detail map of version 3") {
    write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, meshfixture::DetailMapBody(64, 64),
          3);
  } else if (what == "detail map cut short on disk") {
    const std::string path = write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId,
                                   meshfixture::DetailMapBody(64, 64), 2);
    std::filesystem::resize_file(path, 64 + 100);
  }
}

// Records what the mesh editor's log channel receives while it lives.
class MeshLogRecorder {
 public:
  MeshLogRecorder() {
    previous_ = SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      if (channel == kMeshEditChannel) lines.push_back(std::to_string(level) + ": " + text);
    });
  }
  ~MeshLogRecorder() { SetLogSink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

TEST_F(MeshEditTest, DamagedTagsRefuseTheEditor) {
  for (const char* what : {"truncated mesh", "chunk counts beyond the body", "missing colour map"}) {
    SCOPED_TRACE(what);
    writeMesh(meshfixture::MeshSpec());
    Damage(what,
           [this](const std::string& folder, const std::string& name, uint32_t group, uint32_t id, const Bytes& body,
                  uint16_t version) { return write(folder, name, group, id, body, version); },
           local);
    answers.push_back({0});
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{kLoadError});
    boxes.clear();
    std::filesystem::remove_all(local);
    std::filesystem::create_directories(local);
    PollLocalFolder(1);
  }
}

// Damaged media cost only the true waves, and a damaged detail map only the
// map: the editor opens without a box and logs which tag failed and why.
TEST_F(MeshEditTest, DamagedMediaOrDetailMapOpenWithAWarning) {
  const struct {
    const char* what;
    const char* line;
  } cases[] = {
      {"truncated media",
       "1: WARNING: the media tag 'Water' (wate) holds 100 bytes, less than the 256 of a media record; the default "
       "waves are used.\n"},
      {"truncated detail map",
       "1: WARNING: the detail map 'Test Colors' (cmap) could not be read: its 8541 bytes do not decode as a version 2 "
       "detail map. The mesh opens without a detail map.\n"},
      {"detail map of version 3",
       "1: WARNING: the detail map 'Test Colors' (cmap) could not be read: its version 3 is not 1 or 2. The mesh "
       "opens without a detail map.\n"},
      {"detail map cut short on disk",
       "1: WARNING: the detail map 'Test Colors' (cmap) could not be read: its 100 bytes do not decode as a version 2 "
       "detail map. The mesh opens without a detail map.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeMesh(meshfixture::MeshSpec());
    Damage(c.what,
           [this](const std::string& folder, const std::string& name, uint32_t group, uint32_t id, const Bytes& body,
                  uint16_t version) { return write(folder, name, group, id, body, version); },
           local);
    MeshLogRecorder log;
    MeshEdit* editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(editor->model().chunks().size(), 4u);
    const bool media = std::string(c.what) == "truncated media";
    // The default waves replace the damaged media's.
    EXPECT_FLOAT_EQ(editor->document().waves().amplitude[2], media ? 0.2f : 1.0f);
    EXPECT_FLOAT_EQ(editor->document().waves().frequency[2], media ? 1.0f : 200 * 9.58738e-5f);
    EXPECT_EQ(editor->model().hasDetailMap(), 0);
    EXPECT_EQ(editor->tool(), MeshTool::None);
    EXPECT_EQ(editor->document().unreadableDetailMap(), media ? "" : "Test Colors");
    editor->close();
    flush();
    std::filesystem::remove_all(local);
    std::filesystem::create_directories(local);
    PollLocalFolder(1);
  }
}

// A save that would replace a detail map the editor could not read asks
// first; "Don't Overwrite" leaves the file byte for byte and, as the user
// chose it, shows no error.
TEST_F(MeshEditTest, ReplacingAnUnreadableDetailMapAsksFirst) {
  writeMesh(meshfixture::MeshSpec());
  Damage("truncated detail map",
         [this](const std::string& folder, const std::string& name, uint32_t group, uint32_t id, const Bytes& body,
                uint16_t version) { return write(folder, name, group, id, body, version); },
         local);
  const fixture::Bytes before = readFile(dmapPath());
  MeshLogRecorder log;
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  editor->runToolCommand(kMeshNewBlank);
  ASSERT_EQ(editor->tool(), MeshTool::DetailMap);
  editor->model().brush().mode = BrushMode::Vertices;
  editor->model().brush().slot = 3;
  editor->model().applyBrushToVertices(5, 5, 1);
  const std::string ask =
      "Overwrite Tag?|The detail map 'Test Colors' could not be read when this mesh was opened. Saving replaces it "
      "with the detail map being edited here. Overwrite it?|Overwrite,Don't Overwrite";

  DetailMap map;
  ASSERT_NO_FATAL_FAILURE(refuseThenOverwrite(editor, ask, before, &map));
  EXPECT_EQ(map.width, 64u);
  EXPECT_EQ(map.vertex(5, 5), 3);

  // The file is the editor's own now: later saves do not ask.
  boxes.clear();
  editor->setDirty(true);
  pressCtrlS();
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(editor->isDirty());
}

// Another program (a second Varn on another mesh of this colour map) writes
// the detail map after this editor read it: the save asks before replacing
// that file. "Don't Overwrite" keeps it and the editor's changes unsaved.
TEST_F(MeshEditTest, ADetailMapReplacedSinceItWasReadIsReplacedOnlyWhenTheUserAgrees) {
  writeMesh(meshfixture::MeshSpec());
  write("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId, meshfixture::DetailMapBody(64, 64),
        2);
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->model().hasDetailMap(), 1);
  editor->model().brush().mode = BrushMode::Vertices;
  editor->model().brush().slot = 3;
  editor->model().applyBrushToVertices(5, 5, 1);
  editor->setDirty(true);
  std::vector<uint8_t> theirLayer(64 * 64, 0);
  theirLayer[9 * 64 + 9] = 6;
  const std::string elsewhere = write("elsewhere", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId,
                                      meshfixture::DetailMapBody(64, 64, {}, theirLayer), 2);
  const fixture::Bytes theirs = readFile(elsewhere);
  std::filesystem::rename(elsewhere, dmapPath());
  const std::string ask = "Overwrite Tag?|'" + dmapPath() +
                          "' was replaced after it was read here, perhaps by another program. Saving writes the "
                          "changes made here over it. Overwrite it?|Overwrite,Don't Overwrite";

  DetailMap map;
  ASSERT_NO_FATAL_FAILURE(refuseThenOverwrite(editor, ask, theirs, &map));
  EXPECT_EQ(map.vertex(5, 5), 3);
  EXPECT_EQ(map.vertex(9, 9), 0);
}

TEST_F(MeshEditTest, AMeshTooLargeForTheCellCodesIsRefusedWithAMessage) {
  meshfixture::MeshSpec spec;
  spec.chunkColumns = 1025, spec.chunkRows = 1;  // 32800 vertex columns: 65600 triangle columns
  write("meshes", "Test Mesh", kMesh, kMeshId, meshfixture::MeshBody(spec), 11);
  answers.push_back({0});
  answers.push_back({0});
  EXPECT_EQ(open(), nullptr);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Error|The mesh has 1025 x 1 chunks; the editor takes at most 1024 x 2048.|OK");
  EXPECT_EQ(boxes[1], kLoadError);
}

TEST_F(MeshEditTest, ADetailMapOfAnotherSizeWarnsAndIsLeftAlone) {
  writeMesh(meshfixture::MeshSpec());
  const std::string path = write("detail maps", "Old Detail", kDetailMapGroup, meshfixture::kColorMapId,
                                 meshfixture::DetailMapBody(2, 2), 2);
  answers.push_back({0});
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "dmap tagid conflict detected|WARNING: A the dmap tag Old Detail (cmap) matches this color map, but its "
            "dimensions do not match. If you edit and save the dmap on this mesh, it will overwrite the existing "
            "file, and the meshes which used that dmap will no longer have working detail textures.|OK");
  EXPECT_EQ(editor->model().hasDetailMap(), 0);
  EXPECT_EQ(editor->model().layersAllocated(), 0);
  EXPECT_FALSE(editor->save());
  // A blank map, then Ctrl+S, writes that tag anew with the mesh's size.
  editor->runToolCommand(kMeshNewBlank);
  EXPECT_EQ(editor->tool(), MeshTool::DetailMap);
  EXPECT_TRUE(editor->isDirty());
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  const fixture::Bytes file = readFile(path);
  ASSERT_GT(file.size(), 64u + 256);
  DetailMap map;
  ASSERT_TRUE(map.readBody(file.data() + 64, file.size() - 64, 2));
  EXPECT_EQ(map.width, 64u);
  EXPECT_EQ(map.height, 64u);
}

TEST_F(MeshEditTest, SavingCreatesTheDetailMapNamedAfterTheColourMap) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->save());  // no detail map yet
  EXPECT_FALSE(std::filesystem::exists(dmapPath()));
  editor->runToolCommand(kMeshNewBlank);
  EXPECT_EQ(editor->model().hasDetailMap(), 1);
  EXPECT_EQ(editor->model().undo(), 0);  // nothing to undo
  editor->model().slot(5).brushScale = 256;
  editor->model().slot(5).entry.tagId = MakeFourCC("gras");
  editor->model().highlightPalette()[5][0] = 17;
  editor->model().vertexLayer()->at(3, 4) = 5;
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  const fixture::Bytes file = readFile(dmapPath());
  ASSERT_GT(file.size(), 64u);
  // The tag header: group 'dmap' at 36, the colour map's id at 40, version 2 at 56.
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 15), "Test Colors");
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "dmap");
  EXPECT_EQ(std::string(file.begin() + 40, file.begin() + 44), "cmap");
  EXPECT_EQ(file[57], 2);
  DetailMap map;
  ASSERT_TRUE(map.readBody(file.data() + 64, file.size() - 64, 2));
  EXPECT_EQ(map.entries[5].scale, 255);
  EXPECT_EQ(map.entries[5].color[0], 17);
  EXPECT_EQ(map.entries[5].tagId, MakeFourCC("gras"));
  EXPECT_EQ(map.entries[0].scale, 127);
  EXPECT_EQ(map.vertex(3, 4), 5);

  // Opened again, the map comes back with the scale of 256.
  editor->close();
  flush();
  editor = open();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->model().hasDetailMap(), 1);
  EXPECT_EQ(editor->tool(), MeshTool::DetailMap);
  EXPECT_EQ(editor->view().detailTextures, 1);
  EXPECT_EQ(editor->passEnabled(kPassHighlight), 0);
  EXPECT_EQ(editor->model().slot(5).brushScale, 256);
  EXPECT_EQ(editor->model().highlightPalette()[5][0], 17);
  EXPECT_EQ(editor->model().vertexLayer()->at(3, 4), 5);
  EXPECT_EQ(editor->model().vertexBackup()->at(3, 4), 5);
  EXPECT_FALSE(editor->isDirty());
  // The chunk codes show slot 5 fading in towards vertex (3, 4): cell (2, 3),
  // parity 1, triangle 0 has the corners (2, 3), (2, 4), (3, 3).
  EXPECT_EQ(uint32_t(editor->model().chunks()[0]->cellCodes[3][2][0]), MakeCellCode(0, 0, 0, 0));
  EXPECT_EQ(uint32_t(editor->model().chunks()[0]->cellCodes[3][2][1]), MakeCellCode(0, 0, 0, 5));
}

TEST_F(MeshEditTest, ARemovedDetailTextureEmptiesItsSlotButKeepsItsId) {
  writeMesh(meshfixture::MeshSpec());
  const std::string dtex = write("detail textures", "Grass", kDtexGroup, MakeFourCC("gras"),
                                 terrainfixture::DtexBody(terrainfixture::Ramp(4, 2), 4, 2), 1);
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  editor->runToolCommand(kMeshNewBlank);
  editor->model().slot(3).entry.tagId = MakeFourCC("gras");
  editor->refreshSlot(3, 0);
  ASSERT_NE(editor->slot(3).texture, nullptr);
  EXPECT_FLOAT_EQ(editor->slot(3).uScale, 128.0f / 4);
  EXPECT_FLOAT_EQ(editor->slot(3).vScale, 128.0f / 2);
  Tag* tag = FindTag(kDtexGroup, MakeFourCC("gras"));
  ASSERT_NE(tag, nullptr);
  MeshEdit::onCodexEvent(editor, nullptr, tag, TagRemoved);
  EXPECT_EQ(editor->slot(3).texture, nullptr);
  EXPECT_EQ(editor->model().slot(3).entry.tagId, MakeFourCC("gras"));
  // Any later event naming the tag takes it again.
  MeshEdit::onCodexEvent(editor, nullptr, tag, TagChanged);
  EXPECT_NE(editor->slot(3).texture, nullptr);
  // Events about other groups are none of its business.
  MeshEdit::onCodexEvent(editor, nullptr, FindTag(kMesh, kMeshId), TagRemoved);
  EXPECT_NE(editor->slot(3).texture, nullptr);
}

TEST_F(MeshEditTest, KeysToggleTheViewsAndTheDetailToolsOnlyWithAMap) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  tap(kKeyF1);
  step();
  EXPECT_EQ(editor->view().wireframe, 1);
  EXPECT_EQ(editor->passEnabled(kPassWireframe), 1);
  EXPECT_NE(editor->infoText().find("Wireframe: ON\n"), std::string::npos);
  // Without a detail map F2, F5, ']' and Tab do nothing.
  for (int k : {kKeyF1 + 1, kKeyF1 + 4, int(']'), int(kKeyTab)}) tap(k);
  step();
  EXPECT_EQ(editor->view().detailTextures, 0);
  EXPECT_EQ(editor->model().brush().mode, BrushMode::Vertices);
  EXPECT_FLOAT_EQ(editor->model().brush().radius, 3.0f);
  EXPECT_FALSE(editor->brushList()->isVisible());
  // With one, F5 switches triangle mode and its centre points.
  editor->runToolCommand(kMeshNewBlank);
  tap(kKeyF1 + 4);
  tap(']');
  step();
  EXPECT_EQ(editor->model().brush().mode, BrushMode::Triangles);
  EXPECT_EQ(editor->passEnabled(kPassCentres), 1);
  EXPECT_FLOAT_EQ(editor->model().brush().radius, 3.2f);
  EXPECT_NE(editor->infoText().find("Brush Mode: Triangle\nBrush Radius: 3.2\n"), std::string::npos);
  // F7 three times comes back to the first highlight mode.
  for (int i = 0; i < 3; ++i) tap(kKeyF1 + 6);
  step();
  EXPECT_EQ(editor->highlightMode(), 0);
}

TEST_F(MeshEditTest, TheMenuOffersTheDetailCommandsOnlyWithAMap) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  auto enabled = [&](const char* text) {
    for (const MeshMenuEntry& e : editor->toolsMenuEntries())
      if (e.text && std::strcmp(e.text, text) == 0) return e.enabled;
    ADD_FAILURE() << text;
    return false;
  };
  EXPECT_EQ(editor->toolsMenuEntries().size(), 21u);
  EXPECT_FALSE(enabled("Detail Map Tool"));
  EXPECT_FALSE(enabled("Toggle Detail Textures (f2)"));
  EXPECT_TRUE(enabled("New Detail Map (Blank)"));
  EXPECT_TRUE(enabled("Toggle Wireframe (f1)"));
  EXPECT_FALSE(enabled("Toggle Triangle Mode (f5)"));
  editor->runToolCommand(-1);  // dismissed: the tool stays
  EXPECT_EQ(editor->tool(), MeshTool::None);
  editor->runToolCommand(kMeshNewBlank);
  EXPECT_TRUE(enabled("Detail Map Tool"));
  EXPECT_TRUE(enabled("Toggle Triangle Mode (f5)"));
  editor->runToolCommand(kMeshNoTool);
  EXPECT_EQ(editor->tool(), MeshTool::None);
  EXPECT_FALSE(enabled("Toggle Triangle Mode (f5)"));
}

TEST_F(MeshEditTest, TheCameraMovesSixtyStepsASecondOnceAKeyWasPressed) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  editor->restartTicks(0);
  key('W', 1);  // the key is held from here on, but no key event has reached the editor yet
  EXPECT_FALSE(editor->keyboardUsed());
  tk::g_now += 0.1085;  // 6.5 ticks
  editor->onFrame();
  EXPECT_EQ(editor->tickCount(), 6);
  EXPECT_FLOAT_EQ(editor->camera().x, 0);
  step();  // delivers the key: from now on the camera keys count
  EXPECT_EQ(editor->keyboardUsed(), 1);
  editor->restartTicks(editor->tickCount());
  tk::g_now += 0.1085;
  editor->onFrame();
  EXPECT_NEAR(editor->camera().x, -6 * 0.5 * 0.7071068, 1e-4);
  EXPECT_NEAR(editor->camera().z, 6 * 0.5 * 0.7071068, 1e-4);
  // Ctrl held: no motion (so Ctrl+S does not walk backwards).
  key(kKeyCtrl, 1);
  step();
  const float x = editor->camera().x;
  tk::g_now += 0.1;
  editor->onFrame();
  EXPECT_FLOAT_EQ(editor->camera().x, x);
  key(kKeyCtrl, 0);
  step();
  // A pause of more than a second drops the missed steps; the frame after
  // it takes one step, so frames that each come more than a second apart
  // (a very slow machine) still move the camera a step each.
  const int ticks = editor->tickCount();
  for (int frame = 1; frame <= 3; ++frame) {
    tk::g_now += frame == 1 ? 5.0 : 1.5;
    editor->onFrame();
    EXPECT_EQ(editor->tickCount(), ticks + frame);
    EXPECT_NEAR(editor->camera().x, x - frame * 0.5 * 0.7071068, 1e-4);
  }
  key('W', 0);
  step();
}

TEST_F(MeshEditTest, TheWheelResizesTheBrushWithinItsLimits) {
  writeMesh(meshfixture::MeshSpec());
  MeshEdit* editor = open();
  ASSERT_NE(editor, nullptr);
  Event e = Event::wheel(0, 0, 0, 2);  // turned up two notches: smaller
  editor->onWheel(&e);
  EXPECT_FLOAT_EQ(editor->model().brush().radius, 2.6f);
  e = Event::wheel(0, 0, 0, 100);
  editor->onWheel(&e);
  EXPECT_FLOAT_EQ(editor->model().brush().radius, 0.2f);
  e = Event::wheel(0, 0, 100, 0);
  editor->onWheel(&e);
  EXPECT_FLOAT_EQ(editor->model().brush().radius, 10.0f);
}

}  // namespace
