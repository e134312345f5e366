// The program's cursor codes and the cursor image each one shows.
#pragma once

// Codes set by the toolkit (Window::setCursor); any other code shows the arrow.
enum CursorShape : int {
  kCursorArrow = 0,
  kCursorResizeWE = 1,        // left or right border
  kCursorResizeNS = 2,        // top or bottom border
  kCursorResizeNWSE = 3,      // top-left or bottom-right corner
  kCursorResizeNESW = 4,      // top-right or bottom-left corner
  kCursorText = 5,
  kCursorCross = 6,
  kCursorDropAccepted = 7,    // open hand
  kCursorDropRefused = 8,     // forbidden sign
  kCursorDropRefused2 = 9,    // same as 8
  kCursorDropAccepted2 = 10,  // same as 7
  kCursorGrab = 11,           // closed hand
  kCursorHandShaded = 12,     // open hand, shaded
  kCursorGrabShaded = 13,     // closed hand, shaded
};

// The distinct images behind the codes.
enum class CursorImage : int {
  kArrow,
  kResizeWE,
  kResizeNS,
  kResizeNWSE,
  kResizeNESW,
  kIBeam,
  kCross,
  kOpenHand,
  kForbidden,
  kClosedHand,
  kOpenHandShaded,
  kClosedHandShaded,
  kCount
};

// The image a code shows (codes outside 1-13 give the arrow).
CursorImage CursorImageForShape(int shape);

// Shows the cursor of a CursorShape code at once.
void OsSetCursor(int shape);
// The image last set through OsSetCursor (kArrow before any call).
CursorImage OsCurrentCursorImage();
