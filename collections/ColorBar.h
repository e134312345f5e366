// ColorBar: the 360-pixel hue scale of the hue change editor. It shows the
// affected range of a HueChange with its start, median and end markers,
// which the user drags (HueUnits.h has the rules).
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "toolkit/Window.h"

struct HueChange;

class ColorBar : public Window {
 public:
  ColorBar(HueChange* hueChange, uint32_t windowFlags, Window* parent);
  ~ColorBar() override;

  // A drag changed the hue change.
  Signal<HueChange*> changed;

  void draw() override;
  void onMouseButton(Event* event) override;
  void onMouseMove(Event* event) override;
  void onMouseLeave(int newPart, int oldPart) override;
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;

 private:
  int clientX(Point screen) const;

  int32_t dragMarker_ = 0;
  HueChange* hueChange_ = nullptr;
};
