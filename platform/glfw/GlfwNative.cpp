/*
 * Reaches under GLFW to X11 for what GLFW does not expose: the native window id, a close request
 * shaped like a window manager's, and a copy of the cursor image the server currently shows, read
 * through XFixes. Every call goes through glfwGetX11Display or glfwGetX11Window, so GLFW must be
 * running on X11.
 */
#include "platform/glfw/GlfwNative.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/extensions/Xfixes.h>

uintptr_t GlfwNativeWindow(GLFWwindow* window) { return static_cast<uintptr_t>(glfwGetX11Window(window)); }

void GlfwSendCloseRequest(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (!display || !window) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = glfwGetX11Window(window);
  // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW is what GLFW treats as the close button, so
  // the window's close callback runs as if the user had clicked it.
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, e.xclient.window, False, NoEventMask, &e);
  XFlush(display);
}

bool GlfwShownCursor(int* width, int* height, int* hotX, int* hotY, std::vector<uint8_t>* rgba) {
  Display* display = glfwGetX11Display();
  int eventBase = 0, errorBase = 0;
  if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
  // Flushes earlier requests and waits for the server before the image is read.
  XSync(display, False);
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return false;
  *width = image->width;
  *height = image->height;
  *hotX = image->xhot;
  *hotY = image->yhot;
  // Pixels are premultiplied ARGB in longs.
  rgba->resize(static_cast<size_t>(image->width) * image->height * 4);
  // Each element holds one 32-bit pixel, whatever the width of long; the shifts reorder it from
  // A,R,G,B into R,G,B,A bytes.
  for (size_t i = 0; i < static_cast<size_t>(image->width) * image->height; ++i) {
    const unsigned long p = image->pixels[i];
    (*rgba)[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    (*rgba)[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    (*rgba)[i * 4 + 2] = static_cast<uint8_t>(p);
    (*rgba)[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  XFree(image);
  return true;
}
