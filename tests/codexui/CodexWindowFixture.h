// Set-up for tests of the Codex's windows: the headless window system of the
// toolkit tests with the synthetic font, a temporary local folder, fixture
// archives, editor factories registered for chosen groups, a scripted
// message-box answerer and a clean preference store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../toolkit/ToolkitTestSupport.h"
#include "../toolkit/WidgetTestFont.h"
#include "../codex/ArchiveFixture.h"
#include "../codex/CodexTestSupport.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "core/Prefs.h"
#include "toolkit/MessageBoxWindow.h"

class CodexWindowTest : public tk::ToolkitTest {
 protected:
  void SetUp() override {
    tk::ToolkitTest::SetUp();
    font = tk::InstallWidgetTestFont();
    GlobalPrefStore().clear();
    ASSERT_EQ(IndexedTagCount(), 0u);
    game = temp.path();
    local = game + "local/";
    std::filesystem::create_directories(local);
    SetLocalFolder(local);
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
      boxes.push_back(r.title + "|" + r.text);
      if (r.prompt && !promptAnswer.empty()) *r.prompt = promptAnswer;
      return answer;
    });
  }
  void TearDown() override {
    closeTopLevels();
    SetMessageBoxAnswerHook(nullptr);
    for (uint32_t g : registered) RegisterTagEditor(g, nullptr);
    EXPECT_EQ(CountTagReferences(), 0u);
    EXPECT_TRUE(UnloadArchives());
    DropLocalSources();
    ClearLocalWatcher();
    EXPECT_EQ(IndexedTagCount(), 0u) << "every test leaves the index empty";
    ClearSourcesChanged();
    GlobalPrefStore().clear();
    tk::ToolkitTest::TearDown();
    tk::RemoveWidgetTestFont(font);
  }
  // Closes every top-level window and lets the deferred deletion run.
  void closeTopLevels() { tk::CloseTopLevelWindows(); }
  static TagEdit* FakeFactory(Tag*) { return nullptr; }
  void registerEditor(uint32_t group) {
    RegisterTagEditor(group, &CodexWindowTest::FakeFactory);
    registered.push_back(group);
  }
  std::string writeLocal(const std::string& folder, const std::string& file, uint32_t group, uint32_t id,
                         const std::string& body, uint32_t user = 0, uint16_t version = 1) {
    std::string path = fixture::WriteLocalTag(local + folder, file, group, id, body, user, version);
    EXPECT_FALSE(path.empty());
    PollLocalFolder(1);
    return path;
  }
  static fixture::ArchiveEntry Entry(uint32_t group, const char* id, const std::string& name, const std::string& body,
                                     uint16_t version = 1) {
    fixture::ArchiveEntry e;
    e.fields.name = name;
    e.fields.group = group;
    e.fields.tagId = fixture::FourCC(id);
    e.fields.version = version;
    e.body = fixture::Text(body);
    return e;
  }
  // Writes and loads an archive (disabled until a working set names it).
  Archive* loadArchive(const std::string& name, uint16_t type, const std::vector<fixture::ArchiveEntry>& entries) {
    fixture::ArchiveFields a;
    a.type = type;
    a.name = name;
    std::string path = game + name;
    EXPECT_TRUE(fixture::WriteFile(path, fixture::CurrentArchive(a, {}, entries)));
    return LoadArchive(path.c_str());
  }
  std::vector<std::string> takeBoxes() { return std::exchange(boxes, {}); }

  TempFolder temp;
  std::string game, local;
  BitmapFont* font = nullptr;
  std::vector<uint32_t> registered;
  std::vector<std::string> boxes;  // "title|text" of every box asked
  int answer = 0;                  // button index the boxes answer
  std::string promptAnswer;        // text a prompt is given (empty: kept)
  LogRecorder log;
};
