// The X11 window behind a GLFW window. Kept apart because the X11 headers
// define names (KeyCode, CursorShape) that the program uses for its own.
#pragma once

#include <cstdint>
#include <vector>

struct GLFWwindow;

uintptr_t GlfwNativeWindow(GLFWwindow* window);

// Sends the window the close request a window manager sends for its close
// button (WM_DELETE_WINDOW).
void GlfwSendCloseRequest(GLFWwindow* window);

// The cursor the X server shows now (XFixes): size, hot spot and pixels as
// RGBA rows top-down. False when it cannot be read.
bool GlfwShownCursor(int* width, int* height, int* hotX, int* hotY, std::vector<uint8_t>* rgba);
