// Named log channels. Long operations and the tag database write their
// progress, warnings and errors here; the message log window installs itself
// as the sink once the toolkit runs, and tests install a recorder.
#pragma once

#include <functional>
#include <string>

// How serious a line is; the log window comes forward for warnings and errors.
enum LogLevel : int { kLogInfo = 0, kLogWarning = 1, kLogError = 2 };

// Receives every formatted line: (level, channel, text).
using LogSink = std::function<void(LogLevel, const std::string&, const std::string&)>;

// Formats with printf rules (text beyond 4095 characters is cut) and hands
// the text to the sink. Callers end their lines with '\n'. User text always
// goes through "%s", never as the format.
void LogToChannel(LogLevel level, const char* channel, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes a line as it goes to standard error when no window shows the log:
// "[channel] text", "[channel warning] text" or "[channel error] text".
void PrintLogLine(LogLevel level, const std::string& channel, const std::string& text);

// Replaces the sink and returns the previous one. An empty sink writes to
// standard error, which is what happens before the log window exists.
LogSink SetLogSink(LogSink sink);
