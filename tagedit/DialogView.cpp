/*
 * Forwards the view's drawing, keys and mouse input to its DialogEdit, turning every screen point
 * into a dialog point first, so the editor never deals with scrolling or the margin. A press that
 * hits a control part captures the mouse, and the drag steps of that capture come back through
 * onMouseDrag in the same dialog coordinates.
 */
#include "tagedit/DialogView.h"

#include "tagedit/DialogEdit.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"

DialogView::DialogView(DialogEdit* editor, Window* parent)
    : ScrollableWindow(kWinVisible | kWinEnabled | kWinFocusable | kWinDarkBackground, parent) {
  editor_ = editor;
}

Point DialogView::dialogPoint(Point screen) const {
  Point p = screen;
  screenToClientPoints(&p, 1);
  // With a scroll position of (0, 40), client point (16, 16) becomes dialog point (0, 40).
  return Point{p.x + scrollX() - kDialogViewMargin, p.y + scrollY() - kDialogViewMargin};
}

Point DialogView::screenPoint(Point dialog) const {
  Point p = {dialog.x - scrollX() + kDialogViewMargin, dialog.y - scrollY() + kDialogViewMargin};
  clientToScreenPoints(&p, 1);
  return p;
}

void DialogView::updateScrollRange() {
  const Rect& r = editor_->data().rect;
  // A rectangle whose right is left of its left gives a negative size, which is clamped to 0
  // below.
  const int w = r.right - r.left + 2 * kDialogViewMargin, h = r.bottom - r.top + 2 * kDialogViewMargin;
  setScroll(kScrollContentHeight | kScrollViewHeight | kScrollContentWidth | kScrollViewWidth, h < 0 ? 0 : h, 0,
            frameHeight(), w < 0 ? 0 : w, 0, frameWidth());
}

void DialogView::draw() { editor_->drawDialog(); }

int DialogView::onKey(Event* e) { return editor_->handleKey(e, dialogPoint(GetMousePosition())); }

void DialogView::onMouseButton(Event* e) {
  if (!e->buttonPressed()) return;
  // Only a press that starts a drag captures the mouse; releases and presses beside every part go
  // no further.
  if (editor_->pressAt(dialogPoint(e->position()), e->modifiers()) != kDialogPartNone)
    captureMouse(ForwardDragToWindow);
}

void DialogView::onDoubleClick(Event* e) {
  const int i = editor_->controlAt(dialogPoint(e->position()));
  if (i >= 0) editor_->editControl(size_t(i));
}

void DialogView::onMouseMove(Event* e) {
  editor_->updateHoverCursor(dialogPoint(e->position()), e->modifiers());
}

// The capture reports screen points; the editor works in dialog points.
void DialogView::onMouseDrag(Point start, Point current, CapturePhase phase) {
  editor_->onMouseDrag(dialogPoint(start), dialogPoint(current), phase);
}

// Both focus handlers only repaint the view, and the gain handler returns null.
void DialogView::onFocusLost(Window*, FocusCause) { invalidate(false); }

Window* DialogView::onFocusGained(Window*, FocusCause) {
  invalidate(false);
  return nullptr;
}
