#include "toolkit/TextPopup.h"

#include "toolkit/EventQueue.h"
#include "toolkit/TextBox.h"

TextPopup::TextPopup(Window* parent, TextBox* box) : Window(kWinVisible | kWinEnabled, parent), box_(box) {}

TextPopup::~TextPopup() {
  // Deleted with an ancestor, not closed: the box still belongs to the caller.
  TextBox* box = box_;
  box_ = nullptr;
  if (box && box->parent() == this) {
    box->enterKey.disconnect(this);
    box->setParent(nullptr);
  }
}

void TextPopup::onEnterKey(int pressed) {
  if (pressed == 1 && isModal(false)) endModal(1);
}

void TextPopup::onClose() {
  if (!box_) return;
  box_->enterKey.disconnect(this);
  // The box leaves with the keyboard focus: hand it to the window edited in.
  const bool hadFocus = box_->hasFocus();
  box_->setParent(nullptr);
  if (hadFocus && parent()) parent()->setFocus();
  box_ = nullptr;
}

// Presses reach the popup itself only from outside its box: with modal
// flag 2, mouse events outside the modal window are handed to it.
void TextPopup::onMouseButton(Event* e) {
  if (!e->buttonPressed()) return;
  const Point p = e->position();
  const Rect& c = clientRect();
  if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) return;
  PostEvent(kEventMouseButton, e);
  if (isModal(false)) endModal(1);
}

void TextPopup::onChildRemoved(Window* child) {
  if (child != box_) return;
  box_ = nullptr;
  if (isModal(false)) endModal(0);
}

void RunTextPopup(Window* parent, const Rect* screenRect, TextBox* box) {
  TextPopup* popup = new TextPopup(parent, box);
  Rect frame = *screenRect;
  if (parent) parent->screenToClientRects(&frame, 1);
  popup->setRect(&frame);
  box->setParent(popup);
  box->selectAll();
  box->fillParent();
  box->enterKey.connect(popup, &TextPopup::onEnterKey);
  WindowGuard guard(popup);
  popup->runModal(kModalMouseToWindow | kModalQuitEnds, nullptr);
  if (!guard.alive()) return;  // deleted with its parent inside the loop
  popup->close();
}
