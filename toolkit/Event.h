// One input record of the toolkit's event ring: seven signed 32-bit words
// whose meaning depends on the type (word 6).
//
//   word | key (0)        | char (1)   | button (2), double (3) | move (4) | wheel (5)
//   -----+----------------+------------+------------------------+----------+----------------
//    0   | key code       | character  | x                      | x        | x
//    1   | 1 press 0 rel. | action (1) | y                      | y        | y
//    2   | mods | 0x10 rep| modifiers  | hit part of hover win. | hit part | hit part
//    3   | 0              | 0          | modifiers              | mods     | mods | 0x20 horiz.
//    4   | 0              | 0          | button (0 L, 1 R, 2 M) | 0        | previous position
//    5   | 0              | 0          | 1 pressed, 0 released  | 0        | new position
//    6   | type           | type       | type                   | type     | type
#pragma once

#include <cstdint>

enum EventType : int {
  kEventKey = 0,
  kEventChar = 1,
  kEventMouseButton = 2,
  kEventDoubleClick = 3,
  kEventMouseMove = 4,
  kEventWheel = 5,
  kEventQuit = 6,           // consumed by the drain
  kEventScreenResized = 7,  // never queued; words 0 and 1 hold width and height
};

// Modifier bits of words 2 (keys, chars) and 3 (mouse events).
enum ModifierBits : int {
  kModShift = 1,
  kModAlt = 2,
  kModCtrl = 4,      // Ctrl sets both 4 and 8
  kModCtrlAlso = 8,
  kModRepeat = 0x10,  // key events: auto-repeated press
  kModHorizontalWheel = 0x20,
};

struct Event {
  int32_t w[7];

  int type() const { return w[6]; }
  // Word 4 == 1: the right mouse button.
  static bool isRightButton(const Event* e) { return e->w[4] == 1; }
};
