/*
 * Formats each log line into a fixed buffer and hands it, with its level and channel, to the one
 * process-wide sink, or prints it to standard error when no sink is set.
 */
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void LogToChannel(LogLevel level, const char* channel, const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A null channel becomes the empty name, so sinks and PrintLogLine always get a valid string.
  const char* name = channel ? channel : "";
  if (Sink()) {
    Sink()(level, name, buffer);
  } else {
    PrintLogLine(level, name, buffer);
  }
}

void PrintLogLine(LogLevel level, const std::string& channel, const std::string& text) {
  const char* kind = level >= kLogError ? " error" : level >= kLogWarning ? " warning" : "";
  std::fprintf(stderr, "[%s%s] %s", channel.c_str(), kind, text.c_str());
}

LogSink SetLogSink(LogSink sink) {
  return std::exchange(Sink(), std::move(sink));
}
