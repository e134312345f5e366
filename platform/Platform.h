// The platform layer: the one OpenGL window, its input, the clock and the GL
// extension queries. Free functions only. Every input and window handler runs
// inside OsPollEvents (apart from the three registrations that call their
// handler at once); OsSwapBuffers never runs one.
#pragma once

#include <cstdint>
#include <string>

using OsKeyHandler = void (*)(int keyCode, int action);
using OsMouseButtonHandler = void (*)(int button, int action);
using OsCharHandler = void (*)(int codePoint, int action);
using OsMouseMoveHandler = void (*)(int x, int y);
using OsWheelHandler = void (*)(int position);
using OsCloseHandler = int (*)();
using OsRefreshHandler = void (*)();
using OsResizeHandler = void (*)(int width, int height);

// ---- Start and stop -------------------------------------------------------

// Clears the key and mouse-button handlers, starts the clock and initialises
// the window library; nonzero on success.
int OsInit();
// Opens the main window with a legacy OpenGL context (32-bit depth asked, no
// stencil); returns 1, or 0 when it cannot be opened (nothing else is done).
int OsSetWindow(int width, int height, const char* title, int fullscreen, int vsync);
// Why the window library could not start or open the window, in its own
// words (no display, say); empty when it gave no reason.
std::string OsWindowError();
// Closes the window and shuts the library down.
void OsTerminate();
// Whether the window is open and has not been closed with the close handler's consent.
int OsWindowIsOpen();
// The name of the backend in use: "glfw" or "null".
const char* OsBackendName();

// ---- Handlers (each replaces the previous one; null removes it) -----------

void OsSetKeyHandler(OsKeyHandler handler);
void OsSetMouseButtonHandler(OsMouseButtonHandler handler);
// Characters typed with Ctrl held are dropped; those typed with Alt arrive.
void OsSetCharHandler(OsCharHandler handler);
// Called at once with the current pointer position.
void OsSetMouseMoveHandler(OsMouseMoveHandler handler);
// Receives the accumulated wheel position in notches since start-up; called at once.
void OsSetMouseWheelHandler(OsWheelHandler handler);
// Accepted and ignored: there is no horizontal wheel.
void OsSetHorizontalWheelHandler(OsWheelHandler handler);
// The window closes only when the handler returns nonzero.
void OsSetCloseHandler(OsCloseHandler handler);
void OsSetRefreshHandler(OsRefreshHandler handler);
// Called at once with the current client size in pixels.
void OsSetResizeHandler(OsResizeHandler handler);

// ---- Services ---------------------------------------------------------------

// Processes the pending window-system events; every handler runs in here.
void OsPollEvents();
// Presents the back buffer; never polls events.
void OsSwapBuffers();
// Seconds since OsInit; the program's one clock.
double OsGetTime();
// Sleeps the calling thread (advances the manual clock instead when it is on).
void OsSleep(double seconds);
// 1 when the current context has the named extension; an empty name or one
// holding a blank is never supported.
int OsExtensionSupported(const char* name);
// Address of a GL entry point, or null.
void* OsGetProcAddress(const char* name);
// The native window (the X11 window id under GLFW), 0 without a window.
uintptr_t OsGetNativeWindow();
// Moves the pointer to a client position.
void OsSetMousePos(int x, int y);
// Show/hide counter: the pointer is visible while it is >= 0; returns the new counter.
int OsShowCursor(int show);
// Work area of the monitor holding the window (screen minus panels); 1 when known.
int OsGetWorkArea(int* x, int* y, int* width, int* height);
// Maximises the window (nothing happens without a window manager).
void OsMaximizeWindow();
