/*
 * Implements the push button and its check-box subclass. Mouse capture phases, Space/Enter and
 * focus loss are each turned into a target state, and every change goes through setState, which
 * redraws and emits clickedId then clicked. Rendering is split in two: look() computes rectangles
 * and flags from the state, enabledness and focus, and draw() paints them with the skin. A Button
 * paints through its parent's drawing context in parent coordinates, while a CheckBox paints in
 * its own. Sizes come from the skin's button minimum and check-box image size, and both read as
 * zero when there is no skin.
 */
#include "toolkit/Button.h"

#include <algorithm>

#include "platform/KeyCode.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/WindowSystem.h"

namespace {

// Drawing colour for disabled buttons and check boxes; the skin images and the label inherit it.
constexpr uint32_t kGrey = 0xFF808080u;

Point ButtonMinimum() {
  // Only the first point the skin reports is used; both start at zero, so a missing skin gives a
  // zero minimum.
  Point a = {0, 0}, b = {0, 0};
  if (SkinPainter* p = GetSkinPainter()) p->buttonMinimumSize(&a, &b);
  return a;
}

Point CheckBoxImageSize() {
  Point s = {0, 0};
  if (SkinPainter* p = GetSkinPainter()) p->checkBoxSize(&s);
  return s;
}

}  // namespace

// ==== Button =========================================================================

Button::Button(Window* parent, int32_t id) : Window(kWinVisible | kWinEnabled | kWinFocusable, parent) {
  setUserTag(id);
}

// For example, a skin minimum height of 20 with minimum 16 gives 20.
int Button::standardHeight(int minimum) { return std::max(ButtonMinimum().y, minimum); }

void Button::setState(int s, int silent) {
  // fires is judged on the requested state before a push button's On is coerced to Off, so
  // setState(kButtonOn) on a push button emits yet leaves state at 0.
  const bool fires = s == kButtonOn || (s == kButtonOff && isToggle);
  if (!isToggle && s == kButtonOn) s = kButtonOff;  // a push button never rests on
  // Redraw only on a real change; the signals can still fire without one, e.g. a push button
  // already at 0 asked for 1.
  if (s != state) {
    invalidate(false);
    state = s;
  }
  if (fires && !silent) {
    clickedId.emit(userTag());
    clicked.emit();
  }
}

void Button::sizeToFit() {
  const Point m = ButtonMinimum();
  const int t = textWidth(0, getText());
  // Width is the larger of the skin minimum and the text width, plus 28, rounded down to a
  // multiple of 16: text 50 and minimum 40 give 78 & ~15 = 64.
  setSize((std::max(m.x, t) + 28) & ~15, std::max(m.y, lineHeight()));
}

void Button::frameSizeForClient(Point* out, Point c) {
  const Point m = ButtonMinimum();
  // The skin minimum is added to the requested client size as padding before the generic frame
  // computation.
  Window::frameSizeForClient(out, Point{c.x + m.x, c.y + m.y});
}

// Mouse interaction (any button; presses capture, the tracker phases act):
//
//   phase        | where   | stateAtPress 0 | stateAtPress 1
//   -------------+---------+----------------+----------------
//   0 press      | -       | 3              | 2
//   1 move       | inside  | 3              | 2
//   1 move       | outside | 0              | 1   (a toggle fires: setState 0/1)
//   2 release    | inside  | 1 (fires)      | 0 (fires on a toggle)
//   2 release    | outside | 0              | 1   (a toggle fires)
//   other        | -       | 0              | 0
//
// Keys (never reported handled): Space/Enter press in state 0 gives 3;
// release in state 3 gives 1 (fires); on a toggle then press in 1 gives 2,
// release in 2 gives 0 (fires). Any other key resets a push button to 0.
// Focus lost: 2 gives setState(1), 3 gives setState(0).
void Button::onMouseButton(Event* e) {
  if (!e->buttonPressed() || !isEnabled()) return;
  // A press is ignored while any window holds the capture, so a second mouse button during a drag
  // does not restart it.
  if (GetCaptureWindow()) return;
  // A push button always starts from 0, so an inside release asks for kButtonOn, which fires and
  // is coerced back to 0.
  stateAtPress = isToggle ? state : 0;
  captureMouse(ForwardDragToWindow);
}

void Button::onMouseDrag(Point, Point current, CapturePhase phase) {
  const bool inside = hitTest(current) == kHitClient;
  int s;
  switch (phase) {
    case CapturePhase::Start: s = stateAtPress == 1 ? kButtonHeldOn : kButtonHeldOff; break;
    case CapturePhase::Move:
      s = inside ? (stateAtPress != 0 ? kButtonHeldOn : kButtonHeldOff) : stateAtPress;
      break;
    case CapturePhase::Release: s = inside ? (stateAtPress == 1 ? kButtonOff : kButtonOn) : stateAtPress; break;
    default: s = kButtonOff; break;
  }
  // setState runs in every phase, so on a toggle each outside move re-requests stateAtPress, which
  // emits again.
  setState(s, 0);
}

void Button::pressKey(int down) {
  // Any value other than 0 or 1 cancels; a toggle keeps its state.
  if (down != 0 && down != 1) {
    if (!isToggle) setState(kButtonOff, 0);
    return;
  }
  if (state == kButtonHeldOff && down == 0) setState(kButtonOn, 0);
  else if (state == kButtonOff && down == 1) setState(kButtonHeldOff, 0);
  // The toggle checks test the state left by the first block, so one call moves at most one step:
  // a press on a toggle in 0 reaches 3 and stops.
  if (!isToggle) return;
  if (state == kButtonHeldOn && down == 0) setState(kButtonOff, 0);
  else if (state == kButtonOn && down == 1) setState(kButtonHeldOn, 0);
}

int Button::onKey(Event* e) {
  if (!isEnabled()) return 0;
  const int key = e->keyCode();
  if (key == kKeySpace || key == kKeyEnter) pressKey(e->isPress() ? 1 : 0);
  else if (!isToggle) setState(kButtonOff, 0);
  // Returning 0 lets parents such as a dialog see Space, Enter and every other key as well.
  return 0;
}

void Button::onFocusLost(Window*, FocusCause) {
  // Held states fall back to their rest states through setState, so on a toggle this emits as a
  // completed transition would.
  if (state == kButtonHeldOn) setState(kButtonOn, 0);
  else if (state == kButtonHeldOff) setState(kButtonOff, 0);
}

ButtonLook Button::look() const {
  ButtonLook k = {};
  Rect r = clientRect();
  // The rectangle is mapped through the parent's screenToClientRects because draw paints through
  // the parent's context.
  if (parent()) parent()->screenToClientRects(&r, 1);
  r.bottom -= 6;
  k.body = r;
  k.pressed = state == kButtonHeldOff;
  k.grey = !isEnabled();
  k.textFlags = 0x156;
  k.focusFrame = hasFocus();
  k.focus = r;
  k.focus.right -= 2;
  return k;
}

void Button::draw() {
  Window* p = parent();
  // Without a parent there is no context to paint into.
  if (!p) return;
  const ButtonLook k = look();
  p->beginDraw(1, false);
  if (k.grey) SetDrawColor(kGrey);
  // The body images keep the current colour, so the label is grey too.
  if (SkinPainter* skin = GetSkinPainter()) skin->drawButton(&k.body, k.pressed ? 1 : 0);
  p->drawText(&k.body, 0, getText(), k.textFlags);
  if (k.focusFrame)
    if (SkinPainter* skin = GetSkinPainter()) skin->drawHighlight(&k.focus, 5);
  EndDraw();
}

// ==== CheckBox =======================================================================

CheckBox::CheckBox(Window* parent, int32_t id) : Button(parent, id) { isToggle = true; }

void CheckBox::frameSizeForClient(Point* out, Point c) {
  const Point box = CheckBoxImageSize();
  const int t = textWidth(0, getText());
  // The 8 px gap matches the label offset used in look(); the height fits the taller of the text
  // line and the box image.
  Window::frameSizeForClient(out, Point{c.x + box.x + 8 + t, c.y + std::max(lineHeight(), box.y)});
}

CheckBox* CreateCheckBox(Window* parent, int32_t id, const char* text, int x, int y) {
  auto* box = new CheckBox(parent, id);
  // The text is set before sizeToFit because the size depends on the text width.
  box->setText(text);
  box->sizeToFit();
  box->moveTo(x, y);
  return box;
}

void CheckBox::sizeToFit() {
  Point size;
  // A zero client size yields exactly the box, gap and label width.
  frameSizeForClient(&size, Point{0, 0});
  resize(size);
}

CheckBoxLook CheckBox::look() const {
  CheckBoxLook k = {};
  const Point b = CheckBoxImageSize();
  const int l = lineHeight();
  const int row = std::max(l, b.y);
  const int top = (row - b.y - 2) / 2;
  k.box = Rect{0, top, b.x, top + b.y};
  k.state = state;
  k.grey = !isEnabled();
  const Rect local = localClientRect();
  const Rect moved = geom::Offset(local, b.x + 8, (row - l) / 2);
  // The label is shifted past the box and gap, then clipped to the client area so a narrow box
  // never draws outside.
  k.label = geom::Intersect(moved, local);
  if (geom::IsEmpty(k.label)) k.label = Rect{0, 0, 0, 0};
  k.textFlags = 0x106;
  k.focusBar = hasFocus();
  k.bar = Rect{k.label.left, k.label.bottom - 2, k.label.right, k.label.bottom};
  return k;
}

void CheckBox::draw() {
  const CheckBoxLook k = look();
  SkinPainter* skin = GetSkinPainter();
  beginDraw(1, false);
  if (k.grey) SetDrawColor(kGrey);
  // Without a skin the box and focus bar are skipped, but the label is still drawn.
  if (skin) skin->drawCheckBox(&k.box, k.state);
  drawText(&k.label, 0, getText(), k.textFlags);
  if (k.focusBar && skin) {
    skin->setHighlightColor(1, 1);
    FillRect(k.bar);
  }
  EndDraw();
}
