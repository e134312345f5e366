// Feeds arbitrary bytes to the reader of the high-resolution builder's
// "script.txt" files and checks what any text may give: values within their
// ranges, no more entries or hue changes than the text has characters, and
// hue change names that end within their field.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "collectiondata/UpResScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> frames;
  std::vector<HueChange> hues;
  std::vector<std::string> problems;
  UpResScriptValues values;
  ApplyUpResScript(reinterpret_cast<const char*>(data), size, &frames, &hues, values, &problems);
  if (frames.size() > size || hues.size() > size || problems.size() > size) std::abort();
  for (int32_t entry : frames)
    if (entry < -1) std::abort();
  if (values.bitmapOrder != 1 && values.bitmapOrder != 2) std::abort();
  if (values.alignType < 0 || values.alignType > 3) std::abort();
  if (values.reverseViews > 1 || values.affectsGlobalScale > 1) std::abort();
  if (values.imageScale != -1.0 && std::isnan(values.imageScale)) std::abort();
  for (const HueChange& hue : hues)
    if (std::memchr(hue.name, 0, sizeof hue.name) == nullptr) std::abort();
  // Without the lists the same text changes the same values.
  UpResScriptValues alone;
  ApplyUpResScript(reinterpret_cast<const char*>(data), size, nullptr, nullptr, alone, nullptr);
  if (alone.bitmapOrder != values.bitmapOrder || alone.alignType != values.alignType ||
      alone.reverseViews != values.reverseViews || alone.affectsGlobalScale != values.affectsGlobalScale ||
      std::memcmp(&alone.imageScale, &values.imageScale, sizeof values.imageScale) != 0)
    std::abort();
  return 0;
}
