#include "toolkit/MessageBoxWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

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
BoxLayout LayOut(MessageBoxWindow* box, TextBox* field, const std::vector<std::string>& buttons) {
  BoxLayout l;
  l.buttonHeight = Button::standardHeight(box->lineHeight());
  l.buttonsWidth = kButtonGap * (static_cast<int>(buttons.size()) - 1);
  for (const std::string& t : buttons) {
    l.buttonWidths.push_back(std::max(96, box->textWidth(0, t.c_str()) + 32));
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

// Where a text names files as failures do ("'<path>': <reason>"): the
// [begin, end) of each path, from a quote that starts a line or follows a
// blank to the first "': " after it on that line.
std::vector<std::pair<size_t, size_t>> QuotedPaths(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> paths;
  for (size_t open = text.find('\''); open != std::string::npos; open = text.find('\'', open + 1)) {
    if (open > 0 && text[open - 1] != '\n' && text[open - 1] != ' ') continue;
    const size_t close = text.find("': ", open + 1);
    if (close == std::string::npos) break;
    if (text.find('\n', open) < close) continue;
    paths.emplace_back(open + 1, close);
    open = close;
  }
  return paths;
}

// The path cut in its middle to about keep characters: its start, "...",
// and its end, which holds at least the file's name (with its slash) and
// otherwise half of what is kept. Never a character cut in its bytes.
std::string ShortenPath(const std::string& path, size_t keep) {
  if (path.size() <= keep) return path;
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? path.size() : path.size() - slash;
  const size_t tail = std::max(name, keep > 3 ? (keep - 3) / 2 : 0);
  size_t head = keep > tail + 3 ? keep - 3 - tail : 1;
  if (head + 3 + tail >= path.size()) return path;
  size_t from = path.size() - tail;
  auto inside = [&](size_t i) { return (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80; };
  while (head > 0 && inside(head)) --head;
  while (from < path.size() && inside(from)) ++from;
  return path.substr(0, head) + "..." + path.substr(from);
}

// The text with each quoted path longer than keep shortened to it.
std::string ShortenPaths(const std::string& text, size_t keep) {
  std::string out;
  size_t done = 0;
  for (const auto& p : QuotedPaths(text)) {
    out.append(text, done, p.first - done);
    out += ShortenPath(text.substr(p.first, p.second - p.first), keep);
    done = p.second;
  }
  return out.append(text, done, std::string::npos);
}

// Sets the label to text. When the box would not fit the desktop, its
// quoted paths are shortened, as little as lets it fit (the most kept is
// searched for); when none does, to the shortest, and its rows are cut.
void FitLabel(MessageBoxWindow* box, TextBox* label, const std::vector<std::string>& buttons, const std::string& text) {
  label->setContents(text.c_str());
  if (!LayOut(box, label, buttons).textCut) return;
  size_t longest = 0;
  for (const auto& p : QuotedPaths(text)) longest = std::max(longest, p.second - p.first);
  if (longest == 0) return;
  size_t shortest = 0, tooLong = longest;
  while (tooLong - shortest > 1) {
    const size_t keep = shortest + (tooLong - shortest) / 2;
    label->setContents(ShortenPaths(text, keep).c_str());
    (LayOut(box, label, buttons).textCut ? tooLong : shortest) = keep;
  }
  label->setContents(ShortenPaths(text, shortest).c_str());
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
  if (e->keyCode() != kKeyEscape || buttons_.size() != 1) return 0;
  if (e->isPress()) {
    escapeDown_ = true;
  } else if (escapeDown_) {
    escapeDown_ = false;
    onButton(0);
  }
  return 1;
}

int MessageBoxWindow::handleEvent(Window* target, int type, Event* event) {
  if (type == kEventScreenResized && target == this && !buttons_.empty()) arrange();
  return Window::handleEvent(target, type, event);
}

void MessageBoxWindow::arrange() {
  if (fitText) fitText(buttonTexts_);
  const BoxLayout l = LayOut(this, field_, buttonTexts_);
  const int w = l.width, textH = l.textHeight;
  // Centred on the screen, but a tall box would cover the menu bar.
  const int deskTop = TheWindowSystem().layer0->frameRect().top;
  const int left = (parent()->clientWidth() - frameWidth()) / 2, top = (parent()->clientHeight() - frameHeight()) / 2;
  moveTo(std::max(0, left), std::max({0, top, deskTop}));
  if (field_) field_->setBounds(kMargin, kMargin, w, textH);
  int x = (w - l.buttonsWidth + 2 * kMargin) / 2;
  const int y = field_ ? kMargin + textH + kButtonGap : kMargin;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setBounds(x, y, l.buttonWidths[i], l.buttonHeight);
    x += l.buttonWidths[i] + kButtonGap;
  }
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
  box->buttonTexts_.assign(buttons.begin(), buttons.end());
  box->field_ = field;
  box->setText(title);
  Button* previous = nullptr;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Button* button = new Button(box, static_cast<int>(i));
    button->setText(buttons[i]);
    if (previous) previous->setTabNext(button);
    else box->firstButton = button;
    button->clickedId.connect(box, &MessageBoxWindow::onButton);
    box->buttons_.push_back(button);
    previous = button;
  }
  box->arrange();
  box->bringToFront();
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
  TextBox* label = text ? AddLabel(box, text) : nullptr;
  if (label) {
    box->fitText = [box, label, all = std::string(text)](const std::vector<std::string>& buttonTexts) {
      FitLabel(box, label, buttonTexts, all);
    };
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
  const std::vector<const char*> ok = {"OK"};
  // Without a running window system there is no screen to fit: all are named.
  if (!IsWindowSystemRunning())
    return ShowMessageBoxList("Error", FailureListText(header, failures, failures.size()).c_str(), ok);
  // As many failures are named as have all their rows on the screen, with
  // the count of the rest: never a failure cut in a path, and the first
  // one named even when only its shortened path fits.
  MessageBoxWindow* box = new MessageBoxWindow;
  TextBox* label = AddLabel(box, "");
  box->fitText = [box, label, header, failures](const std::vector<std::string>& buttonTexts) {
    size_t named = 0;
    for (; named < failures.size(); ++named) {
      label->setContents(FailureListText(header, failures, named + 1).c_str());
      if (LayOut(box, label, buttonTexts).textCut) break;
    }
    if (named == 0 && !failures.empty()) FitLabel(box, label, buttonTexts, FailureListText(header, failures, 1));
    else label->setContents(FailureListText(header, failures, named).c_str());
  };
  box->fitText({"OK"});
  std::string text;
  label->getContents(&text);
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
