// settle_window WINDOW-ID [SECONDS [PINGS]]: waits until the program that owns an X11
// window has caught up with the input sent to it so far, so that a test
// driving the program neither outruns a slow machine nor sleeps for long on
// a fast one. It sends the window three _NET_WM_PING messages, one after the
// other; the program's event loop answers each when it next reads its
// events. After the first answer the program has read everything sent
// before; after the second it has handled it, or waits in a loop of its own
// (a menu, a message box) that reads events; after the third it has drawn
// once more. Exit 0 when all three came back within SECONDS (default 60).
// With PINGS 1 it returns after the first answer: the program has read the
// input (a test holding a camera key lets go as soon as the program has seen
// it go down).
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "XEventWait.h"

int main(int argc, char** argv) {
  const long pings = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 3;
  if (argc < 2 || argc > 4 || pings < 1 || pings > 3) {
    std::fprintf(stderr, "usage: settle_window WINDOW-ID [SECONDS [PINGS]]\n");
    return 2;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const double seconds = argc >= 3 ? std::atof(argv[2]) : 60.0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "settle_window: no display\n");
    return 1;
  }
  XSetErrorHandler(NoteXError);
  const Window root = DefaultRootWindow(display);
  // The answers are sent to the root window for the window manager.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const auto deadline = DeadlineIn(seconds);
  bool answered = true;
  for (long serial = 1; serial <= pings && answered; ++serial) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = serial;  // in place of the time stamp: tells our answers apart
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    // Waits for the answer to this ping.
    const auto pong = [&](const XEvent& answer) {
      return answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                     static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == serial
                 ? 1
                 : -1;
    };
    answered = !g_xFailed && AwaitXEvent(display, deadline, pong);
  }
  XCloseDisplay(display);
  return answered ? 0 : 1;
}
