// Base of the toolkit's modal dialogs: a floating, titled, resizable window
// with "OK" (id 0) and "Cancel" (id 1) in its bottom right corner. Enter
// presses OK and Escape presses Cancel while the dialog is the top modal
// window. Subclasses place their fields in contentRect() and override
// accept() / cancel(); run with runModal(5), which returns 1 for OK and 0
// for Cancel, then close().
#pragma once

#include "toolkit/Button.h"
#include "toolkit/Window.h"

class DialogWindow : public Window {
 public:
  // Style 0x402EF, no parent (the floating layer); sized to its minimum.
  DialogWindow();
  const char* className() const override { return "DialogWindow"; }

  // Ends the dialog as button id (0 OK, 1 Cancel) would; false when refused
  // (with a beep) or when the id is neither.
  bool dismiss(int id);
  // Client size for content w x h plus margins and the button row.
  void setContentSize(int w, int h);
  // (16, 16, cw - 16, ch - H - 16) in client coordinates.
  Rect contentRect() const;
  Point contentSize() const;
  // Links OK and Cancel into the tab ring right after window.
  void insertButtonsInTabOrder(Window* window);

  Button* okButton;
  Button* cancelButton;
  Button* keyButton;  // the button Enter or Escape holds down; null when none

  int handleEvent(Window* target, int type, Event* event) override;
  void frameSizeForClient(Point* out, Point clientSize) override;
  int requestClose(CloseReason reason) override;
  void onResized() override;

  // OK was chosen; true lets the dialog close.
  virtual bool accept() { return true; }
  // Cancel was chosen (button, Escape or a close request); true lets it close.
  virtual bool cancel() { return true; }

 private:
  void onButton(int id) { dismiss(id); }
  int buttonRowHeight() const;
};
