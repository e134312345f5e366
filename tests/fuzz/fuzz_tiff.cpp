// Feeds arbitrary bytes to the TIFF reader; a decoded image is written back
// with the TIFF writer and must read back equal.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/TiffCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryImageStream stream(data, size);
  Image image;
  ImageError error = ReadTiff(stream, &image, true);
  if (error != ImageError::None) return 0;
  if (image.pixels == nullptr || image.byteSize() == 0) std::abort();
  std::vector<uint8_t> bytes;
  MemoryImageStream out(&bytes);
  if (WriteTiff(out, image) != ImageError::None) return 0;
  MemoryImageStream again(bytes.data(), bytes.size());
  Image back;
  if (ReadTiff(again, &back, true) != ImageError::None || !back.equals(image)) std::abort();
  return 0;
}
