// The two fixed-size records read from tags: a collection reference ('core')
// and media types ('medi'), from arbitrary bytes of any length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "images/CollectionReference.h"
#include "terrain/MediaType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  CollectionReference reference;
  const uint32_t read = ReadCollectionReference(&reference, f);
  if (read != 0 && (read != kCollectionReferenceSize || size < kCollectionReferenceSize)) std::abort();
  std::rewind(f);
  // As many records as the first byte asks for, whatever the bytes hold.
  const uint32_t count = data[0] % 8;
  std::vector<MediaType> media(count + 1);
  const uint32_t got = ReadMediaTypes(media.data(), f, count);
  if (got != 0 && (got != count * 256 || size < got)) std::abort();
  std::fclose(f);
  return 0;
}
