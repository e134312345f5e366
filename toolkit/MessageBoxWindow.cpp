#include "toolkit/MessageBoxWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/Log.h"
#include "platform/KeyCode.h"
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

// The box's measures (steps 1 to 6 of its layout).
struct BoxLayout {
  int buttonHeight = 0;
  std::vector<int> buttonWidths;
  int buttonsWidth = 0;  // with the gaps
  int width = 0;         // of the content
  int textHeight = 0;    // shown, 0 without a text
  bool textCut = false;  // the text has more rows than fit on the screen
};

// Sizes the box around field (may be null) and the buttons. A box is never
// taller than the desktop (the program's window below the menu bar): a text
// with more rows shows the rows that fit, and the buttons stay on screen.
BoxLayout LayOut(MessageBoxWindow* box, TextBox* field, const std::vector<const char*>& buttons) {
  BoxLayout l;
  l.buttonHeight = Button::standardHeight(box->lineHeight());
  l.buttonsWidth = kButtonGap * (static_cast<int>(buttons.size()) - 1);
  for (const char* t : buttons) {
    l.buttonWidths.push_back(std::max(96, box->textWidth(0, t) + 32));
    l.buttonsWidth += l.buttonWidths.back();
  }
  l.width = l.buttonsWidth;
  if (field) {
    const bool prompt = field->isEditable();
    std::string contents;
    field->getContents(&contents);
    const int t = std::min(kMaxTextWidth, box->textWidth(0, contents.c_str()));
    l.width = std::max(l.buttonsWidth, t);
    if (prompt) l.width = std::max(l.width, kPromptMinWidth);
    // Rows of the text wrapped at the content width.
    field->setSize(l.width, field->frameHeight());
    l.textHeight = field->rowCount() * field->lineHeight();
    if (prompt) l.textHeight = std::max(l.textHeight, field->frameHeight());
  }
  auto size = [&] {
    const int buttonsAndMargins = l.buttonHeight + 2 * kMargin;
    box->setClientSize(l.width + 2 * kMargin, field ? l.textHeight + kButtonGap + buttonsAndMargins : buttonsAndMargins);
  };
  size();
  const int over = box->frameHeight() - TheWindowSystem().layer0->frameHeight();
  if (field && over > 0) {
    const int line = field->lineHeight();
    l.textHeight = std::max(line, (l.textHeight - over) / line * line);
    l.textCut = true;
    size();
  }
  return l;
}

// The read-only centred text of a plain box.
TextBox* AddLabel(MessageBoxWindow* box, const char* text) {
  TextBox* label = CreateLabel(box, nullptr);
  label->setContents(text);
  label->setAlignment(TextAlign::Centre);
  return label;
}

// The failure list's text: the header, the first `named` failures, a count of the rest.
std::string FailureListText(const std::string& header, const std::vector<std::string>& failures, size_t named) {
  std::string text = header;
  for (size_t i = 0; i < named; ++i) text += "\n" + failures[i];
  if (named < failures.size()) text += "\nand " + std::to_string(failures.size() - named) + " more.";
  return text;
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

// Escape answers a box whose one button is its answer ("OK"): on its
// release, after its press reached the box (not the release of an Escape
// that closed what opened the box).
int MessageBoxWindow::onKey(Event* e) {
  if (e->keyCode() != kKeyEscape || buttonCount_ != 1) return 0;
  if (e->isPress()) {
    escapeDown_ = true;
  } else if (escapeDown_) {
    escapeDown_ = false;
    onButton(0);
  }
  return 1;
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
  box->buttonCount_ = n;
  const BoxLayout l = LayOut(box, field, buttons);
  const int w = l.width, b = l.buttonsWidth, textH = l.textHeight, h = l.buttonHeight;
  box->setText(title);
  box->centerInParent();
  // Centred on the whole screen, a tall box would cover the menu bar.
  const int deskTop = TheWindowSystem().layer0->frameRect().top;
  if (box->frameRect().top < deskTop) box->moveTo(box->rect().left, deskTop);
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
    button->setBounds(x, y, l.buttonWidths[static_cast<size_t>(i)], h);
    x += l.buttonWidths[static_cast<size_t>(i)] + kButtonGap;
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
  return MessageBoxWindow::run(box, title, text ? AddLabel(box, text) : nullptr, buttons);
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
  const std::vector<const char*> ok = {"OK"};
  // Without a running window system there is no screen to fit: all are named.
  if (!IsWindowSystemRunning())
    return ShowMessageBoxList("Error", FailureListText(header, failures, failures.size()).c_str(), ok);
  // As many failures are named as have all their rows on the screen, with
  // the count of the rest: never a failure cut in a path.
  MessageBoxWindow* box = new MessageBoxWindow;
  TextBox* label = AddLabel(box, "");
  size_t named = 0;
  for (; named < failures.size(); ++named) {
    label->setContents(FailureListText(header, failures, named + 1).c_str());
    if (LayOut(box, label, ok).textCut) break;
  }
  const std::string text = FailureListText(header, failures, named);
  label->setContents(text.c_str());
  const int scripted = AskHook("Error", text.c_str(), ok, nullptr);
  if (scripted >= 0) {
    box->close();
    return scripted;
  }
  return MessageBoxWindow::run(box, "Error", label, ok);
}

int ConfirmQuit() {
  return ShowMessageBox("Really Quit Varn?", nullptr, "Quit", "Don't Quit", static_cast<const char*>(nullptr));
}
