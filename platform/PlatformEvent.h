// One neutral input or window event. Backends translate their callbacks into
// these and queue them; OsPollEvents hands them to the registered handlers.
#pragma once

struct PlatformEvent {
  enum Type : int {
    kKey,          // a = KeyCode, b = action
    kChar,         // a = Unicode code point, b = action
    kMouseButton,  // a = MouseButton (any number; 3 and up are dropped), b = action
    kMouseMove,    // a = x, b = y in client pixels, y downward
    kWheel,        // delta = wheel notches turned (fractions allowed)
    kClose,        // the user asks to close the window
    kRefresh,      // the contents must be drawn again
    kResize,       // a = client width, b = client height
  };
  Type type = kRefresh;
  int a = 0;
  int b = 0;
  double delta = 0.0;
};
