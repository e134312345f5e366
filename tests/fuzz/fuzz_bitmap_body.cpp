// Bitmap bodies: the reader must refuse malformed bodies without reading or
// writing past a buffer; a body it accepts writes back to a readable body,
// and repeated write-read cycles settle within four (alpha is quantised, the
// partial-alpha mode can drop once, opaque index 0 turns transparent).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/BitmapCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ColorTableRecord table{};
  for (int i = 0; i < 256; ++i) table.entries[i] = {uint16_t(i << 8), uint16_t((255 - i) << 8), 0x4000, 0};
  BitmapError error;
  auto bitmap = ReadBitmapBody(data, size, &table, &error);
  if (!bitmap) return 0;
  if ((error == BitmapError::kNone) != !bitmap->data.empty()) std::abort();
  if (bitmap->data.empty()) return 0;
  auto cycle = [&](const Bitmap& in) {
    std::vector<uint8_t> body;
    if (WriteBitmapBody(in, &body) == 0) std::abort();
    auto out = ReadBitmapBody(body.data(), body.size(), nullptr, &error);
    if (!out || error != BitmapError::kNone) std::abort();
    return out;
  };
  auto previous = cycle(*bitmap);
  bool settled = false;
  for (int i = 0; i < 4 && !settled; ++i) {
    auto next = cycle(*previous);
    settled = next->data == previous->data && next->mask == previous->mask && next->flags == previous->flags;
    previous = std::move(next);
  }
  if (!settled) std::abort();
  std::vector<uint8_t> pixels;
  previous->decodeAnyPixels(&pixels);
  return 0;
}
