// Detail-texture image containers. The reader must refuse malformed streams
// without reading past the bytes; a stream it accepts must re-encode to a
// stream that decodes to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "terrain/DetailImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  const int n = ParseDetailImage(&rgb, &w, &h, data, size);
  if (n == 0) return 0;
  if (static_cast<size_t>(n) > size || rgb.size() != static_cast<size_t>(w) * h * 3) std::abort();
  std::vector<uint32_t> words;
  int length = 0;
  if (!EncodeDetailImage(rgb.data(), w, h, &words, &length)) std::abort();
  std::vector<uint8_t> back;
  int w2 = 0, h2 = 0;
  if (!DecodeDetailImage(&back, &w2, &h2, words.data(), static_cast<size_t>(length) / 4)) std::abort();
  if (w2 != w || h2 != h || back != rgb) std::abort();
  return 0;
}
