// Window backend over GLFW 3.3 (X11): the window with a legacy OpenGL
// context, input callbacks, cursors, icon and work area. Callbacks only
// translate and queue PlatformEvents; the common code delivers them after
// glfwPollEvents has returned. Not here: clipboard, dialogs, beep and message
// boxes (platform/gtk).
#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Backend.h"
#include "platform/CursorImages.h"
#include "platform/KeyCode.h"
#include "platform/WindowIcon.h"
#include "platform/glfw/GlfwKeys.h"
#include "platform/glfw/GlfwNative.h"

namespace {

GLFWwindow* g_window = nullptr;
bool g_closed = false;
std::string g_lastError;  // the library's description of its first error since Init or OpenWindow
std::array<GLFWcursor*, static_cast<size_t>(CursorImage::kCount)> g_cursors{};
std::array<bool, static_cast<size_t>(CursorImage::kCount)> g_cursorTried{};

void Queue(PlatformEvent::Type type, int a, int b, double delta = 0.0) {
  PlatformEvent e;
  e.type = type;
  e.a = a;
  e.b = b;
  e.delta = delta;
  PlatformQueueEvent(e);
}

// Printable keys follow the user's keyboard layout when it names them with
// an ASCII character, so that Ctrl+Z is Z wherever Z is.
int LayoutKey(int key, int scancode) {
  if (key < GLFW_KEY_SPACE || key > GLFW_KEY_GRAVE_ACCENT) return key;
  const char* name = glfwGetKeyName(key, scancode);
  if (name && name[0] > ' ' && name[0] <= 'z' && name[1] == '\0') return name[0];
  return key;
}

void KeyCallback(GLFWwindow*, int key, int scancode, int action, int) {
  PlatformEvent e;
  if (KeyEventFromGlfw(LayoutKey(key, scancode), action, &e)) PlatformQueueEvent(e);
}

void CharModsCallback(GLFWwindow*, unsigned int codepoint, int mods) {
  PlatformEvent e;
  if (CharEventFromGlfw(codepoint, mods, &e)) PlatformQueueEvent(e);
}

void MouseButtonCallback(GLFWwindow*, int button, int action, int) {
  PlatformEvent e;
  if (ButtonEventFromGlfw(button, action, &e)) PlatformQueueEvent(e);
}

void CursorPosCallback(GLFWwindow*, double x, double y) {
  Queue(PlatformEvent::kMouseMove, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

void ScrollCallback(GLFWwindow*, double, double dy) { Queue(PlatformEvent::kWheel, 0, 0, dy); }

void CloseCallback(GLFWwindow* w) {
  // The handler decides later, inside OsPollEvents; until then the window stays.
  glfwSetWindowShouldClose(w, GLFW_FALSE);
  Queue(PlatformEvent::kClose, 0, 0);
}

void RefreshCallback(GLFWwindow*) { Queue(PlatformEvent::kRefresh, 0, 0); }

void FramebufferSizeCallback(GLFWwindow*, int w, int h) { Queue(PlatformEvent::kResize, w, h); }

GLFWcursor* CursorFor(CursorImage image) {
  size_t i = static_cast<size_t>(image);
  if (i >= g_cursors.size()) return nullptr;
  if (!g_cursorTried[i]) {
    g_cursorTried[i] = true;
    if (IsDrawnCursor(image)) {
      CursorBitmap bmp = DrawCursor(image);
      GLFWimage img{CursorBitmap::kSize, CursorBitmap::kSize, bmp.rgba.data()};
      g_cursors[i] = glfwCreateCursor(&img, bmp.hotX, bmp.hotY);
    } else {
      int standard = 0;
      switch (image) {
        case CursorImage::kResizeWE: standard = GLFW_HRESIZE_CURSOR; break;
        case CursorImage::kResizeNS: standard = GLFW_VRESIZE_CURSOR; break;
        case CursorImage::kIBeam: standard = GLFW_IBEAM_CURSOR; break;
        case CursorImage::kCross: standard = GLFW_CROSSHAIR_CURSOR; break;
        default: standard = 0; break;  // the arrow is the window's default cursor
      }
      if (standard) g_cursors[i] = glfwCreateStandardCursor(standard);
    }
  }
  return g_cursors[i];
}

void DestroyCursors() {
  for (GLFWcursor*& c : g_cursors) {
    if (c) glfwDestroyCursor(c);
    c = nullptr;
  }
  g_cursorTried.fill(false);
}

void SetIcon(GLFWwindow* w) {
  std::vector<uint8_t> big = DrawWindowIcon(48), small = DrawWindowIcon(16);
  GLFWimage images[2] = {{48, 48, big.data()}, {16, 16, small.data()}};
  glfwSetWindowIcon(w, 2, images);
}

}  // namespace

namespace backend {

const char* Name() { return "glfw"; }

bool Init() {
  g_lastError.clear();
  // The first error is the cause: calls made afterwards on a library that
  // did not start only add "not initialized".
  glfwSetErrorCallback([](int, const char* description) {
    if (g_lastError.empty() && description) g_lastError = description;
  });
  return glfwInit() == GLFW_TRUE;
}

std::string LastError() { return g_lastError; }

void Terminate() {
  DestroyCursors();
  if (g_window) glfwDestroyWindow(g_window);
  g_window = nullptr;
  g_closed = false;
  glfwTerminate();
}

bool OpenWindow(int width, int height, const char* title, bool fullscreen, bool vsync) {
  if (g_window) return false;
  g_lastError.clear();
  glfwDefaultWindowHints();
  // A legacy context (no version or profile hints): the program draws with
  // the fixed-function pipeline.
  glfwWindowHint(GLFW_DEPTH_BITS, 32);  // a soft hint: the closest depth is taken
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  GLFWwindow* w = glfwCreateWindow(width, height, title, fullscreen ? glfwGetPrimaryMonitor() : nullptr, nullptr);
  if (!w) return false;
  g_window = w;
  g_closed = false;
  glfwMakeContextCurrent(w);
  glfwSwapInterval(vsync ? 1 : 0);
  glfwSetInputMode(w, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  SetIcon(w);
  glfwSetKeyCallback(w, KeyCallback);
  glfwSetCharModsCallback(w, CharModsCallback);
  glfwSetMouseButtonCallback(w, MouseButtonCallback);
  glfwSetCursorPosCallback(w, CursorPosCallback);
  glfwSetScrollCallback(w, ScrollCallback);
  glfwSetWindowCloseCallback(w, CloseCallback);
  glfwSetWindowRefreshCallback(w, RefreshCallback);
  glfwSetFramebufferSizeCallback(w, FramebufferSizeCallback);
  return true;
}

bool WindowOpen() { return g_window && !g_closed; }

void CloseWindow() {
  // The context stays valid so that drawing code cannot crash; the window is
  // hidden and reported closed.
  if (!g_window) return;
  g_closed = true;
  glfwSetWindowShouldClose(g_window, GLFW_TRUE);
  glfwHideWindow(g_window);
}

void PollEvents() { glfwPollEvents(); }

void SwapBuffers() {
  if (g_window) glfwSwapBuffers(g_window);
}

void GetCursorPos(int* x, int* y) {
  double dx = 0, dy = 0;
  if (g_window) glfwGetCursorPos(g_window, &dx, &dy);
  *x = static_cast<int>(std::floor(dx));
  *y = static_cast<int>(std::floor(dy));
}

void GetClientSize(int* width, int* height) {
  *width = *height = 0;
  if (g_window) glfwGetFramebufferSize(g_window, width, height);
}

int ExtensionSupported(const char* name) {
  if (!g_window || glfwGetCurrentContext() == nullptr) return 0;
  return glfwExtensionSupported(name) == GLFW_TRUE ? 1 : 0;
}

void* GetProcAddress(const char* name) {
  if (!g_window || glfwGetCurrentContext() == nullptr) return nullptr;
  return reinterpret_cast<void*>(glfwGetProcAddress(name));
}

uintptr_t NativeWindow() { return g_window ? GlfwNativeWindow(g_window) : 0; }

void SetMousePos(int x, int y) {
  if (g_window) glfwSetCursorPos(g_window, x, y);
}

void SetCursorVisible(bool visible) {
  if (g_window) glfwSetInputMode(g_window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

void SetCursor(CursorImage image) {
  // A cursor that cannot be made (no cursor support) shows the arrow.
  if (g_window) glfwSetCursor(g_window, CursorFor(image));
}

bool GetWindowRect(int* x, int* y, int* width, int* height) {
  *x = *y = *width = *height = 0;
  if (!g_window) return false;
  glfwGetWindowPos(g_window, x, y);
  glfwGetWindowSize(g_window, width, height);
  return *width > 0 && *height > 0;
}

bool GetWorkArea(int* x, int* y, int* width, int* height) {
  GLFWmonitor* m = glfwGetPrimaryMonitor();
  if (!m) return false;
  glfwGetMonitorWorkarea(m, x, y, width, height);
  return *width > 0 && *height > 0;
}

void MaximizeWindow() {
  if (g_window) glfwMaximizeWindow(g_window);
}

void SendCloseRequest() {
  if (g_window) GlfwSendCloseRequest(g_window);
}

bool ShownCursor(int* width, int* height, int* hotX, int* hotY, std::vector<uint8_t>* rgba) {
  return g_window && GlfwShownCursor(width, height, hotX, hotY, rgba);
}

}  // namespace backend
