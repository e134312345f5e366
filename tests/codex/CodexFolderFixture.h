// A temporary game folder with a local folder set as the Codex's, for tests
// of the tag operations. The index must be empty before and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CodexTestSupport.h"
#include "TagFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"

class CodexFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(IndexedTagCount(), 0u);
    game = temp.path();
    local = game + "local/";
    std::filesystem::create_directories(local);
    SetLocalFolder(local);
  }
  void TearDown() override {
    EXPECT_EQ(CountTagReferences(), 0u);
    DropLocalSources();
    ClearLocalWatcher();
    EXPECT_EQ(IndexedTagCount(), 0u) << "every test leaves the index empty";
    EXPECT_EQ(LocalTagCount(), 0u);
    ClearSourcesChanged();
  }
  // Writes a current-layout tag file with the fixture writer.
  std::string writeLocal(const std::string& folder, const std::string& file, uint32_t group, uint32_t id,
                         const std::string& body, uint32_t user = 0, uint16_t version = 1) {
    std::string path = fixture::WriteLocalTag(local + folder, file, group, id, body, user, version);
    EXPECT_FALSE(path.empty());
    return path;
  }
  // Names of the files in a folder, sorted.
  std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder temp;
  std::string game, local;
  LogRecorder log;
};
