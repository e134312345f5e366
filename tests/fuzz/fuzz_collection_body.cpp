// '.256' collection bodies. The first byte chooses whether bitmaps are read;
// the rest is the body. The reader must refuse malformed bodies without
// reading past the bytes or allocating beyond what they can describe, and
// a body it accepts (with its bitmaps) must write out and read back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/Collection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool readBitmaps = (data[0] & 1) != 0;
  const uint32_t tagFlags = (data[0] & 2) ? 0x100 : 6;
  Collection collection;
  if (collection.readBody(data + 1, size - 1, "fuzz", tagFlags, readBitmaps) != CollectionError::kNone) return 0;
  if (!readBitmaps) return 0;
  collection.markUsedBitmaps();
  std::vector<uint8_t> body;
  const CollectionError written = collection.writeBody(&body);
  // Only a collection with more records than 16-bit indices reach may be refused.
  if (written != CollectionError::kNone && written != CollectionError::kTooManyCells &&
      written != CollectionError::kTooManyFrames && written != CollectionError::kTooManyBitmaps)
    std::abort();
  if (written != CollectionError::kNone) return 0;
  Collection back;
  if (back.readBody(body.data(), body.size(), "fuzz", tagFlags, true) != CollectionError::kNone) std::abort();
  if (back.bitmapCount() != collection.bitmapCount() || back.sequenceCount() != collection.sequenceCount() ||
      back.hueChangeCount() != collection.hueChangeCount())
    std::abort();
  return 0;
}
