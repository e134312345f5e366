// What an operation the user asked for came to: done, cancelled (the user
// said no to a question: nothing failed and there is nothing to tell), or
// failed with the sentence that names the file and the reason. The data
// libraries return it from every save, export, import and build; the window
// that ran the command shows it, and nothing else.
#pragma once

#include <string>
#include <utility>

class OpResult {
 public:
  enum class Outcome { Done, Cancelled, Failed };

  // Done; value is what the operation made or counted (1 unless it says).
  static OpResult Done(int value = 1) { return OpResult(Outcome::Done, value, std::string()); }
  static OpResult Cancelled() { return OpResult(Outcome::Cancelled, 0, std::string()); }
  // Failed, with the sentence to show (it names the file where there is
  // one). An empty message is still a failure: the window says so plainly.
  static OpResult Failed(std::string message) { return OpResult(Outcome::Failed, 0, std::move(message)); }

  Outcome outcome() const { return outcome_; }
  bool done() const { return outcome_ == Outcome::Done; }
  bool cancelled() const { return outcome_ == Outcome::Cancelled; }
  bool failed() const { return outcome_ == Outcome::Failed; }
  explicit operator bool() const { return done(); }
  // What a done operation made; 0 when it was not done.
  int value() const { return value_; }
  // Why it failed; empty unless it failed.
  const std::string& message() const { return message_; }

 private:
  OpResult(Outcome outcome, int value, std::string message)
      : outcome_(outcome), value_(value), message_(std::move(message)) {}

  Outcome outcome_;
  int value_;
  std::string message_;
};
