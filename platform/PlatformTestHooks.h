// Test hooks of the platform layer, so that timing and input run
// deterministically in the toolkit's tests. Not for use by the program.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PlatformEvent.h"

// Switches the manual clock on at the given time (OsSleep then advances it
// instead of sleeping) or back off (the real clock resumes).
void OsSetManualClock(bool on, double now = 0.0);
// Moves the manual clock forward.
void OsAdvanceClock(double seconds);
// Queues an event as if the backend had produced it; OsPollEvents delivers it.
void OsInjectEvent(const PlatformEvent& event);
// Number of beeps since the last reset.
int OsBeepCount();
void OsResetBeepCount();
// Number of OsExtensionSupported calls since start.
int OsExtensionQueryCount();
// Sends the open window the close request that the desktop sends when the
// user clicks its close button; it arrives through OsPollEvents.
void OsSendCloseRequest();
// The cursor the display shows now, as another program would read it: size,
// hot spot, RGBA pixels (rows top-down). False when it cannot be read.
bool OsReadShownCursor(int* width, int* height, int* hotX, int* hotY, std::vector<uint8_t>* rgba);
