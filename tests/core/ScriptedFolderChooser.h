// Stands in for the program's folder chooser in tests of the layers below
// the shell: records every request and answers with the next queued folder
// ("" cancels; an empty queue cancels). Installed for the life of the object.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/FolderChoice.h"

class ScriptedFolderChooser {
 public:
  struct Request {
    std::string title;  // "(null)" for a null title
    int kind;
    std::string start;  // the path the dialog was asked to start at
  };
  explicit ScriptedFolderChooser(std::deque<std::string> answers) {
    state() = State{std::move(answers), {}};
    SetFolderChooser(&Choose);
  }
  ~ScriptedFolderChooser() { SetFolderChooser(nullptr); }
  const std::vector<Request>& requests() const { return state().requests; }

 private:
  struct State {
    std::deque<std::string> answers;
    std::vector<Request> requests;
  };
  static State& state() {
    static State s;
    return s;
  }
  static bool Choose(const char* title, std::string* path, int kind) {
    State& s = state();
    s.requests.push_back({title ? title : "(null)", kind, *path});
    if (s.answers.empty()) return false;
    std::string answer = s.answers.front();
    s.answers.pop_front();
    if (answer.empty()) return false;
    *path = answer;
    return true;
  }
};
