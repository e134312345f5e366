// Set-up for the tag editor tests: the headless window system with the
// synthetic font and recorded skin of the toolkit tests, a temporary game
// folder whose local folder is the Codex's, scripted answers to message
// boxes (each request recorded), and the editor factories restored after.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "../codex/TagFixture.h"
#include "WidgetTestSupport.h"
#include "codex/TagGroup.h"
#include "toolkit/MessageBoxWindow.h"

// The groups and the tag id the editor tests use.
using fixture::kMons;
using fixture::kText;
constexpr uint32_t kTestTagId = MakeFourCC("abcd");

class EditorTest : public tk::WidgetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes <local>/<folder>/<file> as a current-layout tag file made byte by
  // byte; returns its path.
  std::string writeLocal(const std::string& folder, const std::string& file, uint32_t group, uint32_t id,
                         const fixture::Bytes& body);
  // The bytes of a file, or empty.
  static fixture::Bytes readFile(const std::string& path) { return fixture::ReadFile(path); }
  // Names of the files in a folder, sorted.
  static std::vector<std::string> listFolder(const std::string& path);
  // Deletes the closed windows (as the main loop does between events).
  void flush();
  // Ctrl+S through the event queue, and one step to deliver it.
  void pressCtrlS();
  // Types the characters through the event queue and delivers them.
  void type(const std::string& text);

  // Answers for the next message boxes, in order: a button index, and for a
  // prompt the text it returns (the default: leave the field as it is).
  struct Answer {
    int button;
    const char* promptText = nullptr;
  };
  std::deque<Answer> answers;
  // Every box asked, as "title|text|button,button".
  std::vector<std::string> boxes;

  std::string game, local;

 private:
  std::string tempRoot_;
  TagEditorFactory savedFactories_[kTagGroupCount] = {};
};
