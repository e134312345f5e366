// The mesh editor opened on the fixture mesh of 2 x 2 chunks (64 x 64
// vertices) with an empty detail map, in a game folder of its own, for the
// tests of painting and of the tools.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "MeshFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "platform/NativeDialogs.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrain/DetailMap.h"
#include "terrainui/DtexEdit.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/Event.h"

namespace meshedit {

constexpr uint32_t kMesh = MakeFourCC("mesh");
constexpr uint32_t kMeshId = MakeFourCC("tmsh");

// A game folder that is also the working folder (the editor keeps its
// highlight palette in res/dtex.act there), with the terrain editors
// registered.
class MeshEditorFolderTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    oldFolder = here;
    std::filesystem::create_directories(game + "res");
    ASSERT_EQ(chdir(game.c_str()), 0);
    RegisterTagEditors();
    RegisterTerrainEditors();
  }
  void TearDown() override {
    EditorTest::TearDown();
    EXPECT_EQ(chdir(oldFolder.c_str()), 0);
  }
  // Writes a tag file and stores the version in its header (bytes 56 and 57).
  std::string writeTag(const std::string& folder, const std::string& name, uint32_t group, uint32_t id,
                       const Bytes& body, uint16_t version) {
    const std::string path = writeLocal(folder, name, group, id, fixture::Bytes(body.begin(), body.end()));
    fixture::Bytes file = readFile(path);
    file[56] = uint8_t(version >> 8);
    file[57] = uint8_t(version);
    fixture::WriteFile(path, file);
    return path;
  }

  std::string oldFolder;
};

class MeshEditorTest : public MeshEditorFolderTest {
 protected:
  void SetUp() override {
    MeshEditorFolderTest::SetUp();
    writeTag("meshes", "Test Mesh", kMesh, kMeshId, meshfixture::MeshBody(spec), 11);
    meshfixture::ColorMapSpec colors;
    colors.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), 0, 0}; };
    colors.texel = [](int, int, int) -> uint8_t { return 0; };
    writeTag("collections", "Test Colors", MakeFourCC(".256"), meshfixture::kColorMapId,
             meshfixture::ColorMapBody(colors), 4);
    writeTag("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId,
             meshfixture::DetailMapBody(64, 64), 2);
    writeExtraTags();
    PollLocalFolder(1);
    Tag* tag = FindTag(kMesh, kMeshId);
    ASSERT_NE(tag, nullptr);
    editor = dynamic_cast<MeshEdit*>(OpenTagEditor(tag));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->model().hasDetailMap(), 1);
  }
  void TearDown() override {
    if (scripted) {
      unsetenv("VARN_DIALOGS");
      if (!savedDialogs.empty()) setenv("VARN_DIALOGS", savedDialogs.c_str(), 1);
    }
    MeshEditorFolderTest::TearDown();
  }

  // Rows 0..rows-1, columns 0..columns-1 of a layer as digits (127 as 'h').
  static std::vector<std::string> Corner(const DetailPatch& layer, int columns, int rows, int element = 0,
                                         int step = 1) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
      std::string row;
      for (int c = 0; c < columns; ++c) {
        for (int e = element; e < element + step; ++e) {
          const int v = layer.at(c, r, e);
          row += char(v < 10 ? '0' + v : v == 127 ? 'h' : 'a' + (v - 10) % 26);
        }
      }
      out.push_back(row);
    }
    return out;
  }
  // The vertex layer's corner, set from digits; live and backup alike.
  void setVertices(const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) editor->model().vertexLayer()->at(int(c), int(r)) = uint8_t(rows[r][c] - '0');
    editor->model().commitLayers();
  }

  // Tags written before the editor opens.
  virtual void writeExtraTags() {}
  // Answers the next native dialogs (files, colours) with these lines.
  void scriptDialogs(const std::vector<std::string>& lines) {
    if (!scripted) {
      const char* old = std::getenv("VARN_DIALOGS");
      savedDialogs = old ? old : "";
      scripted = true;
    }
    const std::string path = game + "dialogs.txt";
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    out.close();
    setenv("VARN_DIALOGS", ("script:" + path).c_str(), 1);
    OsResetDialogScript();
  }

  meshfixture::MeshSpec spec;
  MeshEdit* editor = nullptr;
  bool scripted = false;
  std::string savedDialogs;
};

}  // namespace meshedit
