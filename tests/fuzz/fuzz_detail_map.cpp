// 'dmap' bodies. The first byte chooses the body version (1 or 2, other
// values as they are); the rest is the body. The reader must refuse
// malformed bodies without reading past the bytes, never leave a slot number
// of 128 or more in a layer, and a map it accepts must write out and read
// back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "terrain/DetailMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t version = data[0] < 2 ? 1u : data[0] < 4 ? 2u : data[0];
  DetailMap map;
  if (!map.readBody(data + 1, size - 1, version)) return 0;
  const size_t cells = static_cast<size_t>(map.width) * map.height;
  if (map.vertexLayer.size() != cells || map.triangleLayer.size() != 2 * cells) std::abort();
  for (uint8_t v : map.vertexLayer)
    if (v >= kDetailMapSlots) std::abort();
  for (uint8_t v : map.triangleLayer)
    if (v >= kDetailMapSlots) std::abort();
  FILE* f = std::tmpfile();
  if (!f) return 0;
  TagHeader header{};
  header.dataOffset = 0;
  if (!map.write(f, &header) || header.version != 2) std::abort();
  header.size = static_cast<uint32_t>(std::ftell(f));
  DetailMap back;
  if (!back.read(f, header)) std::abort();
  std::fclose(f);
  if (back.width != map.width || back.height != map.height || back.vertexLayer != map.vertexLayer ||
      back.triangleLayer != map.triangleLayer)
    std::abort();
  for (int k = 0; k < kDetailMapSlots; ++k) {
    const DetailMapEntry& a = map.entries[k];
    const DetailMapEntry& b = back.entries[k];
    if (a.tagId != b.tagId || a.scale != b.scale || std::memcmp(a.color, b.color, 3) != 0 ||
        std::strncmp(a.description, b.description, 31) != 0)
      std::abort();
  }
  return 0;
}
