/*
 * Counts beeps for tests before sounding them, and writes fatal messages to standard error, adding
 * an error box only in native dialog mode.
 */
#include "platform/Alerts.h"

#include <cstdio>

#include "platform/Backend.h"
#include "platform/DialogMode.h"
#include "platform/PlatformTestHooks.h"

namespace {
int g_beeps = 0;
}

void OsBeep() {
  ++g_beeps;
  backend::Beep();
}

int OsBeepCount() { return g_beeps; }
void OsResetBeepCount() { g_beeps = 0; }

void OsFatalMessage(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
  std::fflush(stderr);
  if (CurrentDialogMode().kind == DialogMode::kNative) backend::ShowErrorBox(title, text);
}
