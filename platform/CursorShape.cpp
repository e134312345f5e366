/*
 * Maps the toolkit's cursor codes to distinct images and records the last one set, so it can be
 * read back without asking the backend.
 */
#include "platform/CursorShape.h"

#include "platform/Backend.h"

namespace {
CursorImage g_current = CursorImage::kArrow;
}

CursorImage CursorImageForShape(int shape) {
  switch (shape) {
    case kCursorResizeWE: return CursorImage::kResizeWE;
    case kCursorResizeNS: return CursorImage::kResizeNS;
    case kCursorResizeNWSE: return CursorImage::kResizeNWSE;
    case kCursorResizeNESW: return CursorImage::kResizeNESW;
    case kCursorText: return CursorImage::kIBeam;
    case kCursorCross: return CursorImage::kCross;
    // Both drop-accepted codes share the open hand, and both drop-refused codes share the
    // forbidden sign; any unlisted code, negative ones included, gets the arrow.
    case kCursorDropAccepted:
    case kCursorDropAccepted2: return CursorImage::kOpenHand;
    case kCursorDropRefused:
    case kCursorDropRefused2: return CursorImage::kForbidden;
    case kCursorGrab: return CursorImage::kClosedHand;
    case kCursorHandShaded: return CursorImage::kOpenHandShaded;
    case kCursorGrabShaded: return CursorImage::kClosedHandShaded;
    default: return CursorImage::kArrow;
  }
}

void OsSetCursor(int shape) {
  g_current = CursorImageForShape(shape);
  backend::SetCursor(g_current);
}

CursorImage OsCurrentCursorImage() { return g_current; }
