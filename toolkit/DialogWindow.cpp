#include "toolkit/DialogWindow.h"

#include "platform/KeyCode.h"
#include "toolkit/ToolkitPlatform.h"

namespace {
constexpr int kButtonWidth = 64;
}  // namespace

DialogWindow::DialogWindow()
    : Window(kWinDialogStyle | kWinResizable, nullptr) {
  okButton = new Button(this, 0);
  okButton->setText("OK");
  okButton->setWidth(kButtonWidth);
  cancelButton = new Button(this, 1);
  cancelButton->setText("Cancel");
  cancelButton->setWidth(kButtonWidth);
  okButton->clickedId.connect(this, &DialogWindow::onButton);
  cancelButton->clickedId.connect(this, &DialogWindow::onButton);
  setSize(0, 0);
}

int DialogWindow::buttonRowHeight() const { return okButton ? okButton->frameHeight() : 0; }

bool DialogWindow::dismiss(int id) {
  bool agreed;
  intptr_t result;
  if (id == 0) {
    agreed = accept();
    result = 1;
  } else if (id == 1) {
    agreed = cancel();
    result = 0;
  } else {
    return false;
  }
  if (!agreed) {
    ToolkitBeep();
    return false;
  }
  setVisible(false);
  if (isModal(false)) endModal(result);
  return true;
}

int DialogWindow::requestClose(CloseReason) {
  if (!cancel()) {
    ToolkitBeep();
    return 0;
  }
  setVisible(false);
  if (isModal(false)) endModal(0);
  return 1;
}

void DialogWindow::setContentSize(int w, int h) { setClientSize(w + 32, h + buttonRowHeight() + 32); }

Rect DialogWindow::contentRect() const {
  return Rect{16, 16, clientWidth() - 16, clientHeight() - buttonRowHeight() - 16};
}

Point DialogWindow::contentSize() const {
  return Point{clientWidth() - 32, clientHeight() - buttonRowHeight() - 32};
}

void DialogWindow::insertButtonsInTabOrder(Window* window) {
  if (!window) return;
  Window* after = window->nextTabWindow();
  window->setTabNext(okButton);
  okButton->setTabNext(cancelButton);
  cancelButton->setTabNext(after);
}

// Keys while the dialog is the top modal window:
//
//   key event             | keyButton  | effect
//   ----------------------+------------+-------------------------------------------
//   Escape / Enter press  | any        | keyButton = Cancel / OK; pressKey(1): held
//   other press           | set        | pressKey(-1): back to rest; keyButton cleared
//   any release           | set        | pressKey(0): fires when held; keyButton cleared
//   anything else         | null       | normal handling
//
// Every event that reaches a key button is consumed. Clearing keyButton
// after the release keeps a refused OK from swallowing the next key.
int DialogWindow::handleEvent(Window* target, int type, Event* e) {
  if (type != kEventKey || !isModal(true)) return Window::handleEvent(target, type, e);
  int down = e->isPress() ? 1 : 0;
  if (down) {
    if (e->keyCode() == kKeyEscape) keyButton = cancelButton;
    else if (e->keyCode() == kKeyEnter) keyButton = okButton;
    else if (keyButton) down = -1;
  }
  if (!keyButton) return Window::handleEvent(target, type, e);
  Button* b = keyButton;
  if (down != 1) keyButton = nullptr;
  b->pressKey(down);
  return 1;
}

// The smallest frame whose client area is 168 x (button row + 32). The
// decoration is measured through clientRectForFrame, because the generic
// frame computation adds 64 px per axis for a dialog frame that the client
// area then keeps, which would make every dialog 64 px larger than its
// stated minimum.
void DialogWindow::frameSizeForClient(Point* out, Point) {
  const Rect probe = {0, 0, 1000, 1000};
  Rect client;
  clientRectForFrame(&probe, &client);
  out->x = 168 + 1000 - geom::Width(client);
  out->y = buttonRowHeight() + 32 + 1000 - geom::Height(client);
}

void DialogWindow::onResized() {
  if (!okButton || !cancelButton) return;
  const int cw = clientWidth(), ch = clientHeight(), h = okButton->frameHeight();
  const int wo = okButton->frameWidth(), wc = cancelButton->frameWidth();
  cancelButton->moveTo(cw - wc - 16, ch - h - 8);
  okButton->moveTo(cw - wc - wo - 24, ch - h - 8);
}
