// The program's own key, mouse-button and action codes. Everything above the
// platform layer sees only these values, never the window library's.
#pragma once

// Printable keys keep their character code in upper case (32-96); the other
// keys have fixed codes from 97 upward. The event queue folds the left/right
// pairs into kKeyShift, kKeyCtrl and kKeyAlt, and kKeyPadEnter into kKeyEnter.
enum KeyCode : int {
  kKeySpace = 32,
  kKeyEscape = 97,
  kKeyF1 = 98,   // F1..F15 are 98..112
  kKeyF15 = 112,
  kKeyTab = 113,
  kKeyLeftShift = 115,
  kKeyRightShift = 116,
  kKeyShift = 117,
  kKeyLeftCtrl = 118,
  kKeyRightCtrl = 119,
  kKeyCtrl = 120,
  kKeyLeftAlt = 124,
  kKeyRightAlt = 125,
  kKeyAlt = 126,
  kKeyBackspace = 127,
  kKeyEnter = 128,
  kKeyInsert = 129,
  kKeyHome = 130,
  kKeyPageUp = 131,
  kKeyPageDown = 132,
  kKeyEnd = 133,
  kKeyDelete = 134,
  kKeyUp = 135,
  kKeyDown = 136,
  kKeyLeft = 137,
  kKeyRight = 138,
  kKeyPadDivide = 140,
  kKeyPadMultiply = 141,
  kKeyPadSubtract = 142,
  kKeyPadAdd = 143,
  kKeyPadEnter = 144,
  kKeyPadDecimal = 145,
  kKeyPad0 = 146,  // keypad 0..9 are 146..155
  kKeyPad9 = 155,
};

// Buttons 3 and higher never reach the program.
enum MouseButton : int { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

// Actions handed to the key, character and mouse-button handlers; a held key
// repeats as further presses without releases.
enum InputAction : int { kActionRelease = 0, kActionPress = 1 };
