// A mesh's colour map read a bitmap at a time (ColorMapSource, as the mesh
// editor makes its chunk textures) against the whole read of the same file
// (Collection::read): the input is a tag file, its 64-byte header then the
// body. Whenever the whole read takes the collection, the lazy one opens it
// too and gives exactly the planes the whole read's bitmaps give: the same
// raw pixels, the same boards for bitmaps that cannot be decoded, and no
// plane where the whole read has none.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codex/TagHeader.h"
#include "images/Collection.h"
#include "terrain/ColorMapSource.h"
#include "terrain/MeshChunk.h"

namespace {

// The bytes as a file of no name, which the source can open a handle of
// its own on.
FILE* StreamOf(const uint8_t* data, size_t size) {
  const int fd = memfd_create("colour map", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (size && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  FILE* f = fdopen(fd, "rb");
  if (!f) std::abort();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kTagHeaderSize) return 0;
  TagHeader header;
  DecodeTagHeader(&header, data);
  FILE* stream = StreamOf(data, size);
  Collection whole;
  const bool read = whole.read(stream, &header, true);
  ColorMapSource source;
  const bool opened = source.open(stream, header);
  std::fclose(stream);  // the source reads through its own handle
  if (!read) return 0;
  if (!opened || source.bitmapCount() != whole.bitmapCount()) std::abort();
  const std::vector<const uint8_t*> planes = ColorMapPlanes(whole);
  // Last to first: each bitmap is read on its own, in any order.
  for (uint32_t k = source.bitmapCount(); k-- > 0;) {
    const uint8_t* plane = source.plane(k);
    if ((plane == nullptr) != (planes[k] == nullptr)) std::abort();
    if (plane && std::memcmp(plane, planes[k], size_t(kColorMapSide) * kColorMapSide) != 0) std::abort();
  }
  return 0;
}
