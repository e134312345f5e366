// A chain of reversible edits for one editor, with a sentinel at the oldest
// end so that "nothing left to undo" is "current is the sentinel".
#pragma once

#include <cstdint>

// One recorded change; the history owns it once added.
class UndoableAction {
 public:
  virtual ~UndoableAction() = default;
  // Applies the action (also the first time); nonzero on success.
  virtual int redo() = 0;
  // Reverts the action.
  virtual void undo() = 0;

  UndoableAction* older = nullptr;
  UndoableAction* newer = nullptr;
};

// The sentinel at the oldest end of every history.
class NullAction : public UndoableAction {
 public:
  int redo() override { return 1; }
  void undo() override {}
};

class UndoHistory {
 public:
  // An empty chain holding only the sentinel, which is current.
  UndoHistory();
  // Deletes every action, oldest first, the sentinel included.
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Records action (ownership passes here). Unless alreadyDone, applies it
  // first; a failing apply deletes it and leaves the history unchanged.
  // Actions newer than the current one are discarded.
  void add(UndoableAction* action, int alreadyDone);
  // Reverts the current action; 1 when one was undone, else 0.
  int undo();
  // Re-applies the next action; 1 when one was redone, else 0.
  int redo();
  // Forgets every recorded action; undo and redo do nothing until the next add.
  void clear();
  // Unlinks and deletes the run from..to (older to newer).
  void removeRange(UndoableAction* from, UndoableAction* to);

  UndoableAction* first() const { return first_; }
  UndoableAction* last() const { return last_; }
  UndoableAction* current() const { return current_; }
  uint32_t count() const { return count_; }

 private:
  void append(UndoableAction* action);

  UndoableAction* first_ = nullptr;
  UndoableAction* last_ = nullptr;
  uint32_t count_ = 0;
  UndoableAction* current_ = nullptr;
};
