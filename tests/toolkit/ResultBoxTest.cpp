// The one box every window shows for an operation that failed: what failed,
// then the result's own sentence (the file and the reason).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

// Checks ShowResult against a table of results. A failure opens one Error box with an OK button
// whose text is the given 'what' line, followed by the reason on the next line. With an empty
// reason only the 'what' line shows, with no 'what' only the reason shows, and with neither a
// generic sentence appears. Done returns its value and Cancelled returns 0, and neither opens a
// box. The hook records each box as title|text|buttons and answers 0.
TEST(ResultBox, AFailureShowsWhatFailedAndThenItsReason) {
  struct Case {
    OpResult result;
    const char* what;
    int value;
    std::vector<std::string> boxes;  // "title|text|buttons"
  };
  const Case cases[] = {
      {OpResult::Failed("'/g/a.png': File too large"), "The file could not be written.", 0,
       {"Error|The file could not be written.\n'/g/a.png': File too large|OK"}},
      {OpResult::Failed(""), "The save operation could not be completed.", 0,
       {"Error|The save operation could not be completed.|OK"}},
      {OpResult::Failed("'/g/b.png': not an image"), nullptr, 0, {"Error|'/g/b.png': not an image|OK"}},
      {OpResult::Failed(""), nullptr, 0, {"Error|The operation could not be completed.|OK"}},
      {OpResult::Done(3), "The file could not be written.", 3, {}},
      {OpResult::Cancelled(), "The file could not be written.", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what ? c.what : "(nothing)");
    std::vector<std::string> boxes;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
      std::string buttons;
      for (const std::string& b : r.buttons) buttons += (buttons.empty() ? "" : ",") + b;
      boxes.push_back(r.title + "|" + r.text + "|" + buttons);
      return 0;
    });
    EXPECT_EQ(ShowResult(c.result, c.what), c.value);
    SetMessageBoxAnswerHook(nullptr);
    EXPECT_EQ(boxes, c.boxes);
  }
}

}  // namespace
