// What the builder tests share: a temporary game folder's local folder, a
// recorder of the log channels and message boxes, and reading back what a
// build wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "collectiondata/BuildCollection.h"
#include "collections/AutoCollectionDialog.h"
#include "collectiondata/SequenceSettings.h"
#include "core/Log.h"
#include "images/Collection.h"
#include "toolkit/MessageBoxWindow.h"

// The bytes of a file ("" when it cannot be read).
inline std::string ReadFileBytes(const std::string& path) {
  // Reads one char at a time until get fails, so a file that cannot be opened gives the empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char c;
  while (in.get(c)) bytes.push_back(c);
  return bytes;
}

// Each test gets its own folder tree, its log lines and message boxes recorded, and the global
// hooks put back afterwards.
class BuilderTest : public testing::Test {
 protected:
  struct Line {
    int level;
    std::string channel, text;
  };

  void SetUp() override {
    // An ASSERT in SetUp stops the test before it runs, since every builder test renders its
    // inputs with convert.
    ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick convert is needed";
    // The folder is named after the suite and the test, and emptied first, so tests never share
    // files and a rerun starts clean.
    root_ = testing::TempDir() + "/" + testing::UnitTest::GetInstance()->current_test_suite()->name() + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "local");
    std::filesystem::create_directories(root_ + "renders");
    SetLocalFolder(root_ + "local/");
    // SetLogSink gives back the sink it replaced; TearDown restores it.
    previous_ = SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      log_.push_back({level, channel, text});
    });
    // Every box is answered with 0 and kept as "title/text", the form the tests compare boxes_
    // against.
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& request) {
      boxes_.push_back(request.title + "/" + request.text);
      return 0;
    });
  }
  void TearDown() override {
    // The hook and sink are unhooked before the local sources and watcher are dropped.
    SetMessageBoxAnswerHook(nullptr);
    SetLogSink(previous_);
    DropLocalSources();
    ClearLocalWatcher();
  }

  static void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
  // Writes text to path (under the root when relative), making its folder.
  void WriteText(const std::string& path, const std::string& text) {
    // An empty or absolute path is used as given; "renders/a.txt" becomes root_ + "renders/a.txt".
    const std::string full = path.empty() || path[0] == '/' ? path : root_ + path;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }
  bool Logged(const std::string& channel, const std::string& text) const {
    // A line must match channel and text exactly, trailing newline included.
    for (const auto& line : log_)
      if (line.channel == channel && line.text == text) return true;
    return false;
  }
  std::string ChannelText(const std::string& channel) const {
    std::string all;
    // The channel's lines joined in log order, used as a failure message.
    for (const auto& line : log_)
      if (line.channel == channel) all += line.text;
    return all;
  }
  // A new '.256' tag built from folder; null (after a failed expectation)
  // when it could not be made or built.
  Tag* BuildTag(const char (&code)[5], const char* name, const std::string& folder, int32_t x = 0, int32_t y = 0) {
    TagHeader header;
    Tag* tag = CreateTag(CollectionLayout::kGroup, MakeFourCC(code), name, &header, false);
    EXPECT_NE(tag, nullptr);
    if (!tag) return nullptr;
    const bool built = BuildCollection(tag, &header, name, folder, kViewsThenFrames, x, y, false);
    EXPECT_TRUE(built);
    return built ? tag : nullptr;
  }
  std::unique_ptr<Collection> ReadBack(Tag* tag) {
    FILE* in = nullptr;
    TagHeader header;
    OpenTag(&in, tag, &header);
    // If OpenTag leaves in null, the tag is not closed.
    if (!in) return nullptr;
    auto collection = std::make_unique<Collection>();
    const bool ok = collection->read(in, &header, true);
    // The tag is closed whether or not the read succeeded.
    CloseTag(tag);
    return ok ? std::move(collection) : nullptr;
  }
  std::string TagPath(const std::string& name) const { return root_ + "local/collections/" + name; }

  std::string root_;
  std::vector<Line> log_;
  std::vector<std::string> boxes_;
  LogSink previous_;
};
