// Modal questions and reports drawn by the toolkit: a title, an optional
// text (or an editable one-line field) and up to four buttons; the answer
// is the index of the pressed button. Tests and unattended runs answer
// through SetMessageBoxAnswerHook instead of the modal loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/Button.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

// What a message box asks, as the answer hook sees it.
struct MessageBoxRequest {
  std::string title;
  std::string text;                  // empty when the box has none
  std::vector<std::string> buttons;  // at most four, at least one
  std::string* prompt;               // the prompt's text (read and written), or null
};

// Returns the index of the button to press (a prompt may rewrite
// *request.prompt first), or a negative value to show the box as usual.
using MessageBoxAnswerHook = std::function<int(const MessageBoxRequest& request)>;
// Installs the hook (an empty one removes it).
void SetMessageBoxAnswerHook(MessageBoxAnswerHook hook);

// Shows title, text (may be null) and the button texts up to a null
// pointer (at most four used; none gives "OK"). Returns the index pressed.
// A text too tall for the desktop has its quoted paths ("'<path>': <reason>")
// shortened in their middle, as far as it then fits and no further; the
// file's name and what follows the path always show.
int ShowMessageBox(const char* title, const char* text, ...) __attribute__((sentinel));
int ShowMessageBoxList(const char* title, const char* text, const std::vector<const char*>& buttons);
// Asks with an editable one-line field filled from *text (all selected);
// whichever button is pressed, the field's text is written back to *text.
int ShowPromptBox(const char* title, std::string* text, ...) __attribute__((sentinel));
int ShowPromptBoxList(const char* title, std::string* text, const std::vector<const char*>& buttons);
// "Error" with the formatted text (at most 1023 characters) and "OK".
int ShowErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Error" with header and then one failure a line: those whose rows fit on
// the screen, and for the rest one last line "and N more." (a failure is
// never cut in a path). The first failure is always named: when it does not
// fit whole, its path is shortened in the middle as in ShowMessageBox.
int ShowFailureListBox(const std::string& header, const std::vector<std::string>& failures);
// "Really Quit Varn?": 0 "Quit", 1 "Don't Quit".
int ConfirmQuit();

class MessageBoxWindow : public Window {
 public:
  // Style 0x402AF, no parent.
  MessageBoxWindow();
  ~MessageBoxWindow() override;
  const char* className() const override { return "MessageBoxWindow"; }

  // Lays the box out around textField (may be null) and the buttons, runs
  // it modally (flags 5) and returns the index of the pressed button; -1
  // when the loop ended without an answer. The box is closed afterwards.
  static int run(MessageBoxWindow* box, const char* title, TextBox* textField,
                 const std::vector<const char*>& buttons);

  std::string* promptResult;  // where a prompt writes its text back; null otherwise
  Button* firstButton;
  TextBox* promptBox;         // the editable field of a prompt; null otherwise
  // Sets the label's text for the desktop as it is now and these buttons
  // (shortened to fit); run before every layout, also when the screen is
  // resized. Empty: the text is shown as it was set.
  std::function<void(const std::vector<std::string>& buttonTexts)> fitText;

  // Slot of every button: writes a prompt's text back, ends the loop with
  // the index and closes the box.
  void onButton(int index);
  // Slot of the prompt field's enterKey: a press holds the first button,
  // the release after it fires that button.
  void onEnterKey(int down);
  int onKey(Event* e) override;
  // A box open when the program's window changes size is laid out again.
  int handleEvent(Window* target, int type, Event* event) override;

 private:
  // Fits the text, sizes the box and places it, its text and its buttons
  // on the desktop as it is now.
  void arrange();

  int* answer_ = nullptr;  // the running call's answer, on its stack
  bool escapeDown_ = false;  // an Escape pressed in the box, not yet released
  TextBox* field_ = nullptr;  // the text or prompt field, or null
  std::vector<std::string> buttonTexts_;
  std::vector<Button*> buttons_;  // children, made by run
};
