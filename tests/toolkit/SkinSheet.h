// Draws one of every skin part at fixed places of an 800 x 600 frame; the
// drawing test probes it and skin_sheet saves it as a PNG.
#pragma once

class SkinPainter;

namespace skinsheet {

// Places the drawing tests probe.
constexpr int kFrameLeft = 30, kFrameTop = 30, kFrameRight = 390, kFrameBottom = 300;
constexpr int kTitleProbeX = 120, kTitleProbeY = 45;     // inside the active title bar
constexpr int kButtonLeft = 50, kButtonTop = 80;          // normal button, 80 wide
constexpr int kCheckOnLeft = 50, kCheckOnTop = 120;       // check box in state 1
constexpr int kScrollLeft = 360, kScrollTop = 64;         // vertical scroll bar, 14 wide

// Draws the sheet with the current GL state; text labels when a drawer is given.
void Draw(SkinPainter& painter, void (*label)(const char* text, int x, int y) = nullptr);

}  // namespace skinsheet
