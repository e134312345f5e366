// Feeds arbitrary bytes to the texture-pack reader and packs what it accepts.
#include <cstddef>
#include <cstdint>

#include "toolkitdata/TexturePack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TexturePack* pack = TexturePack::create();
  if (pack->readBytes(data, size) > 0) {
    pack->pack(256, [](TexturePage&) { return 1u; });
    pack->findImage(0);
  }
  pack->destroy();
  return 0;
}
