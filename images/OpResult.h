// What an operation that can fail for a reason the user must hear came to:
// its value (0 when it failed) and the sentence to tell, empty when there is
// nothing to tell (a success, or a question the user cancelled). The image
// library never shows it; the command that called the operation does.
#pragma once

#include <string>
#include <utility>

struct OpResult {
  int value = 0;
  std::string message;

  static OpResult Done(int value = 1) { return {value, std::string()}; }
  // Nothing done and nothing to tell: the user said no to a question.
  static OpResult Cancelled() { return {0, std::string()}; }
  static OpResult Failed(std::string text) { return {0, std::move(text)}; }
};
