// Bitmap bodies and their pixel encodings.
//
// A body is the 52-byte BitmapHeader, a row-offset table of height * 4 - 4
// zero bytes (absent with disk flag 0x20), then the encoded data.
// - Format 2, raw: width stored pixels per row; 16-bit (flag 0x10) = two
//   bytes 15 - (alpha >> 4) and index, 8-bit = the index (0 transparent).
// - Format 2, RLE (flag 0x04), per row: u16 R, u16 P, R runs {u16 start,
//   u16 end exclusive}, the P stored pixels of the runs, and with 8-bit
//   pixels, flag 0x40 and odd P one 0 byte.
// - Format 8: the shaded stream (run and literal modes, see EncodeShadedStream).
// Every decoder checks its reads against the data length and its writes
// against the pixel count; malformed data decode to an error, never past a
// buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "images/Bitmap.h"
#include "images/CollectionRecords.h"

// Largest decoded bitmap accepted from a file, in pixels (8192 x 8192).
constexpr uint64_t kMaxBitmapPixels = uint64_t(1) << 26;

// Why pixel data or a bitmap body was refused.
enum class BitmapError : uint8_t {
  kNone = 0,
  kBodyTooShort,         // fewer than 52 bytes
  kBadSize,              // width or height not above 0
  kBadBytesPerPixel,     // header word 14 above 2
  kBadBitsPerPixel,      // bits per pixel disagree with word 14 or flag 0x10
  kBadEncoding,          // shaded flag without encoding 1, or encoding above 1
  kRowTableTruncated,    // the row-offset table runs past the body
  kNoPixelData,          // nothing after the header and table
  kTooLarge,             // more than kMaxBitmapPixels, or more than the data can hold
  kDataTruncated,        // the pixel data end early
  kRunCountTooLarge,     // R or P of an RLE row above the width
  kRunOutOfRow,          // a run ends before it starts or past the row
  kRunsOverlap,          // a run starts before the previous one ends
  kRunPixelsMismatch,    // the runs of a row do not hold P pixels
  kShadedRunOverflow,    // a shaded run goes past the last pixel
};

// Short stable name of an error ("data-truncated", ...).
const char* BitmapErrorName(BitmapError error);

// Decodes format-2 data (raw or RLE per flags 0x04, 16-bit per 0x10, padded
// per 0x40, alpha from the colour-table record per 0x800 with 8-bit pixels)
// into width * height (alpha, index) pairs; out must hold that many.
BitmapError DecodeIndexAlphaData(const uint8_t* data, size_t size, int width, int height, uint16_t flags,
                                 const ColorTableRecord* colorTable, uint8_t* out);

// Decodes the shaded stream into pixelCount 8-byte pixels (out zero-filled
// first, so bytes 4-7 are 0 without a second colour).
BitmapError DecodeShadedStream(const uint8_t* data, size_t size, uint8_t* out, uint32_t pixelCount);

// Encodes pixelCount shaded pixels into a stream ending in one 0 byte.
std::vector<uint8_t> EncodeShadedStream(const uint8_t* pixels, uint32_t pixelCount);

// Encodes (alpha, index) pairs as RLE rows; wide = 16-bit stored pixels,
// pad = flag 0x40.
std::vector<uint8_t> EncodeRleRows(const uint8_t* pairs, int width, int height, bool wide, bool pad);

// Reads a bitmap body of size bytes. Refused bodies give null and the reason;
// a body whose header is sound but whose pixel data are malformed gives an
// empty bitmap of size 0 x 0 (and the reason). colorTable serves flag 0x800.
std::unique_ptr<Bitmap> ReadBitmapBody(const uint8_t* body, size_t size, const ColorTableRecord* colorTable,
                                       BitmapError* error);

// Appends the body of bitmap to out; the bytes added, 0 (out unchanged) when
// the bitmap has no data or an unknown format.
uint32_t WriteBitmapBody(const Bitmap& bitmap, std::vector<uint8_t>* out);
