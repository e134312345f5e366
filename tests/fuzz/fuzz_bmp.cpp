// Feeds arbitrary bytes to the BMP reader; a decoded image is written back
// with the BMP writer and must read back equal.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "images/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryImageStream stream(data, size);
  Image image;
  BmpRows rows;
  ImageError error = ReadBmpHeader(stream, &image, &rows);
  if (error == ImageError::None) error = ReadBmpPixels(stream, rows, &image);
  if (error != ImageError::None) return 0;
  if (image.pixels == nullptr || image.byteSize() == 0) std::abort();
  std::vector<uint8_t> bytes;
  MemoryImageStream out(&bytes);
  if (WriteBmp(out, image) != ImageError::None) return 0;
  MemoryImageStream again(bytes.data(), bytes.size());
  Image back;
  BmpRows backRows;
  if (ReadBmpHeader(again, &back, &backRows) != ImageError::None ||
      ReadBmpPixels(again, backRows, &back) != ImageError::None)
    std::abort();
  // Grey images come back as indices over the grey ramp.
  if (image.format == kFormatAlpha) back.format = kFormatAlpha;
  if (!back.equals(image)) std::abort();
  return 0;
}
