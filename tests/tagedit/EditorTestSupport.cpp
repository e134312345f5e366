/*
 * Implements the EditorTest fixture. SetUp checks that the index starts empty, saves each group's
 * editor factory, makes a unique temporary game folder whose local subfolder becomes the Codex's,
 * and installs a message-box hook that records every box and answers from the scripted queue.
 * TearDown works in reverse: it closes and deletes leftover top-level windows, checks that no tag
 * references or indexed tags remain, drops the local sources, removes the hook, restores the
 * factories and deletes the folder. The other helpers write tag files, list folders, and send keys
 * and characters through the event queue.
 */
#include "EditorTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/WindowSystem.h"

void EditorTest::SetUp() {
  tk::WidgetTest::SetUp();
  ASSERT_EQ(IndexedTagCount(), 0u);
  for (int i = 0; i < kTagGroupCount; ++i) savedFactories_[i] = TagGroupTable[i].factory;
  std::string pattern = (std::filesystem::temp_directory_path() / "varn-tagedit-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  tempRoot_ = pattern;
  game = tempRoot_ + "/";
  local = game + "local/";
  std::filesystem::create_directories(local);
  SetLocalFolder(local);
  SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
    std::string line = r.title + "|" + r.text + "|";
    for (size_t i = 0; i < r.buttons.size(); ++i) line += (i ? "," : "") + r.buttons[i];
    boxes.push_back(line);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected box: " << line;
      // With no scripted answer left, the box gets its last button (2 for a three-button box), so
      // the test runs on after the recorded failure.
      return int(r.buttons.size()) - 1;
    }
    Answer a = answers.front();
    answers.pop_front();
    // A null promptText leaves the prompt's field as the box set it.
    if (a.promptText && r.prompt) *r.prompt = a.promptText;
    return a.button;
  });
}

void EditorTest::TearDown() {
  // Editors still open are closed (as quitting would, without asking).
  std::vector<Window*> open;
  // The windows are collected before any is closed, so the sibling chain is not walked while
  // windows close.
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling()) open.push_back(w);
  for (Window* w : open) w->close();
  FlushDeferredDeletions();
  EXPECT_EQ(CountTagReferences(), 0u);
  DropLocalSources();
  ClearLocalWatcher();
  EXPECT_EQ(IndexedTagCount(), 0u) << "every test leaves the index empty";
  ClearSourcesChanged();
  SetMessageBoxAnswerHook(nullptr);
  EXPECT_TRUE(answers.empty()) << "answers left over";
  for (int i = 0; i < kTagGroupCount; ++i) TagGroupTable[i].factory = savedFactories_[i];
  std::error_code ec;
  std::filesystem::remove_all(tempRoot_, ec);
  tk::WidgetTest::TearDown();
}

std::string EditorTest::writeLocal(const std::string& folder, const std::string& file, uint32_t group, uint32_t id,
                                   const fixture::Bytes& body) {
  fixture::TagFields f;
  f.name = file;
  f.group = group;
  f.tagId = id;
  std::filesystem::create_directories(local + folder);
  std::string path = local + folder + "/" + file;
  EXPECT_TRUE(fixture::WriteFile(path, fixture::CurrentTagFile(f, body)));
  return path;
}

std::vector<std::string> EditorTest::listFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error_code, a missing folder throws nothing and yields an empty list.
  for (const auto& e : std::filesystem::directory_iterator(path, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void EditorTest::flush() { FlushDeferredDeletions(); }

void EditorTest::pressCtrlS() {
  key(kKeyLeftCtrl, 1);
  tap('S');
  key(kKeyLeftCtrl, 0);
  step();
}

void EditorTest::type(const std::string& text) {
  for (char c : text) {
    PostCharEvent(uint8_t(c), 1);
    step();
  }
}
