/*
 * Shows one collection bitmap centred in its own top-level window, redrawing it from the
 * collection on every draw and emitting closed when destroyed.
 */
#include "collections/BitmapWindow.h"

#include <algorithm>

#include "images/Collection.h"
#include "imageui/BitmapDrawing.h"
#include "toolkit/Render.h"

BitmapWindow::BitmapWindow(Collection* collection, Bitmap* bitmap)
    : Window(kBitmapWindowFlags, nullptr), collection_(collection), bitmap_(bitmap) {
  setText(bitmap->name);
  setClientSize(std::max<int>(bitmap->width, 250), std::max<int>(bitmap->height, 250));
}

BitmapWindow::~BitmapWindow() { closed.emit(this); }

void BitmapWindow::draw() {
  beginDraw(1, false);
  // When the bitmap is larger than the client area, the offsets go negative; a width of 400 in a
  // 250-wide area gives x = -75, so the middle part shows.
  DrawCollectionBitmap(*collection_, bitmap_, 0, (clientWidth() - bitmap_->width) / 2,
                       (clientHeight() - bitmap_->height) / 2, bitmap_->width, bitmap_->height);
  EndDraw();
}
