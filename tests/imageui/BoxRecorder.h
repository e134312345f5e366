// Answers the toolkit's message boxes during a test and keeps what they said.
#pragma once

#include <string>
#include <vector>

#include "toolkit/MessageBoxWindow.h"

class BoxRecorder {
 public:
  // answer: the button index every box gets.
  explicit BoxRecorder(int answer = 0) : answer_(answer) {
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return answer_;
    });
  }
  ~BoxRecorder() { SetMessageBoxAnswerHook(nullptr); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  void setAnswer(int answer) { answer_ = answer; }
  // The text of the last box, empty when none was shown.
  std::string lastText() const { return boxes.empty() ? std::string() : boxes.back().text; }

  std::vector<MessageBoxRequest> boxes;

 private:
  int answer_;
};
