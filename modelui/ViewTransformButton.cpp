/*
 * Turns mouse drags on a small image button into calls on a ModelView. The start of a capture
 * switches to relative mouse mode and clears the totals. Each move adds to the totals and passes
 * them to the member-function handler. The release commits the drag and gives the pointer back.
 * The button's state picks which skin image draw shows, and the destructor leaves relative mode if
 * the button is destroyed mid-drag.
 */
#include "modelui/ViewTransformButton.h"

#include "modelui/ModelView.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"

ViewTransformButton::ViewTransformButton(Window* viewerWindow, ModelView* modelView, ModelViewDragHandler dragHandler,
                                         const char* text, int normal, int pressed, int disabled)
    : Button(viewerWindow, 0),
      view(modelView),
      viewer(viewerWindow),
      handler(dragHandler),
      dragX(0),
      dragY(0),
      normalImage(normal),
      pressedImage(pressed),
      disabledImage(disabled) {
  setText(text);
  setClientSize(15, 15);
}

ViewTransformButton::~ViewTransformButton() {
  if (state == kButtonHeldOff) SetRelativeMouseMode(false);
}

void ViewTransformButton::frameSizeForClient(Point* out, Point) { *out = Point{15, 15}; }

int ViewTransformButton::currentImage() const {
  if (!isEnabled()) return disabledImage;
  return state == kButtonHeldOff ? pressedImage : normalImage;
}

void ViewTransformButton::draw() {
  SkinPainter* skin = GetSkinPainter();
  if (!skin) return;
  beginDraw(1, false);
  skin->drawIcon(currentImage(), 0, 0);
  EndDraw();
}

void ViewTransformButton::onMouseDrag(Point, Point current, CapturePhase phase) {
  switch (phase) {
    case CapturePhase::Start:
      SetRelativeMouseMode(true);
      dragX = dragY = 0;
      setState(kButtonHeldOff, 1);
      break;
    case CapturePhase::Move:
      dragX += current.x;
      dragY += current.y;
      // The handler gets running totals, not the step: moves of (3, 1) then (2, -1) call it with
      // (3, 1) then (5, 0).
      if (view && handler) (view->*handler)(static_cast<float>(dragX), static_cast<float>(dragY));
      break;
    case CapturePhase::Release:
      if (view) view->commitDrag();
      SetRelativeMouseMode(false);
      setState(kButtonOff, 1);
      break;
    default:
      break;
  }
  // The button and the viewer are both repainted on every phase, so the pressed image and the
  // transformed model show together.
  invalidate(false);
  if (viewer) viewer->invalidate(false);
}
