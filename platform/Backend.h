// What a backend (platform/glfw + platform/gtk, or platform/null) supplies to
// the common code of the platform layer. Internal to platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CursorShape.h"
#include "platform/PlatformEvent.h"

namespace backend {

// ---- Window (glfw or null) ----
const char* Name();
bool Init();
void Terminate();
bool OpenWindow(int width, int height, const char* title, bool fullscreen, bool vsync);
// The window library's own words for why Init or the last OpenWindow failed;
// empty when it gave none.
std::string LastError();
bool WindowOpen();
// Called when the close handler agreed (or none is set).
void CloseWindow();
// Lets the window library run its callbacks; they queue through QueueEvent.
void PollEvents();
void SwapBuffers();
void GetCursorPos(int* x, int* y);
void GetClientSize(int* width, int* height);
int ExtensionSupported(const char* name);  // name already checked non-empty, no blank
void* GetProcAddress(const char* name);
uintptr_t NativeWindow();
void SetMousePos(int x, int y);
void SetCursorVisible(bool visible);
void SetCursor(CursorImage image);
bool GetWorkArea(int* x, int* y, int* width, int* height);
// Position and size of the window's client area on the screen; false without a window.
bool GetWindowRect(int* x, int* y, int* width, int* height);
void MaximizeWindow();
// Test hook: the close request the desktop sends for the window's close button.
void SendCloseRequest();
// Test hook: the cursor the display shows now (RGBA, rows top-down).
bool ShownCursor(int* width, int* height, int* hotX, int* hotY, std::vector<uint8_t>* rgba);

// ---- Desktop services (gtk or null) ----
// Whether a display is there for native dialogs and message boxes.
bool HasDisplay();
// Lets the desktop toolkit answer what is pending (other programs asking
// for the clipboard's contents); never starts it. Called by OsPollEvents.
void PollDesktop();
void Beep();
bool ClipboardSetText(const std::string& utf8);
bool ClipboardGetText(std::string* utf8);
// Images travel as DIB blocks (Dib.h); the backend converts to and from the
// desktop's own image form.
bool ClipboardSetDib(const std::vector<uint8_t>& dib);
bool ClipboardGetDib(std::vector<uint8_t>* dib);
// Shows a modal error box with an OK button; false when it could not be shown.
bool ShowErrorBox(const char* title, const char* text);

}  // namespace backend

// Called by backends (from their callbacks) to queue an event.
void PlatformQueueEvent(const PlatformEvent& event);
