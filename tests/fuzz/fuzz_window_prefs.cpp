// Feeds arbitrary text to the reader of a window placement kept in the
// preferences: an accepted placement reads back the same from its own text
// and is moved onto a few screens, where it must lie (and fit, when it can).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolkitdata/WindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  WindowPlacement p;
  if (!ParsePlacementText(text, &p)) return 0;
  if (p.state < kStateNormal || p.state > kStateZoomed || p.rect.left > p.rect.right || p.rect.top > p.rect.bottom)
    std::abort();
  WindowPlacement again;
  if (!ParsePlacementText(PlacementText(p), &again) || again.state != p.state || again.rect != p.rect) std::abort();
  for (const int32_t side : {0, 1, 768, 1 << 20}) {
    Rect r = p.rect;
    KeepPlacementOnScreen(&r, side, side);
    if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom) std::abort();
    // A frame that fits the screen ends up on it, its size unchanged.
    const int64_t w = int64_t(p.rect.right) - p.rect.left, h = int64_t(p.rect.bottom) - p.rect.top;
    if (w <= side && h <= side && (r.right > side || r.bottom > side || r.right - r.left != w || r.bottom - r.top != h))
      std::abort();
  }
  return 0;
}
