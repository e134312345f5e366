// TextPopup: in-place editing of an existing text box (a list cell, for
// example). RunTextPopup hosts the box in a popup over a screen rectangle and
// runs it modally; Enter or a press outside commits, and the caller reads the
// box afterwards and owns it again.
#pragma once

#include "toolkit/Window.h"

class TextBox;

class TextPopup : public Window {
 public:
  // A visible, enabled child of parent hosting the box.
  TextPopup(Window* parent, TextBox* box);
  ~TextPopup() override;

  TextBox* box() const { return box_; }

  // Ends the modal loop on an Enter press (1); the release (0) is ignored,
  // so an edit begun by an Enter press does not commit on its release.
  void onEnterKey(int pressed);

  // Detaches the box again, so that it survives the popup.
  void onClose() override;
  // A press outside the client area is posted again and commits.
  void onMouseButton(Event* event) override;
  // The box closed by someone else while the popup runs: nothing is left
  // to edit, so the loop ends.
  void onChildRemoved(Window* child) override;

 private:
  TextBox* box_ = nullptr;
};

// Moves box into a popup at screenRect (a child of parent), selects all of
// its text, runs the popup modally (mouse outside reaches it; a quit request
// ends it) and closes it.
void RunTextPopup(Window* parent, const Rect* screenRect, TextBox* box);
