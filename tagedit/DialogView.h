// DialogView: the right pane of the dialog editor. Draws the edited dialog
// to scale with a 16-pixel margin and hands the mouse and keys to its
// DialogEdit in dialog coordinates: dialog point = client point + scroll
// position - 16.
#pragma once

#include "toolkit/ScrollableWindow.h"

class DialogEdit;

// The margin around the dialog in the view.
constexpr int kDialogViewMargin = 16;

class DialogView : public ScrollableWindow {
 public:
  DialogView(DialogEdit* editor, Window* parent);

  DialogEdit* editor() const { return editor_; }
  // A screen point in dialog coordinates, and back.
  Point dialogPoint(Point screen) const;
  Point screenPoint(Point dialog) const;
  // Content = the dialog's size + 32 each way; the view = the frame's size.
  void updateScrollRange();

  void draw() override;
  int onKey(Event* event) override;
  void onMouseButton(Event* event) override;
  void onDoubleClick(Event* event) override;
  void onMouseMove(Event* event) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;
  void onFocusLost(Window* newFocus, FocusCause how) override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;

 private:
  DialogEdit* editor_ = nullptr;
};
