// Set-up for tag editors drawn in real pixels: the pixel test's window system
// and GL frame, a temporary local folder for the Codex, and the editor
// factories restored after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "PixelTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"

class EditorPixelTest : public pixeltest::PixelTest {
 protected:
  // `tempName` names the temporary folder; `folder` is made inside its
  // local folder.
  EditorPixelTest(const char* tempName, const char* folder) : tempName(tempName), folder(folder) {
    displayRequired = true;
  }
  void SetUp() override {
    PixelTest::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < kTagGroupCount; ++i) saved[i] = TagGroupTable[i].factory;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tempName) + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/local/" + folder);
    SetLocalFolder(root + "/local/");
    registerEditors();
  }
  void TearDown() override {
    PixelTest::TearDown();
    DropLocalSources();
    ClearLocalWatcher();
    ClearSourcesChanged();
    if (expectEmptyIndex) {
      EXPECT_EQ(IndexedTagCount(), 0u);
    }
    for (int i = 0; i < kTagGroupCount; ++i) TagGroupTable[i].factory = saved[i];
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  virtual void registerEditors() = 0;

  const char* tempName;
  const char* folder;
  bool expectEmptyIndex = true;
  TagEditorFactory saved[kTagGroupCount] = {};
  std::string root;
};
