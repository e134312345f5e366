#include "platform/Platform.h"
#include "../core/Core.h"
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <wayland-client.h>
int platform() { return core(); }
