// The model commands that ask for files: "New Model From File" and "Convert
// 3DMF to LWO", answered through the scripted dialogs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "models/3dmfmodel/Load3DMF.h"
#include "modelui/LwoConversion.h"
#include "modelui/ModelImportCommands.h"
#include "platform/NativeDialogs.h"
#include "tests/models/ModelImportFixture.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

Tag* g_opened = nullptr;
void RecordOpened(Tag* tag) { g_opened = tag; }

TEST_F(ModelImport, NewModelFromFileImportsTheChosenFileWithItsOptions) {
  const std::string model = file("crate.3dmf", kCrate);
  const std::string junk = file("notes.3dmf", "not a model");
  const fs::path script = root / "files" / "script.txt";
  std::ofstream(script) << "cancel\n" << model << "\toption0=0\toption1=1\n" << junk << "\n";
  const char* before = std::getenv("VARN_DIALOGS");
  const std::string previous = before ? before : "";
  setenv("VARN_DIALOGS", ("script:" + script.string()).c_str(), 1);
  OsResetDialogScript();
  std::vector<std::string> boxes;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    boxes.push_back(r.title + ": " + r.text);
    return 0;
  });
  SetImportedModelOpener(&RecordOpened);
  g_opened = nullptr;
  ImportLog log;

  NewModelFromFile();  // cancelled: nothing happens
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(OsLastFileDialogTitle(), "Import Model");

  NewModelFromFile();  // crate.3dmf with "Auto Passability" off
  ASSERT_TRUE(g_opened);
  EXPECT_EQ(g_opened, FindNamed(kGeom, "crate"));
  std::vector<Cell> cells;
  std::vector<uint32_t> flags;
  uint32_t geometryId = 0;
  ReadModel(FindNamed(kMode, "crate"), &cells, &flags, &geometryId);
  EXPECT_EQ(cells, (std::vector<Cell>{{-1, 0, 0}}));
  EXPECT_EQ(flags, (std::vector<uint32_t>{1, 1, 0, 1, 1, 0}));

  g_opened = nullptr;
  log.lines.clear();
  NewModelFromFile();  // not a model: the chooser reports it, no import
  EXPECT_FALSE(g_opened);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(boxes.size(), 1u);

  SetImportedModelOpener(nullptr);
  SetMessageBoxAnswerHook(nullptr);
  if (before)
    setenv("VARN_DIALOGS", previous.c_str(), 1);
  else
    unsetenv("VARN_DIALOGS");
}

TEST_F(ModelImport, Convert3DMFToLWOWritesTheObjectBesideItsTexturesOrSaysWhy) {
  const std::string model = file("crate.3dmf", kCrate);
  // Recognised as 3DMF by its first word, then cut short inside a TriMesh.
  const std::string junk = file("cut.3dmf", "3DMetafile ( 1 6 Normal tableofcontents0> )\nTriMesh ( 1 0 0");
  const fs::path out = root / "files" / "lwo";
  const fs::path blocked = root / "files" / "blocked";
  const fs::path script = root / "files" / "script.txt";
  // Cancelled; a file that is no 3DMF; the crate into a new folder; the
  // crate into a folder that cannot be made; the crate into a folder where
  // folders stand in the way of both textures.
  std::ofstream(script) << "cancel\n"
                        << junk << "\n"
                        << model << "\n"
                        << out.string() << "/\n"
                        << model << "\n"
                        << (root / "gone" / "deeper" / "folder").string() << "/\n"
                        << model << "\n"
                        << blocked.string() << "/\n";
  setenv("VARN_DIALOGS", ("script:" + script.string()).c_str(), 1);
  OsResetDialogScript();
  std::vector<std::string> boxes;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    boxes.push_back(r.title + ": " + r.text);
    return 0;
  });

  Convert3DMFToLWO();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(OsLastFileDialogTitle(), "Open 3DMF file");

  Convert3DMFToLWO();
  std::string error;
  EXPECT_FALSE(Load3DMF(junk, error));
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Error: The selected model file could not be loaded as 3DMF. The error returned was:\n" + error}));
  boxes.clear();

  Convert3DMFToLWO();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(OsLastFileDialogTitle(), "Choose a destination folder");
  auto mesh = Load3DMF(model, error);
  ASSERT_TRUE(mesh) << error;
  std::ifstream object(out / "crate.lwo", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(object)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, mesh->buildLWO());
  EXPECT_TRUE(fs::exists(out / "Pixmap0.png"));
  EXPECT_TRUE(fs::exists(out / "Pixmap1.png"));

  Convert3DMFToLWO();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: LWO creation failed.\n'" +
                                              (root / "gone" / "deeper" / "folder" / "crate.lwo").string() + "': " +
                                              std::string(std::strerror(ENOENT))}));
  boxes.clear();

  // The object is written; then one box names each texture not written.
  fs::create_directories(blocked / "Pixmap0.png");
  fs::create_directories(blocked / "Pixmap1.png");
  Convert3DMFToLWO();
  std::ifstream blockedObject(blocked / "crate.lwo", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(blockedObject)), std::istreambuf_iterator<char>()),
            mesh->buildLWO());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: Some texture files could not be written:\n'" +
                                              (blocked / "Pixmap0.png").string() + "': it is not a regular file\n'" +
                                              (blocked / "Pixmap1.png").string() + "': it is not a regular file"}));

  SetMessageBoxAnswerHook(nullptr);
  unsetenv("VARN_DIALOGS");
}

}  // namespace
