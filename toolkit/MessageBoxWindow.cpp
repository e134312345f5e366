#include "toolkit/MessageBoxWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/Log.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

namespace {

constexpr int kMaxButtons = 4;
constexpr int kMaxTextWidth = 512;
constexpr int kPromptMinWidth = 128;
constexpr int kButtonGap = 24;
constexpr int kMargin = 32;

MessageBoxAnswerHook& AnswerHook() {
  static MessageBoxAnswerHook hook;
  return hook;
}

std::vector<const char*> CutButtons(std::vector<const char*> buttons) {
  if (buttons.size() > kMaxButtons) buttons.resize(kMaxButtons);
  // A box without buttons could never be left: it gets "OK".
  if (buttons.empty()) buttons.push_back("OK");
  return buttons;
}

// The hook's answer, or -1 to show the box.
int AskHook(const char* title, const char* text, const std::vector<const char*>& buttons, std::string* prompt) {
  const MessageBoxAnswerHook& hook = AnswerHook();
  if (!hook) return -1;
  MessageBoxRequest request;
  request.title = title ? title : "";
  request.text = text ? text : "";
  for (const char* b : buttons) request.buttons.push_back(b);
  request.prompt = prompt;
  const int answer = hook(request);
  if (answer < 0) return -1;
  return std::min(answer, static_cast<int>(buttons.size()) - 1);
}

}  // namespace

void SetMessageBoxAnswerHook(MessageBoxAnswerHook hook) { AnswerHook() = std::move(hook); }

// ==== the window ======================================================================

MessageBoxWindow::MessageBoxWindow()
    : Window(kWinDialogStyle, nullptr) {}

MessageBoxWindow::~MessageBoxWindow() = default;

void MessageBoxWindow::onButton(int index) {
  if (promptBox && promptResult) promptBox->getContents(promptResult);
  if (answer_) *answer_ = index;
  answer_ = nullptr;
  if (isModal(false)) endModal(index);
  close();
}

// Enter in the prompt field: the press holds the first button down, the
// release fires it. A release without that press (the Enter that chose the
// menu entry or list row which opened the prompt) does nothing.
void MessageBoxWindow::onEnterKey(int down) {
  if (!firstButton) return;
  if (down == 1) firstButton->setState(kButtonHeldOff, 0);
  else if (down == 0 && firstButton->state == kButtonHeldOff) firstButton->setState(kButtonOn, 0);
}

int MessageBoxWindow::run(MessageBoxWindow* box, const char* title, TextBox* field,
                          const std::vector<const char*>& buttonTexts) {
  // Input is dropped while the window system is not running: such a box
  // could never be answered and its loop would never end.
  if (!IsWindowSystemRunning()) {
    std::string text;
    if (field) field->getContents(&text);
    LogToChannel(kLogError, "Toolkit", "Message box \"%s\" not shown, the window system is not running: %s\n",
                 title ? title : "", text.c_str());
    box->close();
    return -1;
  }
  const std::vector<const char*> buttons = CutButtons(buttonTexts);
  const int n = static_cast<int>(buttons.size());
  const int h = Button::standardHeight(box->lineHeight());
  std::vector<int> widths;
  int b = kButtonGap * (n - 1);
  for (const char* t : buttons) {
    widths.push_back(std::max(96, box->textWidth(0, t) + 32));
    b += widths.back();
  }
  int w = b, textH = 0;
  if (field) {
    const bool prompt = field->isEditable();
    std::string contents;
    field->getContents(&contents);
    const int t = std::min(kMaxTextWidth, box->textWidth(0, contents.c_str()));
    w = std::max(b, t);
    if (prompt) w = std::max(w, kPromptMinWidth);
    // Rows of the text wrapped at the content width.
    field->setSize(w, field->frameHeight());
    textH = field->rowCount() * field->lineHeight();
    if (prompt) textH = std::max(textH, field->frameHeight());
  }
  box->setClientSize(w + 2 * kMargin, field ? textH + kButtonGap + h + 2 * kMargin : h + 2 * kMargin);
  box->setText(title);
  box->centerInParent();
  if (field) field->setBounds(kMargin, kMargin, w, textH);

  int x = (w - b + 2 * kMargin) / 2;
  const int y = field ? kMargin + textH + kButtonGap : kMargin;
  Button* previous = nullptr;
  for (int i = 0; i < n; ++i) {
    Button* button = new Button(box, i);
    button->setText(buttons[static_cast<size_t>(i)]);
    if (previous) previous->setTabNext(button);
    else box->firstButton = button;
    button->clickedId.connect(box, &MessageBoxWindow::onButton);
    button->setBounds(x, y, widths[static_cast<size_t>(i)], h);
    x += widths[static_cast<size_t>(i)] + kButtonGap;
    previous = button;
  }
  // The box borrows the keyboard and gives it back to whoever had it.
  Window* const before = TheWindowSystem().focus;
  WindowGuard beforeGuard(before);
  if (box->promptBox) box->promptBox->setFocus();
  else box->firstButton->setFocus();

  int answer = -1;
  box->answer_ = &answer;
  box->setVisible(true);
  WindowGuard guard(box);
  box->runModal(kModalKeysToWindow | kModalDim, nullptr);
  // The box's deletion hands the keyboard to the front window of its own
  // layer (the menu bar, which takes no keys), or to none: unless someone
  // gave it elsewhere meanwhile, it goes back.
  const Window* const now = TheWindowSystem().focus;
  const bool lost = !now || now->isHiddenInTree() || (guard.alive() && (now == box || box->isAncestorOf(now)));
  if (lost && beforeGuard.alive() && !before->isHiddenInTree()) before->setFocus();
  // A button closes the box, and so may someone else while it runs.
  if (!guard.alive()) return answer;
  // The loop also ends when the pump stops; the box must not outlive it.
  if (answer < 0) {
    box->answer_ = nullptr;
    box->close();
  }
  return answer;
}

// ==== entry points =====================================================================

int ShowMessageBoxList(const char* title, const char* text, const std::vector<const char*>& buttonTexts) {
  const std::vector<const char*> buttons = CutButtons(buttonTexts);
  const int scripted = AskHook(title, text, buttons, nullptr);
  if (scripted >= 0) return scripted;
  MessageBoxWindow* box = new MessageBoxWindow;
  TextBox* label = nullptr;
  if (text) {
    label = CreateLabel(box, nullptr);
    label->setContents(text);
    label->setAlignment(TextAlign::Centre);
  }
  return MessageBoxWindow::run(box, title, label, buttons);
}

int ShowPromptBoxList(const char* title, std::string* text, const std::vector<const char*>& buttonTexts) {
  const std::vector<const char*> buttons = CutButtons(buttonTexts);
  std::string scratch;
  if (!text) text = &scratch;
  const int scripted = AskHook(title, nullptr, buttons, text);
  if (scripted >= 0) return scripted;
  MessageBoxWindow* box = new MessageBoxWindow;
  TextBox* field = new TextBox(kTextStringField, box);
  box->promptBox = field;
  field->setAlignment(TextAlign::Centre);
  field->addFlags(kWinThinBorder | kWinDarkBackground);
  field->enterKey.connect(box, &MessageBoxWindow::onEnterKey);
  field->setContents(text->c_str());
  field->selectAll();
  box->promptResult = text;
  return MessageBoxWindow::run(box, title, field, buttons);
}

int ShowPromptBox(const char* title, std::string* text, ...) {
  std::vector<const char*> buttons;
  va_list ap;
  va_start(ap, text);
  while (const char* b = va_arg(ap, const char*)) buttons.push_back(b);
  va_end(ap);
  return ShowPromptBoxList(title, text, buttons);
}

int ShowMessageBox(const char* title, const char* text, ...) {
  std::vector<const char*> buttons;
  va_list ap;
  va_start(ap, text);
  while (const char* b = va_arg(ap, const char*)) buttons.push_back(b);
  va_end(ap);
  return ShowMessageBoxList(title, text, buttons);
}

int ShowErrorBox(const char* format, ...) {
  char buffer[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  return ShowMessageBox("Error", buffer, "OK", static_cast<const char*>(nullptr));
}

int ShowFailureListBox(const std::string& header, const std::vector<std::string>& failures) {
  constexpr size_t kListed = 20;
  std::string text = header;
  for (size_t i = 0; i < failures.size() && i < kListed; ++i) text += "\n" + failures[i];
  if (failures.size() > kListed) text += "\nand " + std::to_string(failures.size() - kListed) + " more.";
  return ShowMessageBox("Error", text.c_str(), "OK", static_cast<const char*>(nullptr));
}

int ConfirmQuit() {
  return ShowMessageBox("Really Quit Varn?", nullptr, "Quit", "Don't Quit", static_cast<const char*>(nullptr));
}
