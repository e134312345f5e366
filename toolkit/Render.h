// Redraw requests, the per-frame compositing (visibility pass front to
// back, draw pass back to front with a scissor per window), the drawing
// set-up of windows, small fill helpers, the debug overlay and screenshots.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Geometry.h"

class Window;

// Adds a screen rectangle to the dirty list (clipped, merged by
// containment; more than 32 or partial redraw off: a full redraw).
void AddDirtyRect(const Rect& r);
void RequestFullRedraw();
// Draws one frame into the back buffer; true when anything was drawn. A
// window whose drawing runs out of memory is left out of the frame with its
// GL state undone; the failure waits in TheWindowSystem().outOfMemoryToTell
// for the main-loop step to tell.
bool RenderFrame();
// Undoes Window::beginDraw.
void EndDraw();

// Colour as 0xAABBGGRR (red in the low byte).
void SetDrawColor(uint32_t rgba);
// One filled rectangle in the current colour.
void FillRect(const Rect& r);
// Four bars of that thickness inside r; with shift r first moves up and
// left by thickness / 2.
void DrawRectOutline(const Rect& r, int thickness, bool shift);

// The three lines of the Ctrl+F1 overlay.
std::string BuildOverlayText();
// Shown rectangle of a window's frame or client area at overview progress
// p, in 16.16 fixed point without overflow.
Rect InterpolateRect(const Rect& real, const Rect& target, float p);

// Test hook: run the passes and call the windows, but make no GL call.
void SetHeadlessRendering(bool on);
bool IsHeadlessRendering();
// Clears colour and depth with the scissor test off.
void ClearScreen();
// True when the GL vendor names Intel.
bool RenderIsIntelVendor();
