// Feeds arbitrary bytes to the clipboard bitmap reader and checks that a
// picture it accepts has exactly the size it reports.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (DecodeDib(data, size, &rgb, &w, &h) == DibError::kNone) {
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<size_t>(w) * h * 3) std::abort();
    std::vector<uint8_t> again;
    if (!EncodeDib(rgb.data(), w, h, &again)) std::abort();
  }
  return 0;
}
