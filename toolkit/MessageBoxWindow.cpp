#include "toolkit/MessageBoxWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "toolkit/BitmapFont.h"
#include "toolkit/Render.h"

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

// The read-only text of a box: centred, wrapped at its width.
class MessageText : public Window {
 public:
  MessageText(Window* parent, const char* text) : Window(kWinVisible | kWinEnabled, parent) { setText(text); }
  // Widest line of the text.
  int contentWidth() const { return textWidth(0, getText()); }
  // Rows wrapped at width times the line height.
  int contentHeight(int width) const { return textHeight(0, getText(), width, kTextWrap); }
  void draw() override {
    beginDraw(1, false);
    const Rect r = localClientRect();
    drawText(&r, 0, getText(), kTextWrap | kTextCenter);
    EndDraw();
  }
};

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
    : Window(kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinBackground |
                 kWinDialogFrame | kWinFloating,
             nullptr) {}

void MessageBoxWindow::onButton(int index) {
  if (promptBox && promptResult) {
    const char* t = promptBox->getText();
    *promptResult = t ? t : "";
  }
  if (answer_) *answer_ = index;
  answer_ = nullptr;
  if (isModal(false)) endModal(index);
  close();
}

int MessageBoxWindow::run(MessageBoxWindow* box, const char* title, Window* field,
                          const std::vector<const char*>& buttonTexts) {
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
    const bool prompt = field == box->promptBox;
    MessageText* label = prompt ? nullptr : static_cast<MessageText*>(field);
    const int t = std::min(kMaxTextWidth, label ? label->contentWidth() : box->textWidth(0, field->getText()));
    w = std::max(b, t);
    if (prompt) w = std::max(w, kPromptMinWidth);
    textH = label ? label->contentHeight(w) : 0;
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
  if (box->promptBox) box->promptBox->setFocus(0);
  else box->firstButton->setFocus(0);

  int answer = -1;
  box->answer_ = &answer;
  box->setVisible(true);
  box->runModal(kModalKeysToWindow | kModalDim, nullptr);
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
  Window* label = text ? new MessageText(box, text) : nullptr;
  return MessageBoxWindow::run(box, title, label, buttons);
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

int ConfirmQuit() {
  return ShowMessageBox("Really Quit Varn?", nullptr, "Quit", "Don't Quit", static_cast<const char*>(nullptr));
}
