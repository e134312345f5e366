// The X11 window behind a GLFW window. Kept apart because the X11 headers
// define names (KeyCode, CursorShape) that the program uses for its own.
#pragma once

#include <cstdint>

struct GLFWwindow;

uintptr_t GlfwNativeWindow(GLFWwindow* window);

// Sends the window the close request a window manager sends for its close
// button (WM_DELETE_WINDOW).
void GlfwSendCloseRequest(GLFWwindow* window);
