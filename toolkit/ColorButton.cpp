/*
 * Implements a colour swatch that holds four bytes, red, green, blue and alpha, and opens a
 * process-wide replaceable chooser when clicked or when Enter or Space is pressed. Only a
 * confirmed choice writes the RGB bytes back, redraws and emits changed; setColor redraws
 * silently.
 */
#include "toolkit/ColorButton.h"

#include <cstring>

#include "platform/KeyCode.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"

#if __has_include("platform/NativeDialogs.h")
#include "platform/NativeDialogs.h"
#endif

namespace {

// The platform's chooser (native, scripted or cancelling by its dialog
// switch); a failure reads as a cancel, never as a choice.
bool PlatformChooser(uint8_t rgb[3]) {
#if __has_include("platform/NativeDialogs.h")
  // Any result other than kOk counts as a cancel.
  return OsChooseColor(rgb) == DialogResult::kOk;
#else
  (void)rgb;
  return false;
#endif
}

ColorChooser& Chooser() {
  // A function-local static, so the platform chooser is installed on first use and shared by every
  // ColorButton and ChooseColor.
  static ColorChooser chooser = PlatformChooser;
  return chooser;
}

}  // namespace

void SetColorChooser(ColorChooser chooser) {
  // An empty function falls back to the platform chooser, so Chooser() is never left empty.
  Chooser() = chooser ? std::move(chooser) : ColorChooser(PlatformChooser);
}

ColorButton::ColorButton(Window* parent)
    : Window(kWinVisible | kWinEnabled | kWinThickBorder | kWinFocusable, parent) {
  std::memset(color_, 255, sizeof color_);
  setSize(42, 20);
}

void ColorButton::getColor(uint8_t out[4]) const { std::memcpy(out, color_, sizeof color_); }

void ColorButton::setColor(const uint8_t colour[4]) {
  std::memcpy(color_, colour, sizeof color_);
  invalidate(false);
}

bool ChooseColor(uint8_t rgb[3]) { return Chooser()(rgb); }

int ColorButton::chooseColor() {
  uint8_t rgb[3] = {color_[0], color_[1], color_[2]};
  // On cancel nothing is touched; rgb is a copy, so a chooser that edits it before refusing leaves
  // the colour intact.
  if (!Chooser()(rgb)) return 0;
  std::memcpy(color_, rgb, sizeof rgb);
  invalidate(false);
  changed.emit(color_);
  return 1;
}

uint32_t ColorButton::fillColor() const {
  // Byte 0 goes lowest: {0x10, 0x20, 0x30, 0xFF} gives 0xFF302010.
  return static_cast<uint32_t>(color_[0]) | static_cast<uint32_t>(color_[1]) << 8 |
         static_cast<uint32_t>(color_[2]) << 16 | static_cast<uint32_t>(color_[3]) << 24;
}

void ColorButton::draw() {
  beginDraw(1, false);
  const Rect r = localClientRect();
  SetDrawColor(fillColor());
  FillRect(r);
  SetDrawColor(0xFFFFFFFFu);
  if (hasFocus())
    if (SkinPainter* skin = GetSkinPainter()) skin->drawHighlight(&r, 5);
  EndDraw();
}

int ColorButton::onKey(Event* e) {
  // Returns 1 once the chooser has run, whether the choice was confirmed or cancelled; releases
  // and other keys pass on.
  if (!e->isPress() || (e->keyCode() != kKeyEnter && e->keyCode() != kKeySpace)) return 0;
  chooseColor();
  return 1;
}

void ColorButton::onMouseButton(Event* e) {
  if (e->buttonPressed()) chooseColor();
}
