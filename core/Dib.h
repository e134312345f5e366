// The clipboard's 24-bit device-independent bitmap: a 40-byte little-endian
// information header followed by bottom-up BGR rows padded to 4 bytes.
// Pure functions: no clipboard, no allocation beyond the output vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DibLayout {
constexpr size_t kHeaderSize = 40;
constexpr size_t kOffHeaderSize = 0;   // u32
constexpr size_t kOffWidth = 4;        // int32
constexpr size_t kOffHeight = 8;       // int32, positive: rows bottom-up
constexpr size_t kOffPlanes = 12;      // u16
constexpr size_t kOffBitCount = 14;    // u16
constexpr size_t kOffCompression = 16; // u32, 0 = uncompressed
constexpr size_t kOffColorsUsed = 32;  // u32, colour-table entries before the pixels
constexpr int32_t kMaxDimension = 32768;
}  // namespace DibLayout

// Bytes in one padded row of a 24-bit picture of this width (0 for width <= 0).
size_t DibStride(int width);

// Copies height rows of width pixels from src to dst in reverse row order,
// exchanging the first and third byte of every pixel (RGB <-> BGR). A side
// whose flag is set has rows padded to a multiple of 4; padding written to
// dst is zero.
void ConvertDibRows(uint8_t* dst, const uint8_t* src, int width, int height, int srcPadded, int dstPadded);

// Builds the clipboard block (header + rows) of a top-down RGB picture.
// False (out untouched) when the size is not positive or above kMaxDimension.
bool EncodeDib(const uint8_t* rgb, int width, int height, std::vector<uint8_t>* out);

enum class DibError {
  kNone,
  kTruncatedHeader,    // fewer than 40 bytes
  kBadHeaderSize,      // header size below 40 or past the end of the block
  kBadSize,            // width <= 0, height 0, or a side above kMaxDimension
  kUnsupportedDepth,   // bits per pixel other than 24
  kCompressed,         // compression other than 0
  kTruncatedPixels,    // the rows (after any colour table) do not fit the block
};

// Reads a clipboard block into a top-down RGB picture (width x height x 3
// bytes). A negative height means top-down rows. Every size is checked
// against the block before anything is read or allocated; on an error the
// outputs are untouched.
DibError DecodeDib(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, int* width, int* height);
