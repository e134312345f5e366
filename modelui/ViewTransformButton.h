// ViewTransformButton: one of the model viewer's three 15 x 15 drag buttons.
// Pressing it hides the pointer and switches to relative mouse moves; every
// move adds to the offsets of the drag and hands them to its ModelView drag
// handler (pan, rotate or zoom); the release commits the drag.
#pragma once

#include <cstdint>

#include "toolkit/Button.h"

class ModelView;

// A ModelView drag handler: pan, rotate or zoom.
using ModelViewDragHandler = void (ModelView::*)(float dx, float dy);

class ViewTransformButton : public Button {
 public:
  // A visible button under viewer, steering view; images are the skin ids
  // of the normal, pressed and disabled looks.
  ViewTransformButton(Window* viewer, ModelView* view, ModelViewDragHandler handler, const char* text,
                      int normalImage, int pressedImage, int disabledImage);
  // Gives the pointer back when the button goes away during a drag.
  ~ViewTransformButton() override;

  const char* className() const override { return "ViewTransformButton"; }
  // Always 15 x 15.
  void frameSizeForClient(Point* out, Point clientSize) override;
  // The pressed image while dragged (state 3), else the normal one; the
  // disabled image when disabled.
  void draw() override;
  // Phase 0: relative mouse mode on, offsets cleared, state 3. Phase 1: the
  // move (an offset in relative mode) is added and the handler called with
  // the totals. Phase 2: commit, relative mode off, state 0. Never fires.
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;

  // The skin image draw() shows now.
  int currentImage() const;

  ModelView* view;
  Window* viewer;
  ModelViewDragHandler handler;
  int32_t dragX;
  int32_t dragY;
  int normalImage;
  int pressedImage;
  int disabledImage;
};
