#include "toolkit/MessageLogWindow.h"

#include <cstdio>

#include "core/Log.h"
#include "core/StringUtil.h"
#include "toolkit/ListWindow.h"
#include "toolkit/SplitterWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

// Forgotten by the window's destructor, so a log line after a quit-time
// close that another window then refused makes a new window.
MessageLogWindow* g_logWindow = nullptr;

constexpr int kPaneMinimum = 128;

bool WindowSystemUp() {
  const WindowSystem& s = TheWindowSystem();
  return s.layer0 != nullptr && !s.shuttingDown;
}

}  // namespace

// ---- construction -------------------------------------------------------------------

MessageLogWindow::MessageLogWindow(uint32_t style, Window* parent) : Window(style, parent) {
  splitter_ = new SplitterWindow(kWinVisible | kWinEnabled, this);
  splitter_->setOrientation(false, kSplitFree);
  list_ = new ListWindow(0, kWinVisible | kWinEnabled, nullptr);
  list_->selectionChanged.connect(this, &MessageLogWindow::onChannelSelected);
  splitter_->setPane(0, list_, kPaneMinimum);
  splitter_->setPane(1, nullptr, kPaneMinimum);
  setText("Log Viewer");
  setSize(600, 256);
  moveTo(32, 32);
}

MessageLogWindow::~MessageLogWindow() {
  if (g_logWindow == this) g_logWindow = nullptr;
  if (list_) list_->selectionChanged.disconnect(this);
}

// ---- channels -------------------------------------------------------------------------

LogChannel* MessageLogWindow::findChannel(const char* name) const {
  for (ListItem* r = list_->firstItem(); r; r = r->next)
    if (CompareNoCase(r->text, name) == 0) return static_cast<LogChannel*>(r->userData);
  return nullptr;
}

void MessageLogWindow::write(LogLevel level, const char* channel, const char* text) {
  LogChannel* c = findChannel(channel);
  if (!c) {
    channels_.push_back(std::make_unique<LogChannel>());
    c = channels_.back().get();
    // A text row, so that sorting orders the channels by name.
    c->row = list_->addItem(nullptr, 0, kItemTextRow, c, channel);
    c->pane = new TextBox(kTextSelectable, this);
    c->pane->setVisible(false);
    list_->sort();
    list_->selectItem(c->row, 0);  // shows the pane through the selection signal
    list_->scrollToItem(c->row);
  }
  if (shown_ != c->pane) showChannel(c);
  shown_->appendText(text);
  if (level >= kLogWarning) {
    setVisible(true);
    bringToFront();
    if (LogChannel* again = findChannel(channel)) {
      list_->deselectAllExcept(nullptr);
      list_->selectItem(again->row, 0);
    }
  }
}

void MessageLogWindow::showChannel(LogChannel* channel) {
  if (channel && channel->pane != shown_) {
    if (shown_) shown_->setVisible(false);
    shown_ = channel->pane;
    // The splitter hands the previous pane back detached: keep it under this
    // window (hidden) so the tree still owns it.
    if (Window* previous = splitter_->setPane(1, shown_, kPaneMinimum)) {
      previous->setParent(this);
      previous->setVisible(false);
    }
    shown_->setVisible(true);
    // Only a visible log window takes the keyboard focus from the user.
    if (!isHiddenInTree()) shown_->setFocus();
  }
  onResized();
}

void MessageLogWindow::onChannelSelected() {
  if (ListItem* row = list_->selectedItem()) showChannel(static_cast<LogChannel*>(row->userData));
}

// ---- overridden operations --------------------------------------------------------------

int MessageLogWindow::requestClose(CloseReason reason) {
  if (reason == CloseReason::Quitting) return Window::requestClose(reason);
  setVisible(false);
  return 0;
}

void MessageLogWindow::onResized() {
  if (splitter_) splitter_->fillParent();
}

// ---- the log window -----------------------------------------------------------------------

MessageLogWindow* FindLogWindow() { return g_logWindow; }

MessageLogWindow* GetLogWindow() {
  if (!WindowSystemUp()) return nullptr;
  if (!g_logWindow) {
    g_logWindow = new MessageLogWindow(kWinEditorStyle, nullptr);
    // Made hidden, it goes behind the others: the window in front stays the
    // active one (its title drawn so) until the log is shown.
    g_logWindow->sendToBack();
    if (Window* front = TheWindowSystem().layer0->firstChild()) front->invalidateFrame(false);
  }
  return g_logWindow;
}

void ShowLogWindow() {
  MessageLogWindow* w = GetLogWindow();
  if (!w) return;
  w->setVisible(true);
  w->bringToFront();
}

void InstallMessageLogSink() {
  SetLogSink([](LogLevel level, const std::string& channel, const std::string& text) {
    if (MessageLogWindow* w = GetLogWindow()) {
      w->write(level, channel.c_str(), text.c_str());
      return;
    }
    PrintLogLine(level, channel, text);
  });
}
