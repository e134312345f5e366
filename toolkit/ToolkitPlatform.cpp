// Defaults of the toolkit's platform table. Until the platform layer's own
// calls are wired in, the defaults use the standard clock and do nothing
// visible.
#include "toolkit/ToolkitPlatform.h"

#include <chrono>
#include <thread>

namespace {

double DefaultTime() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double>(Clock::now() - start).count();
}
void DefaultBeep() {}
void DefaultSetCursor(int) {}
void DefaultSetMousePos(int, int) {}
void DefaultShowCursor(int) {}
int DefaultSetClipboardImage(const uint8_t*, int, int) { return 0; }
// Plain byte for printable ASCII and the two Latin-1 signs the game font
// shares; everything else has no game byte.
int DefaultMapTypedChar(int code, int) {
  if (code >= 32 && code < 127) return code;
  return 0;
}

void DefaultPollEvents() {}
void DefaultSwapBuffers() {}
void DefaultSleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

const ToolkitPlatform kDefaults = {DefaultTime,         DefaultBeep,         DefaultSetCursor,
                                   DefaultSetMousePos,  DefaultShowCursor,   DefaultSetClipboardImage,
                                   DefaultMapTypedChar, DefaultPollEvents,   DefaultSwapBuffers,
                                   DefaultSleep};

ToolkitPlatform g_table = kDefaults;
int g_beeps = 0;
int g_lastCursor = -1;

}  // namespace

const ToolkitPlatform& GetToolkitPlatform() { return g_table; }

void SetToolkitPlatform(const ToolkitPlatform& t) {
  g_table.getTime = t.getTime ? t.getTime : kDefaults.getTime;
  g_table.beep = t.beep ? t.beep : kDefaults.beep;
  g_table.setCursor = t.setCursor ? t.setCursor : kDefaults.setCursor;
  g_table.setMousePos = t.setMousePos ? t.setMousePos : kDefaults.setMousePos;
  g_table.showCursor = t.showCursor ? t.showCursor : kDefaults.showCursor;
  g_table.setClipboardImage = t.setClipboardImage ? t.setClipboardImage : kDefaults.setClipboardImage;
  g_table.mapTypedChar = t.mapTypedChar ? t.mapTypedChar : kDefaults.mapTypedChar;
  g_table.pollEvents = t.pollEvents ? t.pollEvents : kDefaults.pollEvents;
  g_table.swapBuffers = t.swapBuffers ? t.swapBuffers : kDefaults.swapBuffers;
  g_table.sleep = t.sleep ? t.sleep : kDefaults.sleep;
}

void ResetToolkitPlatform() { g_table = kDefaults; }

double ToolkitTime() { return g_table.getTime(); }

void ToolkitBeep() {
  ++g_beeps;
  g_table.beep();
}

void ToolkitSetCursor(int shape) {
  g_lastCursor = shape;
  g_table.setCursor(shape);
}

int GetBeepCount() { return g_beeps; }
int GetLastCursorShape() { return g_lastCursor; }
void ResetToolkitCounters() {
  g_beeps = 0;
  g_lastCursor = -1;
}
