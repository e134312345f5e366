#include "platform/glfw/GlfwNative.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

uintptr_t GlfwNativeWindow(GLFWwindow* window) { return static_cast<uintptr_t>(glfwGetX11Window(window)); }

void GlfwSendCloseRequest(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (!display || !window) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = glfwGetX11Window(window);
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, e.xclient.window, False, NoEventMask, &e);
  XFlush(display);
}
