// Helpers shared by the tagedit tests: a temporary folder of files and a
// recorder of log lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varn-tagedit-XXXXXX").string();
    path_ = mkdtemp(&pattern[0]) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
  }

 private:
  std::string path_;
};

// Collects every log line while it lives; restores the previous sink after.
class LogRecorder {
 public:
  struct Line {
    int level;
    std::string channel, text;
  };
  LogRecorder() {
    previous_ = SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      lines.push_back({level, channel, text});
    });
  }
  ~LogRecorder() { SetLogSink(previous_); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Line& line : lines) out.push_back(line.text);
    return out;
  }
  std::vector<Line> lines;

 private:
  LogSink previous_;
};
