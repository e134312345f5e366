// Named log channels. Long operations and the tag database write their
// progress, warnings and errors here; the message log window installs itself
// as the sink once the toolkit runs, and tests install a recorder.
#pragma once

#include <functional>
#include <string>

// 0 information, 1 warning, 2 error.
enum LogLevel : int { kLogInfo = 0, kLogWarning = 1, kLogError = 2 };

// Receives every formatted line: (level, channel, text).
using LogSink = std::function<void(int, const std::string&, const std::string&)>;

// Formats with printf rules (text beyond 4095 characters is cut) and hands
// the text to the sink. Callers end their lines with '\n'. User text always
// goes through "%s", never as the format.
void LogToChannel(int level, const char* channel, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Replaces the sink and returns the previous one. An empty sink writes to
// standard error, which is what happens before the log window exists.
LogSink SetLogSink(LogSink sink);
