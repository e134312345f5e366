// A small swatch showing a colour; a press of any mouse button, or Enter or
// Space while it has the focus, opens the colour chooser, and a confirmed
// choice redraws the swatch and emits changed.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Signal.h"
#include "toolkit/Window.h"

// Opens a colour chooser on rgb (red, green, blue); true with rgb set to the
// choice when confirmed, false when cancelled.
using ColorChooser = std::function<bool(uint8_t rgb[3])>;
// Replaces the chooser; an empty one restores the default, the platform's
// colour dialog (which obeys the dialog switch: scripted, cancel, native).
void SetColorChooser(ColorChooser chooser);
// Runs the chooser in force (the one ColorButton uses) on rgb.
bool ChooseColor(uint8_t rgb[3]);

class ColorButton : public Window {
 public:
  // Style 0x8023 under parent, 42 x 20, opaque white.
  explicit ColorButton(Window* parent);
  const char* className() const override { return "ColorButton"; }

  // Copies red, green, blue, alpha.
  void getColor(uint8_t out[4]) const;
  // Stores the colour and redraws; emits nothing.
  void setColor(const uint8_t colour[4]);
  // Runs the chooser on the RGB bytes (alpha is kept); 1 and changed when
  // confirmed, 0 when cancelled.
  int chooseColor();
  // The fill colour as 0xAABBGGRR.
  uint32_t fillColor() const;

  // A confirmed choice, with a pointer to the 4-byte colour.
  Signal<uint8_t*> changed;

  void draw() override;
  int onKey(Event* event) override;
  void onMouseButton(Event* event) override;

 private:
  uint8_t color_[4];
};
