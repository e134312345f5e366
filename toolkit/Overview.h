// Window overview: F10 shrinks every visible top-level window of layer0
// into the cells of a treemap with a 0.25 s eased animation; a click (or F10
// again) brings them back and raises the clicked window.
#pragma once

#include "toolkit/Event.h"

// Enters, or starts leaving once settled; otherwise does nothing.
void ToggleOverview();
// One animation step (every main-loop step, and when a window is deleted).
void StepOverview();
// The handler on top of the stack while the overview is shown.
int OverviewPicker(int type, Event* event);
// Progress p for d = elapsed / duration (clamped to [0, 1]).
float OverviewEase(float d);
