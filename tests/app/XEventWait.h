// What the small X tools the desktop tests run (settle_window, next_frame)
// share: an error handler that notes the failure (most likely the window is
// gone), a deadline some seconds ahead, and a wait for an event.
#pragma once

#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>

inline bool g_xFailed = false;

inline int NoteXError(Display*, XErrorEvent*) {
  g_xFailed = true;
  return 0;
}

inline std::chrono::steady_clock::time_point DeadlineIn(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Reads the display's events until `judge` decides on one (it returns 1 for
// the awaited event, 0 for one after which it cannot come, -1 to go on);
// false too when the deadline passes or an X error was noted.
template <typename Judge>
bool AwaitXEvent(Display* display, std::chrono::steady_clock::time_point deadline, Judge judge) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const int verdict = judge(event);
      if (verdict >= 0) return verdict == 1;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero() || g_xFailed) return false;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    timeval wait = {static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
}
