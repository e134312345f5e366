/*
 * Defines platform() as a forward to core(); includes GLFW and X11 headers.
 */
#include "platform/Platform.h"
#include "../core/Core.h"
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
int platform() { return core(); }
