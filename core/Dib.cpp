/*
 * Converts between top-down packed RGB pictures and the clipboard's 24-bit bitmap block. EncodeDib
 * writes the header into a zeroed block and hands the rows to ConvertDibRows, which reverses row
 * order and swaps the outer bytes of each pixel. DecodeDib checks header size, dimensions, depth,
 * compression and room for any colour table plus rows before allocating, then uses the same
 * routine with padding on the source side. Multi-byte fields are little-endian through the local
 * read and write helpers.
 */
#include "core/Dib.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

size_t DibStride(int width) {
  if (width <= 0) return 0;
  // Rounds 3 bytes a pixel up to a multiple of 4: width 5 gives 15, plus 3 is 18, masked to 16.
  return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
}

void ConvertDibRows(uint8_t* dst, const uint8_t* src, int width, int height, int srcPadded, int dstPadded) {
  if (width <= 0 || height <= 0) return;
  const size_t packed = static_cast<size_t>(width) * 3;
  const size_t srcStride = srcPadded ? DibStride(width) : packed;
  const size_t dstStride = dstPadded ? DibStride(width) : packed;
  for (int r = 0; r < height; ++r) {
    // Destination row r takes source row height - 1 - r, so with height 3 row 0 comes from row 2;
    // this turns bottom-up rows into top-down ones and back.
    const uint8_t* s = src + static_cast<size_t>(height - 1 - r) * srcStride;
    uint8_t* d = dst + static_cast<size_t>(r) * dstStride;
    for (size_t i = 0; i < packed; i += 3) {
      d[i] = s[i + 2];
      d[i + 1] = s[i + 1];
      d[i + 2] = s[i];
    }
    // Only the destination's padding is written, so the clipboard block never carries stale bytes
    // between rows.
    if (dstStride > packed) std::memset(d + packed, 0, dstStride - packed);
  }
}

bool EncodeDib(const uint8_t* rgb, int width, int height, std::vector<uint8_t>* out) {
  if (!rgb || width <= 0 || height <= 0 || width > DibLayout::kMaxDimension || height > DibLayout::kMaxDimension)
    return false;
  const size_t stride = DibStride(width);
  // Zero-filled, so header fields never written (compression, colours used, resolutions) read back
  // as 0, which DecodeDib accepts.
  std::vector<uint8_t> block(DibLayout::kHeaderSize + stride * static_cast<size_t>(height), 0);
  uint8_t* h = block.data();
  WriteU32(h + DibLayout::kOffHeaderSize, DibLayout::kHeaderSize);
  WriteU32(h + DibLayout::kOffWidth, static_cast<uint32_t>(width));
  WriteU32(h + DibLayout::kOffHeight, static_cast<uint32_t>(height));
  WriteU16(h + DibLayout::kOffPlanes, 1);
  WriteU16(h + DibLayout::kOffBitCount, 24);
  ConvertDibRows(h + DibLayout::kHeaderSize, rgb, width, height, 0, 1);
  *out = std::move(block);
  return true;
}

DibError DecodeDib(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, int* width, int* height) {
  using namespace DibLayout;
  if (!data || size < kHeaderSize) return DibError::kTruncatedHeader;
  // Held in 64 bits so the comparison with size and the colour-table sum below cannot wrap.
  const uint64_t headerSize = ReadU32(data + kOffHeaderSize);
  if (headerSize < kHeaderSize || headerSize > size) return DibError::kBadHeaderSize;
  const int32_t w = static_cast<int32_t>(ReadU32(data + kOffWidth));
  const int32_t hRaw = static_cast<int32_t>(ReadU32(data + kOffHeight));
  // -hRaw would overflow for INT32_MIN; compare before negating.
  if (w <= 0 || w > kMaxDimension || hRaw == 0 || hRaw < -kMaxDimension || hRaw > kMaxDimension)
    return DibError::kBadSize;
  if (ReadU16(data + kOffBitCount) != 24) return DibError::kUnsupportedDepth;
  if (ReadU32(data + kOffCompression) != 0) return DibError::kCompressed;
  const bool topDown = hRaw < 0;
  const int32_t h = topDown ? -hRaw : hRaw;
  // A 24-bit bitmap may still carry a colour table (4 bytes an entry) between
  // the header and the pixels.
  const uint64_t pixelOffset = headerSize + uint64_t(ReadU32(data + kOffColorsUsed)) * 4;
  const uint64_t stride = DibStride(w);
  // Divides instead of multiplying stride by h, so no product can overflow; stride is never 0
  // because w > 0. Width 10 gives stride 32, so height 4 needs 128 bytes after pixelOffset.
  if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<uint64_t>(h))
    return DibError::kTruncatedPixels;
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  const uint8_t* pixels = data + pixelOffset;
  // One call per row with height 1 makes the row reversal a no-op.
  if (topDown) {
    // Same rows, same order: only the bytes of each pixel swap.
    for (int32_t r = 0; r < h; ++r) ConvertDibRows(&out[size_t(r) * w * 3], pixels + size_t(r) * stride, w, 1, 1, 0);
  } else {
    // Padded bottom-up source rows become packed top-down output through the reversal.
    ConvertDibRows(out.data(), pixels, w, h, 1, 0);
  }
  *rgb = std::move(out);
  *width = w;
  *height = h;
  return DibError::kNone;
}
