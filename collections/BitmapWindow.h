// BitmapWindow: a top-level window that shows one collection bitmap at its
// natural size, centred (a smaller window shows the middle part). It draws
// the bitmap on every redraw, so changes made in place show at once.
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "toolkit/Window.h"

class Collection;
struct Bitmap;

// Window flags of a bitmap window (hidden until placed).
constexpr uint32_t kBitmapWindowFlags = kWinEditorStyle | kWinFocusable;

class BitmapWindow : public Window {
 public:
  // Titled with the bitmap's name; client area at least 250 x 250.
  BitmapWindow(Collection* collection, Bitmap* bitmap);
  // Emits closed.
  ~BitmapWindow() override;

  Bitmap* bitmap() const { return bitmap_; }
  Signal<BitmapWindow*> closed;

  void draw() override;

 private:
  Collection* collection_ = nullptr;
  Bitmap* bitmap_ = nullptr;
};
