// Helpers shared by the codex tests: a recorder of the "Codex" log channel,
// a recorder of listener events, a temporary folder and a tag's body as read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"
#include "core/Log.h"

// Records what the "Codex" channel receives while it lives.
class LogRecorder {
 public:
  LogRecorder() {
    previous_ = SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      if (channel == "Codex") lines.push_back(std::to_string(level) + ": " + text);
    });
  }
  ~LogRecorder() { SetLogSink(std::move(previous_)); }
  std::vector<std::string> take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

struct RecordedEvent {
  int32_t event;
  Archive* archive;
  Tag* tag;
  bool operator==(const RecordedEvent& o) const { return event == o.event && archive == o.archive && tag == o.tag; }
};

// Records the listener events it receives while it lives.
class EventRecorder {
 public:
  EventRecorder() { SetCodexListener(&EventRecorder::OnEvent, this, true); }
  ~EventRecorder() { SetCodexListener(&EventRecorder::OnEvent, this, false); }
  std::vector<RecordedEvent> take() { return std::exchange(events, {}); }
  std::vector<RecordedEvent> events;

 private:
  static void OnEvent(void* self, Archive* archive, Tag* tag, int32_t event) {
    static_cast<EventRecorder*>(self)->events.push_back({event, archive, tag});
  }
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varn-codex-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::string(made) + "/" : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Ends with '/'.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The body of the tag as the tag operations read it, or a note of why not.
inline std::string TagBodyOf(Tag* tag) {
  if (!tag) return "<no tag>";
  FILE* in = nullptr;
  TagHeader h;
  OpenTag(&in, tag, &h);
  if (!in) return "<no stream>";
  std::string body(h.size, '\0');
  body.resize(std::fread(body.data(), 1, body.size(), in));
  CloseTag(tag);
  return body;
}
