// Cropping a bitmap to its visible pixels and enlarging its canvas; the
// cells and frame shadows showing it move with the pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "images/Collection.h"

namespace {

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

int Collection::cropBitmap(Bitmap* bitmap) {
  if (bitmap == nullptr || bitmap->bitmapFormat != kIndexAlphaFormat) return 0;
  const int width = bitmap->width, height = bitmap->height;
  if (!(bitmap->flags & kBitmapRle) && IsPowerOfTwo(width) && IsPowerOfTwo(height)) return 0;
  std::vector<uint8_t> pairs;
  if (!bitmap->decodePixels(&pairs)) return 0;

  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pairs[(static_cast<size_t>(y) * width + x) * 2] == 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (right < 0) return -1;
  if (left == 0 && top == 0 && right == width - 1 && bottom == height - 1) return 0;

  const int newWidth = right - left + 1, newHeight = bottom - top + 1;
  std::vector<uint8_t> cropped(static_cast<size_t>(newWidth) * newHeight * 2);
  for (int y = 0; y < newHeight; ++y) {
    std::memcpy(&cropped[static_cast<size_t>(y) * newWidth * 2],
                &pairs[(static_cast<size_t>(y + top) * width + left) * 2], static_cast<size_t>(newWidth) * 2);
  }
  shiftCellsShowing(bitmap, top, width - right - 1, height - bottom - 1, left);
  shiftShadowsShowing(bitmap, left, top);
  bitmap->encodeIndexAlpha(cropped.data(), newWidth, newHeight);
  return width * height - newWidth * newHeight;
}

void Collection::shiftShadowsShowing(const Bitmap* bitmap, int left, int top) {
  // A shadow's origin is 16.16 in shadow pixels, measured from the bitmap's
  // first column and row: the drawn left edge (or, mirrored, the right edge)
  // belongs to that column. Losing columns there moves it by as many pixels
  // whichever way the shadow is mirrored.
  auto moved = [](int32_t origin, int pixels) {
    const int64_t value = int64_t{origin} - int64_t{pixels} * 65536;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  };
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      if (f.shadow.bitmap != bitmap) continue;
      f.shadow.x = moved(f.shadow.x, left);
      f.shadow.y = moved(f.shadow.y, top);
    }
  }
}

void Collection::uncropBitmap(Bitmap* bitmap, int newWidth, int newHeight) {
  if (bitmap == nullptr || bitmap->bitmapFormat != kIndexAlphaFormat) return;
  const int width = bitmap->width, height = bitmap->height;
  if (newWidth < width || newHeight < height || (newWidth == width && newHeight == height)) return;
  if (newWidth > 32767 || newHeight > 32767) return;  // sizes are 16-bit
  std::vector<uint8_t> pairs;
  if (!bitmap->decodePixels(&pairs)) return;

  const int left = (newWidth - width) / 2, top = (newHeight - height) / 2;
  std::vector<uint8_t> canvas(static_cast<size_t>(newWidth) * newHeight * 2, 0);
  for (int y = 0; y < height; ++y) {
    std::memcpy(&canvas[(static_cast<size_t>(y + top) * newWidth + left) * 2], &pairs[static_cast<size_t>(y) * width * 2],
                static_cast<size_t>(width) * 2);
  }
  shiftCellsShowing(bitmap, -top, -(newWidth - width - left), -(newHeight - height - top), -left);
  bitmap->encodeIndexAlpha(canvas.data(), newWidth, newHeight);
}
