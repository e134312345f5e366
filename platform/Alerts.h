// The system beep and the fatal start-up message.
#pragma once

// Sounds the desktop's bell (counted for tests, see OsBeepCount).
void OsBeep();
// Writes "title: text" to standard error and, when dialogs may be shown
// (see NativeDialogs.h), shows a modal error box with an OK button.
void OsFatalMessage(const char* title, const char* text);
