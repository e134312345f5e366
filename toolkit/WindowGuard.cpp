/*
 * Pushes each guard onto its window's guard list, and unlinks it when the guard is destroyed.
 */
#include "toolkit/WindowGuard.h"

#include "toolkit/Window.h"

WindowGuard::WindowGuard(Window* window) : window_(window) {
  if (!window_) return;
  next_ = window_->guards_;
  window_->guards_ = this;
}

WindowGuard::~WindowGuard() {
  // Null means no window was given, or the window is already gone.
  if (!window_) return;
  for (WindowGuard** link = &window_->guards_; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      return;
    }
  }
}
