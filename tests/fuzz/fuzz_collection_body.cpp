// '.256' collection bodies. The first byte chooses whether bitmaps are read;
// the rest is the body. The reader must refuse malformed bodies without
// reading past the bytes or allocating beyond what they can describe, and
// a body it accepts (with its bitmaps) must write out and read back, unless
// its bitmaps are large (see kMaxRoundTripBitmapBytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/Collection.h"

namespace {

// A body of unreadable bitmaps just under the board bound (some 1000
// boards of 65 KB, from a file of 131 KB) writes 67 MB, and reading that
// back takes as much again: under AddressSanitizer, more than the 256 MiB
// and 10 s an input may take. The reader at the bound is what such a body
// tests; the round trip is left to bodies whose bitmaps take at most this
// many bytes.
constexpr size_t kMaxRoundTripBitmapBytes = size_t(16) << 20;

size_t BitmapBytes(const Collection& collection) {
  size_t bytes = 0;
  for (uint32_t i = 0; i < collection.bitmapCount(); ++i) bytes += collection.bitmap(i)->data.size();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool readBitmaps = (data[0] & 1) != 0;
  const uint32_t tagFlags = (data[0] & 2) ? 0x100 : 6;
  Collection collection;
  if (collection.readBody(data + 1, size - 1, "fuzz", tagFlags, readBitmaps) != CollectionError::kNone) return 0;
  if (!readBitmaps || BitmapBytes(collection) > kMaxRoundTripBitmapBytes) return 0;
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
