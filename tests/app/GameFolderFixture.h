// A demo game folder (made by varn-codex) loaded as at start-up over the
// headless window system, with the editors registered; records message
// boxes and log lines, and answers native dialogs from a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "app/Shell.h"
#include "codex/Archive.h"
#include "codexui/ArchiveBrowser.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "core/GameFolder.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "platform/NativeDialogs.h"
#include "tagedit/SequenceNameCache.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/MessageBoxWindow.h"

class GameFolderTest : public tk::ToolkitTest {
 protected:
  std::string game;  // ends with '/'
  BitmapFont* font = nullptr;
  // Every message box as "title: text"; answered with boxAnswer (-1 shows it).
  std::vector<std::string> boxes;
  int boxAnswer = 0;
  // Every log line as "channel|level|text".
  std::vector<std::string> logLines;

  void SetUp() override {
    tk::ToolkitTest::SetUp();
    font = tk::InstallWidgetTestFont();
    // As at start-up: the groups' definitions and editors are known before
    // the database loads (the browser lists the groups that have an editor).
    LoadXmlDefinitions(VARN_RES_DIR);
    RegisterEditors();
    game = MakeDemoGame();
    GlobalPrefStore().clear();
    SetGameFolder(game);
  }
  void TearDown() override {
    SetMessageBoxAnswerHook(nullptr);
    SetLogSink(nullptr);
    unsetenv("VARN_DIALOGS");
    CloseArchiveBrowser();
    ConnectArchiveBrowser(0);
    tk::CloseTopLevelWindows();
    DestroySequenceCache();
    UnloadCodex();
    UnloadXmlDefinitions();
    GlobalPrefStore().clear();
    for (const std::string& folder : made_) std::system(("rm -rf '" + folder + "'").c_str());
    tk::ToolkitTest::TearDown();
    tk::RemoveWidgetTestFont(font);
  }

  // A new demo game folder (ending with '/'), removed at the end.
  std::string MakeDemoGame() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varn-shell-game-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/";
    made_.push_back(folder);
    const std::string cmd = std::string(VARN_CODEX_TOOL) + " make-demo '" + folder + "' >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return folder;
  }
  // Writes a local tag through the Codex (group, id, name; the body written
  // by writeBody) and takes it into the index; the tag, or null.
  static Tag* SaveLocalTagWith(uint32_t group, uint32_t tagId, const char* name,
                               const std::function<bool(FILE*, TagHeader*)>& writeBody) {
    TagHeader header;
    Tag* tag = CreateTag(group, tagId, name, &header, false);
    if (!tag) return nullptr;
    FILE* out = nullptr;
    OpenTagForWriting(&out, tag, &header, nullptr);
    if (!out) return nullptr;
    const bool ok = writeBody(out, &header);
    if (!CommitTagWrite(tag, &header, ok)) return nullptr;
    PollLocalFolder(1);
    return FindTag(group, tag->tagId);
  }
  // The same with the body's bytes.
  static Tag* SaveLocalTag(uint32_t group, uint32_t tagId, const char* name, const std::string& body) {
    return SaveLocalTagWith(group, tagId, name, [&body](FILE* out, TagHeader*) {
      return body.empty() || std::fwrite(body.data(), 1, body.size(), out) == body.size();
    });
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void RecordBoxes() {
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
      boxes.push_back(r.title + ": " + r.text);
      return boxAnswer;
    });
  }
  void RecordLog() {
    SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      logLines.push_back(channel + "|" + std::to_string(level) + "|" + text);
    });
  }
  // The native dialogs that follow answer with these lines, in order.
  void AnswerDialogs(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::string path = game + "dialog-script.txt";
    Write(path, text);
    setenv("VARN_DIALOGS", ("script:" + path).c_str(), 1);
    OsResetDialogScript();
  }

 private:
  std::vector<std::string> made_;
};
