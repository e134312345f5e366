// The "Log Viewer": every log channel's text in one window, a list of
// channel names on the left and the text of one channel on the right.
// Created hidden on first use; a warning or error shows and raises it;
// closing it by the user only hides it. It receives LogToChannel
// (core/Log.h) once InstallMessageLogSink has run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "toolkit/Window.h"

struct ListItem;
class ListWindow;
class SplitterWindow;
class TextBox;

// One channel: its row in the channel list and its text pane.
struct LogChannel {
  ListItem* row;
  TextBox* pane;
};

class MessageLogWindow : public Window {
 public:
  // ---- construction ---------------------------------------------------------
  // Splitter, channel list, "Log Viewer", 600 x 256 at (32, 32).
  MessageLogWindow(uint32_t style, Window* parent);
  ~MessageLogWindow() override;

  // ---- channels -------------------------------------------------------------------
  // Appends text to the channel (made when new); level >= 1 shows, raises
  // and selects it.
  void write(LogLevel level, const char* channel, const char* text);
  // The channel with that name, ignoring case; null when none.
  LogChannel* findChannel(const char* name) const;
  // Makes the channel's pane the one shown.
  void showChannel(LogChannel* channel);
  // The list's selection changed: shows the selected channel.
  void onChannelSelected();
  ListWindow* channelList() const { return list_; }
  SplitterWindow* splitter() const { return splitter_; }
  TextBox* shownPane() const { return shown_; }

  // ---- overridden operations -------------------------------------------------------
  const char* className() const override { return "MessageLogWindow"; }
  // Quitting (0) closes as any window; the user's close only hides it.
  int requestClose(CloseReason reason) override;
  void onResized() override;

 private:
  SplitterWindow* splitter_ = nullptr;
  ListWindow* list_ = nullptr;
  TextBox* shown_ = nullptr;
  std::vector<std::unique_ptr<LogChannel>> channels_;
};

// The log window, made (hidden) when there is none. Null while the window
// system is not running.
MessageLogWindow* GetLogWindow();
// The log window if it exists, without making one.
MessageLogWindow* FindLogWindow();
// Makes the log window if needed, shows it and brings it to the front.
void ShowLogWindow();
// Routes LogToChannel to the log window while the window system runs, and
// to standard error before and after.
void InstallMessageLogSink();
