/*
 * Tests the undo history by adding CountingAction objects that record each redo, undo and deletion
 * in a shared Log. Each test then compares that log, the count and the links against expected
 * values. The table test replays short operation scripts, and the other tests inspect the chain
 * directly. The chain starts with a NullAction sentinel, so an empty history counts 1. Adding
 * after an undo deletes the undone actions and links the new action after the current one.
 */
#include "core/UndoHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what happens to named actions in one shared log.
struct Log {
  std::vector<std::string> events;
};

// redo() returns result_. Set to 0, it makes an add with a second argument of 0 fail, after which
// the history deletes the action.
class CountingAction : public UndoableAction {
 public:
  CountingAction(Log* log, std::string name, int result = 1)
      : log_(log), name_(std::move(name)), result_(result) {}
  ~CountingAction() override { log_->events.push_back("delete " + name_); }
  int redo() override {
    log_->events.push_back("redo " + name_);
    return result_;
  }
  void undo() override { log_->events.push_back("undo " + name_); }

 private:
  Log* log_;
  std::string name_;
  int result_;
};

// One step of a sequence: an operation and what it must return.
struct Step {
  char op;           // 'a' add done, 'A' add not done, 'f' add failing, 'u' undo, 'r' redo, 'c' clear
  const char* name;  // action name for adds
  int result;        // expected return of undo/redo
};

struct Sequence {
  const char* title;
  std::vector<Step> steps;
  std::vector<std::string> events;
  // The expected final count() includes the sentinel.
  uint32_t count;
};

TEST(UndoHistory, RunsTheRecordedSequencesAsATable) {
  const Sequence sequences[] = {
      {"a new history has nothing to undo or redo", {{'u', "", 0}, {'r', "", 0}}, {}, 1},
      {"a failing add deletes the action",
       {{'f', "A", 0}, {'u', "", 0}},
       {"redo A", "delete A"},
       1},
      {"an add after an undo deletes the undone action",
       {{'a', "A", 0}, {'a', "B", 0}, {'u', "", 1}, {'a', "C", 0}, {'r', "", 0}},
       {"undo B", "delete B"},
       3},
      {"undo stops at the sentinel and redo applies again",
       {{'a', "A", 0}, {'u', "", 1}, {'u', "", 0}, {'r', "", 1}},
       {"undo A", "redo A"},
       2},
      {"after clear nothing is undone or redone",
       {{'a', "A", 0}, {'a', "B", 0}, {'c', "", 0}, {'u', "", 0}, {'r', "", 0}},
       {"delete A", "delete B"},
       1},
      {"an add that is not yet done is applied",
       {{'A', "A", 0}, {'u', "", 1}},
       {"redo A", "undo A"},
       2},
      {"an add after clear appends after the sentinel",
       {{'a', "A", 0}, {'c', "", 0}, {'a', "B", 0}, {'u', "", 1}, {'u', "", 0}},
       {"delete A", "undo B"},
       2},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.title);
    Log log;
    {
      UndoHistory history;
      for (const Step& step : s.steps) {
        switch (step.op) {
          case 'a': history.add(new CountingAction(&log, step.name), 1); break;
          // A second argument of 0 makes add call redo() itself, while 1 records the action as
          // already done, with no redo event.
          case 'A': history.add(new CountingAction(&log, step.name), 0); break;
          case 'f': history.add(new CountingAction(&log, step.name, 0), 0); break;
          case 'u': EXPECT_EQ(history.undo(), step.result); break;
          case 'r': EXPECT_EQ(history.redo(), step.result); break;
          case 'c': history.clear(); break;
        }
      }
      EXPECT_EQ(history.count(), s.count);
      EXPECT_EQ(log.events, s.events);
    }
  }
}

TEST(UndoHistory, ChainAfterUndoAndAddHoldsSentinelThenAThenC) {
  Log log;
  UndoHistory history;
  auto* a = new CountingAction(&log, "A");
  auto* c = new CountingAction(&log, "C");
  history.add(a, 1);
  history.add(new CountingAction(&log, "B"), 1);
  history.undo();
  history.add(c, 1);
  // B was deleted by the add, so the sentinel links to A and A links straight to C.
  ASSERT_NE(dynamic_cast<NullAction*>(history.first()), nullptr);
  EXPECT_EQ(history.first()->newer, a);
  EXPECT_EQ(a->newer, c);
  EXPECT_EQ(history.last(), c);
  EXPECT_EQ(history.current(), c);
}

TEST(UndoHistory, DestructorDeletesEveryActionOldestFirst) {
  Log log;
  {
    UndoHistory history;
    history.add(new CountingAction(&log, "A"), 1);
    history.add(new CountingAction(&log, "B"), 1);
    // B is undone but still held, so the destructor deletes it after A.
    history.undo();
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"undo B", "delete A", "delete B"}));
}

TEST(UndoHistory, RemoveRangeLowersTheCount) {
  Log log;
  UndoHistory history;
  auto* a = new CountingAction(&log, "A");
  auto* b = new CountingAction(&log, "B");
  history.add(a, 1);
  history.add(b, 1);
  history.add(new CountingAction(&log, "C"), 1);
  // Removal covers a through b inclusive, deleting both; the sentinel then links directly to C.
  history.removeRange(a, b);
  EXPECT_EQ(history.count(), 2u);
  EXPECT_EQ(log.events, (std::vector<std::string>{"delete A", "delete B"}));
  EXPECT_EQ(history.first()->newer, history.last());
}

}  // namespace
