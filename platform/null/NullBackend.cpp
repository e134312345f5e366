// Null backend: no window, no GL, no desktop. The "window" has the requested
// size, the pointer sits where OsSetMousePos put it, input arrives only through
// OsInjectEvent, no extension is supported, the clipboard lives in memory and
// dialogs answer only in the script mode (they cancel otherwise). For
// headless runs of everything above the platform layer.
#include "platform/Backend.h"

namespace {
bool g_open = false;
int g_width = 0, g_height = 0;
int g_mouseX = 0, g_mouseY = 0;
}  // namespace

namespace backend {

const char* Name() { return "null"; }
bool Init() { return true; }
void Terminate() { g_open = false; }

bool OpenWindow(int width, int height, const char*, bool, bool) {
  if (g_open || width <= 0 || height <= 0) return false;
  g_open = true;
  g_width = width;
  g_height = height;
  return true;
}

std::string LastError() { return std::string(); }
bool WindowOpen() { return g_open; }
void CloseWindow() { g_open = false; }
void PollEvents() {}
void SwapBuffers() {}

void GetCursorPos(int* x, int* y) {
  *x = g_mouseX;
  *y = g_mouseY;
}

void GetClientSize(int* width, int* height) {
  *width = g_open ? g_width : 0;
  *height = g_open ? g_height : 0;
}

int ExtensionSupported(const char*) { return 0; }
void* GetProcAddress(const char*) { return nullptr; }
uintptr_t NativeWindow() { return 0; }

void SetMousePos(int x, int y) {
  g_mouseX = x;
  g_mouseY = y;
}

void SetCursorVisible(bool) {}
void SetCursor(CursorImage) {}

bool GetWindowRect(int* x, int* y, int* width, int* height) {
  *x = *y = 0;
  *width = g_width;
  *height = g_height;
  return g_open;
}

bool GetWorkArea(int* x, int* y, int* width, int* height) {
  *x = *y = 0;
  *width = 1280;
  *height = 1024;
  return true;
}

void MaximizeWindow() {}

bool ShownCursor(int*, int*, int*, int*, std::vector<uint8_t>*) { return false; }

void SendCloseRequest() {
  if (!g_open) return;
  PlatformEvent e;
  e.type = PlatformEvent::kClose;
  PlatformQueueEvent(e);
}

bool HasDisplay() { return false; }
void PollDesktop() {}
void Beep() {}
bool ClipboardSetText(const std::string&) { return false; }
bool ClipboardGetText(std::string*) { return false; }
bool ClipboardSetDib(const std::vector<uint8_t>&) { return false; }
bool ClipboardGetDib(std::vector<uint8_t>*) { return false; }
bool ShowErrorBox(const char*, const char*) { return false; }

}  // namespace backend

#include "platform/DialogRequest.h"

namespace backend {
DialogResult RunFileDialog(const FileDialogRequest&, FileDialogAnswer*) { return DialogResult::kFailed; }
DialogResult RunColorDialog(uint8_t*) { return DialogResult::kFailed; }
}  // namespace backend
