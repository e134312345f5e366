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

void LogToChannel(int level, const char* channel, const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const char* name = channel ? channel : "";
  if (Sink()) {
    Sink()(level, name, buffer);
  } else {
    std::fprintf(stderr, "[%s%s] %s", name, level > 0 ? (level > 1 ? " error" : " warning") : "", buffer);
  }
}

LogSink SetLogSink(LogSink sink) {
  return std::exchange(Sink(), std::move(sink));
}
