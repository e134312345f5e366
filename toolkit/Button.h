// Push button and check box. A Button shows its window text on a skin-drawn
// body, reacts to the mouse and to Space and Enter, and reports a press
// through clickedId(id) then clicked(). In toggle mode a completed press
// flips the state between off and on; CheckBox is a toggle drawn as a
// small box with its label beside it. The id is the window's user tag.
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "toolkit/Window.h"

// Button::state values.
enum ButtonState : int32_t {
  kButtonOff = 0,
  kButtonOn = 1,
  kButtonHeldOn = 2,   // pressed while on
  kButtonHeldOff = 3,  // pressed while off (a held push button)
};

// What a Button draws, in its parent's client coordinates.
struct ButtonLook {
  Rect body;        // the client rectangle with its bottom 6 px higher
  bool pressed;     // state 3
  bool grey;        // disabled: everything in 0xFF808080
  int textFlags;    // 0x156
  bool focusFrame;  // has the focus
  Rect focus;       // body with its right edge 2 px to the left
};

// What a CheckBox draws, in its own client coordinates.
struct CheckBoxLook {
  Rect box;        // (0, top, bw, top + bh)
  int state;       // box image 12 + state
  bool grey;
  Rect label;      // empty when there is no room
  int textFlags;   // 0x106
  bool focusBar;
  Rect bar;        // 2 px along the label's bottom
};

class Button : public Window {
 public:
  // Style 0x8003 under parent; the id becomes the user tag.
  Button(Window* parent, int32_t id);
  const char* className() const override { return "Button"; }

  // The skin's button height or minimum, whichever is larger.
  static int standardHeight(int minimum);
  // Keyboard press logic of Space/Enter without the enabled check: down 1
  // press, 0 release, anything else cancels (a push button returns to 0).
  void pressKey(int down);
  ButtonLook look() const;

  // Emitted after clickedId when the button fires.
  Signal<> clicked;
  // Emitted first when the button fires, with the id.
  Signal<int> clickedId;
  bool isToggle;         // a toggle (check box), else a push button
  int32_t state;         // ButtonState
  int32_t stateAtPress;  // state a mouse press started from (0 for a push button)

  void frameSizeForClient(Point* out, Point clientSize) override;
  void draw() override;
  int onKey(Event* event) override;
  void onMouseButton(Event* event) override;
  void onFocusLost(Window* newFocus, FocusCause how) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;

  // Sets the state; fires (unless silent) for 1, and for 0 on a toggle.
  virtual void setState(int newState, int silent);
  // Sizes the button to its label.
  virtual void sizeToFit();
};

class CheckBox : public Button {
 public:
  CheckBox(Window* parent, int32_t id);
  const char* className() const override { return "CheckBox"; }

  CheckBoxLook look() const;

  void frameSizeForClient(Point* out, Point clientSize) override;
  void draw() override;
  void sizeToFit() override;
};

// A check box with the text, sized to fit it, at (x, y) in the parent.
CheckBox* CreateCheckBox(Window* parent, int32_t id, const char* text, int x, int y);
