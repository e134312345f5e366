#include "platform/glfw/GlfwNative.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

uintptr_t GlfwNativeWindow(GLFWwindow* window) { return static_cast<uintptr_t>(glfwGetX11Window(window)); }
