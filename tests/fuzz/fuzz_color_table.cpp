// Feeds arbitrary bytes to the colour-table (.act) reader, from memory and
// through a file, and checks that an accepted table keeps its count in range,
// clears the entries past it, and comes back unchanged from the writer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzScratch.h"
#include "images/ColorTableFile.h"

namespace {
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t rgb[768];
  uint32_t count = 0;
  bool ok = ParseColorTable(data, size, rgb, &count);
  if (ok != (size >= 768)) std::abort();

  const std::string& path = FuzzScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  uint8_t fromFile[768];
  uint32_t fileCount = 0;
  if (ReadColorTable(path, fromFile, &fileCount) != ok) std::abort();
  if (!ok) return 0;

  if (count > 256 || fileCount != count || std::memcmp(rgb, fromFile, 768) != 0) std::abort();
  if (std::memcmp(rgb, data, count * 3) != 0) std::abort();
  for (uint32_t i = count * 3; i < 768; ++i)
    if (rgb[i] != 0) std::abort();

  uint8_t again[768];
  uint32_t againCount = 0;
  if (!WriteColorTable(path, rgb, count) || !ReadColorTable(path, again, &againCount)) std::abort();
  if (againCount != count || std::memcmp(again, rgb, 768) != 0) std::abort();
  return 0;
}
