// auto_repeat [on | off]: prints whether the X server repeats a held key
// ("on" or "off"), or turns its auto-repeat on or off. The test servers run
// with it off, so that a key whose release reaches the server late is still
// one press; a test that holds a key to see it repeat turns it on for itself.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool set = argc == 2 && (std::strcmp(argv[1], "on") == 0 || std::strcmp(argv[1], "off") == 0);
  if (argc > 2 || (argc == 2 && !set)) {
    std::fprintf(stderr, "usage: auto_repeat [on | off]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "auto_repeat: no display\n");
    return 1;
  }
  if (set) {
    XKeyboardControl control = {};
    control.auto_repeat_mode = std::strcmp(argv[1], "on") == 0 ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
  } else {
    XKeyboardState state = {};
    XGetKeyboardControl(display, &state);
    std::printf("%s\n", state.global_auto_repeat == AutoRepeatModeOn ? "on" : "off");
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
