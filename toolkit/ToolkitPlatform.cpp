// Defaults of the toolkit's platform table: the platform layer's calls.
#include "toolkit/ToolkitPlatform.h"

#include "core/CharMap.h"
#include "platform/Alerts.h"
#include "platform/Clipboard.h"
#include "platform/CursorShape.h"
#include "platform/Platform.h"

namespace {

// The platform layer's own calls.
double DefaultTime() { return OsGetTime(); }
// Each default forwards its arguments and result to the matching platform call unchanged.
void DefaultBeep() { OsBeep(); }
void DefaultSetCursor(int shape) { OsSetCursor(shape); }
void DefaultSetMousePos(int x, int y) { OsSetMousePos(x, y); }
void DefaultShowCursor(int show) { OsShowCursor(show); }
int DefaultSetClipboardImage(const uint8_t* rgb, int w, int h) { return OsSetClipboardImage(rgb, w, h); }
void DefaultPollEvents() { OsPollEvents(); }
void DefaultSwapBuffers() { OsSwapBuffers(); }
void DefaultSleep(double seconds) { OsSleep(seconds); }
int DefaultGetClipboardText(std::string* out) { return OsGetClipboardText(out); }
int DefaultSetClipboardText(const std::string& text) { return OsSetClipboardText(text); }

// The code is narrowed to 16 bits, and alt becomes a bool.
int DefaultMapTypedChar(int code, int alt) { return MapTypedChar(static_cast<uint16_t>(code), alt != 0); }

// The initialiser is positional, so its order must match the field order of ToolkitPlatform.
const ToolkitPlatform kDefaults = {DefaultTime,         DefaultBeep,         DefaultSetCursor,
                                   DefaultSetMousePos,  DefaultShowCursor,   DefaultSetClipboardImage,
                                   DefaultMapTypedChar, DefaultPollEvents,   DefaultSwapBuffers,
                                   DefaultSleep,        DefaultGetClipboardText, DefaultSetClipboardText};

// The table starts as a copy of the defaults, so no entry is null even before any
// SetToolkitPlatform call.
ToolkitPlatform g_table = kDefaults;
int g_beeps = 0;
int g_lastCursor = -1;

}  // namespace

const ToolkitPlatform& GetToolkitPlatform() { return g_table; }

// A null entry falls back to the built-in default, not to the entry in force. A partial table
// therefore also undoes earlier overrides of every entry it leaves null.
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
  g_table.getClipboardText = t.getClipboardText ? t.getClipboardText : kDefaults.getClipboardText;
  g_table.setClipboardText = t.setClipboardText ? t.setClipboardText : kDefaults.setClipboardText;
}

void ResetToolkitPlatform() { g_table = kDefaults; }

double ToolkitTime() { return g_table.getTime(); }

// The count rises before the call and is kept outside the table, so a replaced beep is still
// counted.
void ToolkitBeep() {
  ++g_beeps;
  g_table.beep();
}

// The shape is recorded before forwarding; -1 means none since the last counter reset.
void ToolkitSetCursor(int shape) {
  g_lastCursor = shape;
  g_table.setCursor(shape);
}

int ToolkitGetClipboardText(std::string* out) { return g_table.getClipboardText(out); }
int ToolkitSetClipboardText(const std::string& text) { return g_table.setClipboardText(text); }

int GetBeepCount() { return g_beeps; }
int GetLastCursorShape() { return g_lastCursor; }
// Only the test counters are reset; the table in force stays as it is.
void ResetToolkitCounters() {
  g_beeps = 0;
  g_lastCursor = -1;
}
