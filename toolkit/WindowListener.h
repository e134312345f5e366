// The signal-receiving base of Window and the type of its focusLost signal.
#pragma once

#if __has_include("core/Signal.h")
#include "core/Signal.h"
#include "core/SignalListener.h"

using WindowListener = has_slots<void>;
using FocusLostSignal = Signal<int>;
#else
// Stand-in until the shared signals are available: a window that can be
// disconnected from everything, and a focus-lost signal without receivers.
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  // Removes every connection of this listener.
  void disconnectAll() {}
};

class FocusLostSignal {
 public:
  void emit(int /*how*/) {}
};
#endif
