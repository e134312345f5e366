// next_frame WINDOW-ID PID [SECONDS]: lets a stopped program run until its
// X11 window shows something new, then stops it again (SIGSTOP), so that a
// test can look at every frame the program presents, one at a time, however
// slowly it looks and however fast the program's own clock runs. It watches
// the window (a DAMAGE object) before it resumes the program (SIGCONT), so
// no frame drawn in between is missed; it stops the program as soon as the
// window's contents change. Exit 0 when the program was stopped after a new
// frame; 1 when none came within SECONDS (default 60) or the window is gone
// (the program is then left running).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "XEventWait.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: next_frame WINDOW-ID PID [SECONDS]\n");
    return 2;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const pid_t pid = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
  const double seconds = argc == 4 ? std::atof(argv[3]) : 60.0;
  if (pid <= 0) {
    std::fprintf(stderr, "next_frame: bad process id %s\n", argv[2]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "next_frame: no display\n");
    return 1;
  }
  XSetErrorHandler(NoteXError);
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "next_frame: the X server has no DAMAGE extension\n");
    XCloseDisplay(display);
    return 1;
  }
  // A new damage object reports the whole window at once: that report is
  // dropped and the damage emptied, and all before the program runs again.
  XSelectInput(display, window, StructureNotifyMask);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  // Waits until the window's damage becomes non-empty, or its window is closed.
  const auto newFrame = [damageEvent](const XEvent& event) {
    if (event.type == damageEvent + XDamageNotify) return 1;
    return event.type == DestroyNotify ? 0 : -1;
  };
  bool stopped = false;
  if (!g_xFailed && kill(pid, SIGCONT) == 0 && AwaitXEvent(display, DeadlineIn(seconds), newFrame)) {
    stopped = kill(pid, SIGSTOP) == 0;
  }
  if (!g_xFailed) XDamageDestroy(display, damage);
  XCloseDisplay(display);
  if (!stopped) std::fprintf(stderr, "next_frame: no new frame within %g s\n", seconds);
  return stopped ? 0 : 1;
}
