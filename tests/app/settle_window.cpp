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
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

bool g_failed = false;

int OnError(Display*, XErrorEvent*) {
  g_failed = true;  // most likely the window is gone
  return 0;
}

// Waits for the answer to ping number serial until the deadline.
bool AwaitPong(Display* display, Atom protocols, Atom ping, long serial,
               std::chrono::steady_clock::time_point deadline) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == serial)
        return true;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero() || g_failed) return false;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    timeval wait = {static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
}

}  // namespace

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
  XSetErrorHandler(OnError);
  const Window root = DefaultRootWindow(display);
  // The answers are sent to the root window for the window manager.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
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
    answered = !g_failed && AwaitPong(display, protocols, ping, serial, deadline);
  }
  XCloseDisplay(display);
  return answered ? 0 : 1;
}
