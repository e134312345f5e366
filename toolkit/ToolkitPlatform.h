// The few platform services the toolkit calls, behind one replaceable table
// so that tests run with a fake clock, a counted beep, recorded cursors and a
// captured clipboard, and nothing reaches a real display.
#pragma once

#include <cstdint>
#include <string>

struct ToolkitPlatform {
  double (*getTime)();                 // seconds, the one clock of the program
  void (*beep)();                      // the system beep
  void (*setCursor)(int shape);        // CursorShape code
  void (*setMousePos)(int x, int y);   // warp the pointer (client coordinates)
  void (*showCursor)(int show);        // show or hide the pointer
  // Top-down RGB rows; nonzero on success.
  int (*setClipboardImage)(const uint8_t* rgb, int width, int height);
  // Game byte for a typed character code (0 = not representable).
  int (*mapTypedChar)(int code, int alt);
  void (*pollEvents)();                // runs the platform's input callbacks
  void (*swapBuffers)();               // presents the back buffer
  void (*sleep)(double seconds);
  // Clipboard text in the game character set; 1 when text was there / set.
  int (*getClipboardText)(std::string* out);
  int (*setClipboardText)(const std::string& text);
};

// The table in force. Entries are never null.
const ToolkitPlatform& GetToolkitPlatform();
// Replaces entries; a null entry keeps the built-in default for it.
void SetToolkitPlatform(const ToolkitPlatform& table);
// Restores every default.
void ResetToolkitPlatform();

// Calls through the table. ToolkitBeep also counts every beep.
double ToolkitTime();
void ToolkitBeep();
void ToolkitSetCursor(int shape);
int ToolkitGetClipboardText(std::string* out);
int ToolkitSetClipboardText(const std::string& text);

// Test hooks: beeps since the last reset, last cursor shape set (-1 none).
int GetBeepCount();
int GetLastCursorShape();
void ResetToolkitCounters();
