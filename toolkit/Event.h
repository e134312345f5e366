// One input record of the toolkit's event ring: seven signed 32-bit words
// whose meaning depends on the type (word 6). Code reads and builds events
// through the named accessors and constructors below, never by word index.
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
#include <cstring>

#include "core/Rect.h"
#include "platform/KeyCode.h"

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

  // ---- constructors -------------------------------------------------------------------
  static Event key(int code, int action, int mods = 0) { return make(kEventKey, code, action, mods); }
  static Event typedChar(int ch, int action = 1, int mods = 0) { return make(kEventChar, ch, action, mods); }
  // A press (action 1) or release (0); the drain fills in position, hit part
  // and modifiers.
  static Event mouseButton(int button, int action, bool isDouble = false) {
    Event e = make(isDouble ? kEventDoubleClick : kEventMouseButton, 0, 0, 0);
    e.w[4] = button;
    e.w[5] = action;
    return e;
  }
  static Event mouseMove(int x, int y) { return make(kEventMouseMove, x, y, 0); }
  static Event wheel(int x, int y, int previous, int position, bool horizontal = false) {
    Event e = make(kEventWheel, x, y, 0);
    e.w[3] = horizontal ? kModHorizontalWheel : 0;
    e.w[4] = previous;
    e.w[5] = position;
    return e;
  }
  static Event quit() { return make(kEventQuit, 0, 0, 0); }
  static Event screenResized(int width, int height) { return make(kEventScreenResized, width, height, 0); }
  // A copy of the words that an event of this type carries (keys and
  // characters three, moves four, the other mouse events six), typed anew.
  static Event copyOf(int type, const Event* data) {
    Event e = make(type, 0, 0, 0);
    if (data) {
      int words = 6;
      if (type == kEventKey || type == kEventChar) words = 3;
      else if (type == kEventMouseMove) words = 4;
      std::memcpy(e.w, data->w, sizeof(int32_t) * static_cast<size_t>(words));
    }
    return e;
  }

  int type() const { return w[6]; }

  // ---- keys and characters ---------------------------------------------------------------
  int keyCode() const { return w[0]; }
  int character() const { return w[0]; }
  // Nonzero action: a key press or a typed character (the action is 0 or 1).
  bool isPress() const { return w[1] != 0; }
  bool isRepeat() const { return (w[2] & kModRepeat) != 0; }

  // ---- mouse events ------------------------------------------------------------------------
  int x() const { return w[0]; }
  int y() const { return w[1]; }
  Point position() const { return Point{w[0], w[1]}; }
  // The hit part (Window.h) of the hover window under the mouse.
  uint32_t hitPart() const { return static_cast<uint32_t>(w[2]); }
  int button() const { return w[4]; }
  bool isRightButton() const { return w[4] == kMouseRight; }
  // Button events: nonzero action, a press (the action is 0 or 1).
  bool buttonPressed() const { return w[5] != 0; }
  bool buttonReleased() const { return w[5] == 0; }
  int wheelPrevious() const { return w[4]; }
  int wheelPosition() const { return w[5]; }
  bool isHorizontalWheel() const { return (w[3] & kModHorizontalWheel) != 0; }

  // ---- screen resize -------------------------------------------------------------------------
  int screenWidth() const { return w[0]; }
  int screenHeight() const { return w[1]; }

  // ---- modifiers -------------------------------------------------------------------------------
  // The modifier word of the type: word 2 for keys and characters (with the
  // repeat bit), word 3 for mouse events (with the horizontal-wheel bit).
  int modifiers() const { return w[modifierWord()]; }
  bool shift() const { return (modifiers() & kModShift) != 0; }
  bool ctrl() const { return (modifiers() & kModCtrl) != 0; }
  bool alt() const { return (modifiers() & kModAlt) != 0; }

  // ---- changed by the drain and the filters ---------------------------------------------------
  void addModifiers(int mods) { w[modifierWord()] |= mods; }
  void setCharacter(int ch) { w[0] = ch; }
  void setPosition(Point p) { w[0] = p.x, w[1] = p.y; }
  void setHitPart(uint32_t part) { w[2] = static_cast<int32_t>(part); }

 private:
  static Event make(int type, int w0, int w1, int w2) {
    Event e = {};
    e.w[0] = w0;
    e.w[1] = w1;
    e.w[2] = w2;
    e.w[6] = type;
    return e;
  }
  int modifierWord() const { return (type() == kEventKey || type() == kEventChar) ? 2 : 3; }
};
