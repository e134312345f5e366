// Watches a window across a nested loop that may delete it: a modal loop
// (Window::runModal), a pop-up run by a child, anything that pumps. Every
// event handler, timer and close request runs inside such a loop, so when it
// returns the window may be gone. Declare a guard before the loop and test
// alive() after it; the window's destructor clears every guard on it, nested
// or not:
//
//   WindowGuard guard(this);
//   runModal(flags, nullptr);
//   if (!guard.alive()) return;  // deleted inside the loop: touch nothing of it
#pragma once

class Window;

class WindowGuard {
 public:
  explicit WindowGuard(Window* window);
  ~WindowGuard();
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  // False once the watched window was destroyed (or when none was given).
  bool alive() const { return window_ != nullptr; }

 private:
  friend class Window;
  Window* window_;
  WindowGuard* next_ = nullptr;  // the window's next guard
};
