// Feeds arbitrary bytes to the PNG reader; a decoded image is written back
// with the PNG writer and must read back equal.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryImageStream stream(data, size);
  Image image;
  ImageError error = ReadPng(stream, &image, true);
  if (error != ImageError::None) return 0;
  if (image.pixels == nullptr || image.byteSize() == 0) std::abort();
  std::vector<uint8_t> bytes;
  MemoryImageStream out(&bytes);
  if (WritePng(out, image) != ImageError::None) return 0;
  MemoryImageStream again(bytes.data(), bytes.size());
  Image back;
  if (ReadPng(again, &back, true) != ImageError::None || !back.equals(image)) std::abort();
  return 0;
}
