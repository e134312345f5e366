/*
 * Keeps edits as a doubly linked list running from first_, the sentinel NullAction, to last_, with
 * current_ marking the newest applied action. add applies the action, cuts off any redo tail and
 * appends it. undo reverts current_ and steps older; redo steps newer and re-applies it.
 */
#include "core/UndoHistory.h"

UndoHistory::UndoHistory() {
  append(new NullAction);
  current_ = first_;
}

UndoHistory::~UndoHistory() {
  UndoableAction* a = first_;
  while (a) {
    UndoableAction* next = a->newer;
    delete a;
    a = next;
  }
  first_ = last_ = current_ = nullptr;
  count_ = 0;
}

void UndoHistory::append(UndoableAction* action) {
  action->newer = nullptr;
  action->older = last_;
  if (last_)
    last_->newer = action;
  else
    first_ = action;
  last_ = action;
  ++count_;
}

void UndoHistory::add(UndoableAction* action, int alreadyDone) {
  if (!alreadyDone && !action->redo()) {
    delete action;
    return;
  }
  // After some undos, a new action throws away the undone branch, so redo can never bring back
  // actions from the replaced future.
  if (current_ && current_->newer)
    removeRange(current_->newer, last_);
  append(action);
  current_ = action;
}

int UndoHistory::undo() {
  // The sentinel is never undone: reaching it means nothing is left to undo.
  if (!current_ || current_ == first_)
    return 0;
  current_->undo();
  current_ = current_->older;
  return 1;
}

int UndoHistory::redo() {
  if (!current_ || !current_->newer)
    return 0;
  current_ = current_->newer;
  current_->redo();
  return 1;
}

void UndoHistory::clear() {
  if (first_ && first_->newer)
    removeRange(first_->newer, last_);
  current_ = nullptr;
}

void UndoHistory::removeRange(UndoableAction* from, UndoableAction* to) {
  if (!from || !to)
    return;
  UndoableAction* before = from->older;
  UndoableAction* after = to->newer;
  if (before)
    before->newer = after;
  else
    first_ = after;
  if (after)
    after->older = before;
  else
    last_ = before;
  UndoableAction* a = from;
  while (a) {
    UndoableAction* next = (a == to) ? nullptr : a->newer;
    // Deleting the current action moves current_ to the action just before the run, so it keeps
    // pointing at a live node.
    if (a == current_)
      current_ = before;
    delete a;
    --count_;
    a = next;
  }
}
