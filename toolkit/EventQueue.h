// The event ring: producers called by the platform callbacks (they only
// queue), the drain run by the main-loop step, the input state it keeps, and
// the standard event handlers (base, modal filter, base key handler).
#pragma once

#include <new>

#include "toolkit/Event.h"
#include "toolkit/Geometry.h"
#include "toolkit/WindowGuard.h"

// ---- producers (drop input while the window system is not running) -----------------
void PostKeyEvent(int key, int action);
void PostCharEvent(int ch, int action);
void PostMouseButtonEvent(int button, int action);
void PostMouseMoveEvent(int x, int y);
void PostWheelEvent(int position);
void PostHorizontalWheelEvent(int position);
// Queues a quit request; returns 0 so the platform never closes by itself.
int PostQuitEvent();
// Queues a copy of an event built by a widget (types 0-5 only).
void PostEvent(int type, const Event* data);
// Queues a release for every key down (used when input resumes after a
// native dialog, during which releases were dropped).
void PostReleasesOfHeldKeys();

// ---- consumers --------------------------------------------------------------------------
// Handles the events present when it starts, stopping early when the ring
// runs empty (nested modal loops drain it too) and after an event whose
// handling ended a modal level: the rest wait for the loop that runs next.
void DrainEvents();

// Gives the memory reserve back (GiveBackMemoryReserve), then logs and says
// "There is not enough memory to complete the command.";
// while that box is up, further failures are not told again (work that fails
// at every frame would stack boxes). Afterwards the keyboard goes back to the
// window that had it when memory ran out or, when that is gone by then (the
// half-made editor of a tag that could not open), to userWindow, the one
// that had it before the failed work; that window comes in front of the Log
// Viewer which the log line brought up.
void ReportOutOfMemory(Window* userWindow);
// The window that has the keyboard, or null.
Window* KeyboardFocus();
// Runs one piece of work of the main loop (an event's handler, the frame
// calls, the idle hook); when it runs out of memory it fails alone: the user
// is told and the loop goes on.
template <class Work>
void RunGuardingMemory(Work&& work) {
  Window* const user = KeyboardFocus();
  WindowGuard userGuard(user);
  try {
    work();
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(userGuard.alive() ? user : nullptr);
  }
}
bool IsKeyDown(int key);
// Whether mouse button 0, 1 or 2 is down, as the events read so far tell.
bool IsMouseButtonDown(int button);
int GetModifiers();
Point GetMousePosition();
// Number of events waiting in the ring.
int PendingEventCount();

// ---- handlers -----------------------------------------------------------------------------
// Keys to the focus window, mouse events to the hover window.
int BaseEventHandler(int type, Event* event);
// Pushed by Window::runModal; filters input against the top modal entry.
int ModalFilter(int type, Event* event);
// The toolkit's own keys (Alt+F4, Ctrl+F1, Ctrl+F2, F10, F11, Ctrl+F12).
// Returns nonzero when it took the key.
int BaseKeyHandler(Event* event);
