// The few platform services the toolkit calls, behind one replaceable table
// so that tests run with a fake clock, a counted beep, recorded cursors and a
// captured clipboard, and nothing reaches a real display.
#pragma once

#include <cstdint>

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

// Test hooks: beeps since the last reset, last cursor shape set (-1 none).
int GetBeepCount();
int GetLastCursorShape();
void ResetToolkitCounters();
