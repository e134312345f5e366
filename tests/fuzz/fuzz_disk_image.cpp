// The image files of the disk: detection by content, the header of the
// format found, then the pixels, for a file of arbitrary bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzScratch.h"
#include "images/DiskFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  DiskFile file(path);
  if (file.probe() && file.kind == kFileKindImage) {
    const int loaded = file.loadImage();
    if (loaded && (!file.image.pixels || file.image.width == 0 || file.image.height == 0)) std::abort();
  }
  DiskFile asked(path);
  asked.kind = kFileKindImage;
  asked.loadImage();
  return 0;
}
